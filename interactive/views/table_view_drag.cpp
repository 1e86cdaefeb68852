// Implements dragging a task row to another row position in the table (see table_view.h):
// the press picks the row under the pointer, a band one row high follows the pointer while the
// button is held (drawn in exclusive-or mode, so drawing it again erases it), and the release
// moves the row to the position under the pointer through the task list.
//
// A press in the last pixels before the pane's right edge belongs to the splitter; the
// project's summary row stays first; a pending edit is committed first, and a refused edit
// ends the press, so typed text never ends up in another task's row.
#include <algorithm>
#include <cmath>

#include "input/activity_record.h"
#include "interactive/core/column_record.h"
#include "interactive/core/message_dialog.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list.h"
#include "interactive/core/task_list_parts.h"
#include "interactive/core/window_base.h"
#include "interactive/views/project_window.h"
#include "interactive/views/table_view.h"
#include "qor/host_calls.h"

namespace zq {
namespace {

constexpr int32_t kSplitterReach = 10;
constexpr int32_t kNoBand = -32767;
constexpr int32_t kShapeArrow = 2, kShapeMoving = 5;
constexpr int32_t kRasterXor = 10, kRasterCopy = 3;
constexpr int32_t kOutline = 100;
constexpr int32_t kLineSummaryFixed = 7;

// The drag in progress, hung in WindowBase.drag_record while the button is held.
struct RowDrag {
  int16_t x;            // always 0: the band spans the pane
  int16_t band_offset;  // the row's top less the pointer's y at the press
  int16_t band_height;  // one row
  int16_t band_y;       // where the band was drawn last; kNoBand when none is drawn
  TableView* view;
};

PanePoint pane_size(const TableView* self) {
  QorGfxState state{};
  if (self->pane != nullptr) host_gfx_state(self->pane, &state);
  return PanePoint{state.pane_width, state.pane_height};
}

// The row position under pane y.
int32_t position_at(const TableView* self, int32_t y) {
  const int32_t height = std::max(1, self->task_list->row_height);
  return static_cast<int32_t>(std::ceil(static_cast<double>(y + self->y) / height));
}

void xor_band(RowDrag* d) {
  QorSurface* pane = d->view->pane;
  host_gfx_set_draw_mode(pane, kRasterXor);
  host_gfx_set_line(pane, 1, 1, 1, 0);
  host_gfx_rectangle(pane, d->x, d->band_y, pane_size(d->view).x, d->band_height, kOutline);
  host_gfx_set_draw_mode(pane, kRasterCopy);
}

void erase_band(RowDrag* d) {
  if (d->band_y == kNoBand) return;
  xor_band(d);
  d->band_y = kNoBand;
}

// True when row position 1 holds the project's summary task, which stays first.
bool summary_row(TableView* self, int32_t position) {
  if (position != 1 || self->document->project_var_count == 0) return false;
  int32_t row = 0;
  class_of<TaskListClass>(self->task_list)->row_at(self->task_list, position, &row);
  return row != 0 && row == self->document->summary_activity;
}

}  // namespace

int32_t tableview_row_drag_tracker(QorSurface*, void* context, const QorPoint16* point) {
  auto* d = static_cast<RowDrag*>(context);
  erase_band(d);
  if (point == nullptr) return 0;
  TableView* self = d->view;
  QorPoint16 p = *point;
  const int16_t bottom =
      static_cast<int16_t>(std::clamp(pane_size(self).y - d->band_height - d->band_offset, -32767, 32767));
  const QorRect16 keep{-32767, static_cast<int16_t>(-d->band_offset), 32767, bottom};
  projectwindow_scroll_into_view(window_of(self), keep, &p);
  d->band_y = static_cast<int16_t>(std::clamp(p.y + d->band_offset, -32766, 32767));
  xor_band(d);
  return 0;
}

int32_t tableview_press(ViewBase* view) {
  auto* self = static_cast<TableView*>(view);
  if (self->task_list == nullptr || self->window == nullptr || self->pane == nullptr) return 0;
  const QorPoint16 pointer = self->window->pointer_position;
  if (pointer.x >= pane_size(self).x - kSplitterReach) return 0;
  const int32_t position = position_at(self, pointer.y);
  if (summary_row(self, position)) {
    if (self->frame != nullptr) host_window_message_line(self->frame, 0, 1, ZQ_CATALOGUE, kLineSummaryFixed);
    return 0;
  }
  // Any pending edit is committed first, not only one in the pressed row: an edit is kept by
  // row position, and moving rows would hand it to another task.
  if (self->editing != 0 && view_class(self)->commit_edit(self) != 0) return 1;
  if (position < 1 || position > self->task_list->shown_count) return 0;
  const int32_t height = std::max(1, self->task_list->row_height);
  RowDrag drag{0, static_cast<int16_t>(std::clamp((position - 1) * height - self->y - pointer.y, -32767, 32767)),
               static_cast<int16_t>(std::min(height, 32767)), kNoBand, self};
  self->window->drag_record = &drag;
  host_pointer_capture(self->pane, 1, 0);
  host_pointer_track(self->pane, 0, tableview_row_drag_tracker, &drag, 1, 0, 0);
  host_pointer_shape(self->pane, kShapeMoving);
  QorPoint16 press{}, release{};
  host_pointer_position(self->pane, &press, &release);
  erase_band(&drag);
  self->window->drag_record = nullptr;
  const int32_t target = std::clamp(position_at(self, release.y), 1, self->task_list->shown_count);
  class_of<TaskListClass>(self->task_list)->move_row(self->task_list, position, target);
  host_pointer_shape(self->pane, kShapeArrow);
  self->window->redraw_requested = 1;
  return 1;
}

}  // namespace zq
