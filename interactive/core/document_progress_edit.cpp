// The document's progress edits: an actual start, actual finish, remaining duration or percent
// complete typed into the table (or set by a bar drag or a dialog) is checked against the other
// progress values and the date line, the user is asked when they disagree, and the other values
// follow the edited one. A duration worked out from working times is kept in whole seconds of
// work (engine_whole_units), so that it shows and saves as the planner's decimal and a whole
// number of days is not cut to the day before.
//
// The edited value is already in the record's ProgressBlock; the context's edit slot that holds
// a value names which one it is. Refusing an edit (the user answers No) gives the record its
// saved copy back. Every slot is empty afterwards.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "interactive/core/derived_progress.h"
#include "interactive/core/engine_bridge.h"
#include "interactive/core/message_dialog.h"
#include "interactive/core/project_document.h"
#include "interactive/core/requirement_edits.h"
#include "interactive/core/zq_exit.h"

namespace zq {
namespace {

using zep::ActivityRecord;
using zep::is_missing;
using zep::MISSING_VALUE;
using zep::ProjectContext;

constexpr int32_t kQuestionTitle = 15;
constexpr int32_t kNoticeTitle = 17;
constexpr int32_t kStartAfterFinish = 26;     // the actual finish is not after the new start
constexpr int32_t kStartNotBeforeLine = 27;   // the new start is not before the date line
constexpr int32_t kFinishAfterTimenow = 28;   // the new finish lies after time-now
constexpr int32_t kFinishNotAfterStart = 29;  // the actual start is not before the new finish
constexpr int32_t kRemainderOfFinished = 30;  // a finished task gets work left
constexpr int32_t kPercentOfFinished = 31;    // a finished task gets less than 100 %
constexpr int32_t kPercentWithoutStart = 37;  // a percentage needs an actual start

enum class Outcome { kept, refused };

ActivityRecord* activity(ProjectDocument* self, int32_t index) {
  ActivityRecord* record = zep::activity_at(self->context->activities, index, zep::RECORD_MODIFY);
  if (record == nullptr) zq_exit(self->context, zep::EXIT_INTERNAL);
  return record;
}

// Asks question `number`; true only when the user answered Yes.
bool confirmed(int32_t number) {
  int32_t answer = 0;
  return dialog_question(ZQ_CATALOGUE, kQuestionTitle, number, nullptr, 0, &answer) == 0 && answer == 1;
}

double whole_unless_fractional(const ProjectContext* c, double value) {
  return c->fractional_durations ? value : std::floor(value);
}

void finish_clear(ActivityRecord* a) {
  a->progress_block.actual_finish = MISSING_VALUE;
  a->flags &= ~zep::ACT_FINISHED;
}

// An actual date typed names its day as the table shows it: a finish milestone read as done at
// the end of its day is no longer one.
void milestone_clear(const ProjectContext* c, ActivityRecord* a) {
  if (c->options->setfinishmilestone) a->milestone_flags &= ~(zep::FINMILE_ACTUAL | zep::FINMILE_ACTUAL_DAY_END);
}

Outcome start_edited(ProjectDocument* self, int32_t row) {
  ProjectContext* c = self->context;
  ActivityRecord* a = activity(self, row);
  milestone_clear(c, a);
  zep::ProgressBlock& p = a->progress_block;
  double start = p.actual_start;
  if (start < self->date_line) {
    if (!is_missing(p.actual_finish) && p.actual_finish <= start) {
      if (!confirmed(kStartAfterFinish)) return Outcome::refused;
      a = activity(self, row);
      finish_clear(a);
      a->progress_block.remaining_duration = MISSING_VALUE;
      a->progress_block.percent_complete = MISSING_VALUE;
    } else if (!is_missing(p.actual_finish)) {
      double worked = engine_work_between(c, a, start, p.actual_finish);
      a = activity(self, row);
      a->duration_given = engine_whole_units(c, a, worked);
      a->progress_block.remaining_duration = MISSING_VALUE;
      a->progress_block.percent_complete = MISSING_VALUE;
    } else {
      p.percent_complete = MISSING_VALUE;
      if (!is_missing(p.remaining_duration)) {
        double remaining = p.remaining_duration;
        double worked = engine_work_between(c, a, start, self->date_line);
        a = activity(self, row);
        a->duration_given = engine_whole_units(c, a, worked + remaining);
      }
    }
  } else {
    if (!confirmed(kStartNotBeforeLine)) return Outcome::refused;
    a = activity(self, row);
    finish_clear(a);
    a->progress_block.remaining_duration = MISSING_VALUE;
    a->progress_block.percent_complete = MISSING_VALUE;
    self->date_line = std::max(self->date_line, start + c->finish_offset);
  }
  a = activity(self, row);
  a->progress_block.actual_duration = MISSING_VALUE;
  derived_progress_given(a, ACT_START_DERIVED);
  a->flags |= zep::ACT_STARTED;
  a->flags &= ~zep::ACT_NOT_BEFORE_TIMENOW;
  return Outcome::kept;
}

Outcome finish_edited(ProjectDocument* self, int32_t row) {
  ProjectContext* c = self->context;
  ActivityRecord* a = activity(self, row);
  milestone_clear(c, a);
  double finish = a->progress_block.actual_finish;
  if (finish > c->timenow && !confirmed(kFinishAfterTimenow)) return Outcome::refused;
  a = activity(self, row);
  double start = a->progress_block.actual_start;
  if (!is_missing(start) && start >= finish) {
    if (!confirmed(kFinishNotAfterStart)) return Outcome::refused;
    a = activity(self, row);
    double moved = engine_add_duration(c, a, finish, -a->duration_given);
    a = activity(self, row);
    a->progress_block.actual_start = moved;
    a->flags |= zep::ACT_STARTED;
  } else if (!is_missing(start)) {
    double worked = engine_work_between(c, a, start, finish);
    a = activity(self, row);
    a->duration_given = engine_whole_units(c, a, worked);
  }
  if (!is_missing(start)) {
    a->progress_block.remaining_duration = 0;
    a->progress_block.percent_complete = 100;
  } else {
    a->progress_block.percent_complete = MISSING_VALUE;
  }
  a->flags |= zep::ACT_FINISHED;
  derived_progress_given(a, ACT_FINISH_DERIVED);
  self->date_line = std::max(self->date_line, finish);
  return Outcome::kept;
}

Outcome remaining_edited(ProjectDocument* self, int32_t row) {
  ProjectContext* c = self->context;
  ActivityRecord* a = activity(self, row);
  double remaining = whole_unless_fractional(c, a->progress_block.remaining_duration);
  if ((a->flags & zep::ACT_FINISHED) != 0 && remaining > 0 && !confirmed(kRemainderOfFinished)) {
    return Outcome::refused;
  }
  a = activity(self, row);
  if (remaining >= 0) {
    finish_clear(a);
    a->progress_block.remaining_duration = remaining;
    derived_progress_given(a, ACT_REMAINING_DERIVED);
    double start = a->progress_block.actual_start;
    if (remaining > 0 && !is_missing(start)) {
      double worked = engine_work_between(c, a, start, self->date_line);
      a = activity(self, row);
      a->duration_given = engine_whole_units(c, a, worked + remaining);
    }
  }
  a->progress_block.percent_complete = MISSING_VALUE;
  return Outcome::kept;
}

Outcome percent_edited(ProjectDocument* self, int32_t row) {
  ProjectContext* c = self->context;
  ActivityRecord* a = activity(self, row);
  double percent = a->progress_block.percent_complete;
  if ((a->flags & zep::ACT_FINISHED) != 0 && percent < 100 && !confirmed(kPercentOfFinished)) {
    return Outcome::refused;
  }
  a = activity(self, row);
  derived_progress_given(a, ACT_PERCENT_DERIVED);
  zep::ProgressBlock& p = a->progress_block;
  if (percent == 0) {
    p.actual_start = MISSING_VALUE;
    p.actual_finish = MISSING_VALUE;
    p.remaining_duration = MISSING_VALUE;
    a->flags &= ~(zep::ACT_STARTED | zep::ACT_FINISHED);
    a->flags |= zep::ACT_NOT_BEFORE_TIMENOW;
    return Outcome::kept;
  }
  if (is_missing(p.actual_start)) {
    dialog_notice(ZQ_CATALOGUE, kNoticeTitle, kPercentWithoutStart, nullptr, 0);
    return Outcome::refused;
  }
  double worked = engine_work_between(c, a, p.actual_start, self->date_line);
  a = activity(self, row);
  if (worked > 0) a->duration_given = whole_unless_fractional(c, engine_whole_units(c, a, worked / percent * 100));
  a->progress_block.remaining_duration = MISSING_VALUE;
  finish_clear(a);
  return Outcome::kept;
}

void nothing_edited(ProjectDocument* self, int32_t row) {
  ActivityRecord* a = activity(self, row);
  finish_clear(a);
  a->progress_block.actual_duration = MISSING_VALUE;
  a->progress_block.remaining_duration = MISSING_VALUE;
  a->progress_block.percent_complete = MISSING_VALUE;
}

// Requirements that last the activity's duration take the edited one.
void durations_follow_edit(ProjectContext* c, int32_t row, zep::ActivityRecord* a) {
  a->duration = a->duration_given * c->unit_length;
  activity_fix_durations(c, row, a);
}

}  // namespace

int32_t document_apply_activity_edit(ProjectDocument* self, int32_t row) {
  ProjectContext* c = self->context;
  if (self->resource_count > 0) durations_follow_edit(c, row, activity(self, row));
  if (!self->progress) return 0;
  zep::ObsProgressValues& slots = c->obs_progress_values;
  Outcome outcome = Outcome::kept;
  if (!is_missing(slots.actual_start)) {
    outcome = start_edited(self, row);
  } else if (!is_missing(slots.actual_finish)) {
    outcome = finish_edited(self, row);
  } else if (!is_missing(slots.remaining_duration)) {
    outcome = remaining_edited(self, row);
  } else if (!is_missing(slots.percent_complete)) {
    outcome = percent_edited(self, row);
  } else {
    nothing_edited(self, row);
  }
  slots = {MISSING_VALUE, MISSING_VALUE, MISSING_VALUE, MISSING_VALUE};
  if (outcome == Outcome::kept) return 0;
  std::memcpy(activity(self, row), self->saved_activity, static_cast<size_t>(self->activity_record_size));
  return 1;
}

}  // namespace zq
