// Implements the check that a schedule's dates are dates the output formats can write (see
// project_document.h, document_dates_writable).
//
// Invariant: only the dates a save writes for a task are looked at (early, late and
// resource-constrained start and finish); a missing date is never outside the range, since the
// save writes it as missing.
#include "base/date_range.h"
#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "input/activity_record.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "interactive/core/project_document.h"
#include "interactive/core/zq_exit.h"

namespace zq {
namespace {

bool writable(double value, bool seconds) {
  if (zep::is_missing(value)) return true;
  return seconds ? zep::datetime_is_writable(value) : zep::day_is_writable(value);
}

bool task_dates_writable(const zep::ActivityRecord& a, bool seconds, bool resources) {
  const double dates[] = {a.early_start, a.early_finish, a.late_start, a.late_finish};
  for (double date : dates)
    if (!writable(date, seconds)) return false;
  return !resources ||
         (writable(a.ressched_block.rcs_start, seconds) && writable(a.ressched_block.rcs_finish, seconds));
}

}  // namespace

bool document_dates_writable(const ProjectDocument* self) {
  zep::ProjectContext* c = self->context;
  const bool seconds = c->time_unit_kind == zep::TIME_UNIT_SECONDS;
  for (int32_t i = 1; i <= self->activity_count; ++i) {
    const zep::ActivityRecord* a = zep::activity_at(c->activities, i, zep::RECORD_READ);
    if (a == nullptr) zq_exit(c, zep::EXIT_INTERNAL);
    if (!task_dates_writable(*a, seconds, self->resource_schedule != 0)) return false;
  }
  return true;
}

}  // namespace zq
