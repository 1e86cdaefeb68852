// The Gantt chart view: lane layout, the commit of the pending edit, and the chart's commands
// (see gantt_chart_view.h for the invariants).
#include "interactive/views/gantt_chart_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/missing_value.h"
#include "calendar/calendar_arithmetic.h"
#include "input/activity_record.h"
#include "interactive/core/main_context.h"
#include "interactive/core/message_dialog.h"
#include "interactive/core/project_document.h"
#include "interactive/core/settings_rows.h"
#include "interactive/core/task_list.h"
#include "interactive/core/task_list_parts.h"
#include "interactive/core/window_base.h"
#include "interactive/views/gantt_bars.h"
#include "interactive/views/gantt_rows.h"
#include "interactive/views/link_arcs.h"
#include "interactive/views/project_window.h"
#include "interactive/views/time_scale.h"

namespace zq {

namespace {

// Clears the pending link so the next press starts without one. The lag kind is cleared with the
// rows because add_link reads the same field as the new link's lag kind.
void clear_pending_link(GanttView* view) {
  view->pending_predecessor_row = 0;
  view->pending_successor_row = 0;
  view->pending_lag_kind = 0;
}

// Applies the first pending edit that is set; true when the document took an edit.
bool apply_pending_edit(GanttView* view) {
  ProjectDocument* document = view->document;
  ProjectDocumentClass* ops = document_ops(document);
  // Only one pending edit is applied per call, in this order. A press sets only the predecessor
  // row, so a link is added only once a successor row is set too. add_link returns 0 on success,
  // and the link fields are cleared either way, so a refused link is not tried again on the next
  // commit.
  if (view->pending_predecessor_row != 0 && view->pending_successor_row != 0) {
    bool made = ops->add_link(document, view->pending_predecessor_row, view->pending_successor_row,
                              view->pending_lag_kind) == 0;
    if (made) document->last_edit = LAST_EDIT_ADD_LINK;
    clear_pending_link(view);
    return made;
  }
  // The document is not called here. Only last_edit is set, and true is returned, so that
  // ganttview_commit runs view_commit for the change already made.
  if (view->pending_changed_row != 0) {
    // the bar or dialog has already changed the record and saved its old copy for undo
    view->pending_changed_row = 0;
    document->last_edit = LAST_EDIT_CHANGE_ACTIVITY;
    return true;
  }
  // The result of delete_link is not checked, so this case always reports an edit taken.
  if (view->pending_deleted_link != 0) {
    ops->delete_link(document, view->pending_deleted_link);
    document->last_edit = LAST_EDIT_DELETE_LINK;
    view->pending_deleted_link = 0;
    return true;
  }
  // set_lag returns 0 on success. Its kind, value and link are cleared whether or not it
  // succeeded; the two calendar fields are left as they are.
  if (view->pending_lag_link != 0) {
    bool made = ops->set_lag(document, view->pending_lag_link, view->pending_lag_kind, view->pending_lag_value,
                             view->pending_lag_calendar_index, view->pending_lag_calendar) == 0;
    if (made) document->last_edit = LAST_EDIT_CHANGE_LAG;
    view->pending_lag_link = 0;
    view->pending_lag_kind = 0;
    view->pending_lag_value = 0.0;
    return made;
  }
  // No pending edit was set, so the caller skips view_commit.
  return false;
}

// Any non-zero value counts as on and becomes 0; zero becomes 1.
void toggle(uint8_t* flag) { *flag = *flag != 0 ? 0 : 1; }

}  // namespace

// The calendar duration from origin_date to t, in interval units, times pixels per unit, truncated
// toward zero. For example, 2.6 units at 12 pixels gives 31.2, which becomes 31. A date before the
// origin gives a negative x. The result is in view pixels, not scaled to the device.
int32_t ganttview_x_of(const GanttView* view, double t) {
  double units = zep::calendar_duration(view->interval, view->origin_date, t, nullptr);
  return static_cast<int32_t>(std::trunc(units * view->pixels_per_unit));
}

// Records are addressed by the document's activity_record_size rather than by the struct's size.
// The byte offset is widened to 64 bits before the multiply, so a large row does not overflow
// int32. Row 0 is the record at the array's start.
zep::ActivityRecord* ganttview_activity(const ViewBase* view, int32_t row) {
  const ProjectDocument* d = view->document;
  return reinterpret_cast<zep::ActivityRecord*>(reinterpret_cast<char*>(d->activities) +
                                                static_cast<int64_t>(row) * d->activity_record_size);
}

// Stacks the shown lanes one bar height apart, in the order of the lane constants. The early lane
// is always shown. A hidden lane keeps whatever offset it had. For example, at bar height 10 with
// early and one other lane shown, the offsets are 0 and 10, and the task list's bar_height becomes
// 20. Marking the task list dirty makes it lay its rows out again at that height.
int32_t ganttview_measure(ViewBase* self) {
  auto* view = static_cast<GanttView*>(self);
  const int32_t h = view->bar_height;
  bool shown[GANTT_LANE_KINDS] = {};
  shown[LANE_EARLY] = true;
  shown[LANE_ACTUAL] = view->show_actual != 0;
  shown[LANE_RESOURCE] = view->show_resource != 0;
  shown[LANE_BASELINE] = view->show_baseline != 0;
  int32_t y = 0;
  for (int32_t lane = 0; lane < GANTT_LANE_KINDS; ++lane) {
    if (lane == LANE_SEGMENT || !shown[lane]) continue;
    view->lane_offsets[lane] = y;
    y += h;
  }
  // segments share the resource lane, also while it is hidden (it then keeps its last offset)
  view->lane_offsets[LANE_SEGMENT] = view->lane_offsets[LANE_RESOURCE];
  if (view->task_list != nullptr) {
    view->task_list->bar_height = y;
    view->task_list->dirty = 1;
  }
  return 0;
}

// Commits only when apply_pending_edit reports that the document took an edit.
int32_t ganttview_commit(ViewBase* self) {
  auto* view = static_cast<GanttView*>(self);
  if (apply_pending_edit(view)) view_commit(view);
  return 0;
}

// Returns 1 for every command, the unknown ones included. A bar switch toggles only when the
// document has that data, but the lanes are measured again in every case.
int32_t ganttview_handle_command(ViewBase* self, int32_t command) {
  auto* view = static_cast<GanttView*>(self);
  const ProjectDocument* document = view->document;
  switch (command) {
    case COMMAND_SHOW_ACTUAL:
      if (document->progress != 0) toggle(&view->show_actual);
      ganttview_measure(view);
      break;
    case COMMAND_SHOW_RESOURCE:
      if (document->resource_schedule != 0) toggle(&view->show_resource);
      ganttview_measure(view);
      break;
    case COMMAND_SHOW_BASELINE:
      if (document->baseline_shown != 0) toggle(&view->show_baseline);
      ganttview_measure(view);
      break;
    case COMMAND_SHOW_GRID:
      toggle(&view->show_grid);
      ganttview_measure(view);
      break;
    case COMMAND_EDIT_LAG:
    case COMMAND_DELETE_LINK:
    case COMMAND_TASK_INFORMATION:
      // selected is cleared before the command is forwarded. The row or arc that ganttview_help
      // chose therefore receives one command, and a second command does nothing until help selects
      // again.
      if (view->selected != nullptr) {
        ViewBase* selected = view->selected;
        view->selected = nullptr;
        view_class(selected)->handle_command(selected, command);
      }
      break;
    default: break;
  }
  return 1;
}

// ---- the class ----

namespace {

// The GanttView instance is copied first. If that fails, 1 is returned without running the base
// clone.
int32_t chart_clone(RootObject* self, RootObject** out) {
  if (copy_instance(static_cast<GanttView*>(self), out) != 0) return 1;
  return view_clone(self, out);
}

ViewBase* prototype(const ViewBase* view, RegistryWord word) {
  return prototype_of<ViewBase>(class_of<RootClass>(view)->registry, word);
}

// A child made from the prototype in `word`, appended last; null when memory is short.
ViewBase* add_child(ViewBase* self, RegistryWord word) {
  ChildList* made = nullptr;
  if (view_class(self)->create_child(self, prototype(self, word), &made) != 0) return nullptr;
  return static_cast<ViewBase*>(made);
}

// changed = 1 makes update refresh the children and makes paint render the image again. draw then
// copies that image onto the pane, so the order update, draw matters.
void rerender(GanttView* view) {
  view->changed = 1;
  view_class(view)->update(view);
  view_class(view)->draw(view, view->pane, 0, 0);
}

// The tree root becomes the first row and is hidden.
void hide_tree_root(GanttView* view) {
  ProjectDocument* document = view->document;
  TaskList* tasks = view->task_list;
  TaskListClass* ops = class_of<TaskListClass>(tasks);
  if (document->project_var_count == 0) return;
  if (tasks->dirty != 0) ops->layout(tasks);
  tasklist_summary_first(tasks);
  if (document->summary_activity > 0) ops->set_row_shown(tasks, document->summary_activity, 0);
}

// Every row view in display order.
template <class Op>
void for_each_row_view(GanttView* view, Op op) {
  // Follows the next links from first_row. The walk stops at row 0 or after row_count steps,
  // whichever comes first. Rows without a row view are skipped.
  TaskList* tasks = view->task_list;
  int32_t row = tasks->first_row;
  for (int32_t i = 0; i < tasks->row_count && row != 0; ++i, row = tasks->rows[row].next)
    if (tasks->rows[row].gantt_row != nullptr) op(tasks->rows[row].gantt_row);
}

// Updates every child in order, as the view base does, but routes the arcs successor by
// successor (arcviews_update_by_successor) when the first arc comes. An arc's route reads only
// rows, so the arcs up to the next child that is not an arc get the routes they would get in
// their turn; an arc after such a child is updated again in its turn.
void update_children(GanttView* view) {
  // For example, with children row, row, arc1, arc2, row, arc3: arc1 routes every arc at once.
  // arc1 and arc2 are then not updated again if they were routed. The third row moves the state to
  // ROWS_UPDATED_SINCE, so arc3 is updated in its own turn. routed has link_count + 1 entries
  // because links are numbered from 1. An arc whose link is outside that range is updated
  // directly.
  enum { ARCS_WAITING, ARCS_ROUTED, ROWS_UPDATED_SINCE } arcs = ARCS_WAITING;
  std::vector<uint8_t> routed;  // by link, while ARCS_ROUTED
  for_each_child_view(view, [&](ViewBase* child) {
    ViewClass* ops = view_class(child);
    if (ops->update != arcview_update) {
      ops->update(child);
      if (arcs == ARCS_ROUTED) arcs = ROWS_UPDATED_SINCE;
      return;
    }
    if (arcs == ARCS_WAITING) {
      routed.assign(static_cast<size_t>(view->task_list->link_count) + 1, 0);
      arcviews_update_by_successor(view, routed);
      arcs = ARCS_ROUTED;
    }
    const auto link = static_cast<size_t>(static_cast<ArcView*>(child)->link);
    if (arcs == ROWS_UPDATED_SINCE || link >= routed.size() || routed[link] == 0) ops->update(child);
  });
}

// For example, a window cell width of 8 at zoom 3 gives 24 pixels per unit.
int32_t chart_set_scale(ViewBase* self, int32_t zoom) {
  auto* view = static_cast<GanttView*>(self);
  view->pixels_per_unit = window_of(view)->cell_width * zoom;
  rerender(view);
  return 0;
}

// unit_factor is refreshed with the interval, because ganttview_update uses it to set origin_date
// for intervals that are not monthly.
int32_t chart_set_interval(ViewBase* self, int32_t code) {
  auto* view = static_cast<GanttView*>(self);
  view->unit_factor = window_of(view)->unit_factor;
  view->interval = code;
  rerender(view);
  return 0;
}

// An increment outside 1 to kLargestIncrement is ignored, and 0 is still returned.
int32_t chart_set_increment(ViewBase* self, int32_t increment) {
  auto* view = static_cast<GanttView*>(self);
  if (increment < 1 || increment > kLargestIncrement) return 0;
  view->increment = increment;
  rerender(view);
  return 0;
}

// The task row keeps a link to its new view, so for_each_row_view and row_view_at can find it. The
// result is that of the new row's own layout.
int32_t chart_add_row(ViewBase* self, int32_t row) {
  ViewBase* made = add_child(self, RegistryWord::gantt_row);
  if (made == nullptr) return 1;
  static_cast<GanttRow*>(made)->row = row;
  self->task_list->rows[row].gantt_row = made;
  return view_class(made)->layout(made);
}

// destroy_tree is given a local copy of the pointer. The entry is cleared afterwards so that the
// task list keeps no pointer to the destroyed view.
int32_t chart_remove_row(ViewBase* self, int32_t row) {
  ViewBase*& entry = self->task_list->rows[row].gantt_row;
  ChildList* view = entry;
  if (view != nullptr) class_of<ChildListClass>(view)->destroy_tree(&view);
  entry = nullptr;
  return 0;
}

// Unlike a row, a new arc is not laid out here.
int32_t chart_add_link(ViewBase* self, int32_t link) {
  ViewBase* made = add_child(self, RegistryWord::arc_view);
  if (made == nullptr) return 1;
  static_cast<ArcView*>(made)->link = link;
  self->task_list->links[link].arc_view = made;
  return 0;
}

int32_t chart_remove_link(ViewBase* self, int32_t link) {
  ViewBase*& entry = self->task_list->links[link].arc_view;
  ChildList* view = entry;
  if (view != nullptr) class_of<ChildListClass>(view)->destroy_tree(&view);
  entry = nullptr;
  return 0;
}

// Sets the switch named by the member pointer, then measures the lanes again for the new set of
// shown lanes.
int32_t set_switch(ViewBase* self, uint8_t GanttView::*field, uint8_t on) {
  auto* view = static_cast<GanttView*>(self);
  view->*field = on;
  return ganttview_measure(view);
}

int32_t show_actual(ViewBase* self) { return set_switch(self, &GanttView::show_actual, 1); }
int32_t hide_actual(ViewBase* self) { return set_switch(self, &GanttView::show_actual, 0); }
int32_t show_baseline(ViewBase* self) { return set_switch(self, &GanttView::show_baseline, 1); }
int32_t hide_baseline(ViewBase* self) { return set_switch(self, &GanttView::show_baseline, 0); }

// Each row view in display order is asked to show its segment bars.
int32_t show_segments(ViewBase* self) {
  for_each_row_view(static_cast<GanttView*>(self), [](ViewBase* row) { view_class(row)->show_segment_bars(row); });
  return 0;
}

int32_t hide_segments(ViewBase* self) {
  for_each_row_view(static_cast<GanttView*>(self), [](ViewBase* row) { view_class(row)->hide_segment_bars(row); });
  return 0;
}

// Turns the base handler's result into 1 or 0.
int32_t chart_handle_event(ViewBase* self, int32_t* event) { return view_handle_event(self, event) != 0 ? 1 : 0; }

// Converts the pane position to chart coordinates by adding the view's scroll offset, which paint
// copies from chart_offset. The sum is narrowed to 16 bits.
QorPoint16 pointer_in_chart(const GanttView* view) {
  QorPoint16 p = view->window->pointer_position;
  return QorPoint16{static_cast<int16_t>(p.x + view->x), static_cast<int16_t>(p.y + view->y)};
}

// The row view under chart y, or null.
ViewBase* row_view_at(GanttView* view, double y) {
  const int32_t n = ganttview_row_position(view, y);
  if (n == 0) return nullptr;
  TaskList* tasks = view->task_list;
  int32_t row = 0;
  class_of<TaskListClass>(tasks)->row_at(tasks, n, &row);
  return row > 0 ? tasks->rows[row].gantt_row : nullptr;
}

// The date line's chart x when the document is in progress mode.
bool near_date_line(const GanttView* view, double px) {
  const ProjectDocument* d = view->document;
  if (d->progress == 0 || zep::is_missing(d->date_line)) return false;
  const MainContext* main = class_of<RootClass>(view)->context;
  const double scale = main != nullptr ? main->scale_x : 1.0;
  const double xd =
      zep::calendar_duration(view->interval, view->origin_date, d->date_line, nullptr) * view->pixels_per_unit * scale;
  return px >= xd - 10 && px <= xd + 10;
}

// Declared here so that ganttview_press can start the drag before the tracker is defined.
int32_t date_line_drag(GanttView* view, QorPoint16 p);

constexpr int32_t SHAPE_ARROW = 2, SHAPE_PRESSED = 5, SHAPE_DATE_LINE = 10;
constexpr int32_t QUESTION_TITLE = 16, QUESTION_MOVE_TIMENOW = 32;

// The line is stored in chart x rather than pane x. When the tracker scrolls the pane, the old
// line can still be found at its pane position, chart x minus chart_offset.x.
struct DateLineDrag {
  GanttView* view;
  int32_t line;  // chart x of the line drawn, or kNoLine
};
// The marker for no line drawn; the tracker skips erasing when it sees it.
constexpr int32_t kNoLine = static_cast<int32_t>(0x80000001);

// Draws a full-height line at pane x in draw mode 10, then restores mode 3. The tracker draws at
// the previous position before drawing the new one, so each line shown is drawn twice.
void xor_date_line(DateLineDrag* d, int32_t pane_x) {
  GanttView* view = d->view;
  QorGfxState state{};
  host_gfx_state(view->pane, &state);
  host_gfx_set_colour(view->pane, palette_colour(view, 18));
  host_gfx_set_draw_mode(view->pane, 10);
  host_gfx_set_line(view->pane, 1, 1, 1, 0);
  host_gfx_line_to(view->pane, clamp_device(pane_x), 0, clamp_device(pane_x), state.pane_height);
  host_gfx_set_draw_mode(view->pane, 3);
}

// Each call first redraws the previous line at its stored position and forgets it. A null point
// ends the drag with nothing left drawn. Otherwise the point may scroll the pane, and the new
// line's chart x is recorded after that scroll.
int32_t ganttview_date_line_tracker(QorSurface*, void* context, const QorPoint16* point) {
  auto* d = static_cast<DateLineDrag*>(context);
  GanttView* view = d->view;
  const ProjectWindow* window = window_of(view);
  if (d->line != kNoLine) xor_date_line(d, d->line - window->chart_offset.x);
  d->line = kNoLine;
  if (point == nullptr) return 0;
  QorGfxState state{};
  host_gfx_state(view->pane, &state);
  QorPoint16 p = *point;
  QorRect16 visible{0, 0, static_cast<int16_t>(state.pane_width), static_cast<int16_t>(state.pane_height)};
  projectwindow_scroll_into_view(window_of(view), visible, &p);
  d->line = window->chart_offset.x + p.x;
  xor_date_line(d, p.x);
  return 0;
}

// The drag record is published on the window while the pointer is tracked. After tracking, the
// tracker is called once with no point to take away the last line. n is the whole units moved,
// truncated toward zero: pressed at chart x 200 and released at pane x 130 with view x 100 gives
// 30 pixels, which at 12 pixels per unit is 2 units.
int32_t date_line_drag(GanttView* view, QorPoint16 p) {
  DateLineDrag drag{view, kNoLine};
  host_pointer_shape(view->pane, SHAPE_DATE_LINE);
  view->window->drag_record = &drag;
  host_pointer_capture(view->pane, 1, 0);
  host_pointer_track(view->pane, 0, ganttview_date_line_tracker, &drag, 1, 0, 0);
  QorPoint16 press{}, release{};
  host_pointer_position(view->pane, &press, &release);
  ganttview_date_line_tracker(view->pane, &drag, nullptr);
  view->window->drag_record = nullptr;
  host_pointer_shape(view->pane, SHAPE_ARROW);
  const int32_t n = (release.x + view->x - p.x) / std::max(view->pixels_per_unit, 1);
  ProjectDocument* document = view->document;
  const double moved = zep::calendar_add(view->interval, document->date_line, n, nullptr, zep::CALENDAR_FINISH);
  // No unit was crossed, so nothing is asked and 0 is returned.
  if (moved == document->date_line) return 0;
  int32_t answer = 0;
  // The date line moves only if the question succeeds and its answer is 1. Any other outcome still
  // returns 1, as handled, without a change.
  if (dialog_question(ZQ_CATALOGUE, QUESTION_TITLE, QUESTION_MOVE_TIMENOW, nullptr, 0, &answer) != 0 || answer != 1)
    return 1;
  document->date_line = moved;
  view_commit(view);
  return 1;
}

// Settings rows: key, switch, and whether a present row makes the view measure again.
struct SwitchRow {
  const char* key;
  uint8_t GanttView::*field;
};
// Save and load go through this table in the same order. Each key stores one byte, 0 or 1, for its
// switch.
constexpr SwitchRow kSwitchRows[] = {{"GV_BRA", &GanttView::show_actual},
                                     {"GV_BRR", &GanttView::show_resource},
                                     {"GV_BRB", &GanttView::show_baseline},
                                     {"GV_GRD", &GanttView::show_grid}};

}  // namespace

// Positions are 1-based, and 0 means no row. With a row height of 20, y 0 gives 0, y 1 to 20 gives
// 1 and y 21 gives 2. A position beyond shown_count also gives 0.
int32_t ganttview_row_position(const GanttView* view, double y) {
  const TaskList* tasks = view->task_list;
  if (tasks->row_height <= 0) return 0;
  const int32_t n = static_cast<int32_t>(std::ceil(y / tasks->row_height));
  return n >= 1 && n <= tasks->shown_count ? n : 0;
}

// Copies the window's scale and interval and the document's switches, then measures the lanes
// before any row view exists, so each row is laid out with the current offsets. Rows 1 to
// row_count and links 1 to link_count each get a view. The first failure returns 1 and leaves the
// views already made.
int32_t ganttview_layout(ViewBase* self) {
  auto* view = static_cast<GanttView*>(self);
  const ProjectWindow* window = window_of(view);
  const ProjectDocument* document = view->document;
  view->pixels_per_unit = window->pixels_per_unit;
  view->unit_factor = window->unit_factor;
  view->interval = window->interval;
  view->range_end = document->range_end;
  view->show_actual = document->progress;
  view->show_resource = document->resource_schedule;
  view->show_baseline = document->baseline_shown;
  const QorWindowSession* session = host_window_session();
  // the display's character height; the window's cell height when no display reports one
  view->bar_height =
      session != nullptr && session->char_height > 0 ? session->char_height : static_cast<int32_t>(window->char_height);
  ganttview_measure(view);
  view->link_first_leg = LINK_FIRST_LEG;
  view->link_last_leg = LINK_LAST_LEG;
  // These are the same defaults as the prototype's in register_gantt_view.
  view->increment = 3;
  view->show_grid = 1;
  TaskList* tasks = view->task_list;
  for (int32_t row = 1; row <= tasks->row_count; ++row)
    if (chart_add_row(view, row) != 0) return 1;
  for (int32_t link = 1; link <= tasks->link_count; ++link)
    if (chart_add_link(view, link) != 0) return 1;
  hide_tree_root(view);
  return 0;
}

// The origin lies increment units before range_start. Monthly intervals step back by calendar.
// Other intervals subtract increment times unit_factor: a start of 1000, increment 3 and factor 2
// give 994.
int32_t ganttview_update(ViewBase* self) {
  auto* view = static_cast<GanttView*>(self);
  ProjectWindow* window = window_of(view);
  const ProjectDocument* document = view->document;
  const double start = document->range_start;
  view->range_end = document->range_end;
  view->origin_date = interval_is_monthly(view->interval)
                          ? zep::calendar_add(view->interval, start, -view->increment, nullptr, zep::CALENDAR_START)
                          : start - view->increment * view->unit_factor;
  const double span = zep::calendar_duration(view->interval, view->origin_date, view->range_end, nullptr);
  const int32_t width = static_cast<int32_t>(std::trunc(span * view->pixels_per_unit));
  QorGfxState state{};
  if (view->pane != nullptr) host_gfx_state(view->pane, &state);
  // Pixels per grid column and per grid row, at least 1 each. Both are 1 when the pane reports no
  // columns or rows.
  const int32_t per_column = state.columns > 0 ? std::max(state.grid_width / state.columns, 1) : 1;
  const int32_t per_row = state.rows > 0 ? std::max(state.grid_height / state.rows, 1) : 1;
  QorPaneRecord* pane = window->chart_pane;
  if (pane != nullptr) {
    // The scroll extents in grid cells, never smaller than the visible part. A width of 1000 at 8
    // pixels per column gives 127 columns.
    window->chart_extent = std::max(pane->visible_columns, width / per_column + 2);
    const TaskList* tasks = view->task_list;
    pane->row_extent = std::max(pane->visible_rows, tasks->row_count * tasks->row_height / per_row + 3);
  }
  // The children are refreshed only on a change or a redraw request. Paint is always called, and
  // it decides for itself whether the image needs rendering.
  if (view->changed != 0 || window->redraw_requested != 0 || window->redraw_all != 0) update_children(view);
  return view_class(view)->paint(view, window->chart_image, 0, 0);
}

// Every pending edit is cleared first. The row under the pointer becomes the predecessor before
// its own press runs, so the row's press can read it. A row press returning 0 falls through to the
// date line test.
int32_t ganttview_press(ViewBase* self) {
  auto* view = static_cast<GanttView*>(self);
  host_pointer_shape(view->pane, SHAPE_PRESSED);
  view->pending_predecessor_row = view->pending_successor_row = view->pending_lag_kind = 0;
  view->pending_changed_row = view->pending_deleted_link = 0;
  const QorPoint16 p = pointer_in_chart(view);
  if (ViewBase* row = row_view_at(view, p.y); row != nullptr) {
    view->pending_predecessor_row = static_cast<GanttRow*>(row)->row;
    if (view_class(row)->press(row) != 0) return 1;
  }
  if (near_date_line(view, p.x)) return date_line_drag(view, p);
  host_pointer_shape(view->pane, SHAPE_ARROW);
  return 0;
}

// A row view under the pointer takes the hover. The date line shape is shown only where there is
// no row view.
int32_t ganttview_hover(ViewBase* self) {
  auto* view = static_cast<GanttView*>(self);
  const QorPoint16 p = pointer_in_chart(view);
  if (ViewBase* row = row_view_at(view, p.y); row != nullptr) return view_class(row)->hover(row) != 0 ? 1 : 0;
  if (!near_date_line(view, p.x)) return 0;
  host_pointer_shape(view->pane, SHAPE_DATE_LINE);
  return 1;
}

// The row or arc found stays in selected, so a later lag, delete link or information command goes
// to it. Rows are tried first, then arcs in link order with a hit tolerance of 1. Removed, missing
// and hidden arcs are skipped. With no hit, the view's own help runs, and selected is left null.
int32_t ganttview_help(ViewBase* self) {
  auto* view = static_cast<GanttView*>(self);
  view->selected = nullptr;
  const QorPoint16 p = pointer_in_chart(view);
  if (ViewBase* row = row_view_at(view, p.y); row != nullptr) {
    view->selected = row;
    if (view_class(row)->help(row) != 0) return 1;
  }
  TaskList* tasks = view->task_list;
  for (int32_t link = 1; link <= tasks->link_count; ++link) {
    auto* arc = static_cast<ArcView*>(tasks->links[link].arc_view);
    if (tasks->links[link].removed != 0 || arc == nullptr || arc->visible == 0) continue;
    if (!arc_route_hit(arcview_route(arc), p.x, p.y, 1.0)) continue;
    view->selected = arc;
    view_class(arc)->help(arc);
    return 1;
  }
  view->selected = nullptr;
  view_help(view);
  return 1;
}

// One byte per switch: 1 when on, 0 when off.
int32_t ganttview_save_settings(ViewBase* self) {
  auto* view = static_cast<GanttView*>(self);
  for (const SwitchRow& row : kSwitchRows) {
    const char value = static_cast<char>(view->*row.field != 0 ? 1 : 0);
    settings_row_write(view->document->context, row.key, &value, 1);
  }
  return 0;
}

// A key that is absent leaves its switch as it is. Only the bar switches set any, because the grid
// does not change the lanes.
int32_t ganttview_load_settings(ViewBase* self) {
  auto* view = static_cast<GanttView*>(self);
  zep::ProjectContext* context = view->document->context;
  const ProjectDocument* document = view->document;
  bool any = false;
  for (const SwitchRow& row : kSwitchRows) {
    char text[SETTING_TEXT_LENGTH];
    if (!settings_row_read(context, row.key, text)) continue;
    view->*row.field = static_cast<uint8_t>(text[0] != 0 ? 1 : 0);
    if (row.field != &GanttView::show_grid) any = true;
  }
  // a switch is off when the document lacks its data
  if (document->progress == 0) view->show_actual = 0;
  if (document->resource_schedule == 0) view->show_resource = 0;
  if (document->baseline_shown == 0) view->show_baseline = 0;
  if (any) ganttview_measure(view);
  // The scale and increment are read within the same bounds the setters accept; the increment's
  // limit is kLargestIncrement, as in chart_set_increment.
  settings_row_read_whole(context, "GW_SCL", 1, INT32_MAX, &view->pixels_per_unit);
  settings_row_read_whole(context, "TA_INC", 1, kLargestIncrement, &view->increment);
  return 0;
}

int32_t register_gantt_view(ClassRegistry* registry) {
  ViewClass* record = nullptr;
  GanttView* prototype = nullptr;
  if (begin_class_registration(registry, RegistryWord::gantt_view, RegistryWord::view_base, &record, &prototype) != 0)
    return 1;
  // The class keeps the view base's record type, of which begin_class_registration copies only
  // the child-list part: take the view base's whole record, so that every slot is inherited.
  *record = *view_class(prototype_of<ViewBase>(registry, RegistryWord::view_base));
  // The kind is space-padded to its full width, and the help text is filled with spaces before its
  // 7 characters are copied.
  std::memcpy(record->kind, "GVIEW   ", sizeof record->kind);
  record->help_entry.length = 7;
  std::memset(record->help_entry.text, ' ', sizeof record->help_entry.text);
  std::memcpy(record->help_entry.text, "HGGVIEW", 7);
  record->clone = chart_clone;
  record->measure = ganttview_measure;
  record->set_scale = chart_set_scale;
  record->set_interval = chart_set_interval;
  record->set_increment = chart_set_increment;
  record->layout = ganttview_layout;
  record->handle_command = ganttview_handle_command;
  record->add_row = chart_add_row;
  record->show_actual_bars = show_actual;
  record->hide_actual_bars = hide_actual;
  record->show_baseline_bars = show_baseline;
  record->hide_baseline_bars = hide_baseline;
  record->add_link = chart_add_link;
  record->remove_row = chart_remove_row;
  record->remove_link = chart_remove_link;
  record->show_segment_bars = show_segments;
  record->hide_segment_bars = hide_segments;
  record->update = ganttview_update;
  record->paint = ganttview_paint;
  record->draw = ganttview_draw;
  record->print = ganttview_print;
  record->commit = ganttview_commit;
  record->handle_event = chart_handle_event;
  record->press = ganttview_press;
  record->hover = ganttview_hover;
  record->help = ganttview_help;
  record->save_settings = ganttview_save_settings;
  record->load_settings = ganttview_load_settings;
  // These prototype defaults match ganttview_layout's, so clones start with the same increment,
  // grid and link legs.
  prototype->increment = 3;
  prototype->show_grid = 1;
  prototype->link_first_leg = LINK_FIRST_LEG;
  prototype->link_last_leg = LINK_LAST_LEG;
  return 0;
}

// The bar classes register before the row and the arc view, and the chart view comes last, after
// the row and arc prototypes that add_child and painting look up by registry word. The first
// registration that fails stops the rest and returns 1.
int32_t register_gantt_chart(ClassRegistry* registry) {
  using Registration = int32_t (*)(ClassRegistry*);
  constexpr Registration bars[] = {register_gantt_bar,    register_early_bar,    register_actual_bar,
                                   register_resource_bar, register_baseline_bar, register_segment_bar};
  for (Registration registration : bars)
    if (registration(registry) != 0) return 1;
  if (register_gantt_row(registry) != 0) return 1;
  if (register_arc_view(registry) != 0) return 1;
  return register_gantt_view(registry);
}

}  // namespace zq
