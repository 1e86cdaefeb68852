// Implements the project document's class, load, schedule, reschedule, time range and output
// (see project_document.h).
//
// Records are always fetched through their windowed arrays: the element-0 references are kept
// for the views, but a spilled array holds only a window of its records in memory, so the
// document itself never reaches record i by adding to element 0.
#include "interactive/core/project_document.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/missing_value.h"
#include "calendar/calendar_context.h"
#include "calendar/interval_code.h"
#include "engine/work_in_units.h"
#include "input/carried_vars.h"
#include "input/precedence_links.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "interactive/core/derived_progress.h"
#include "interactive/core/document_windows.h"
#include "interactive/core/engine_bridge.h"
#include "interactive/core/menu_items.h"
#include "interactive/core/requirement_edits.h"
#include "interactive/core/saved_lag_text.h"
#include "interactive/core/task_list_parts.h"
#include "interactive/core/window_base.h"
#include "interactive/core/zq_exit.h"

namespace zq {
namespace {

using zep::ActivityRecord;
using zep::is_missing;
using zep::ProjectContext;

constexpr uint32_t kWorkBufferFlags = 0x3000;  // zero-filled, may fail

ActivityRecord* activity(ProjectDocument* self, int32_t index, int32_t mode = zep::RECORD_MODIFY) {
  ActivityRecord* record = zep::activity_at(self->context->activities, index, mode);
  if (record == nullptr) zq_exit(self->context, zep::EXIT_INTERNAL);
  return record;
}

// Invariant (1): element 0 of each array, fetched again.
void references_refresh(ProjectDocument* self) {
  ProjectContext* c = self->context;
  self->activities = activity(self, 0, zep::RECORD_READ);
  self->activities_again = self->activities;
  self->links = nullptr;
  if (c->links != nullptr) {
    self->links = zep::link_at(c->links, 0, zep::RECORD_READ);
    if (self->links == nullptr) zq_exit(c, zep::EXIT_INTERNAL);
  }
  self->links_again = self->links;
}

void* work_buffer(ProjectContext* context, int64_t size) {
  void* buffer = host_pool_allocate(context->work_pool, size, kWorkBufferFlags);
  if (buffer == nullptr) zq_exit(context, zep::EXIT_NO_MEMORY);
  return buffer;
}

// The interval a duration counts: fractional durations leave the run counting a finer interval
// (minutes for DTHOUR, days for WEEK), but durations are still typed and shown in INTERVAL=.
int32_t duration_interval(const ProjectContext* c) {
  return c->duration_interval_code != 0 ? c->duration_interval_code : c->interval_option_code;
}

void copies_take(ProjectDocument* self) {
  ProjectContext* c = self->context;
  std::memcpy(self->title, c->options->projectname, kDocumentTitleLength);
  self->activity_record_size = c->activity_record_size;
  self->link_record_size = c->link_record_size;
  self->carried_var_count = c->carried_var_count;
  self->carried_layout = c->carried_layout;
  self->res_alternates = c->res_alternates;
  self->res_auxiliaries = c->res_auxiliaries;
  self->setfinishmilestone = c->options->setfinishmilestone;
  self->project_var_count = c->project_var_count;
  self->carried_activity_slot = c->carried_counts.carried_activity_slot;
  self->wbs_code_length = c->wbs_code_length;
  self->id_var_count = c->id_var_count;
  self->carried_id_slot = c->carried_counts.carried_id_slot;
  self->resource_count = c->resource_count;
  self->carried_resource_slot = c->carried_counts.carried_resource_slot;
  self->work_var_count = c->work_var_count;
  self->interval_option_code = duration_interval(c);
  self->calendar = &c->calendar;
}

void date_format_take(ProjectDocument* self) {
  ProjectContext* c = self->context;
  std::memset(self->date_format_name, ' ', kDateFormatNameLength);
  int32_t length = std::clamp(c->date_format_name_length, 0, kDateFormatNameLength);
  std::memcpy(self->date_format_name, c->date_format_name, static_cast<size_t>(length));
  self->date_format_length = c->date_format_name_length;
  self->date_format_width = c->date_format_width;
  self->date_format_decimals = c->date_format_decimals;
  self->finish_offset = c->finish_offset;
  self->segments_present = 0;
}

// The calendar of each task as the views show it and the saved project names it: the reader
// keeps only the calendar itself, so its id and display name come from the calendar list. DEFAULT
// keeps an absent id absent, as a calendar edit does.
void calendar_ids_take(ProjectDocument* self) {
  const zep::CalendarContext& calendars = self->context->calendar;
  if (calendars.calendar_list == nullptr || calendars.calendar_count <= 0) return;
  std::vector<const zep::CalendarEntry*> by_index(static_cast<size_t>(calendars.calendar_count), nullptr);
  for (const zep::CalendarEntry* e = calendars.calendar_list; e != nullptr; e = e->next)
    if (e->index >= 0 && e->index < calendars.calendar_count) by_index[static_cast<size_t>(e->index)] = e;
  for (int32_t i = 1; i <= self->context->activity_count; ++i) {
    ActivityRecord* a = activity(self, i);
    const int32_t index = a->calendar_index;
    if (index < 0 || index >= calendars.calendar_count || by_index[static_cast<size_t>(index)] == nullptr) continue;
    const zep::CalendarEntry& entry = *by_index[static_cast<size_t>(index)];
    a->calendar_name = entry.display_name;
    if (index > 0) a->calendar_id = entry.id;
  }
}

// An artificial project root (made by the project-tree set-up) has a blank id: it is named
// after SUMMARYNAME=, else "Project Summary" when the id is longer than 8, else "Summary",
// each cut to the id; the rest of the field stays as it is. A name longer than the id is kept
// whole for the save, which widens the name variables to hold it, so that the project read
// back is named as it was.
void summary_name(ProjectDocument* self) {
  ProjectContext* c = self->context;
  const zep::CarriedCounts& counts = c->carried_counts;
  if (counts.carried_activity_var == 0 || c->tree_root <= 0) return;
  int32_t length = c->carried_layout[counts.carried_activity_slot - 1].length;
  char* id = reinterpret_cast<char*>(activity(self, c->tree_root)) + counts.carried_activity_offset;
  if (zep::text_trimmed_length(id, length) != 0) return;
  std::string_view name = length > 8 ? "Project Summary" : "Summary";
  if (c->options->summaryname_given == 1)
    name = std::string_view(c->options->summaryname_text, static_cast<size_t>(c->options->summaryname_length));
  std::memcpy(id, name.data(), std::min(name.size(), static_cast<size_t>(length)));
  name = name.substr(0, static_cast<size_t>(zep::text_trimmed_length(name.data(), static_cast<int32_t>(name.size()))));
  if (name.size() <= static_cast<size_t>(length)) return;
  c->summary_name = name.data();
  c->summary_name_length = static_cast<int32_t>(name.size());
  c->out_key_length = c->summary_name_length;
}

// The scheduler releases each link once per pass; the next pass starts with none released.
void links_unrelease(ProjectDocument* self) {
  ProjectContext* c = self->context;
  for (int32_t l = 1; l <= self->link_count; ++l) {
    zep::PrecedenceLink* link = zep::link_at(c->links, l, zep::RECORD_MODIFY);
    if (link == nullptr) zq_exit(c, zep::EXIT_INTERNAL);
    link->lag_flags &= ~zep::LAG_RELEASED;
  }
}

// ---- rescheduling, one activity at a time ----

void durations_reset(ProjectContext* c, ActivityRecord* a) {
  a->duration_given = std::max(a->duration_given, 0.0);
  a->duration = a->duration_given * c->unit_length;
  if (is_missing(a->effective_duration) || (a->flags & zep::ACT_REQ_SCHEDULES) == 0) {
    a->effective_duration = a->duration;
  } else {
    a->effective_duration = std::max(a->effective_duration, a->duration);
  }
}

void flags_reset(ProjectContext* c, ActivityRecord* a) {
  a->flags &= ~(zep::ACT_NO_PREDECESSORS | zep::ACT_NO_SUCCESSORS | zep::ACT_SPLITTABLE | zep::ACT_SUCCESSORS_RELEASED);
  if (c->options->setfinishmilestone) {
    a->milestone_flags &= ~(zep::FINMILE_EARLY | zep::FINMILE_ACTUAL | zep::FINMILE_RCS | zep::FINMILE_LATE);
  }
  a->rcs_state = zep::RCS_UNPLACED;
  if (a->pending_predecessors == 0) a->flags |= zep::ACT_NO_PREDECESSORS;
  if (a->first_successor_link == 0) a->flags |= zep::ACT_NO_SUCCESSORS;
}

// The progress of an activity against a moved date line. Without a resource schedule an
// activity that has no actual start is left to the schedule, whose automatic update starts it
// at its new early start when that lies before the date line: its old early start may be stale,
// since a finish entered later than planned moves the date line past the old starts of its
// successors, which could not have started then.
void progress_reset(ProjectDocument* self, ActivityRecord* a) {
  ProjectContext* c = self->context;
  zep::ProgressBlock& p = a->progress_block;
  double start = p.actual_start;
  if (is_missing(start) && self->resource_schedule) start = a->ressched_block.rcs_start;
  if (!is_missing(start) && start < self->date_line) {
    if (c->options->autoupdt || (a->flags & zep::ACT_STARTED) != 0) {
      double worked = engine_interval_work_between(c, a, start, self->date_line);
      double left = std::max(zep::work_in_units(c, a->effective_duration - worked, a->calendar), 0.0);
      p.remaining_duration = ((a->flags & zep::ACT_REQ_SCHEDULES) != 0 && left > 0) ? zep::MISSING_VALUE : left;
      a->flags |= ACT_REMAINING_DERIVED;
      a->flags |= zep::ACT_STARTED;
      a->flags &= ~zep::ACT_NOT_BEFORE_TIMENOW;
      p.actual_start = start;
    } else {
      p.remaining_duration = zep::MISSING_VALUE;
    }
    if (!is_missing(p.actual_finish) && p.actual_finish > self->date_line) {
      p.actual_finish = zep::MISSING_VALUE;
      a->flags &= ~zep::ACT_FINISHED;
    }
  } else {
    a->flags &= ~(zep::ACT_STARTED | zep::ACT_FINISHED);
    if (self->resource_schedule) a->flags |= zep::ACT_NOT_BEFORE_TIMENOW;
    p.remaining_duration = zep::MISSING_VALUE;
  }
  p.percent_complete = zep::MISSING_VALUE;
}

void bounds_reset(ProjectContext* c, ActivityRecord* a) {
  a->early_start = a->align_block.start_bound;
  if (a->pending_predecessors == 0 && a->align_block.start_bound == -DBL_MAX) a->early_start = c->start_bound;
  a->late_finish = a->align_block.finish_bound;
}

// A supertask's span comes from its subtasks: it never carries a mandatory alignment.
void summary_reset(ActivityRecord* a) {
  if ((a->flags & zep::ACT_SUMMARY) == 0) return;
  a->flags &= ~zep::ACT_FIXED_ALIGNMENT;
  a->early_finish = a->early_start;
  if (a->align_block.align_type == zep::ALIGN_MS) {
    a->align_block.align_type = zep::ALIGN_SGE;
    std::memcpy(a->align_block.align_text, "SGE", 3);
  } else if (a->align_block.align_type == zep::ALIGN_MF) {
    a->align_block.align_type = zep::ALIGN_FLE;
    std::memcpy(a->align_block.align_text, "FLE", 3);
  }
}

// The requirement nodes the last pass allocated (with alternates) go back to the free list.
void allocations_release(ProjectDocument* self, int32_t index) {
  requirement_list_release(self->context, activity(self, index)->ressched_block.allocated);
  activity(self, index)->ressched_block.allocated = -1;
}

// ---- the time range ----

struct RangeScan {
  double minimum;
  double maximum;
  bool every_baseline;  // every baseline start and finish exists
  bool any_baseline;    // some baseline date exists
};

void range_include(RangeScan& scan, double start, double finish) {
  if (!is_missing(start)) scan.minimum = std::min(scan.minimum, start);
  if (!is_missing(finish)) scan.maximum = std::max(scan.maximum, finish);
}

// The views show scheduled dates only where the scheduler placed (start) and finished (finish)
// the activity; the dates themselves stay in the priority keys for the resource output, which
// shows what the scheduler computed.
void resource_dates_settle(ActivityRecord* a, RangeScan& scan) {
  zep::ResourceSchedBlock& r = a->ressched_block;
  r.ls_key = r.rcs_start;
  r.lf_key = r.rcs_finish;
  if (a->rcs_state == zep::RCS_UNPLACED) r.rcs_start = zep::MISSING_VALUE;
  if (a->rcs_state != zep::RCS_FINISHED) r.rcs_finish = zep::MISSING_VALUE;
  range_include(scan, r.rcs_start, r.rcs_finish);
}

// The segments of a split activity may end after the activity's own record.
void segments_include(ProjectDocument* self, int32_t segment, RangeScan& scan) {
  while (segment > 0) {
    const ActivityRecord* s = activity(self, segment, zep::RECORD_READ);
    range_include(scan, zep::MISSING_VALUE, s->ressched_block.rcs_finish);
    segment = s->split_block.last_segment;
  }
}

// The progress an activity shows in progress mode once the schedule is known. One that has not
// started has not finished either: a task without duration at the date line is still to come,
// as the critical-path pass and a save read back take it.
void progress_from_schedule(ProjectDocument* self, ActivityRecord* a) {
  ProjectContext* c = self->context;
  zep::ProgressBlock& p = a->progress_block;
  if ((a->flags & zep::ACT_STARTED) == 0 && a->early_start < c->timenow) {
    a->flags |= zep::ACT_STARTED;
    p.actual_start = a->early_start;
    if (c->options->setfinishmilestone && (a->milestone_flags & zep::FINMILE_EARLY) != 0) {
      a->milestone_flags |= zep::FINMILE_ACTUAL;
    }
  }
  bool started_only = (a->flags & (zep::ACT_STARTED | zep::ACT_FINISHED)) == zep::ACT_STARTED;
  if (started_only && a->early_finish <= c->timenow + c->tolerance) {
    a->flags |= zep::ACT_FINISHED;
    p.actual_finish = a->early_finish;
  }
  if ((a->flags & zep::ACT_FINISHED) != 0) {
    p.remaining_duration = 0;
    p.percent_complete = 100;
  } else if ((a->flags & zep::ACT_STARTED) == 0 || a->duration == 0) {
    p.remaining_duration = zep::MISSING_VALUE;
    p.percent_complete = zep::MISSING_VALUE;
  } else {
    // Of the duration the progress derived (a percentage or remaining work may shorten the one
    // given; the effective duration still holds that one), unless requirements lengthen it; in
    // whole seconds of work. So the table and the task's dialog show the REM_DUR and PCT_COMP
    // the batch procedure writes: 2.9, not 2.8999999999999999.
    bool lengthened = (a->flags & zep::ACT_REQ_SCHEDULES) != 0 && !is_missing(a->effective_duration);
    double effective = lengthened ? std::max(a->effective_duration, a->duration) : a->duration;
    double worked = engine_interval_work_between(c, a, p.actual_start, self->date_line);
    p.remaining_duration = zep::work_in_units(c, effective - worked, a->calendar);
    p.percent_complete = zep::work_percent(c, worked, effective, a->calendar);
  }
}

void range_scan_activity(ProjectDocument* self, int32_t index, RangeScan& scan) {
  ProjectContext* c = self->context;
  ActivityRecord* a = activity(self, index);
  if ((a->flags & zep::ACT_SUMMARY) != 0 && !(c->options->useprojdur && zep::duration_was_given(*a))) {
    a->duration_given = a->duration / c->unit_length;
    a->flags |= zep::ACT_SPAN_AS_DURATION;
  }
  range_include(scan, a->early_start, a->early_finish);
  if (self->resource_schedule) resource_dates_settle(a, scan);
  if (self->baseline_shown) {
    const zep::BaselineBlock& b = a->baseline_block;
    range_include(scan, b.baseline_start, b.baseline_finish);
    bool start = !is_missing(b.baseline_start);
    bool finish = !is_missing(b.baseline_finish);
    scan.every_baseline = scan.every_baseline && start && finish;
    scan.any_baseline = scan.any_baseline || start || finish;
  }
  if (c->aligndate_var_count == 0) a->align_block = c->new_activity_blocks.new_align_block;
  if (self->progress) progress_from_schedule(self, a);
  if ((a->flags & zep::ACT_SPLITTABLE) != 0) segments_include(self, a->split_block.last_segment, scan);
}

// The baseline items of the menu: show and hide, and whether the baseline is complete.
void baseline_menu_items(ProjectDocument* self, const RangeScan& scan) {
  bool shown = self->baseline_shown && scan.any_baseline;
  document_menu_item(self, MENU_SET_BASELINE, shown);
  document_menu_item(self, MENU_REMOVE_BASELINE, !shown);
  document_menu_item(self, MENU_FILL_BASELINE, !shown || scan.every_baseline);
}

// After a new schedule the baseline no longer matches the schedule it was taken from.
void baseline_source_items_grey(ProjectDocument* self) {
  document_menu_item(self, MENU_REPLACE_BASELINE_EARLY, false);
  document_menu_item(self, MENU_REPLACE_BASELINE_LATE, false);
  if (self->resource_count > 0) document_menu_item(self, MENU_REPLACE_BASELINE_RESOURCE, false);
  if (self->progress) document_menu_item(self, MENU_REPLACE_BASELINE_ACTUAL, false);
}

}  // namespace

// ---- the class ----

int32_t register_project_class(ClassRegistry* registry) {
  ProjectDocumentClass* record = nullptr;
  ProjectDocument* prototype = nullptr;
  if (begin_class_registration(registry, RegistryWord::project_document, RegistryWord::root_object, &record,
                               &prototype) != 0) {
    return 1;
  }
  record->clone = document_clone;
  record->load = document_load;
  record->schedule = document_schedule;
  record->write_output = document_write_output;
  record->finish = document_finish;
  record->compute_time_range = document_compute_time_range;
  record->reschedule = document_reschedule;
  record->insert_activity = document_insert_activity;
  record->enter_progress_mode = document_enter_progress_mode;
  record->leave_progress_mode = document_leave_progress_mode;
  record->baseline_on = document_baseline_on;
  record->baseline_off = document_baseline_off;
  record->set_baseline = document_set_baseline;
  record->prepare_baseline = document_prepare_baseline;
  record->delete_activity = document_delete_activity;
  record->delete_supertask = document_delete_supertask;
  record->copy_activity = document_copy_activity;
  record->copy_single_activity = document_copy_single_activity;
  record->copy_links = document_copy_links;
  record->delete_link = document_delete_link;
  record->set_lag = document_set_lag;
  record->add_link = document_add_link;
  record->write_resource_output = document_write_resource_output;
  record->undo_last_edit = document_undo_last_edit;
  record->update_requirements = document_update_requirements;
  record->load_requirements = document_load_requirements;
  record->apply_alignment = document_apply_alignment;
  record->set_activity_calendar = document_set_activity_calendar;
  record->apply_activity_edit = document_apply_activity_edit;
  std::memset(prototype->title, ' ', kDocumentTitleLength);
  prototype->range_start = DBL_MAX;
  prototype->range_end = -DBL_MAX;
  return 0;
}

// A clone is a document of its own: it gets a new engine context (the prototype has none).
int32_t document_clone(RootObject* self, RootObject** out) {
  if (copy_instance(static_cast<ProjectDocument*>(self), out) != 0) return 1;
  registry_prototype(self->class_record->registry, RegistryWord::root_object)->class_record->clone(self, out);
  engine_context_create(&static_cast<ProjectDocument*>(*out)->context);
  return 0;
}

// ---- load, schedule, reschedule ----

int32_t document_load(ProjectDocument* self) {
  ProjectContext* c = self->context;
  engine_load(c);
  calendar_ids_take(self);
  std::memset(c->new_activity_blocks.new_align_block.align_text, ' ', 3);
  self->no_window = c->options->nodisplay;
  if (c->progress_mode) {
    self->progress = 1;
    self->last_timenow = -DBL_MAX;
  }
  self->baseline_shown = 1;
  self->resource_schedule = c->resource_scheduling;
  self->settings_open = c->attr_ds_locator != nullptr ? 1 : 0;
  copies_take(self);
  // the saved copy is read as a whole ActivityRecord even where the records hold fewer blocks
  self->saved_activity = static_cast<ActivityRecord*>(
      work_buffer(c, std::max<int64_t>(c->activity_record_size, zep::ACTIVITY_RECORD_SIZE)));
  self->saved_link = static_cast<zep::PrecedenceLink*>(work_buffer(c, c->link_record_size));
  self->saved_lag = static_cast<zep::LagSpec*>(work_buffer(c, zep::LINK_LAG_SIZE));
  self->edited_activity = 0;
  self->lag_link = 0;
  self->activity_count = c->activity_count;
  c->run_state = zep::RUN_DONE;
  c->obs_align_code = -1;
  self->link_count = c->links != nullptr ? c->links->count : 0;
  self->summary_activity = c->tree_root;
  summary_name(self);
  references_refresh(self);
  date_format_take(self);
  document_duration_units_note_load(self);
  return 0;
}

int32_t document_schedule(ProjectDocument* self) {
  ProjectContext* c = self->context;
  engine_schedule(c);
  references_refresh(self);
  for (int32_t i = 1; i <= self->activity_count; ++i) {
    ActivityRecord* a = activity(self, i);
    if ((a->flags & zep::ACT_SPLITTABLE) != 0) self->segments_present = 1;
    a->pending_predecessors = 0;
    a->tree_block.work_link = 0;
  }
  int32_t status = zep::network_count_predecessors(&c->reader);
  if (status != zep::EXIT_OK) zq_exit(c, status);
  if (self->resource_schedule) links_unrelease(self);
  return c->run_state != zep::RUN_DONE ? 1 : 0;
}

// A resource-constrained pass leaves segment records, segment links and allocations behind;
// they go before the records are reset for the next pass.
int32_t document_reschedule(ProjectDocument* self) {
  ProjectContext* c = self->context;
  c->timenow = self->date_line;
  bool progress_moved = false;
  if (self->progress && self->date_line != self->last_timenow) {
    self->last_timenow = self->date_line;
    progress_moved = true;
  }
  document_network_settle(self);
  document_duration_units_follow(self);
  for (int32_t i = 1; i <= self->activity_count; ++i) {
    ActivityRecord* a = activity(self, i);
    durations_reset(c, a);
    flags_reset(c, a);
    if (progress_moved) progress_reset(self, a);
    bounds_reset(c, a);
    summary_reset(a);
    if (c->resources_present) allocations_release(self, i);
  }
  // An edit whose schedule puts a date where the output cannot store it is undone like one the
  // schedule cannot take. The input's own dates are inside the range: a first schedule outside
  // it ends the run (interactive/zq_life_cycle.cpp).
  const bool failed = document_schedule(self) != 0;
  const bool undoable = self->last_edit != 0 && self->last_edit != LAST_EDIT_INSERT_ACTIVITY;
  self->dates_out_of_range = !failed && undoable && !document_dates_writable(self) ? 1 : 0;
  if (failed || self->dates_out_of_range != 0) {
    if (self->last_edit == 0) return 1;
    if (document_ops(self)->undo_last_edit(self) != 0) return 1;
    return document_reschedule(self) != 0 ? 1 : 0;
  }
  document_compute_time_range(self);
  if (self->window != nullptr && self->window->task_list != nullptr) tasklist_set_up_decimals(self->window->task_list);
  if (self->segments_present) document_windows_call(self, &WindowClass::show_segment_bars);
  document_windows_redraw(self);
  baseline_source_items_grey(self);
  return 0;
}

int32_t document_compute_time_range(ProjectDocument* self) {
  ProjectContext* c = self->context;
  self->range_start = c->start_bound_set ? c->start_bound : c->project_start;
  self->range_end = c->project_finish;
  self->date_line = c->timenow;
  if (self->progress) self->last_timenow = self->date_line;
  references_refresh(self);
  RangeScan scan = self->activity_count > 0 ? RangeScan{DBL_MAX, -DBL_MAX, true, false} : RangeScan{0, 0, true, false};
  for (int32_t i = 1; i <= self->activity_count; ++i) range_scan_activity(self, i, scan);
  baseline_menu_items(self, scan);
  self->range_start = std::min(self->range_start, scan.minimum);
  self->range_end = std::max(self->range_end, scan.maximum);
  if (c->aligndate_var_count == 0) {
    c->aligndate_var_count = 1;
    c->aligntype_var_count = 1;
    c->obs_align_code = -1;
    if (!c->start_bound_set) {
      c->start_bound = self->range_start;
      c->start_bound_set = 1;
    }
  }
  return 0;
}

// ---- output ----

// A duration typed part way into a day in a project counted in whole days of DAY or WEEKDAY
// (not in days that a fractional WEEK or MONTH brought, which the batch procedure counts so).
// Read from DATA=, such a duration makes the run count seconds from the start, and its dates
// are written as datetimes, a finish as the last second of work; the saved project is written
// the same way, so that it reads the same whether the duration was typed or read.
bool typed_part_days(ProjectDocument* self) {
  const ProjectContext* c = self->context;
  int32_t code = c->calendar.interval_code;
  bool own_days = c->duration_interval_code == 0 && (code == zep::INTERVAL_DAY || code == zep::INTERVAL_WEEKDAY);
  if (c->time_unit_kind != zep::TIME_UNIT_DAYS || !own_days) return false;
  for (int32_t i = 1; i <= self->activity_count; ++i) {
    double d = activity(self, i, zep::RECORD_READ)->duration_given;
    if (!is_missing(d) && d != std::floor(d)) return true;
  }
  return false;
}

int32_t document_write_output(ProjectDocument* self) {
  ProjectContext* c = self->context;
  if (typed_part_days(self)) c->output_datetime = 1;
  if (!self->progress) c->progress_mode = 0;
  if (self->baseline_shown) c->baseline_active = 1;
  c->out_lag_length = saved_lag_text_length(self);
  engine_prepare_output(c);
  return 0;
}

int32_t document_write_resource_output(ProjectDocument* self) {
  ProjectContext* c = self->context;
  if (c->usage_output && self->resource_schedule) {
    for (int32_t i = 1; i <= self->activity_count; ++i) {
      zep::ResourceSchedBlock& r = activity(self, i)->ressched_block;
      if (is_missing(r.rcs_start)) r.rcs_start = r.ls_key;
      if (is_missing(r.rcs_finish)) r.rcs_finish = r.lf_key;
    }
  }
  engine_write_resource_output(c);
  return 0;
}

int32_t document_finish(ProjectDocument* self) { engine_finish(self->context); }

}  // namespace zq
