// Implements the progress update against TIMENOW (see progress_update.h).
//
// Uses only services reached through the service root.
#include "input/progress_update.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "qor/time_values.h"

#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/format_value_kind.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "base/value_kind.h"
#include "base/zep_exit.h"
#include "calendar/checked_calendar.h"
#include "calendar/interval_code.h"
#include "input/activity_report.h"
#include "input/inclusive_finish.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/requirement_steps.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;
constexpr int32_t kSummaryCorrected = 69;
constexpr int32_t kNoTimenow = 85;
constexpr int32_t kActualsAfterTimenow = 87;
constexpr int32_t kTimenowKind = 164;
constexpr int32_t kTimenowChosen = 167;
constexpr int32_t kFractionalDurations = 170;
constexpr int32_t kFractionalDurationsKept = 171;
constexpr int32_t kStartAfterFinish = 177;
constexpr int32_t kSnappedOutOfOrder = 259;
constexpr int32_t kDatesAsDatetimes = 261;
constexpr int32_t kFinishedBeforeTimenow = 263;
constexpr int32_t kActualsAfterTimenowOne = 281;
constexpr int32_t kActualsAfterTimenowMore = 282;
constexpr int32_t kActualsAfterTimenowCount = 283;
constexpr int32_t kStartAfterFinishOne = 331;
constexpr int32_t kStartAfterFinishMore = 332;

constexpr ActivitySetMessages kActualsAfterTimenowMessages = {kActualsAfterTimenow, kActualsAfterTimenowCount,
                                                              kActualsAfterTimenowOne, kActualsAfterTimenowMore};
constexpr ActivitySetMessages kStartAfterFinishMessages = {kStartAfterFinish, kStartAfterFinish, kStartAfterFinishOne,
                                                           kStartAfterFinishMore};

constexpr int32_t kFormatText = 32;

bool is_zero(const ProjectContext* c, double v) { return std::fabs(v) <= c->tolerance; }
bool has(const ActivityRecord& a, uint32_t flag) { return (a.flags & flag) != 0; }
bool present(double v) { return !is_missing(v); }

// ---- actual dates in the run's unit ----

// How the actual finishes stand when an update begins: as the data gave them, or already made
// exclusive in the run's unit by an earlier update or an interactive edit.
enum class FinishForm { given, exclusive };

// What the first loop of the update remembers for its messages.
struct UpdateNotes {
  int32_t start_after_finish_first;  // the first activity whose actual start is after its finish
  int32_t start_after_finish_count;
  bool snapped_disorder;  // (224, 259)
  bool any_progress;      // some activity has a progress value (interactive mode)
};

double start_in_run_unit(const ProjectContext* c, double v) {
  if (c->time_unit_kind == TIME_UNIT_DAYS && c->astart_kind == VALUE_KIND_DATETIME)
    return std::floor(v / QOR_SECONDS_PER_DAY);
  if (c->time_unit_kind == TIME_UNIT_SECONDS && c->astart_kind == VALUE_KIND_DATE) return v * QOR_SECONDS_PER_DAY;
  return v;
}

// The actual finish in the run's unit: first the unit, then the finish offset in that unit for
// a finish made exclusive (`exclusive`) or one that stands for the end of its day (`day_end`). A
// finish given as a date in a run in seconds names its whole day: made exclusive it is the
// midnight after that day, standing for the end of its day it is the end of that day's work; an
// instant (an activity without duration done at its start, or given only its finish) stays at
// the start of that day, as its start does and as it stays in a run in days.
double finish_in_run_unit(const ProjectContext* c, double v, bool exclusive, bool day_end) {
  if (c->time_unit_kind == TIME_UNIT_SECONDS && c->afinish_kind == VALUE_KIND_DATE) {
    if (exclusive) return (v + 1.0) * QOR_SECONDS_PER_DAY;
    return day_end ? c->calendar.day_end + v * QOR_SECONDS_PER_DAY : v * QOR_SECONDS_PER_DAY;
  }
  if (c->time_unit_kind == TIME_UNIT_DAYS && c->afinish_kind == VALUE_KIND_DATETIME)
    v = std::floor(v / QOR_SECONDS_PER_DAY);
  return exclusive || day_end ? finish_exclusive(c, v) : v;
}

// A finish after work (of an activity with a working duration, or one that stands for the end
// of its day) is snapped as a finish, onto the end of the work before it; an instant's as a
// start, onto the next work.
double snap_finish(ProjectContext* c, const ActivityRecord& a, double finish) {
  if (a.duration > c->tolerance || has(a, ACT_FINISH_DAY_END)) return checked_add_finish(c, finish, 0.0, a.calendar);
  return checked_add_start(c, finish, 0.0, a.calendar);
}

// ---- finish milestones done ----

// A finish milestone a saved schedule marked done (FINMILE_ACTUAL_DAY_END): without duration,
// with its dates on one day. The row shows that day, but the milestone happened at its end, where
// the work before it ended, as a finish milestone's early times stand.
bool finish_milestone_done(const ProjectContext* c, const ActivityRecord& a) {
  const ProgressBlock& p = a.progress_block;
  bool one_day = !present(p.actual_start) || !present(p.actual_finish) || p.actual_start == p.actual_finish;
  return (a.milestone_flags & FINMILE_ACTUAL_DAY_END) != 0 && c->calendar.interval_code != 0 &&
         a.duration_given == 0.0 && is_zero(c, a.duration) && one_day;
}

// A date of such a milestone, of kind `kind`, as the instant at the end of its day in the run's
// unit: the midnight after a date of a run in seconds, and otherwise the date read as an
// inclusive finish (a datetime of a run in days taken as its day first).
double day_end_in_run_unit(const ProjectContext* c, double v, int32_t kind) {
  if (c->time_unit_kind == TIME_UNIT_SECONDS && kind == VALUE_KIND_DATE) return (v + 1.0) * QOR_SECONDS_PER_DAY;
  if (c->time_unit_kind == TIME_UNIT_DAYS && kind == VALUE_KIND_DATETIME) v = std::floor(v / QOR_SECONDS_PER_DAY);
  return finish_exclusive(c, v);
}

// Both dates at the end of their day, then snapped as finishes, onto the end of the work before
// them, where a finish milestone stays (engine/early_times.cpp); dates an earlier update brought
// to the run's unit are only snapped again.
void finish_milestone_to_run_unit(ProjectContext* c, ActivityRecord* a, FinishForm form) {
  ProgressBlock& p = a->progress_block;
  if (form == FinishForm::given) {
    if (present(p.actual_start)) p.actual_start = day_end_in_run_unit(c, p.actual_start, c->astart_kind);
    if (present(p.actual_finish)) p.actual_finish = day_end_in_run_unit(c, p.actual_finish, c->afinish_kind);
  }
  if (c->options->fixastart) return;
  if (present(p.actual_start)) p.actual_start = checked_add_finish(c, p.actual_start, 0.0, a->calendar);
  if (present(p.actual_finish)) p.actual_finish = checked_add_finish(c, p.actual_finish, 0.0, a->calendar);
}

// ---- actual dates ----

// Finishes as the data gave them are brought to the run's unit and made exclusive; finishes
// already exclusive stay where they are. Both are then snapped onto the calendar.
//
// An activity without duration whose actual finish is not at its actual start ran until the end
// of the day its finish names (ACT_FINISH_DAY_END); one given only a finish is an instant there. Its finish is made
// exclusive like any other, so that its successors follow the end of that day and its working duration counts the day;
// only the written rows show the day itself. A finish entered as its day after an earlier update
// (the interactive table shows and takes the finishes of tasks without duration as they are) is
// made exclusive the same way.
void actual_dates_to_run_unit(ProjectContext* c, int32_t activity, ActivityRecord* a, FinishForm form,
                              UpdateNotes* notes) {
  if (finish_milestone_done(c, *a)) return finish_milestone_to_run_unit(c, a, form);
  ProgressBlock& p = a->progress_block;
  bool has_start = present(p.actual_start);
  bool has_finish = present(p.actual_finish);
  bool dated = c->calendar.interval_code != 0 && has_finish;
  bool finish_exclusive = dated && !is_zero(c, a->duration);
  bool instant = a->duration_given == 0.0 && (!has_start || p.actual_finish == p.actual_start);
  bool day_end = dated && !finish_exclusive && !instant && (form == FinishForm::given || !has(*a, ACT_FINISH_DAY_END));
  if (has_start) p.actual_start = start_in_run_unit(c, p.actual_start);
  if (has_finish && form == FinishForm::given) {
    p.actual_finish = finish_in_run_unit(c, p.actual_finish, finish_exclusive, day_end);
  } else if (day_end) {
    p.actual_finish += c->finish_offset;
  }
  if (day_end) a->flags |= ACT_FINISH_DAY_END;
  bool in_order = has_start && has_finish && p.actual_start <= p.actual_finish;
  if (has_start && has_finish && !in_order && notes->start_after_finish_count++ == 0)
    notes->start_after_finish_first = activity;
  if (c->options->fixastart) return;
  if (has_start) p.actual_start = checked_add_start(c, p.actual_start, 0.0, a->calendar);
  if (has_finish) p.actual_finish = snap_finish(c, *a, p.actual_finish);
  if (in_order && p.actual_finish < p.actual_start) notes->snapped_disorder = true;
}

UpdateNotes update_units(ProjectContext* c, FinishForm form) {
  UpdateNotes notes{0, 0, false, false};
  for (int32_t i = 1; i <= c->activity_count; ++i) {
    ActivityRecord a = activity_load(c, i);
    actual_dates_to_run_unit(c, i, &a, form, &notes);
    const ProgressBlock& p = a.progress_block;
    if (present(p.actual_start) || present(p.actual_finish) || present(p.remaining_duration) ||
        present(p.percent_complete)) {
      notes.any_progress = true;
    }
    activity_store(c, i, a);
  }
  activity_set_report(c, kStartAfterFinishMessages, notes.start_after_finish_first, notes.start_after_finish_count);
  if (notes.snapped_disorder) message_issue(kCatalogue, kSnappedOutOfOrder);
  c->astart_kind = c->afinish_kind = c->time_unit_kind;
  return notes;
}

// ---- TIMENOW ----

// Brings a given TIMENOW to the run's unit and fetches today; a TIMENOW whose kind does not fit
// the run is dropped with (224, 164). Returns whether TIMENOW stands.
bool timenow_settle_kind(ProjectContext* c) {
  bool given = present(c->timenow);
  bool fits = true;
  int32_t kind = c->timenow_literal_kind;
  switch (c->time_unit_kind) {
    case TIME_UNIT_DAYS:
      c->today = host_date_today();
      if (kind == VALUE_KIND_DATETIME) c->timenow = std::floor(c->timenow / QOR_SECONDS_PER_DAY);
      fits = kind == VALUE_KIND_DATE || kind == VALUE_KIND_DATETIME;
      break;
    case TIME_UNIT_SECONDS:
      c->today = host_datetime_now();
      if (kind == VALUE_KIND_DATE) c->timenow *= QOR_SECONDS_PER_DAY;
      fits = kind == VALUE_KIND_DATE || kind == VALUE_KIND_DATETIME;
      break;
    default:
      c->today = MISSING_VALUE;
      fits = kind == c->time_unit_kind;
      break;
  }
  if (given && !fits) {
    message_issue(kCatalogue, kTimenowKind);
    c->timenow = MISSING_VALUE;
    given = false;
  }
  return given;
}

// Drops the actual dates after TIMENOW (DBL_MAX when not given) and gives the latest actual
// date that stays: an actual start counts as start + finish offset. A finish that stands for the
// end of its day is compared as the day it names: the data reported the activity finished by
// then (it is not turned back into one in progress). A dropped finish takes its mark along.
double drop_after_timenow(ProjectContext* c, double timenow) {
  double latest = -DBL_MAX;
  int32_t first_dropped = 0;
  int32_t dropped_count = 0;
  for (int32_t i = 1; i <= c->activity_count; ++i) {
    ActivityRecord* a = activity_get(c, i, RECORD_MODIFY);
    ProgressBlock& p = a->progress_block;
    bool dropped = false;
    if (present(p.actual_start) && p.actual_start >= timenow) {
      p.actual_start = MISSING_VALUE;
      dropped = true;
    }
    double day_form = has(*a, ACT_FINISH_DAY_END) ? c->finish_offset : 0.0;
    if (present(p.actual_finish) && p.actual_finish - day_form > timenow) {
      p.actual_finish = MISSING_VALUE;
      a->flags &= ~ACT_FINISH_DAY_END;
      dropped = true;
    }
    if (dropped && dropped_count++ == 0) first_dropped = i;
    if (present(p.actual_start)) latest = std::max(latest, p.actual_start + c->finish_offset);
    if (present(p.actual_finish)) latest = std::max(latest, p.actual_finish);
  }
  activity_set_report(c, kActualsAfterTimenowMessages, first_dropped, dropped_count);
  return latest;
}

// Notes the TIMENOW that the update chose, in the display form of the run's unit.
void timenow_report(ProjectContext* c) {
  const char* format = "F7.";
  int32_t width = 7;
  switch (c->time_unit_kind) {
    case TIME_UNIT_DAYS:
      format = "DATE9.";
      width = 9;
      break;
    case TIME_UNIT_SECONDS:
      format = "DATETIME19.";
      width = 19;
      break;
    case TIME_UNIT_TIMES:
      format = "TIME8.";
      width = 8;
      break;
    default: break;
  }
  int32_t handle = 0;
  if (host_format_lookup(owning_task_handle(), format, static_cast<int64_t>(std::strlen(format)), 'F', 0, &handle) !=
      0) {
    zep_exit(c, EXIT_INTERNAL);
  }
  char text[kFormatText];
  std::memset(text, BLANK, sizeof text);
  host_format_value(c->timenow, width, handle, 0, text, sizeof text);
  int32_t length = 0;
  text_justify(text, sizeof text, 'L', &length, nullptr);
  message_issue(kCatalogue, kTimenowChosen, {msg_text_n(text, length)});
}

void timenow_settle(ProjectContext* c) {
  bool given = timenow_settle_kind(c);
  double latest = drop_after_timenow(c, given ? c->timenow : DBL_MAX);
  if (given) return;
  if (latest > -DBL_MAX) {
    c->timenow = latest;
  } else if (c->time_unit_kind == TIME_UNIT_DAYS || c->time_unit_kind == TIME_UNIT_SECONDS) {
    c->timenow = c->today;
  } else {
    message_issue(kCatalogue, kNoTimenow);
    zep_exit(c, EXIT_BAD_DATA);
  }
  timenow_report(c);
}

// ---- derivation, one activity ----

// What the derivation remembers for the messages and checks after its loop.
struct DeriveNotes {
  bool fractional;        // a working duration is not whole in a run in days
  bool summary_progress;  // a summary activity has progress: check it against its children
  bool finished_early;    // an activity finished at TIMENOW ends before it (224, 263)
};

// The working duration D and the activity, while one activity is derived.
struct Derivation {
  ProjectContext* c;
  ActivityRecord* a;
  double d;  // working duration, interval units
};

ProgressBlock& progress(Derivation& v) { return v.a->progress_block; }

double work(Derivation& v, double from, double to) { return checked_work(v.c, from, to, v.a->calendar); }

void fit_requirements(Derivation& v) {
  if (has(*v.a, ACT_REQ_SCHEDULES)) progress_fit_requirements(v.c, v.a);
}

void set_actual_duration(Derivation& v) { progress(v).actual_duration = v.d / v.c->unit_length; }

void not_before_timenow(Derivation& v, double duration) {
  v.a->flags |= ACT_NOT_BEFORE_TIMENOW;
  v.d = duration;
  progress(v).actual_duration = MISSING_VALUE;
}

// Complete without dates: the activity finished at TIMENOW. A zero-duration activity starts
// where it finishes, so a started activity never lacks its actual start.
void finished_at_timenow(Derivation& v, DeriveNotes* notes) {
  ProjectContext* c = v.c;
  ProgressBlock& p = progress(v);
  double t = c->timenow;
  if (v.d > c->tolerance) {
    p.actual_finish = checked_add_finish(c, t, 0.0, v.a->calendar);
  } else {
    p.actual_finish = checked_add_start(c, t, 0.0, v.a->calendar);
    if (p.actual_finish > t) p.actual_finish = checked_add_finish(c, t, 0.0, v.a->calendar);
  }
  set_actual_duration(v);
  p.actual_start = v.d > c->tolerance ? checked_add_start(c, p.actual_finish, -v.d, v.a->calendar) : p.actual_finish;
  fit_requirements(v);
  v.a->flags |= ACT_STARTED | ACT_FINISHED;
  if (t > p.actual_finish) notes->finished_early = true;
}

void derive_without_dates(Derivation& v, DeriveNotes* notes) {
  ProjectContext* c = v.c;
  ProgressBlock& p = progress(v);
  bool has_remaining = present(p.remaining_duration);
  bool has_percent = present(p.percent_complete);
  if (!has_remaining && !has_percent) {
    if (!c->options->autoupdt) v.a->flags |= ACT_NOT_BEFORE_TIMENOW;
    p.actual_duration = MISSING_VALUE;
    return;
  }
  if (!has_remaining && is_zero(c, p.percent_complete) && is_zero(c, v.d)) {
    // 0 percent of a task without duration: none of it has happened, although none of it is
    // left either. It has not started, as 0 percent says of any other task (a save writes a
    // task without duration held back to TIMENOW so); taken as done it would finish at TIMENOW,
    // perhaps before its predecessors.
    return not_before_timenow(v, v.d);
  }
  if (!has_remaining) {
    p.remaining_duration = (1.0 - p.percent_complete / 100.0) * v.d;
  } else if (!has_percent) {
    if (p.remaining_duration >= v.d) {
      p.percent_complete = 0.0;
      if (!is_zero(c, p.remaining_duration)) return not_before_timenow(v, p.remaining_duration);
    } else {
      p.percent_complete = (1.0 - p.remaining_duration / v.d) * 100.0;
    }
  }
  if (is_zero(c, p.remaining_duration) || is_zero(c, p.percent_complete - 100.0)) {
    return finished_at_timenow(v, notes);
  }
  if (is_zero(c, p.percent_complete)) return not_before_timenow(v, p.remaining_duration);
  v.d = p.remaining_duration * 100.0 / (100.0 - p.percent_complete);  // in progress
  p.actual_duration = MISSING_VALUE;
  p.actual_start = checked_add_start(c, c->timenow, p.remaining_duration - v.d, v.a->calendar);
  v.a->flags |= ACT_STARTED;
}

// Finished, with only the actual finish given. The activity counts as finished before its
// requirements are fitted, so that they are fitted to that finish, as with both dates given:
// the finish is data and no requirement on another resource calendar moves it.
void derive_finish_only(Derivation& v) {
  ProjectContext* c = v.c;
  ProgressBlock& p = progress(v);
  p.remaining_duration = 0.0;
  p.percent_complete = 100.0;
  set_actual_duration(v);
  bool instant = c->options->fixastart && v.d <= c->tolerance;
  p.actual_start = instant ? p.actual_finish : checked_add_start(c, p.actual_finish, -v.d, v.a->calendar);
  v.a->flags |= ACT_STARTED | ACT_FINISHED;
  fit_requirements(v);
}

// A finish that requirements on other resource calendars carried past the activity's own days
// makes those days part of it: its working duration is measured to that finish, as it is when
// both actual dates are given (and when the dates are derived from again).
void measure_to_carried_finish(Derivation& v, double own_finish) {
  ProgressBlock& p = progress(v);
  if (p.actual_finish > own_finish + v.c->tolerance) v.d = work(v, p.actual_start, p.actual_finish);
}

// Started, with a remaining duration or a percentage.
void derive_in_progress_given(Derivation& v) {
  ProjectContext* c = v.c;
  ProgressBlock& p = progress(v);
  if (!present(p.remaining_duration)) {
    if (is_zero(c, p.percent_complete - 100.0)) {
      p.remaining_duration = 0.0;
    } else if (is_zero(c, p.percent_complete)) {
      p.remaining_duration = v.d;
    } else {
      p.remaining_duration = work(v, p.actual_start, c->timenow) * (100.0 - p.percent_complete) / p.percent_complete;
    }
  }
  if (!is_zero(c, p.remaining_duration)) {
    v.d = work(v, p.actual_start, c->timenow) + p.remaining_duration;
    p.actual_duration = MISSING_VALUE;
    return;
  }
  p.percent_complete = 100.0;
  p.actual_finish = is_zero(c, v.d) ? p.actual_start : checked_add_finish(c, p.actual_start, v.d, v.a->calendar);
  if (p.actual_finish >= c->timenow + c->tolerance) {
    p.actual_finish = checked_add_finish(c, c->timenow, 0.0, v.a->calendar);
    v.d = work(v, p.actual_start, p.actual_finish);
  }
  double own_finish = p.actual_finish;
  fit_requirements(v);
  measure_to_carried_finish(v, own_finish);
  v.a->flags |= ACT_FINISHED;
  set_actual_duration(v);
}

// Started, nothing else given: it runs as planned from its actual start. Requirements held on
// their own resource calendars may end after the activity's own days; the plan runs until the
// last of them ends (the fit leaves that end in the actual finish), so an activity whose
// resource still works at TIMENOW is in progress, and a finished one ends with its requirements
// instead of having them cut to its own days. The remaining duration stays on the activity's own
// days, so that deriving again from it gives the same working duration; once those days are used
// up while a requirement still runs, nothing of them remains to be given and it stays missing.
void derive_in_progress_planned(Derivation& v) {
  ProjectContext* c = v.c;
  ProgressBlock& p = progress(v);
  double planned_finish = is_zero(c, v.d) ? p.actual_start : checked_add_finish(c, p.actual_start, v.d, v.a->calendar);
  fit_requirements(v);
  double covered_finish = present(p.actual_finish) ? std::fmax(planned_finish, p.actual_finish) : planned_finish;
  if (work(v, c->timenow, covered_finish) <= c->tolerance) {
    p.remaining_duration = 0.0;
    p.actual_finish = covered_finish;
    measure_to_carried_finish(v, planned_finish);
    v.a->flags |= ACT_FINISHED;
    set_actual_duration(v);
    return;
  }
  double own_remaining = work(v, c->timenow, planned_finish);
  p.remaining_duration = own_remaining > c->tolerance ? own_remaining : MISSING_VALUE;
  p.actual_finish = MISSING_VALUE;
  p.actual_duration = MISSING_VALUE;
}

void derive_both_dates(Derivation& v) {
  ProgressBlock& p = progress(v);
  v.a->flags |= ACT_STARTED | ACT_FINISHED;
  p.remaining_duration = 0.0;
  p.percent_complete = 100.0;
  v.d = work(v, p.actual_start, p.actual_finish);
  set_actual_duration(v);
  fit_requirements(v);
}

void derive_activity(ProjectContext* c, ActivityRecord* a, DeriveNotes* notes, double* earliest) {
  Derivation v{c, a, a->duration};
  ProgressBlock& p = a->progress_block;
  if (c->options->embedded_mode != 0) {
    if (!present(p.actual_start)) a->flags &= ~ACT_STARTED;
    if (!present(p.actual_finish)) a->flags &= ~ACT_FINISHED;
  }
  if (present(p.remaining_duration)) p.remaining_duration *= c->unit_length;
  bool has_start = present(p.actual_start);
  bool has_finish = present(p.actual_finish);
  if (!has_start && !has_finish) {
    derive_without_dates(v, notes);
  } else if (!has_start) {
    derive_finish_only(v);
  } else if (has_finish) {
    derive_both_dates(v);
  } else {
    a->flags |= ACT_STARTED;
    if (present(p.remaining_duration) || present(p.percent_complete)) {
      derive_in_progress_given(v);
    } else if (!has(*a, ACT_SUMMARY)) {
      derive_in_progress_planned(v);
    }
  }
  if (present(p.remaining_duration)) p.remaining_duration /= c->unit_length;
  a->duration = v.d;
  if (c->time_unit_kind == TIME_UNIT_DAYS && std::fabs(v.d - std::round(v.d)) > c->tolerance) notes->fractional = true;
  if (has(*a, ACT_NO_PREDECESSORS) && present(p.actual_start)) *earliest = std::min(*earliest, p.actual_start);
  if (has(*a, ACT_SUMMARY) && (a->flags & (ACT_STARTED | ACT_FINISHED)) != 0) notes->summary_progress = true;
}

// ---- after the loop ----

void fractional_note(ProjectContext* c) {
  int32_t code = c->calendar.interval_code;
  if ((code != INTERVAL_DAY && code != INTERVAL_WEEKDAY) || c->fractional_durations) {
    host_message_group_mode(nullptr, -1);
    message_group_line(kCatalogue, kFractionalDurations);
    message_group_line(kCatalogue, kFractionalDurationsKept);
    host_message_group_flush(nullptr);
    host_message_group_mode(nullptr, 0);
    return;
  }
  c->output_datetime = 1;
  message_issue(kCatalogue, kDatesAsDatetimes);
}

// Brings ancestor `up` in line with the actual dates of its descendant `child`. Returns whether
// it changed.
bool summary_correct(ProjectContext* c, ActivityRecord* up, const ProgressBlock& child) {
  ProgressBlock& p = up->progress_block;
  bool corrected = false;
  if (has(*up, ACT_STARTED) && present(child.actual_start) && p.actual_start > child.actual_start) {
    p.actual_start = child.actual_start;
    corrected = true;
  }
  if (present(p.actual_finish) && !present(child.actual_finish)) {
    p.actual_finish = p.remaining_duration = p.percent_complete = MISSING_VALUE;
    up->flags &= ~ACT_FINISHED;
    corrected = true;
  } else if (present(p.actual_finish) && p.actual_finish < child.actual_finish) {
    p.actual_finish = child.actual_finish;
    corrected = true;
  }
  if (corrected && has(*up, ACT_STARTED) && has(*up, ACT_FINISHED)) {
    up->duration = checked_work(c, p.actual_start, p.actual_finish, up->calendar);
    p.actual_duration = up->duration / c->unit_length;
  }
  return corrected;
}

void summary_check_from(ProjectContext* c, int32_t child, bool* noted) {
  const ActivityRecord record = activity_load(c, child);
  const ProgressBlock& dates = record.progress_block;
  if (!present(dates.actual_start) && !present(dates.actual_finish)) return;
  for (int32_t up = record.tree_block.parent; up != 0;) {
    ActivityRecord ancestor = activity_load(c, up);
    bool corrected = summary_correct(c, &ancestor, dates);
    activity_store(c, up, ancestor);
    if (corrected) {
      if (!*noted) message_issue(kCatalogue, kSummaryCorrected);
      *noted = true;
      if (up <= c->reader.names_added && child <= c->reader.names_added) {
        int32_t rc = network_report_activity(&c->reader, up, child, REPORT_PAIR);
        if (rc != EXIT_OK) zep_exit(c, rc);
      }
    }
    if (!corrected && up < child) return;
    up = ancestor.tree_block.parent;
  }
}

void summary_check(ProjectContext* c) {
  if (c->project_var_count == 0) return;
  bool noted = false;
  for (int32_t j = 1; j <= c->activity_count; ++j) summary_check_from(c, j, &noted);
}

void update(ProjectContext* context, double* earliest, FinishForm form) {
  *earliest = DBL_MAX;
  UpdateNotes notes = update_units(context, form);
  if (context->options->embedded_mode != 0) {
    if (!notes.any_progress && !present(context->timenow)) context->progress_mode = 0;
    if (!context->progress_mode) return;
  }
  timenow_settle(context);
  progress_derive_activities(context, earliest);
}

}  // namespace

void progress_update_actuals(ProjectContext* context, double* earliest) {
  update(context, earliest, FinishForm::given);
}

void progress_update_again(ProjectContext* context, double* earliest) {
  update(context, earliest, FinishForm::exclusive);
}

void progress_derive_activities(ProjectContext* context, double* earliest) {
  *earliest = DBL_MAX;
  DeriveNotes notes{false, false, false};
  for (int32_t i = 1; i <= context->activity_count; ++i) {
    ActivityRecord a = activity_load(context, i);
    derive_activity(context, &a, &notes, earliest);
    activity_store(context, i, a);
  }
  if (notes.fractional) fractional_note(context);
  if (notes.finished_early) message_issue(kCatalogue, kFinishedBeforeTimenow);
  if (notes.summary_progress) summary_check(context);
}

}  // namespace zep
