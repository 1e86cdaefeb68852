// Implements the alignment input and the date preparation (see schedule_dates.h).
//
// The file holds the two halves of one concept: what an observation says about an activity's
// dates, and what those dates become before the time-constrained pass.
//
// Uses only services reached through the service root.
#include "input/schedule_dates.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "qor/time_values.h"

#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "base/value_kind.h"
#include "base/zep_exit.h"
#include "calendar/checked_calendar.h"
#include "input/activity_report.h"
#include "input/duration_limit.h"
#include "input/inclusive_finish.h"
#include "input/pass_records.h"
#include "input/progress_update.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/requirement_steps.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;
constexpr int32_t kStartFinishDropped = 26;
constexpr int32_t kObservationDiffers = 45;
constexpr int32_t kAlignTypeBlank = 46;
constexpr int32_t kAlignTypeUnknown = 47;
constexpr int32_t kAlignTypeWithoutDate = 48;
constexpr int32_t kValueTooLarge = 50;
constexpr int32_t kFixedWidened = 68;
constexpr int32_t kAlignOptionUnknown = 74;
constexpr int32_t kAnchorNodesNotFound = 75;
constexpr int32_t kAnchorActivityNotFound = 76;
constexpr int32_t kAnchorHasOwnType = 78;
constexpr int32_t kNoProjectStart = 79;
constexpr int32_t kStartActivitiesAtProjectStart = 80;
constexpr int32_t kRemainingNegative = 82;
constexpr int32_t kPercentOutOfRange = 83;
constexpr int32_t kUnitAssumed = 94;
constexpr int32_t kRemainingZeroWithoutDates = 95;
constexpr int32_t kCompleteWithoutDates = 96;
constexpr int32_t kStartBoundsFromProject = 97;
constexpr int32_t kFinishBoundsFromProject = 98;
constexpr int32_t kStartBeforeDate = 270;

constexpr double kDateLow = -138061.0;  // values strictly between these two are dates
constexpr double kDateHigh = 6589335.0;

constexpr char kTypeTexts[] = "   SGESEQSLEFGEFEQFLEMS MF ";
constexpr int32_t kTypeCodes[] = {0,         ALIGN_SGE, ALIGN_SEQ, ALIGN_SLE, ALIGN_FGE,
                                  ALIGN_FEQ, ALIGN_FLE, ALIGN_MS,  ALIGN_MF};
constexpr int32_t kTypeCount = 9;
constexpr int32_t kTypeTextLength = 3;

bool is_zero(const ProjectContext* c, double v) { return std::fabs(v) <= c->tolerance; }
bool is_finite_bound(double v) { return v > -DBL_MAX && v < DBL_MAX; }
bool has(const ActivityRecord& a, uint32_t flag) { return (a.flags & flag) != 0; }

// ---- per-observation values ----

// A per-observation warning: always marks that one occurred, issued unless SUPPRESSOBSWARN.
void observation_warning(ProjectContext* c, int32_t number, std::initializer_list<QorMessageArg> args) {
  c->read_layout.obs_warning_seen = 1;
  if (!c->options->suppressobswarn) message_issue(kCatalogue, number, args);
}

void differs_warning(ProjectContext* c, int32_t observation, const char* what) {
  observation_warning(c, kObservationDiffers, {msg_int(observation), msg_text(what)});
}

// Stores `value` in *stored unless a value is stored already; a different one is reported.
void take_first(ProjectContext* c, double value, double* stored, bool stored_present, int32_t observation,
                const char* what) {
  if (is_missing(value)) return;
  if (!stored_present) {
    *stored = value;
  } else if (*stored != value) {
    differs_warning(c, observation, what);
  }
}

int32_t observation_align_code(ProjectContext* c, bool date_present, int32_t observation) {
  int32_t code = date_present ? ALIGN_SGE : 0;
  if (c->aligntype_var_count > 0) code = align_type_code(c->out_algntype);
  if (code != 0 && !date_present) {
    observation_warning(c, kAlignTypeWithoutDate, {msg_int(observation)});
    code = 0;
  }
  return code;
}

// A date present in the observation: the first one (with its type) is stored.
void take_align_date(ProjectContext* c, AlignmentBlock* align, double date, int32_t code, int32_t observation) {
  if (c->aligndate_kind == VALUE_KIND_NONE && !(date > kDateLow && date < kDateHigh)) {
    c->aligndate_kind = VALUE_KIND_DATETIME;
  }
  int32_t effective = (code == 0 || code == ALIGN_INVALID) ? ALIGN_SGE : code;
  if (!is_missing(align->align_date)) {
    if (align->align_date != date || align->align_type != effective) differs_warning(c, observation, "align date/type");
    return;
  }
  if (code == 0) observation_warning(c, kAlignTypeBlank, {msg_int(observation)});
  if (code == ALIGN_INVALID) observation_warning(c, kAlignTypeUnknown, {msg_int(observation)});
  align->align_date = date;
  align->align_type = effective;
}

void take_progress_kind(double value, int32_t* kind) {
  if (is_missing(value) || *kind != VALUE_KIND_NONE) return;
  *kind = (value > kDateLow && value < kDateHigh) ? VALUE_KIND_DATE : VALUE_KIND_DATETIME;
}

// A remaining duration that is negative or too large for exact date arithmetic is not stored.
void take_remaining(ProjectContext* c, ProgressBlock* p, double value, int32_t observation) {
  if (is_missing(value)) return;
  if (!is_missing(p->remaining_duration)) {
    if (p->remaining_duration != value) differs_warning(c, observation, "remaining duration");
    return;
  }
  if (value < 0.0) {
    observation_warning(c, kRemainingNegative, {msg_int(observation)});
    return;
  }
  if (duration_beyond_limit(value)) {
    observation_warning(c, kValueTooLarge, {msg_int(observation), msg_text("remaining duration"), msg_double(value)});
    return;
  }
  p->remaining_duration = value;
  if (value == 0.0 && is_missing(p->actual_start) && is_missing(p->actual_finish)) {
    c->read_layout.obs_warning_seen = 1;
    message_issue(kCatalogue, kRemainingZeroWithoutDates, {msg_int(observation)});
  }
}

void take_percent(ProjectContext* c, ProgressBlock* p, double value, int32_t observation) {
  if (is_missing(value)) return;
  if (!is_missing(p->percent_complete)) {
    if (p->percent_complete != value) differs_warning(c, observation, "percent complete");
    return;
  }
  if (value < 0.0 || value > 100.0) {
    observation_warning(c, kPercentOutOfRange, {msg_int(observation)});
    return;
  }
  p->percent_complete = value;
  if (value == 100.0 && is_missing(p->actual_finish) && is_missing(p->remaining_duration) &&
      is_missing(p->actual_start)) {
    c->read_layout.obs_warning_seen = 1;
    message_issue(kCatalogue, kCompleteWithoutDates, {msg_int(observation)});
  }
}

// ---- units ----

// A start value of `kind` in the run's unit.
double start_in_run_unit(const ProjectContext* c, double v, int32_t kind) {
  if (c->time_unit_kind == TIME_UNIT_SECONDS && kind == VALUE_KIND_DATE) return v * QOR_SECONDS_PER_DAY;
  if (c->time_unit_kind == TIME_UNIT_DAYS && kind == VALUE_KIND_DATETIME) return std::floor(v / QOR_SECONDS_PER_DAY);
  return v;
}

// An inclusive finish value of `kind` as an exclusive finish in the run's unit (invariant 2 and
// input/inclusive_finish.h).
// A date in a run in seconds names its whole day: its last instant is (v + 1) * 86400 less the
// finish offset, and made exclusive that is the midnight after the day.
double exclusive_finish_in_run_unit(const ProjectContext* c, double v, int32_t kind) {
  if (c->time_unit_kind == TIME_UNIT_SECONDS && kind == VALUE_KIND_DATE) return (v + 1.0) * QOR_SECONDS_PER_DAY;
  double start = start_in_run_unit(c, v, kind);
  return c->calendar.interval_code != 0 ? finish_exclusive(c, start) : start;
}

const CalendarDefinition* default_calendar(const ProjectContext* c) {
  return c->calendar.calendar_list != nullptr ? c->calendar.calendar_list->definition : nullptr;
}

// ---- anchor and project bounds ----

// What the anchor options and the project dates settle before the activities are looked at.
struct ProjectDates {
  double anchor_offset;    // a: the anchor's distance from the project start (structural times)
  int32_t anchor_code;     // alignment code the anchor activity takes DATE= with
  double start_candidate;  // d: the earliest start that the options give
  double start_values;     // c: the earliest START= value
  double start_bounds;     // e: the earliest start bound of an activity without predecessors
  double actual_start;     // the earliest actual start of an activity without predecessors
};

bool align_option_is(const ProjectContext* c, const char* text) {
  return text_compare_padded(c->options->align_option, sizeof c->options->align_option, text,
                             static_cast<int32_t>(std::strlen(text)), 0) == 0;
}

void anchor_not_found(const ProjectContext* c) {
  if (c->options->ntailnode_given) {
    message_issue(kCatalogue, kAnchorNodesNotFound, {msg_text("NTAILNODE= /NHEADNODE=")});
  } else if (c->options->atailnode_given) {
    message_issue(kCatalogue, kAnchorNodesNotFound, {msg_text("ATAILNODE= /AHEADNODE=")});
  } else if (c->options->nactivity_given) {
    message_issue(kCatalogue, kAnchorActivityNotFound, {msg_text("NACTIVITY=")});
  } else if (c->options->aactivity_given) {
    message_issue(kCatalogue, kAnchorActivityNotFound, {msg_text("AACTIVITY=")});
  }
}

// ALIGN= chooses which time of the anchor activity is placed at DATE=.
void anchor_alignment(ProjectContext* c, ProjectDates* dates) {
  const ActivityRecord* anchor = activity_get(c, c->anchor_index, RECORD_READ);
  dates->anchor_code = ALIGN_SGE;
  dates->anchor_offset = anchor->early_start;
  if (align_option_is(c, "EF")) {
    dates->anchor_code = ALIGN_FGE;
    dates->anchor_offset = anchor->early_finish;
  } else if (align_option_is(c, "LS")) {
    dates->anchor_code = ALIGN_SLE;
    dates->anchor_offset = anchor->late_start;
  } else if (align_option_is(c, "LF")) {
    dates->anchor_code = ALIGN_FLE;
    dates->anchor_offset = anchor->late_finish;
  } else if (!align_option_is(c, "ES") && !align_option_is(c, "")) {
    message_issue(kCatalogue, kAlignOptionUnknown);
  }
}

// FBDATE=, and DATE= with FINISHBEFORE, name the last day on which the project may work,
// whatever the interval; a datetime names the instant by which the work ends. The bound is an
// exclusive finish: in a run in days the start of the next day. In a run in seconds FBDATE= was
// taken to the end of its day when it came into the run's unit; DATE= came as the start of its
// day, so a date moves on by a day here.
double fbdate_finish_bound(const ProjectContext* c) {
  return c->time_unit_kind == TIME_UNIT_DAYS ? c->finish_before_date + 1.0 : c->finish_before_date;
}

double finishbefore_date_bound(const ProjectContext* c) {
  if (c->time_unit_kind == TIME_UNIT_DAYS) return c->project_start + 1.0;
  return c->date_names_day ? c->project_start + QOR_SECONDS_PER_DAY : c->project_start;
}

void project_bounds(ProjectContext* c, ProjectDates* dates) {
  bool anchor_found = c->anchor_state >= 1;
  if (c->options->date_given && !anchor_found) {
    if (c->options->finishbefore) {
      c->finish_bound = std::min(finishbefore_date_bound(c), c->finish_bound);
      c->finish_bound_set = 1;
      dates->anchor_offset = c->project_finish;
    } else {
      c->start_bound = c->project_start;
      c->start_bound_set = 1;
    }
    if (c->anchor_state < 0) anchor_not_found(c);
  } else if (c->options->date_given) {
    anchor_alignment(c, dates);
  }
  if (c->options->fbdate_given) {
    c->finish_bound = std::min(fbdate_finish_bound(c), c->finish_bound);
    c->finish_bound_set = 1;
    dates->anchor_offset = c->project_finish;
  }
  double back = -dates->anchor_offset * c->unit_length;
  if (c->start_bound_set) {
    dates->start_candidate = c->start_bound;
  } else if (c->finish_bound_set) {
    dates->start_candidate = checked_add_start(c, c->finish_bound, back, default_calendar(c));
  } else if (c->options->date_given && anchor_found) {
    dates->start_candidate = checked_add_start(c, c->project_start, back, default_calendar(c));
  }
}

// ---- START= and FINISH= ----

// The pair's values give durations (and the earliest START= value); the bounds are reset.
void start_finish_pair(ProjectContext* c, int32_t index, ProjectDates* dates, bool* dropped) {
  ActivityRecord a = activity_load(c, index);
  AlignmentBlock& align = a.align_block;
  bool has_start = align.start_bound != -DBL_MAX;
  bool has_finish = align.finish_bound != DBL_MAX;
  double start = has_start ? start_in_run_unit(c, align.start_bound, c->start_var_kind) : 0.0;
  double finish = has_finish ? exclusive_finish_in_run_unit(c, align.finish_bound, c->finish_var_kind) : 0.0;
  if (has_start && has_finish && finish < start) {
    *dropped = true;
    has_start = has_finish = false;
  } else if (has_start) {
    dates->start_values = std::min(dates->start_values, start);
  }
  align.start_bound = -DBL_MAX;
  align.finish_bound = DBL_MAX;
  if (has_start && has_finish && (is_missing(a.duration_given) || c->options->overridedur)) {
    a.duration = checked_work(c, start, finish, a.calendar);
    // The dates' duration replaces the one given (OVERRIDEDUR) or stands for a missing one: the
    // activity lasts as long as it or a longer requirement, never as long as the old duration.
    if (!has(a, ACT_SUMMARY)) {
      a.effective_duration = a.duration;
      if (c->resources_present && a.ressched_block.requested > 0)
        a.effective_duration = requirements_take_duration(c, a);
    }
    a.duration_given = a.duration / c->unit_length;
  }
  activity_store(c, index, a);
}

// ---- alignment bounds ----

// How the alignment dates come into the run's unit.
struct AlignUnit {
  double factor;    // multiplier of each date (86400: dates in a run in seconds)
  bool floor_days;  // datetimes in a run in days: floored to their day
};

AlignUnit align_unit(ProjectContext* c) {
  if (c->time_unit_kind == TIME_UNIT_SECONDS &&
      (c->aligndate_kind == VALUE_KIND_DATE || c->aligndate_kind == VALUE_KIND_NONE)) {
    if (c->aligndate_kind == VALUE_KIND_NONE) {
      message_issue(kCatalogue, kUnitAssumed, {msg_text("ALIGNDATE"), msg_text("DATE")});
    }
    return AlignUnit{QOR_SECONDS_PER_DAY, false};
  }
  if (c->time_unit_kind == TIME_UNIT_DAYS && c->aligndate_kind == VALUE_KIND_DATETIME) return AlignUnit{1.0, true};
  return AlignUnit{1.0, false};
}

double align_date_in_run_unit(double v, AlignUnit unit) {
  return unit.floor_days ? std::floor(v / QOR_SECONDS_PER_DAY) : v * unit.factor;
}

// The exclusive finish that the finish date t of an activity of duration d names
// (input/inclusive_finish.h). For an activity that takes time a day names its last day of work:
// the day after it in a run in days, the midnight after it when it is a date in a run in seconds
// (`names_day`). A datetime or a time names the instant by which the work ends, as FBDATE= does:
// it is the exclusive finish itself, and the starts worked back from it keep its time of day. A
// milestone finishes where it starts: at t.
double aligned_finish(const ProjectContext* c, double t, double d, bool names_day) {
  if (d <= c->tolerance || c->calendar.interval_code == 0) return t;
  if (names_day) return t + QOR_SECONDS_PER_DAY;
  return alignment_date_as_finish(c, t);
}

bool finish_type(int32_t code) {
  return code == ALIGN_FGE || code == ALIGN_FEQ || code == ALIGN_FLE || code == ALIGN_MF;
}

// The bounds of an alignment date t of the activity's alignment type (the table of
// schedule_dates.h). `names_day`: t is the start of a day given as a date in a run in seconds,
// where the finish offset is a second, not a day; it names that whole day. A milestone that must
// finish on t finishes where it starts: snapped as a finish, a date at the start of a work
// period would go back to the end of the period before, and the milestone would be written
// finishing before it starts. One that must finish by t keeps the finish bound of t snapped as
// a finish, which never lies after t.
void bounds_of_type(ProjectContext* c, ActivityRecord* a, double t, bool names_day) {
  AlignmentBlock& align = a->align_block;
  const CalendarDefinition* w = a->calendar;
  double d = is_missing(a->duration) ? 0.0 : a->duration;
  bool milestone = is_zero(c, d);
  double t_exclusive = aligned_finish(c, t, d, names_day);
  switch (align.align_type) {
    case ALIGN_SGE: align.start_bound = checked_add_start(c, t, 0.0, w); break;
    case ALIGN_SEQ:
    case ALIGN_MS:
      align.start_bound = checked_add_start(c, t, 0.0, w);
      align.finish_bound = milestone ? align.start_bound : checked_add_finish(c, t, d, w);
      break;
    case ALIGN_SLE:
      align.finish_bound = milestone ? checked_add_start(c, t, 0.0, w) : checked_add_finish(c, t, d, w);
      break;
    case ALIGN_FGE: align.start_bound = checked_add_start(c, t_exclusive, -d, w); break;
    case ALIGN_FEQ:
    case ALIGN_MF:
      align.start_bound = checked_add_start(c, t_exclusive, -d, w);
      align.finish_bound = milestone ? align.start_bound : checked_add_finish(c, t_exclusive, 0.0, w);
      break;
    case ALIGN_FLE: align.finish_bound = checked_add_finish(c, t_exclusive, 0.0, w); break;
    default: break;
  }
  if (align.align_type == ALIGN_MS || align.align_type == ALIGN_MF) a->flags |= ACT_FIXED_ALIGNMENT;
  if (has(*a, ACT_REQ_SCHEDULES)) requirements_widen_alignment(c, a, t, t_exclusive);
}

// What the alignment loop remembers for its messages.
struct AlignNotes {
  bool start_bounds_given;   // (224, 97)
  bool finish_bounds_given;  // (224, 98)
};

void align_activity(ProjectContext* c, int32_t index, AlignUnit unit, const ProjectDates& dates, AlignNotes* notes) {
  ActivityRecord a = activity_load(c, index);
  AlignmentBlock& align = a.align_block;
  bool from_date_option = false;
  if (c->anchor_state >= 1 && index == c->anchor_index) {
    if (align.align_type != 0) {
      message_issue(kCatalogue, kAnchorHasOwnType);
    } else {
      align.align_date = c->project_start;  // already in the run's unit
      align.align_type = dates.anchor_code;
      from_date_option = true;
    }
  }
  if (!is_missing(align.align_date)) {
    if (!from_date_option) align.align_date = align_date_in_run_unit(align.align_date, unit);
    bool seconds = c->time_unit_kind == TIME_UNIT_SECONDS;
    bool names_day = from_date_option ? seconds && c->date_names_day : unit.factor == QOR_SECONDS_PER_DAY;
    bounds_of_type(c, &a, align.align_date, names_day);
    // The record keeps the instant a finish date stands for, so that the date the window saves,
    // and the one its edits read again, mean what the date read here meant: a day of a run in
    // seconds is kept as the midnight after it, which a datetime names.
    if (names_day && finish_type(align.align_type)) {
      double d = is_missing(a.duration) ? 0.0 : a.duration;
      align.align_date = aligned_finish(c, align.align_date, d, true);
    }
  }
  if (has(a, ACT_NO_PREDECESSORS) && align.start_bound == -DBL_MAX && c->start_bound_set) {
    align.start_bound = c->start_bound;
    notes->start_bounds_given = true;
  }
  if (has(a, ACT_NO_SUCCESSORS) && align.finish_bound == DBL_MAX && c->finish_bound_set) {
    align.finish_bound = c->finish_bound;
    notes->finish_bounds_given = true;
  }
  if (has(a, ACT_SUMMARY) && has(a, ACT_FIXED_ALIGNMENT)) c->fixed_summary_seen = 1;
  activity_store(c, index, a);
}

double earliest_start_bound(ProjectContext* c) {
  double earliest = DBL_MAX;
  for (int32_t i = 1; i <= c->activity_count; ++i) {
    const ActivityRecord* a = activity_get(c, i, RECORD_READ);
    if (has(*a, ACT_NO_PREDECESSORS) && a->align_block.start_bound > -DBL_MAX) {
      earliest = std::min(earliest, a->align_block.start_bound);
    }
  }
  return earliest;
}

// ---- fixed alignments along the project tree ----

// Widens a fixed ancestor to hold the fixed bounds of `child`. Returns whether it changed.
bool widen_fixed(ProjectContext* c, ActivityRecord* ancestor, const AlignmentBlock& child) {
  if (!has(*ancestor, ACT_FIXED_ALIGNMENT)) return false;
  AlignmentBlock& align = ancestor->align_block;
  bool corrected = false;
  if (align.start_bound > child.start_bound) {
    align.start_bound = child.start_bound;
    corrected = true;
  }
  if (align.finish_bound < child.finish_bound) {
    align.finish_bound = child.finish_bound;
    corrected = true;
  }
  if (corrected) {
    ancestor->duration = ancestor->effective_duration =
        checked_work(c, align.start_bound, align.finish_bound, ancestor->calendar);
  }
  return corrected;
}

void report_pair(ProjectContext* c, int32_t a, int32_t b) {
  if (a > c->reader.names_added || b > c->reader.names_added) return;
  int32_t rc = network_report_activity(&c->reader, a, b, REPORT_PAIR);
  if (rc != EXIT_OK) zep_exit(c, rc);
}

// Walks up from fixed activity `index`. The walk stops above a fixed ancestor that was checked
// before and holds the child: that ancestor's own walk takes care of the ancestors above it. A
// summary that is not fixed never stops the walk (it holds no bounds of its own).
void fixed_walk_up(ProjectContext* c, int32_t index, bool* noted) {
  const ActivityRecord child = activity_load(c, index);
  for (int32_t up = child.tree_block.parent; up != 0;) {
    ActivityRecord ancestor = activity_load(c, up);
    bool checked_before = has(ancestor, ACT_FIXED_CHECKED);
    bool corrected = widen_fixed(c, &ancestor, child.align_block);
    ancestor.flags |= ACT_FIXED_CHECKED;
    activity_store(c, up, ancestor);
    if (corrected) {
      if (!*noted) message_issue(kCatalogue, kFixedWidened);
      *noted = true;
      report_pair(c, up, index);
    }
    if (checked_before && !corrected && has(ancestor, ACT_FIXED_ALIGNMENT)) return;
    up = ancestor.tree_block.parent;
  }
}

void fixed_along_tree(ProjectContext* c) {
  bool noted = false;
  for (int32_t i = 1; i <= c->activity_count; ++i) {
    ActivityRecord* a = activity_get(c, i, RECORD_MODIFY);
    if (!has(*a, ACT_FIXED_ALIGNMENT)) continue;
    a->flags |= ACT_FIXED_CHECKED;
    if (has(*a, ACT_HAS_PARENT)) fixed_walk_up(c, i, &noted);
  }
}

void alignment_bounds(ProjectContext* c, ProjectDates* dates) {
  AlignUnit unit = align_unit(c);
  AlignNotes notes{false, false};
  for (int32_t i = 1; i <= c->activity_count; ++i) align_activity(c, i, unit, *dates, &notes);
  if (notes.start_bounds_given) message_issue(kCatalogue, kStartBoundsFromProject);
  if (notes.finish_bounds_given) message_issue(kCatalogue, kFinishBoundsFromProject);
  dates->start_bounds = earliest_start_bound(c);
  if (dates->start_bounds == DBL_MAX && c->start_bound_set) dates->start_bounds = c->start_bound;
  if (c->fixed_summary_seen) fixed_along_tree(c);
}

// ---- project start and seeds ----

// The project start: the earliest of the actual starts, the options' start and the start bounds.
double settle_project_start(ProjectContext* c, const ProjectDates& dates) {
  double g = std::min({dates.actual_start, dates.start_candidate, dates.start_bounds});
  if (c->options->date_given && !c->options->finishbefore && g < dates.start_candidate)
    message_issue(kCatalogue, kStartBeforeDate);
  if (!is_finite_bound(g) && c->start_finish_vars != 0) {
    g = dates.start_values;  // the earliest START= value stands in
    if (!is_finite_bound(g) && c->aligndate_var_count == 0 && !c->progress_mode) g = 0.0;
  }
  if (!is_finite_bound(g)) {
    message_issue(kCatalogue, kNoProjectStart);
    zep_exit(c, EXIT_BAD_DATA);
  }
  c->start_bound = g;
  c->start_bound_set = 1;
  return g;
}

// Whether the project start is the finish bound moved back by the length of the structural
// schedule, with nothing else bounding the starts: no alignment dates, START=/FINISH= pair or
// progress values. That length counts plain units: on calendars other than DEFAULT, and across
// their holidays, the project can need more (or less) time, and the time-constrained pass moves
// the start to the latest one that its late schedule allows (engine/critical_path_pass.cpp).
bool start_from_finish_bound_alone(const ProjectContext* c) {
  return !c->start_bound_set && c->finish_bound_set && c->aligndate_var_count == 0 && c->start_finish_vars == 0 &&
         !c->progress_mode;
}

void seed_activities(ProjectContext* c, double g) {
  bool aligned = c->aligndate_var_count > 0;
  bool seeded_at_start = false;
  for (int32_t i = 1; i <= c->activity_count; ++i) {
    ActivityRecord* a = activity_get(c, i, RECORD_MODIFY);
    bool start_activity = has(*a, ACT_NO_PREDECESSORS);
    if (aligned) {
      AlignmentBlock& align = a->align_block;
      std::memcpy(align.align_text, align_type_text(align.align_type), kTypeTextLength);
      if (start_activity && align.start_bound == -DBL_MAX) {
        align.start_bound = g;
        seeded_at_start = true;
      }
      a->early_start = a->ind_early_start = align.start_bound;
      a->late_finish = a->ind_late_finish = DBL_MAX;
    } else {
      activity_seed_plain(a, g);
    }
  }
  if (seeded_at_start) message_issue(kCatalogue, kStartActivitiesAtProjectStart);
}

}  // namespace

int32_t align_type_code(const char* text) {
  char t[8];
  std::memcpy(t, text, sizeof t);
  host_text_upcase(t, sizeof t);
  int32_t length = 0;
  text_justify(t, sizeof t, 'L', &length, nullptr);
  for (int32_t k = 0; k < kTypeCount; ++k) {
    if (std::memcmp(t, kTypeTexts + k * kTypeTextLength, kTypeTextLength) == 0) return kTypeCodes[k];
  }
  return ALIGN_INVALID;
}

const char* align_type_text(int32_t code) {
  for (int32_t k = 0; k < kTypeCount; ++k) {
    if (kTypeCodes[k] == code) return kTypeTexts + k * kTypeTextLength;
  }
  return kTypeTexts;
}

void activity_read_alignment(ProjectContext* c, ActivityRecord* activity, int32_t observation) {
  AlignmentBlock& align = activity->align_block;
  if (c->aligndate_var_count > 0 || c->aligntype_var_count > 0) {
    double date = c->aligndate_var_count > 0 ? c->out_algndate : MISSING_VALUE;
    bool present = !is_missing(date);
    if (!present) c->read_layout.all_obs_aligned = 0;
    int32_t code = observation_align_code(c, present, observation);
    if (present) take_align_date(c, &align, date, code, observation);
  }
  if (c->start_finish_vars == 0) return;
  take_first(c, c->obs_start_bound, &align.start_bound, align.start_bound != -DBL_MAX, observation, "START");
  take_first(c, c->obs_finish_bound, &align.finish_bound, align.finish_bound != DBL_MAX, observation, "FINISH");
}

void activity_read_progress(ProjectContext* c, ActivityRecord* activity, int32_t observation) {
  ProgressBlock& p = activity->progress_block;
  const ObsProgressValues& obs = c->obs_progress_values;
  take_progress_kind(obs.actual_start, &c->astart_kind);
  take_first(c, obs.actual_start, &p.actual_start, !is_missing(p.actual_start), observation, "actual start");
  take_progress_kind(obs.actual_finish, &c->afinish_kind);
  take_first(c, obs.actual_finish, &p.actual_finish, !is_missing(p.actual_finish), observation, "actual finish");
  take_remaining(c, &p, obs.remaining_duration, observation);
  take_percent(c, &p, obs.percent_complete, observation);
  const double afinmile = c->read_layout.afinmile;
  if (c->read_layout.afinmile_var > 0 && !is_missing(afinmile) && afinmile != 0)
    activity->milestone_flags |= FINMILE_ACTUAL_DAY_END;
}

void activity_seed_plain(ActivityRecord* activity, double start) {
  activity->early_start = activity->ind_early_start = has(*activity, ACT_NO_PREDECESSORS) ? start : -DBL_MAX;
  activity->late_finish = activity->ind_late_finish = DBL_MAX;
}

bool schedule_prepare_dates(ProjectContext* c, SeedsBy seeds) {
  ProjectDates dates{0.0, ALIGN_SGE, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX};
  project_bounds(c, &dates);
  if (c->start_finish_vars != 0) {
    bool dropped = false;
    for (int32_t i = 1; i <= c->activity_count; ++i) start_finish_pair(c, i, &dates, &dropped);
    if (dropped) message_issue(kCatalogue, kStartFinishDropped);
  }
  if (c->aligndate_var_count > 0) alignment_bounds(c, &dates);
  if (c->progress_mode) progress_update_actuals(c, &dates.actual_start);
  bool from_finish_bound = start_from_finish_bound_alone(c);
  double g = settle_project_start(c, dates);
  c->start_from_finish_bound = from_finish_bound && g == dates.start_candidate;
  if (seeds == SeedsBy::PASS && c->aligndate_var_count == 0) return true;
  seed_activities(c, g);
  return false;
}

void schedule_seed_plain(ProjectContext* c) { seed_activities(c, c->start_bound); }

void schedule_move_project_start(ProjectContext* c, double start) {
  c->start_bound = start;
  seed_activities(c, start);  // no alignment dates here (start_from_finish_bound_alone)
}

double alignment_date_as_finish(const ProjectContext* context, double t) {
  return context->time_unit_kind == TIME_UNIT_DAYS ? finish_exclusive(context, t) : t;
}

}  // namespace zep
