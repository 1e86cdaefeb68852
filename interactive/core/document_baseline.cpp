// The baseline that the document shows: prepared once after the first schedule from the
// baseline variables read and, where they are missing, from the schedule named as the
// baseline's source (BASELINE SET= or UPDATE=).
//
// Invariant: after document_prepare_baseline, every baseline date is an internal time in the
// run's unit (finishes exclusive), and baseline_shown is 1 only when some activity has one.
#include <cmath>

#include "qor/time_values.h"

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "input/inclusive_finish.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "interactive/core/document_records.h"
#include "interactive/core/project_document.h"
#include "interactive/core/zq_exit.h"

namespace zq {
namespace {

using zep::ActivityRecord;
using zep::is_missing;
using zep::ProjectContext;

// A baseline value read as `kind` (date or datetime) brought into the run's time unit.
double in_run_unit(const ProjectContext* c, int32_t kind, double value) {
  if (kind == zep::TIME_UNIT_DAYS && c->time_unit_kind == zep::TIME_UNIT_SECONDS) return value * QOR_SECONDS_PER_DAY;
  if (kind == zep::TIME_UNIT_SECONDS && c->time_unit_kind == zep::TIME_UNIT_DAYS) {
    double days = value / QOR_SECONDS_PER_DAY;
    return c->output_datetime ? days : std::floor(days);
  }
  return value;
}

struct SourceDates {
  double start;
  double finish;
  bool finish_milestone;
};

SourceDates source_dates(const ProjectDocument* self, const ActivityRecord* a, uint8_t source) {
  switch (source) {
    case zep::BASELINE_EARLY: return {a->early_start, a->early_finish, (a->milestone_flags & zep::FINMILE_EARLY) != 0};
    case zep::BASELINE_LATE: return {a->late_start, a->late_finish, (a->milestone_flags & zep::FINMILE_LATE) != 0};
    case zep::BASELINE_RESOURCE: {
      ResourceDates r = document_resource_dates(self, a);
      return {r.start, r.finish, (a->milestone_flags & zep::FINMILE_RCS) != 0};
    }
    case zep::BASELINE_ACTUAL:
      return {a->progress_block.actual_start, a->progress_block.actual_finish,
              (a->milestone_flags & zep::FINMILE_ACTUAL) != 0};
    default: return {zep::MISSING_VALUE, zep::MISSING_VALUE, false};
  }
}

// A baseline finish read for a task that takes time is made exclusive, as the schedule's are: so
// is that of a task without duration whose actual finish stands for the end of its day, whose
// finishes are all exclusive.
bool takes_time(const ActivityRecord* a) {
  return a->effective_duration > 0 || (a->flags & zep::ACT_FINISH_DAY_END) != 0;
}

// Fills one activity's baseline; true when it has a baseline start or finish afterwards.
bool activity_baseline(const ProjectDocument* self, ActivityRecord* a, uint8_t source) {
  const ProjectContext* c = self->context;
  zep::BaselineBlock& b = a->baseline_block;
  SourceDates from = source_dates(self, a, source);
  if (!is_missing(b.baseline_finish)) {
    double finish = b.baseline_finish;
    if (takes_time(a) && c->calendar.interval_code != 0) finish = zep::finish_exclusive(c, finish);
    b.baseline_finish = in_run_unit(c, c->bfinish_kind, finish);
  } else {
    b.baseline_finish = from.finish;
  }
  if (!is_missing(b.baseline_start)) {
    b.baseline_start = in_run_unit(c, c->bstart_kind, b.baseline_start);
  } else {
    b.baseline_start = from.start;
    if (c->options->setfinishmilestone && from.finish_milestone) a->milestone_flags |= zep::FINMILE_BASELINE;
  }
  return !is_missing(b.baseline_start) || !is_missing(b.baseline_finish);
}

}  // namespace

int32_t document_prepare_baseline(ProjectDocument* self) {
  if (!self->baseline_shown) return 0;
  ProjectContext* c = self->context;
  uint8_t source = c->baseline_set != 0 ? c->baseline_set : c->baseline_update;
  bool any = false;
  for (int32_t i = 1; i <= self->activity_count; ++i) {
    ActivityRecord* a = zep::activity_at(c->activities, i, zep::RECORD_MODIFY);
    if (a == nullptr) zq_exit(c, zep::EXIT_INTERNAL);
    any |= activity_baseline(self, a, source);
  }
  c->bstart_kind = c->time_unit_kind;
  c->bfinish_kind = c->time_unit_kind;
  if (!any) self->baseline_shown = 0;
  return 0;
}

}  // namespace zq
