// Gantt rows: the bars of one task-list row (see gantt_rows.h for the invariants).
#include "interactive/views/gantt_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/exit_codes.h"
#include "base/windowed_array.h"
#include "input/activity_record.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "interactive/core/main_context.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list.h"
#include "interactive/core/zq_exit.h"
#include "interactive/views/gantt_bars.h"
#include "interactive/views/gantt_chart_view.h"
#include "interactive/views/task_information_dialog.h"

namespace zq {

namespace {

GanttRow* row_of(ViewBase* view) { return static_cast<GanttRow*>(view); }

// The row's parent in the child list is taken to be the chart view; the cast holds only while rows
// are children of a GanttView.
GanttView* chart_of(ViewBase* row) { return static_cast<GanttView*>(class_of<ChildListClass>(row)->parent(row)); }

// Looks the prototype up in the registry reached through the view's root class, so bars come from
// whatever class records that registry holds at the time of the call.
ViewBase* bar_prototype(const ViewBase* view, RegistryWord word) {
  return prototype_of<ViewBase>(class_of<RootClass>(view)->registry, word);
}

// Creates a bar of the class in `word` as the row's last child; null when memory is short.
GanttBar* add_bar(ViewBase* self, RegistryWord word) {
  ChildList* made = nullptr;
  // create_child writes the new child into `made`; any nonzero result is passed on as null, and
  // the row's existing children stay as they were.
  if (view_class(self)->create_child(self, bar_prototype(self, word), &made) != 0) return nullptr;
  return static_cast<GanttBar*>(made);
}

// Kind fields are eight bytes padded with spaces, as register_gantt_row fills them, so the compare
// covers the whole field and no terminator is read.
bool is_segment_bar(const ViewBase* view) { return std::memcmp(view_class(view)->kind, "SBAR    ", 8) == 0; }

int32_t row_clone(RootObject* self, RootObject** out) {
  if (copy_instance(static_cast<GanttRow*>(self), out) != 0) return 1;
  if (view_clone(self, out) != 0) return 1;
  // A clone keeps the prototype's row 0 until a row is assigned, so ganttrow_center_y and segment
  // lookups treat it as showing no activity.
  static_cast<GanttRow*>(*out)->row = 0;
  return 0;
}

int32_t row_draw(ViewBase* self, QorSurface* surface, int32_t a, int32_t b) {
  // A hidden row neither draws nor touches the surface's line attributes.
  if (self->visible == 0) return 0;
  // a stack wholly above or below the rendered part of the chart image or page is not drawn
  if (ganttrow_off_surface(self, ganttview_pen(chart_of(self), surface))) {
    // A skipped row still leaves the marker line attributes that drawing it would have left, so
    // whatever is drawn next sees the same line state.
    if (ganttrow_draws_marker(self)) bar_set_marker_line(surface);
    return 0;
  }
  return view_draw(self, surface, a, b);
}

// Each bar in child order until one takes the request.
int32_t first_bar_taking(ViewBase* self, int32_t (*ViewClass::*op)(ViewBase*)) {
  // The walk visits every child, but `taken` stops further calls once one bar returns nonzero; the
  // result is 1 only then.
  int32_t taken = 0;
  for_each_child_view(self, [&](ViewBase* bar) {
    if (taken == 0 && (view_class(bar)->*op)(bar) != 0) taken = 1;
  });
  return taken;
}

// By invariant (1) the early bar is asked first, then actual, resource, baseline and segment bars.
int32_t row_press(ViewBase* self) { return first_bar_taking(self, &ViewClass::press); }

int32_t row_help(ViewBase* self) { return first_bar_taking(self, &ViewClass::help); }

}  // namespace

ActivityFetch engine_activities(const ViewBase* view) {
  zep::ProjectContext* context = view->document->context;
  // The fetch captures the project context, not the view, so it reads the engine's array at the
  // time of each call.
  return [context](int32_t i) -> const zep::ActivityRecord* {
    const zep::ActivityRecord* a = zep::activity_at(context->activities, i, zep::RECORD_READ);
    if (a == nullptr) zq_exit(context, zep::EXIT_INTERNAL);
    return a;
  };
}

double ganttrow_center_y(ViewBase* self) {
  const TaskList* tasks = self->task_list;
  const int32_t row = row_of(self)->row;
  // Rows not yet allocated, or row 0 of the prototype, place the stack at y = 0. Example:
  // row_height 24 and bar_height 15 give trunc(4.5) = 4, so the stack top is 4 pixels below the
  // row's y.
  const double y = tasks->rows != nullptr && row > 0 ? tasks->rows[row].y : 0.0;
  return std::trunc((tasks->row_height - tasks->bar_height) * 0.5) + y;
}

ChartRows ganttrow_reach(ViewBase* self) {
  const double top = ganttrow_center_y(self);
  const GanttView* chart = chart_of(self);
  const BarReach reach = bar_reach(chart->bar_height, chart->link_last_leg);
  // Above the top the reach is the larger of the bars' upward reach and the row height; below it
  // adds the row height and the bars' downward reach.
  return {top - std::max<double>(reach.above, self->height), top + self->height + reach.below};
}

bool ganttrow_off_surface(ViewBase* self, const ChartPen& pen) {
  const ChartRows reach = ganttrow_reach(self);
  return !pen.overlaps_rows(reach.top, reach.bottom);
}

bool ganttrow_draws_marker(ViewBase* self) {
  if (self->visible == 0) return false;
  bool marker = false;
  // Once a bar reports a marker, the remaining bars are not asked.
  for_each_child_view(self, [&](ViewBase* bar) { marker = marker || bar_draws_marker(static_cast<GanttBar*>(bar)); });
  return marker;
}

GanttBar* ganttrow_early_bar(const ViewBase* self) {
  return self == nullptr ? nullptr : static_cast<GanttBar*>(self->first_child);
}

int32_t ganttrow_layout(ViewBase* self) {
  const GanttView* chart = chart_of(self);
  const RegistryWord kinds[] = {RegistryWord::early_bar, RegistryWord::actual_bar, RegistryWord::resource_bar,
                                RegistryWord::baseline_bar};
  for (RegistryWord word : kinds) {
    // The resource bar depends on the switch at layout time; a later change to show_resource does
    // not add or remove it here.
    if (word == RegistryWord::resource_bar && chart->show_resource == 0) continue;
    // On failure the bars already added stay as children.
    if (add_bar(self, word) == nullptr) return 1;
  }
  self->height = self->task_list->bar_height;
  return view_layout(self);
}

int32_t ganttrow_update(ViewBase* self) {
  self->height = self->task_list->bar_height;
  if (view_update(self) != 0) return 1;
  // Cleared only after the base update succeeds, so a failed update leaves the row marked for
  // layout.
  self->needs_layout = 0;
  return 0;
}

int32_t ganttrow_show_segment_bars(ViewBase* self) {
  const int32_t row = row_of(self)->row;
  // Row 0 and activities without ACT_SPLITTABLE get no segment bars.
  if (row == 0 || (ganttview_activity(self, row)->flags & zep::ACT_SPLITTABLE) == 0) return 0;
  // the chain cannot be longer than the engine's activity array
  const int32_t limit = self->document->context->activities->count + 1;
  const int32_t count = segment_count(row, engine_activities(self), limit);
  for (int32_t k = 1; k <= count; ++k) {
    GanttBar* bar = add_bar(self, RegistryWord::segment_bar);
    if (bar == nullptr) return 1;
    // The segment number is set before layout so that the bar is laid out as that segment.
    bar->segment = k;
    view_class(bar)->layout(bar);
  }
  return 0;
}

int32_t ganttrow_hide_segment_bars(ViewBase* self) {
  // Segment bars are gathered first and destroyed afterwards, so the child list is not changed
  // while it is being walked.
  std::vector<ChildList*> segments;
  for_each_child_view(self, [&](ViewBase* bar) {
    if (is_segment_bar(bar)) segments.push_back(bar);
  });
  for (ChildList* bar : segments) class_of<ChildListClass>(bar)->destroy_tree(&bar);
  return 0;
}

int32_t ganttrow_handle_command(ViewBase* self, int32_t command) {
  // Any other command gives 1 without acting; only Task Information is handled, for this row's
  // activity.
  if (command != COMMAND_TASK_INFORMATION) return 1;
  return task_information_command(chart_of(self), row_of(self)->row);
}

int32_t register_gantt_row(ClassRegistry* registry) {
  ViewClass* record = nullptr;
  GanttRow* prototype = nullptr;
  if (begin_class_registration(registry, RegistryWord::gantt_row, RegistryWord::view_base, &record, &prototype) != 0)
    return 1;
  // The class keeps the view base's record type, of which begin_class_registration copies only
  // the child-list part: take the view base's whole record, so that every slot is inherited.
  *record = *view_class(prototype_of<ViewBase>(registry, RegistryWord::view_base));
  std::memcpy(record->kind, "GACT    ", sizeof record->kind);
  // Slots not set below, such as paint and hover, keep the view base's operations copied above.
  record->clone = row_clone;
  record->layout = ganttrow_layout;
  record->handle_command = ganttrow_handle_command;
  record->show_segment_bars = ganttrow_show_segment_bars;
  record->hide_segment_bars = ganttrow_hide_segment_bars;
  record->update = ganttrow_update;
  record->draw = row_draw;
  record->press = row_press;
  record->center_y = ganttrow_center_y;
  record->help = row_help;
  return 0;
}

}  // namespace zq
