// Implements the units of a project's durations after an edit (see project_document.h,
// document_duration_units_follow).
//
// A run whose durations are all whole counts MONTH, QTR, YEAR, WEEK, HOUR and MINUTE (and
// their DT forms) in that interval; one with a fractional duration counts a finer interval, of
// which one duration unit holds a fixed number (zep/time_units.h). A duration typed into the
// window must give the schedule of the same duration read from DATA=, so the units follow the
// durations after every edit, and the alignment bounds worked out with the old interval are
// worked out again. The views keep the date format they opened with; the save writes the run's.
//
// Invariant: ProjectContext.fractional_durations says whether the run counts in the finer
// interval; it is set whenever some task's given duration is fractional by the input's rule
// (input/fractional_duration.h), or some lag in a run of WEEK to YEAR is, or when the load found
// a fractional value that is neither a task's duration nor a lag (a requirement's duration, a
// minimum segment duration), which no edit here can take back.
#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "input/activity_record.h"
#include "input/fractional_duration.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "interactive/core/project_document.h"
#include "interactive/core/zq_exit.h"
#include "zep/time_units.h"

namespace zq {
namespace {

const zep::ActivityRecord* activity(ProjectDocument* self, int32_t index) {
  const zep::ActivityRecord* record = zep::activity_at(self->context->activities, index, zep::RECORD_READ);
  if (record == nullptr) zq_exit(self->context, zep::EXIT_INTERNAL);
  return record;
}

bool task_durations_fractional(ProjectDocument* self) {
  const double tolerance = self->context->tolerance;
  for (int32_t i = 1; i <= self->activity_count; ++i) {
    const zep::ActivityRecord* a = activity(self, i);
    if (zep::duration_was_given(*a) && zep::duration_is_fractional(a->duration_given, tolerance)) return true;
  }
  return false;
}

// Alignment bounds are a date plus or minus the duration in the run's interval.
void alignment_bounds_again(ProjectDocument* self) {
  for (int32_t i = 1; i <= self->activity_count; ++i)
    if (!zep::is_missing(activity(self, i)->align_block.align_date)) document_ops(self)->apply_alignment(self, i);
}

// Lags of a part of a week, month, quarter or year count as fractional durations do; the lags
// are held in working-interval units.
bool lags_fractional(ProjectDocument* self) {
  return zep::time_unit_lags_fractional(self->context, self->context->unit_length);
}

}  // namespace

void document_duration_units_note_load(ProjectDocument* self) {
  self->fraction_beyond_durations =
      self->context->fractional_durations != 0 && !task_durations_fractional(self) && !lags_fractional(self) ? 1 : 0;
}

void document_duration_units_follow(ProjectDocument* self) {
  const bool fractional =
      self->fraction_beyond_durations != 0 || task_durations_fractional(self) || lags_fractional(self);
  if (zep::time_unit_refit(self->context, fractional)) alignment_bounds_again(self);
}

}  // namespace zq
