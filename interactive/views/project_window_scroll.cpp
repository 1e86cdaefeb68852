// Implements the project window's pane layout and scrolling: the placement of the four panes
// around the split column and row, the scroll bars, the shared vertical position of chart and
// table, the shared horizontal positions of chart and time axis and of table and heading, the
// scroll commands and the auto-scroll of drags (see project_window.h, invariants 1 to 3 and 5).
#include <algorithm>
#include <cmath>

#include "interactive/core/task_list.h"
#include "interactive/core/view_base.h"
#include "interactive/core/window_base.h"
#include "interactive/views/project_window.h"

namespace zq {
namespace {

// Kind and attribute numbers that scroll_attributes puts into each entry it hands to
// host_list_column_attribute; each entry pairs one attribute number with this same kind.
constexpr int32_t kScrollBarKind = 9;
constexpr int32_t kAttributeVisibleRows = 33;
constexpr int32_t kAttributeStep = 34;
constexpr int32_t kAttributeVisibleColumns = 36;

// Scroll actions of the host's scroll bars.
enum ScrollAction : int32_t {
  STEP_BACK = 1,
  STEP_FORWARD = 2,
  PAGE_BACK = 3,
  PAGE_FORWARD = 4,
  TO_START = 5,
  TO_END = 6,
};

// Maps a scroll-bar action to the wanted position without clamping, so callers must clamp it. For
// example, with current 10 and page 20, PAGE_FORWARD gives 30 and TO_START gives 1. An action not
// listed here, such as a thumb drag, returns `position` unchanged.
int32_t scroll_target(int32_t action, int32_t position, int32_t current, int32_t page, int32_t end) {
  switch (action) {
    case STEP_BACK: return current - 1;
    case STEP_FORWARD: return current + 1;
    case PAGE_BACK: return current - page;
    case PAGE_FORWARD: return current + page;
    case TO_START: return 1;
    case TO_END: return end;
    default: return position;
  }
}

// Keeps the task list's first visible row in step with the table's vertical pixel offset. For
// example, an offset of 120 with a row height of 16 gives row 7 by integer division. A row height
// of 0 skips the division, but rows_per_page is still called.
void follow_rows_in_task_list(ProjectWindow* self) {
  TaskList* tasks = self->task_list;
  if (tasks == nullptr) return;
  if (tasks->row_height > 0) tasks->first_visible = self->table_offset.y / tasks->row_height;
  class_of<TaskListClass>(tasks)->rows_per_page(tasks);
}

// Builds three attribute entries: visible rows, a step of 1, and visible columns. They are sent in
// one call, with the pane's visible rows passed as the last argument.
void scroll_attributes(QorScrollBar* bar, const QorPaneRecord* pane) {
  QorScrollAttribute entries[3] = {};
  const uint16_t numbers[3] = {kAttributeVisibleRows, kAttributeStep, kAttributeVisibleColumns};
  const int32_t values[3] = {pane->visible_rows, 1, pane->visible_columns};
  for (int i = 0; i < 3; ++i) {
    entries[i].attribute = numbers[i];
    entries[i].kind = kScrollBarKind;
    entries[i].value = static_cast<uint32_t>(values[i]);
  }
  host_list_column_attribute(bar, entries, 3, pane->visible_rows);
}

// Creates the horizontal scroll bar of `pane` bound to (extent, column, page), or brings an
// existing one up to date. False when the host refused to create it.
bool horizontal_bar(ProjectWindow* self, QorPaneRecord* pane, QorScrollBar** bar, QorScrollRoutine routine,
                    int32_t* extent, int32_t* column, int32_t* page) {
  // An existing bar keeps its column. Only its attributes and page follow the pane, and the extent
  // is raised to at least one page.
  if (*bar != nullptr) {
    scroll_attributes(*bar, pane);
    *page = pane->visible_columns;
    *extent = std::max(*extent, pane->visible_columns);
    return true;
  }
  *column = 1;
  *page = pane->visible_columns;
  // Each newly defined bar gets the next value of the window's counter. Success means the host
  // returned 0; extent, column and page are passed by address so the bar stays bound to these
  // fields.
  ++self->scroll_bar_counter;
  return host_list_define(pane, bar, 0, routine, self->scroll_bar_counter, extent, column, page, pane->visible_rows, 1,
                          pane->visible_columns, 0, self) == 0;
}

bool place_panes(ProjectWindow* self, int32_t rows, int32_t columns) {
  // Clamps the split column to the range 3 to columns - 2, with the lower bound winning. For
  // example, 80 columns with a chosen 90 gives 78, and a chosen 1 gives 3. `left` ends the table
  // and heading one column before the chart, `top` ends the axis and heading one row before
  // split_row, and `bottom` leaves the frame's last two rows outside the panes.
  self->split_column = std::max(3, std::min(columns - 2, self->chosen_split_column));
  const int32_t left = self->split_column - 1, top = self->split_row - 1, bottom = rows - 2;
  host_dialog_grid_define(self->frame, self->chart_pane, self->split_row, self->split_column, bottom, columns);
  host_dialog_grid_define(self->frame, self->axis_pane, 1, self->split_column, top, columns);
  host_dialog_grid_define(self->frame, self->table_pane, self->split_row, 1, bottom, left);
  host_dialog_grid_define(self->frame, self->heading_pane, 1, 1, top, left);
  const struct {
    QorSurface* surface;
    QorPaneRecord* pane;
  } areas[] = {{self->chart_surface, self->chart_pane},
               {self->axis_surface, self->axis_pane},
               {self->table_surface, self->table_pane},
               {self->heading_surface, self->heading_pane}};
  // Sizes each surface's scroll area to its pane's visible cells. The first host failure returns
  // false and leaves the remaining surfaces unset.
  for (const auto& area : areas)
    if (host_gfx_scroll_area(area.surface, 1, 1, area.pane->visible_columns, area.pane->visible_rows) != 0)
      return false;
  return true;
}

// When the panes do not fill the frame in whole cells, the frame is set to its own size again
// so that the host can snap it to the grid.
void snap_frame(ProjectWindow* self, int32_t rows, int32_t columns) {
  const QorWindowSession* session = host_window_session();
  // No snapping without a session, or when the frame is within two rows or columns of the display
  // size.
  if (session == nullptr || rows >= session->display_rows - 2 || columns >= session->display_columns - 2) return;
  QorGfxState state{};
  host_gfx_state(self->chart_surface, &state);
  const PanePoint cell = surface_cell_size(self->chart_surface);
  // Compares the pane's cells multiplied by the cell size with the drawn width and height. On a
  // mismatch the frame is set again at its current place and size.
  if (self->chart_pane->visible_columns * cell.x != state.grid_width ||
      self->chart_pane->visible_rows * cell.y != state.pane_height)
    host_window_position(self->frame, self->frame->top_row, self->frame->left_column, rows, columns);
}

// Shows the chart from `column` on. The scroll bar and the scroll commands stop where the
// chart's extent ends; a drag past the right edge (`beyond_extent`) goes on and grows the extent.
void scroll_chart_to(ProjectWindow* self, int32_t column, bool beyond_extent) {
  // Only a drag grows the extent, enough for the page to end at `column`. With page 40 and extent
  // 100, column 61 raises the extent to 101. The clamp then keeps the column between 1 and extent
  // - page, so column 70 with extent 100 becomes 60.
  if (beyond_extent) self->chart_extent = std::max(self->chart_extent, self->chart_page + column);
  self->chart_column = std::max(1, std::min(column, self->chart_extent - self->chart_page));
  WindowClass* ops = window_class(self);
  // The axis uses its own cell width, so both surfaces scroll by the same number of columns. Both
  // are refreshed so the axis stays aligned with the chart.
  self->chart_offset.x = (self->chart_column - 1) * surface_cell_size(self->chart_surface).x;
  ops->refresh_pane(self, self->chart_surface, 0, 0);
  self->axis_offset.x = (self->chart_column - 1) * surface_cell_size(self->axis_surface).x;
  ops->refresh_pane(self, self->axis_surface, 0, 0);
}

void scroll_table_to(ProjectWindow* self, int32_t column) {
  // Same clamping as the chart but with no growth path; the heading follows the table column by
  // column.
  self->table_column = std::max(1, std::min(column, self->table_extent - self->table_page));
  WindowClass* ops = window_class(self);
  self->table_offset.x = (self->table_column - 1) * surface_cell_size(self->table_surface).x;
  ops->refresh_pane(self, self->table_surface, 0, 0);
  self->heading_offset.x = (self->table_column - 1) * surface_cell_size(self->heading_surface).x;
  ops->refresh_pane(self, self->heading_surface, 0, 0);
}

int32_t clamp_top_row(const ProjectWindow* self, int32_t top) {
  const QorPaneRecord* pane = self->chart_pane;
  // The top row is kept between 1 and row_extent - visible_rows. For example, an extent of 200
  // with 30 visible rows allows a top row of at most 170.
  return std::max(1, std::min(top, pane->row_extent - pane->visible_rows));
}

// Sets the shared top row without refreshing: the auto-scroll refreshes on its own.
void set_top_row(ProjectWindow* self, int32_t top) {
  // Both panes take the offset computed from the chart's cell height, which keeps chart and table
  // rows aligned.
  const int32_t offset = (top - 1) * surface_cell_size(self->chart_surface).y;
  self->chart_pane->top_row = top;
  self->chart_offset.y = offset;
  self->table_pane->top_row = top;
  self->table_offset.y = offset;
}

}  // namespace

int32_t projectwindow_resize(WindowBase* base) {
  auto* self = static_cast<ProjectWindow*>(base);
  // Without a chart surface nothing is laid out and 0 is returned.
  if (self->chart_surface == nullptr) return 0;
  host_window_release(self->frame);
  QorFrameGeometry geometry{};
  host_control_read_back(self->frame, &geometry);
  self->frame_rows = geometry.rows;
  self->frame_columns = geometry.columns;
  // The panes must be placed before the task list's rows per page is recomputed and before the
  // bars read the panes' visible columns. A pane failure returns 0 and a refused bar returns 1.
  if (!place_panes(self, geometry.rows, geometry.columns)) return 0;
  if (self->task_list != nullptr) class_of<TaskListClass>(self->task_list)->rows_per_page(self->task_list);
  if (!horizontal_bar(self, self->chart_pane, &self->chart_scroll_bar, projectwindow_scroll_chart, &self->chart_extent,
                      &self->chart_column, &self->chart_page))
    return 1;
  if (!horizontal_bar(self, self->table_pane, &self->table_scroll_bar, projectwindow_scroll_table, &self->table_extent,
                      &self->table_column, &self->table_page))
    return 1;
  QorPaneRecord* chart = self->chart_pane;
  // The row extent only grows: a top row of 150 with 30 visible rows makes it at least 179.
  chart->row_extent = std::max(chart->row_extent, chart->top_row + chart->visible_rows - 1);
  if (self->root_view != nullptr) view_class(self->root_view)->update(self->root_view);
  // Snapping comes last, after panes, bars and views match the new geometry.
  snap_frame(self, geometry.rows, geometry.columns);
  return 0;
}

void projectwindow_sync_rows(ProjectWindow* self, int32_t top) {
  // The table offset must be set before follow_rows_in_task_list, which reads table_offset.y.
  set_top_row(self, clamp_top_row(self, top));
  WindowClass* ops = window_class(self);
  ops->refresh_pane(self, self->chart_surface, 0, 0);
  ops->refresh_pane(self, self->table_surface, 0, 0);
  follow_rows_in_task_list(self);
}

int32_t projectwindow_scroll_rows(int32_t action, int32_t position, int32_t, void* window) {
  auto* self = static_cast<ProjectWindow*>(window);
  const QorPaneRecord* pane = self->chart_pane;
  // TO_END passes row_extent, which clamp_top_row lowers to row_extent - visible_rows.
  projectwindow_sync_rows(self, scroll_target(action, position, pane->top_row, pane->visible_rows, pane->row_extent));
  return 0;
}

int32_t projectwindow_scroll_chart(int32_t action, int32_t position, int32_t, void* window) {
  auto* self = static_cast<ProjectWindow*>(window);
  const int32_t target =
      scroll_target(action, position, self->chart_column, self->chart_pane->visible_columns, self->chart_extent);
  // Bar and action scrolling never grow the chart's extent; only the drag path in scroll_into_view
  // does.
  scroll_chart_to(self, target, false);
  return 0;
}

int32_t projectwindow_scroll_table(int32_t action, int32_t position, int32_t, void* window) {
  auto* self = static_cast<ProjectWindow*>(window);
  const int32_t target =
      scroll_target(action, position, self->table_column, self->table_pane->visible_columns, self->table_extent);
  scroll_table_to(self, target);
  return 0;
}

int32_t projectwindow_scroll(WindowBase* base, int32_t command) {
  auto* self = static_cast<ProjectWindow*>(base);
  // Returns 0 in every case; a command not listed does nothing.
  if (self->chart_pane == nullptr) return 0;
  const QorPaneRecord* chart = self->chart_pane;
  switch (command) {
    case SCROLL_TABLE_RIGHT: scroll_table_to(self, self->table_column + self->table_pane->visible_columns); break;
    case SCROLL_TABLE_LEFT: scroll_table_to(self, self->table_column - self->table_pane->visible_columns); break;
    case SCROLL_PAGE_DOWN: projectwindow_sync_rows(self, chart->top_row + chart->visible_rows); break;
    case SCROLL_PAGE_UP: projectwindow_sync_rows(self, chart->top_row - chart->visible_rows); break;
    case SCROLL_FIRST_ROW: projectwindow_sync_rows(self, 1); break;
    // row_extent - visible_rows is already the clamp's maximum, so this lands on the last full
    // page.
    case SCROLL_LAST_ROW: projectwindow_sync_rows(self, chart->row_extent - chart->visible_rows); break;
    default: break;
  }
  return 0;
}

int32_t projectwindow_scroll_into_view(ProjectWindow* self, const QorRect16& visible, QorPoint16* point) {
  // Moves at most one column and one row per call, according to which side of `visible` the point
  // lies. For example, x 81 with right 80 gives a step of 1.
  const int32_t step = point->x > visible.right ? 1 : point->x < visible.left ? -1 : 0;
  if (step != 0) {
    if (self->pointer_pane == self->chart_surface) {
      scroll_chart_to(self, self->chart_column + step, step > 0);
      // In the chart only, the point is shifted back by the step, so x 81 becomes 80. The table's
      // point is left as it is.
      point->x = static_cast<int16_t>(point->x - step);
    } else {
      scroll_table_to(self, self->table_column + step);
    }
  }
  const int32_t rows = point->y > visible.bottom ? 1 : point->y < visible.top ? -1 : 0;
  if (rows == 0) return 0;
  // set_top_row does not refresh, so both panes are refreshed here and the task list is then
  // brought in step.
  set_top_row(self, clamp_top_row(self, self->chart_pane->top_row + rows));
  window_class(self)->refresh_pane(self, self->chart_surface, 0, 0);
  window_class(self)->refresh_pane(self, self->table_surface, 0, 0);
  follow_rows_in_task_list(self);
  return 0;
}

}  // namespace zq
