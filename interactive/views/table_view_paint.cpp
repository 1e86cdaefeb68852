// Implements the table view's painting (see table_view.h): the shown rows and columns rendered
// into the window's table image, the current cell outlined and, while it is edited, showing the
// text as typed; and the copy of the visible part of the image to the pane.
//
// The image is rendered again only when the visible part of the pane leaves the rendered part
// or the content changed; it is then centred on the visible part in both directions.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "interactive/core/column_record.h"
#include "interactive/core/task_list.h"
#include "interactive/core/window_base.h"
#include "interactive/views/project_window.h"
#include "interactive/views/table_view.h"

namespace zq {
namespace {

constexpr int32_t kWhite = 17;
constexpr int32_t kBlack = 18;
constexpr int32_t kGrey = 19;
constexpr int32_t kEditBackground = 22;  // near white
constexpr int32_t kColumnSlack = 10;
constexpr int32_t kTextRoom = 20;  // numbers end 20 pixels left of their column's right edge

// The rendered part no longer covers the visible part along one axis: the new origin.
bool outside(int32_t view, int32_t origin, int32_t image, int32_t pane, int32_t* new_origin) {
  if (view >= origin && image + origin >= pane + view) return false;
  *new_origin = std::max(0, static_cast<int32_t>(view - (image - pane) * 0.5));
  return true;
}

void draw_text(TableView* self, QorSurface* image, const ColumnRecord& column, std::string_view text, int32_t left,
               int32_t baseline) {
  if (text.empty()) return;
  const auto length = static_cast<int32_t>(text.size());
  int32_t x = column.x - left;
  if (column.value_type == COLUMN_NUMERIC) {
    const int32_t width = host_text_extent(self->font, text.data(), length);
    x = std::max(x, column.x + column.width - kTextRoom - width - left);
  }
  host_gfx_text(image, clamp_device(x), clamp_device(baseline), text.data(), length);
}

void render(TableView* self, QorSurface* image, PanePoint size, PanePoint origin) {
  TaskList* list = self->task_list;
  self->changed = 0;
  host_gfx_set_fill_mode(image, 0);
  host_gfx_set_colour(image, palette_colour(self, PALETTE_TABLE_BACKGROUND));
  host_gfx_rectangle(image, 0, 0, std::min(size.x, 16383), std::min(size.y, 16383), 1);
  if (list == nullptr || list->columns == nullptr) return;
  if (self->font != nullptr) host_gfx_select_font(image, self->font);
  const int32_t height = std::max(1, list->row_height);
  const int32_t first = std::max(1, origin.y / height + 1);
  const int32_t last = std::min(list->shown_count, (origin.y + size.y) / height + 1);
  char buffer[kEditTextLength];
  for (int32_t position = first; position <= last; ++position) {
    int32_t row = 0;
    class_of<TaskListClass>(list)->row_at(list, position, &row);
    const int32_t top = (position - 1) * height - origin.y;
    const int32_t baseline = top + (height - self->text_height) / 2 + self->text_ascent;
    for (int32_t c = list->first_column; c != 0; c = list->columns[c].next) {
      const ColumnRecord& column = list->columns[c];
      if ((column.flags & COL_HIDDEN) != 0) continue;
      const int32_t left = column.x - kColumnSlack - origin.x;
      const bool current = position == self->current_row && c == self->current_column;
      if ((column.flags & COL_EDITABLE) != 0) {
        host_gfx_set_colour(image, palette_colour(self, current ? kWhite : kEditBackground));
        host_gfx_rectangle(image, clamp_device(left), clamp_device(top), column.width, height, 1);
      }
      host_gfx_set_colour(image, palette_colour(self, current ? kBlack : kGrey));
      host_gfx_rectangle(image, clamp_device(left), clamp_device(top), column.width, height, 0);
      host_gfx_set_colour(image, palette_colour(self, kBlack));
      const std::string_view text = current && self->editing != 0
                                        ? std::string_view(self->edit_text, static_cast<size_t>(self->edit_length))
                                        : tableview_cell_text(self, column, row, buffer, sizeof buffer);
      draw_text(self, image, column, text, origin.x, baseline);
    }
  }
}

}  // namespace

int32_t tableview_paint(ViewBase* view, QorSurface* image, int32_t, int32_t) {
  auto* self = static_cast<TableView*>(view);
  ProjectWindow* window = window_of(self);
  self->x = window->table_offset.x;
  self->y = window->table_offset.y;
  if (window->redraw_requested != 0 || window->redraw_all != 0) self->changed = 1;
  const PanePoint size = pane_pixels(image), pane = pane_pixels(self->pane);
  PanePoint& origin = window->table_image_origin;
  bool render_now = self->changed != 0;
  render_now |= outside(self->x, origin.x, size.x, pane.x, &origin.x);
  render_now |= outside(self->y, origin.y, size.y, pane.y, &origin.y);
  if (render_now && image != nullptr) render(self, image, size, origin);
  return 0;
}

int32_t tableview_update(ViewBase* view) {
  if (view_update(view) != 0) return 1;
  view_class(view)->paint(view, window_of(view)->table_image, 0, 0);
  view->needs_layout = 0;
  return 0;
}

int32_t tableview_draw(ViewBase* view, QorSurface*, int32_t, int32_t) {
  auto* self = static_cast<TableView*>(view);
  const ProjectWindow* window = window_of(self);
  if (self->pane == nullptr || window->table_image == nullptr) return 0;
  const PanePoint pane = pane_pixels(self->pane);
  host_gfx_blit(window->table_image, self->x - window->table_image_origin.x, self->y - window->table_image_origin.y,
                self->pane, 0, 0, pane.x, pane.y);
  return 0;
}

int32_t tableview_print(ViewBase* view, QorSurface* printer) {
  auto* self = static_cast<TableView*>(view);
  const ProjectWindow* window = window_of(self);
  const PrintLayout& layout = window->print;
  TaskList* list = self->task_list;
  if (list == nullptr || list->columns == nullptr || layout.page_column > layout.table_pages) return 0;
  QorGfxState page{};
  host_gfx_state(printer, &page);
  const double sx = layout.scale_x, sy = layout.scale_y;
  const int32_t page_x = static_cast<int32_t>(window->table_offset.x * sx) + (layout.page_column - 1) * page.grid_width;
  const int32_t width =
      layout.page_column == layout.table_pages && layout.table_rest > 0 ? layout.table_rest : page.grid_width;
  const int32_t rows = std::max(1, layout.rows_per_page);
  const int32_t first = (layout.page_row - 1) * rows + 1;
  const int32_t last = std::min(list->shown_count, layout.page_row * rows);
  const double row_height = list->row_height * sy;
  host_gfx_set_origin(printer, 0, -layout.body_top);
  const QorRect16 clip{0, 0, static_cast<int16_t>(clamp_device(width)), static_cast<int16_t>(clamp_device(layout.rows_height))};
  host_gfx_clip(printer, &clip, 1);
  host_gfx_set_colour(printer, palette_colour(self, kBlack));
  QorFontMetrics metrics{};
  host_gfx_font_info(printer, &metrics);
  char buffer[kEditTextLength];
  for (int32_t position = first; position <= last; ++position) {
    int32_t row = 0;
    class_of<TaskListClass>(list)->row_at(list, position, &row);
    const double top = (position - first) * row_height;
    const int32_t baseline = static_cast<int32_t>(top + (row_height - (metrics.ascent + metrics.descent)) / 2 + metrics.ascent);
    for (int32_t c = list->first_column; c != 0; c = list->columns[c].next) {
      const ColumnRecord& column = list->columns[c];
      if ((column.flags & COL_HIDDEN) != 0) continue;
      const double left = (column.x - kColumnSlack) * sx - page_x;
      host_gfx_rectangle(printer, clamp_device(left), clamp_device(top), clamp_device(column.width * sx),
                         clamp_device(row_height), 0);
      const std::string_view text = tableview_cell_text(self, column, row, buffer, sizeof buffer);
      if (text.empty()) continue;
      const auto length = static_cast<int32_t>(text.size());
      double x = column.x * sx - page_x;
      if (column.value_type == COLUMN_NUMERIC)
        x = std::max(x, (column.x + column.width - kTextRoom) * sx - page_x - host_gfx_text_clip(printer, text.data(), length));
      host_gfx_text(printer, clamp_device(x), baseline, text.data(), length);
    }
  }
  host_gfx_clip(printer, nullptr, 0);
  return 0;
}

}  // namespace zq
