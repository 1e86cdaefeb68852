// Gantt bars: dates, geometry, anchors, drag zones and the commits of dragged bars (see
// gantt_bars.h for the invariants).
#include "interactive/views/gantt_bars.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "base/missing_value.h"
#include "calendar/calendar_arithmetic.h"
#include "input/activity_record.h"
#include "input/project_context.h"
#include "interactive/core/derived_progress.h"
#include "interactive/core/engine_bridge.h"
#include "interactive/core/project_document.h"
#include "interactive/views/gantt_chart_view.h"
#include "interactive/views/time_scale.h"

namespace zq {

using zep::ActivityRecord;
using zep::is_missing;
using zep::MISSING_VALUE;

namespace {

bool present(double value) { return !is_missing(value); }

BarDates hidden_bar(int32_t style) { return BarDates{MISSING_VALUE, MISSING_VALUE, false, style, false, false}; }

BarDates shown_bar(double start, double finish, int32_t style) {
  return BarDates{start, finish, true, style, false, false};
}

// Integer division toward zero of a pixel distance by the scale; a scale below 1 counts as 1.
int32_t whole_units(int32_t pixels, int32_t pixels_per_unit) { return pixels / std::max(pixels_per_unit, 1); }

void clear_progress_values(ActivityRecord* activity, bool including_actual_start) {
  zep::ProgressBlock& p = activity->progress_block;
  if (including_actual_start) p.actual_start = MISSING_VALUE;
  p.actual_finish = MISSING_VALUE;
  p.actual_duration = MISSING_VALUE;
  p.remaining_duration = MISSING_VALUE;
  p.percent_complete = MISSING_VALUE;
}

// The record as it was before the edit, kept by the document for the undo of a failed pass.
void save_for_undo(ProjectDocument* document, int32_t row, const ActivityRecord* activity) {
  document->edited_activity = row;
  if (document->saved_activity != nullptr)
    std::memcpy(static_cast<void*>(document->saved_activity), activity,
                static_cast<size_t>(document->activity_record_size));
}

// A move of the early bar to s while no progress is recorded before it: the start is pinned.
void pin_start(ActivityRecord* activity, double s, double f) {
  zep::AlignmentBlock& a = activity->align_block;
  a.start_bound = s;
  a.align_date = s;
  if ((activity->flags & zep::ACT_FIXED_ALIGNMENT) == zep::ACT_FIXED_ALIGNMENT) {
    a.finish_bound = f;
    a.align_type = zep::ALIGN_MS;
    std::memcpy(a.align_text, "MS ", 3);
  } else {
    a.finish_bound = DBL_MAX;
    a.align_type = zep::ALIGN_SGE;
    std::memcpy(a.align_text, "SGE", 3);
  }
  clear_progress_values(activity, true);
  activity->flags &= ~(zep::ACT_STARTED | zep::ACT_FINISHED);
}

// A move to s before time-now: the activity has started at s.
void record_start(ActivityRecord* activity, double s, double f, double time_now) {
  activity->flags |= zep::ACT_STARTED;
  activity->flags &= ~zep::ACT_NOT_BEFORE_TIMENOW;
  clear_progress_values(activity, false);
  activity->progress_block.actual_start = s;
  derived_progress_given(activity, ACT_START_DERIVED);
  if (f > time_now) activity->flags &= ~zep::ACT_FINISHED;
}

// The stretched width in whole units; a release left of the bar's start gives 0, not a
// negative duration.
int32_t stretched_units(const GanttBar* bar, const GanttView* view) {
  return std::max(whole_units(bar->drag_width, view->pixels_per_unit), 0);
}

// The work, in duration units as the data give them, of a bar from `from` stretched to `units`
// whole units of the chart. A chart that counts the months, quarters or years the run counts its
// durations in stretches the bar by that many of them: the span of as many average units (365/12
// days a month) measured back by the run's month arithmetic gives a fraction instead (2 months
// from 31 January measured to 2 April, 2 1/30). Any other chart stretches the bar over the span
// of the units, whose work on the task's calendar is the duration.
double stretched_work(zep::ProjectContext* context, const ActivityRecord* activity, const GanttView* view, double from,
                      int32_t units) {
  double interval_work = interval_is_monthly(view->interval) && view->interval == context->calendar.interval_code
                             ? units
                             : engine_interval_work_between(context, activity, from, from + units * view->unit_factor);
  return engine_whole_units(context, activity, interval_work / context->unit_length);
}

}  // namespace

// ---- dates of each kind ----

BarDates earlybar_update(const ActivityRecord& activity) {
  int32_t style = STYLE_EARLY;
  if (activity.early_finish == activity.late_finish) style = STYLE_EARLY_CRITICAL;
  if (activity.early_finish > activity.late_finish) style = STYLE_EARLY_LATE;
  BarDates dates = shown_bar(activity.early_start, activity.early_finish, style);
  dates.visible = present(activity.early_start) && present(activity.early_finish);
  dates.summary_mark = (activity.flags & zep::ACT_SUMMARY) != 0;
  return dates;
}

BarDates actualbar_update(const ActivityRecord& activity, const BarSwitches& switches) {
  const zep::ProgressBlock& p = activity.progress_block;
  BarDates dates =
      shown_bar(p.actual_start, present(p.actual_finish) ? p.actual_finish : switches.time_now, STYLE_ACTUAL);
  if (!present(p.actual_start)) {
    // the resource schedule block is read only where the records hold it (a resource schedule)
    double rcs = switches.resource_schedule ? activity.ressched_block.rcs_start : MISSING_VALUE;
    double planned = present(rcs) ? rcs : activity.early_start;
    dates.start = dates.finish = planned;
    dates.not_started = true;
  }
  dates.visible = switches.show_actual && present(dates.start) && present(dates.finish);
  return dates;
}

BarDates resourcebar_update(const ActivityRecord& activity, const BarSwitches& switches) {
  const zep::ResourceSchedBlock& r = activity.ressched_block;
  if (!switches.show_resource || !present(r.rcs_start) || !present(r.rcs_finish) ||
      (activity.flags & zep::ACT_SPLITTABLE) != 0)
    return hidden_bar(STYLE_RESOURCE);
  return shown_bar(r.rcs_start, r.rcs_finish, STYLE_RESOURCE);
}

BarDates baselinebar_update(const ActivityRecord& activity, const BarSwitches& switches) {
  const zep::BaselineBlock& b = activity.baseline_block;
  if (!switches.show_baseline || !present(b.baseline_start) || !present(b.baseline_finish) ||
      b.baseline_start > b.baseline_finish)
    return hidden_bar(STYLE_BASELINE);
  return shown_bar(b.baseline_start, b.baseline_finish, STYLE_BASELINE);
}

BarDates segmentbar_update(int32_t row, int32_t segment, const BarSwitches& switches, const ActivityFetch& fetch) {
  double start = MISSING_VALUE;
  double finish = MISSING_VALUE;
  for (int32_t e = row; e != 0;) {
    const ActivityRecord* element = fetch(e);
    if (element->split_block.segment_no > segment) break;
    if (element->split_block.segment_no == segment) {
      if (!present(start)) start = element->ressched_block.rcs_start;
      finish = element->ressched_block.rcs_finish;
    }
    int32_t next = element->split_block.last_segment;
    if (next == row) break;  // a chain that closes on itself has been walked once
    e = next;
  }
  if (!switches.show_resource || !present(start) || !present(finish)) return hidden_bar(STYLE_RESOURCE);
  return shown_bar(start, finish, STYLE_RESOURCE);
}

int32_t segment_count(int32_t row, const ActivityFetch& fetch, int32_t limit) {
  const ActivityRecord* activity = fetch(row);
  if ((activity->flags & zep::ACT_SPLITTABLE) == 0) return 0;
  int32_t count = 0;
  int32_t steps = 0;
  for (int32_t e = row; e != 0 && steps < limit; ++steps) {
    const ActivityRecord* element = fetch(e);
    if (count < element->split_block.segment_no) ++count;
    e = element->split_block.last_segment;
  }
  return count;
}

// ---- geometry ----

void bar_set_geometry(GanttBar* bar, const GanttView* view, double stack_top, int32_t lane_offset) {
  bar->height = view->bar_height;
  bar->duration = zep::calendar_duration(view->interval, bar->start, bar->finish, nullptr);
  int32_t width = static_cast<int32_t>(std::trunc(bar->duration * view->pixels_per_unit));
  int32_t x = ganttview_x_of(view, bar->start);
  if (bar->duration == 0.0) {
    width = static_cast<int32_t>(std::trunc(bar->height * 0.8));
    x = static_cast<int32_t>(std::trunc(x - width * 0.5));
  }
  bar->y = static_cast<int32_t>(std::trunc(stack_top + lane_offset));
  bar->x = bar->drag_x = x;
  bar->width = bar->drag_width = width;
}

BarReach bar_reach(int32_t bar_height, double last_leg) {
  const double h = std::max(bar_height, 0);
  return {std::max(h, 0.8 * last_leg) + 1.0, h, h + 1.0};
}

double bar_anchor_y(const GanttBar* bar, int32_t kind, double stack_top, int32_t stack_height) {
  double h = bar->height;
  switch (kind) {
    case 0: return stack_top - 0.3 * h;
    case 1: return stack_top - 0.1 * h;
    case 2: return bar->y + 0.25 * h;
    case 3:
    case 4: return bar->y + 0.5 * h;
    case 5: return bar->y + 0.75 * h;
    case 6: return stack_top + stack_height + 0.2 * h;
    case 7: return stack_top + stack_height + 0.4 * h;
    default: return 0.0;
  }
}

BarZone bar_zone(const GanttBar* bar, int32_t bar_height, double px, double py) {
  if (py < bar->y || py > bar->y + bar->height) return BarZone::outside;
  // a narrow bar's resize zone starts at its right end; a wider one's 2 pixels inside
  int32_t inset = bar->width < 3 * bar_height ? 0 : 2;
  double zone_start = bar->x + bar->width - inset;
  if (px >= zone_start && px <= zone_start + 10) return BarZone::resize;
  if (px >= bar->x && px <= bar->x + bar->width) return BarZone::body;
  return BarZone::outside;
}

int32_t drawn_link_kind(const GanttBar* from, double press_x, const GanttBar* to, double release_x) {
  int32_t leaves = press_x < from->x + 0.25 * from->width ? (zep::LAG_SS | zep::LAG_SF) : (zep::LAG_FS | zep::LAG_FF);
  bool into_start = release_x <= to->x + 0.75 * to->width;
  int32_t kind = leaves & (into_start ? (zep::LAG_FS | zep::LAG_SS) : (zep::LAG_SF | zep::LAG_FF));
  return kind == zep::LAG_FS ? kind : kind | zep::LAG_PRESENT;
}

// ---- commits ----

int32_t earlybar_commit(GanttView* view, int32_t row, GanttBar* bar) {
  if (bar->drag_width == bar->width && bar->drag_x == bar->x) return 0;
  ProjectDocument* document = view->document;
  zep::ProjectContext* context = document->context;
  ActivityRecord* activity = ganttview_activity(view, row);
  save_for_undo(document, row, activity);
  if (bar->drag_x != bar->x) {
    int32_t n = whole_units(bar->drag_x - bar->x, view->pixels_per_unit);
    double s = zep::calendar_add(view->interval, bar->start, n, nullptr, zep::CALENDAR_START);
    if (s != bar->start) {
      double f = engine_add_duration(context, activity, s, activity->duration_given);
      if (document->progress == 0 || s >= document->date_line)
        pin_start(activity, s, f);
      else
        record_start(activity, s, f, document->date_line);
    }
  } else {
    const bool took_time = document_task_takes_time(*context, *activity);
    activity->duration_given = stretched_work(context, activity, view, bar->start, stretched_units(bar, view));
    activity->flags &= ~zep::ACT_SPAN_AS_DURATION;
    if ((activity->flags & zep::ACT_REQ_SCHEDULES) != 0)
      activity->duration = activity->duration_given * context->unit_length;
    // the bounds of the target move with the new duration as for one typed (a fixed start's
    // finish, a fixed finish's start, SEQ's finish, FGE's start, ...), so that the saved target
    // gives the schedule the chart shows
    if (document_alignment_follows_duration(*activity)) {
      document_keep_target_instant(*context, *activity, took_time);
      document_ops(document)->apply_alignment(document, row);
      activity = ganttview_activity(view, row);
    }
    if (document->progress != 0) {
      activity->flags &= ~zep::ACT_FINISHED;
      clear_progress_values(activity, false);
    }
  }
  return ganttview_commit(view) != 0 ? 1 : 0;
}

int32_t actualbar_commit(GanttView* view, int32_t row, GanttBar* bar,
                         const std::function<bool()>& confirm_past_timenow) {
  if (bar->drag_width == bar->width && bar->drag_x == bar->x) return 0;
  ProjectDocument* document = view->document;
  zep::ProjectContext* context = document->context;
  ActivityRecord* activity = ganttview_activity(view, row);
  save_for_undo(document, row, activity);
  zep::ProgressBlock& p = activity->progress_block;
  if (bar->drag_x == bar->x) {
    double rcs = document->resource_schedule != 0 ? activity->ressched_block.rcs_start : MISSING_VALUE;
    double b = present(p.actual_start) ? p.actual_start : present(rcs) ? rcs : activity->early_start;
    double work = stretched_work(context, activity, view, b, stretched_units(bar, view));
    double f = engine_add_duration(context, activity, b, work);
    if (f > document->date_line && !confirm_past_timenow()) return ganttview_commit(view) != 0 ? 1 : 0;
    p.actual_start = b;
    document->date_line = std::max(document->date_line, f);
    double d = activity->duration_given;
    if (present(activity->effective_duration)) d = std::max(activity->effective_duration, d);
    if (work >= d || (activity->flags & zep::ACT_FINISHED) != 0) {
      p.remaining_duration = 0.0;
      activity->duration_given = work;
      p.actual_finish = f;
      derived_progress_given(activity, ACT_FINISH_DERIVED | ACT_REMAINING_DERIVED);
    }
    p.actual_duration = MISSING_VALUE;
    // the work stretched to the task's end may be its new duration, which its target counts
    if (document_alignment_follows_duration(*activity)) document_ops(document)->apply_alignment(document, row);
  } else {
    int32_t n = whole_units(bar->drag_x - bar->x, view->pixels_per_unit);
    double s = zep::calendar_add(view->interval, bar->start, n, nullptr, zep::CALENDAR_START);
    if (s != bar->start) {
      double f = engine_add_duration(context, activity, s, activity->duration_given);
      if (s < document->date_line) {
        record_start(activity, s, f, document->date_line);
      } else {
        clear_progress_values(activity, true);
        activity->flags &= ~(zep::ACT_STARTED | zep::ACT_FINISHED);
        activity->align_block.start_bound = std::max(activity->align_block.start_bound, s);
      }
    }
  }
  return ganttview_commit(view) != 0 ? 1 : 0;
}

}  // namespace zq
