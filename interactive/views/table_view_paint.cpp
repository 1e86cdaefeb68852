// Implements the table view's painting (see table_view.h): the shown rows and columns rendered
// into the window's table image, the current cell outlined and, while it is edited, showing the
// text as typed; and the copy of the visible part of the image to the pane.
//
// The image is rendered again only when the visible part of the pane leaves the rendered part
// or the content changed; it is then centred on the visible part in both directions.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "input/activity_record.h"
#include "interactive/core/column_record.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list.h"
#include "interactive/core/task_list_parts.h"
#include "interactive/core/window_base.h"
#include "interactive/views/cell_text_fit.h"
#include "interactive/views/column_default_width.h"
#include "interactive/views/project_window.h"
#include "interactive/views/table_view.h"
#include "interactive/views/text_letters.h"

namespace zq {
namespace {

constexpr int32_t kWhite = 17;
constexpr int32_t kBlack = 18;
constexpr int32_t kGrey = 19;
constexpr int32_t kEditBackground = 22;  // near white
constexpr int32_t kColumnSlack = 10;     // a column's border lies this far left of its text
constexpr int32_t kMarkWidth = 8;
constexpr int32_t kMarkHeight = 6;
constexpr int32_t kFilled = 1, kOutline = 0, kInverted = 101;
constexpr int32_t kCaretWidth = 1;  // the caret between characters while inserting

// The rendered part no longer covers the visible part along one axis: the new origin.
bool outside(int32_t view, int32_t origin, int32_t image, int32_t pane, int32_t* new_origin) {
  if (view >= origin && image + origin >= pane + view) return false;
  *new_origin = std::max(0, static_cast<int32_t>(view - (image - pane) * 0.5));
  return true;
}

// Where table drawing lands on a surface: device = table pixels x scale - offset.
struct TablePen {
  QorSurface* surface;
  double sx, sy;
  double left, top;  // device offsets of the table origin
  TextMeasure measure;

  int32_t x(double table_x) const { return clamp_device(table_x * sx - left); }
  int32_t y(double table_y) const { return clamp_device(table_y * sy - top); }
};

TablePen screen_pen(TableView* self, QorSurface* image, PanePoint origin) {
  QorFont* font = self->font;
  return {image, 1.0, 1.0, static_cast<double>(origin.x), static_cast<double>(origin.y), [font](std::string_view text) {
            return static_cast<double>(host_text_extent(font, text.data(), static_cast<int32_t>(text.size())));
          }};
}

bool has_tree(const TableView* self) { return self->document != nullptr && self->document->project_var_count > 0; }

// The row number column of a project with a tree shows one mark per level of the task before
// its number, filled when the task has subtasks: the marks the column has room for.
bool is_tree_column(const TableView* self, const ColumnRecord& column) {
  return has_tree(self) && &column == &self->task_list->columns[1];
}

int32_t level_marks(const TableView* self, const ColumnRecord& column, int32_t row) {
  const zep::ActivityRecord* task = tasklist_activity(self->task_list, row);
  return std::clamp(task->tree_block.level, 0, std::max(0, (column.width - kColumnSlack) / kLevelMarkStep));
}

void draw_level_marks(const TableView* self, const TablePen& pen, const ColumnRecord& column, int32_t row,
                      int32_t marks, int32_t baseline) {
  const bool parent = tasklist_activity(self->task_list, row)->tree_block.child_count > 0;
  const int32_t width = std::max(1, static_cast<int32_t>(kMarkWidth * pen.sx));
  const int32_t height = std::max(1, static_cast<int32_t>(kMarkHeight * pen.sy));
  const int32_t top = clamp_device(baseline - (kMarkHeight + 2) * pen.sy);
  for (int32_t i = 0; i < marks; ++i)
    host_gfx_rectangle(pen.surface, pen.x(column.x + kLevelMarkStep * i), top, width, height,
                       parent ? kFilled : kOutline);
}

// The part of the table that the table pane shows: a print leaves out the texts it cuts.
struct ShownPart {
  int32_t offset, width;
};

// Draws one cell's text fitted to its column, after the level marks of the row number column;
// gives where the text went. `typed` marks the text being typed into the current cell; with
// `shown`, a text not wholly within that part is not drawn.
FittedCellText draw_cell_text(const TableView* self, const TablePen& pen, const ColumnRecord& column, int32_t row,
                              std::string_view text, int32_t baseline, bool typed = false,
                              const ShownPart* shown = nullptr) {
  const bool tree_column = is_tree_column(self, column);
  const int32_t marks = tree_column ? level_marks(self, column, row) : 0;
  if (marks > 0) draw_level_marks(self, pen, column, row, marks, baseline);
  const double indent = kLevelMarkStep * marks;
  const CellText kind = tree_column                           ? CellText::ROW_NUMBER
                        : column.value_type != COLUMN_NUMERIC ? CellText::CHARACTERS
                        : typed                               ? CellText::TYPED_NUMBER
                                                              : CellText::NUMBER;
  const FittedCellText fitted =
      fit_cell_text(text, kind, column.x + indent, column.width - indent, pen.sx, pen.measure, letter_start);
  if (shown != nullptr &&
      !text_printed_whole(fitted.x / pen.sx, (fitted.x + fitted.width) / pen.sx, shown->offset, shown->width))
    return fitted;
  if (!fitted.text.empty())
    host_gfx_text(pen.surface, clamp_device(fitted.x - pen.left), clamp_device(baseline), fitted.text.data(),
                  static_cast<int32_t>(fitted.text.size()));
  return fitted;
}

// Row lines under every row and column lines at every shown column's left border and at the
// table's right edge, each drawn once.
void draw_grid(const TableView* self, const TablePen& pen, double first_line, double last_line, double bottom) {
  const TaskList* list = self->task_list;
  const double height = std::max(1, list->row_height);
  double right = 0;
  for (int32_t c = list->first_column; c != 0; c = list->columns[c].next)
    if ((list->columns[c].flags & COL_HIDDEN) == 0) right = list->columns[c].x + list->columns[c].width - kColumnSlack;
  for (double y = first_line; y <= last_line; y += height)
    host_gfx_line_to(pen.surface, pen.x(0), pen.y(y), pen.x(right), pen.y(y));
  for (int32_t c = list->first_column; c != 0; c = list->columns[c].next) {
    const ColumnRecord& column = list->columns[c];
    if ((column.flags & COL_HIDDEN) != 0) continue;
    host_gfx_line_to(pen.surface, pen.x(column.x - kColumnSlack), pen.y(first_line), pen.x(column.x - kColumnSlack),
                     pen.y(bottom));
  }
  host_gfx_line_to(pen.surface, pen.x(right), pen.y(first_line), pen.x(right), pen.y(bottom));
}

// The current cell: framed, and its text marked so that the user sees what typing does. While
// the cell is edited the entry's selection is inverted and the caret shown; before that the
// whole text is selected (typing replaces it) and inverted. A read-only cell is inverted from
// its text start to 20 pixels before its right border.
void draw_current_cell(TableView* self, const TablePen& pen, const ColumnRecord& column, int32_t top,
                       const FittedCellText& fitted, int32_t baseline) {
  const int32_t height = self->task_list->row_height;
  host_gfx_set_colour(pen.surface, palette_colour(self, kBlack));
  host_gfx_rectangle(pen.surface, pen.x(column.x - kColumnSlack), top, column.width, height, kOutline);
  const int32_t text_top = clamp_device(baseline - self->text_ascent);
  if ((column.flags & COL_EDITABLE) == 0) {
    if (column.width >= 2 * kColumnSlack)
      host_gfx_rectangle(pen.surface, pen.x(column.x), text_top, column.width - 2 * kColumnSlack, self->text_height,
                         kInverted);
    return;
  }
  const QorEntryRecord* entry = self->entry;
  if (entry == nullptr) return;
  const auto drawn = static_cast<int32_t>(fitted.text.size());
  const auto x_at = [&](int32_t offset) {
    return fitted.x + pen.measure(fitted.text.substr(0, static_cast<size_t>(std::clamp(offset, 0, drawn))));
  };
  const int32_t first = entry->selection_start, last = entry->selection_start + entry->selection_length;
  if (entry->selection_length > 0 && first < drawn) {
    const double from = x_at(first), to = x_at(last);
    host_gfx_rectangle(pen.surface, clamp_device(from - pen.left), text_top, clamp_device(to - from), self->text_height,
                       kInverted);
    return;
  }
  if (self->editing == 0) return;
  const double caret = x_at(entry->caret);
  const int32_t width =
      entry->insert_mode != 0 || entry->caret >= drawn
          ? kCaretWidth
          : static_cast<int32_t>(
                x_at(static_cast<int32_t>(letter_end(fitted.text, static_cast<size_t>(entry->caret)))) - caret);
  if (caret + width <= (column.x + column.width - kColumnSlack) * pen.sx)
    host_gfx_rectangle(pen.surface, clamp_device(caret - pen.left), text_top, std::max(1, width), self->text_height,
                       kInverted);
}

void render(TableView* self, QorSurface* image, PanePoint size, PanePoint origin) {
  TaskList* list = self->task_list;
  self->changed = 0;
  host_gfx_set_fill_mode(image, 0);
  host_gfx_set_colour(image, palette_colour(self, PALETTE_TABLE_BACKGROUND));
  host_gfx_rectangle(image, 0, 0, std::min(size.x, 16383), std::min(size.y, 16383), 1);
  if (list == nullptr || list->columns == nullptr) return;
  const TablePen pen = screen_pen(self, image, origin);
  host_gfx_set_colour(image, palette_colour(self, kEditBackground));
  for (int32_t c = list->first_column; c != 0; c = list->columns[c].next) {
    const ColumnRecord& column = list->columns[c];
    if ((column.flags & (COL_HIDDEN | COL_EDITABLE)) == COL_EDITABLE)
      host_gfx_rectangle(image, pen.x(column.x - kColumnSlack), 0, column.width, std::min(size.y, 16383), kFilled);
  }
  const int32_t height = std::max(1, list->row_height);
  const int32_t first = std::max(1, origin.y / height + 1);
  const int32_t last = std::min(list->shown_count, (origin.y + size.y) / height + 1);
  const int32_t bottom = std::min(last * height, origin.y + size.y);
  host_gfx_set_colour(image, palette_colour(self, kGrey));
  draw_grid(self, pen, (first - 1) * height, bottom, bottom);
  if (self->font != nullptr) host_gfx_select_font(image, self->font);
  char buffer[kEditTextLength];
  host_gfx_set_colour(image, palette_colour(self, kBlack));
  int32_t row = 0;
  class_of<TaskListClass>(list)->row_at(list, first, &row);
  for (int32_t position = first; position <= last; ++position, row = tasklist_next_shown(list, row)) {
    const int32_t top = (position - 1) * height - origin.y;
    const int32_t baseline = top + (height - self->text_height) / 2 + self->text_ascent;
    for (int32_t c = list->first_column; c != 0; c = list->columns[c].next) {
      const ColumnRecord& column = list->columns[c];
      if ((column.flags & COL_HIDDEN) != 0) continue;
      const bool current = position == self->current_row && c == self->current_column;
      if (current && (column.flags & COL_EDITABLE) != 0) {
        host_gfx_set_colour(image, palette_colour(self, kWhite));
        host_gfx_rectangle(image, pen.x(column.x - kColumnSlack), top, column.width, height, kFilled);
        host_gfx_set_colour(image, palette_colour(self, kBlack));
      }
      const bool typed = current && self->editing != 0;
      const std::string_view text = typed ? std::string_view(self->edit_text, static_cast<size_t>(self->edit_length))
                                          : tableview_cell_text(self, column, row, buffer, sizeof buffer);
      const FittedCellText fitted = draw_cell_text(self, pen, column, row, text, baseline, typed);
      if (current) draw_current_cell(self, pen, column, top, fitted, baseline);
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

namespace {

// The row at display position `first`, the first row of the page being printed. The pages of a
// print go down the table, so the walk along the display chain starts at the first row of the
// page printed before when it lies above (each layout starts without one): the print's walks
// together pass over each row about once.
int32_t page_first_row(TaskList* list, PrintLayout& layout, int32_t first) {
  int32_t row = 0, position = 0;
  if (layout.table_position > 0 && layout.table_position <= first) {
    row = layout.table_row;
    position = layout.table_position;
    while (row != 0 && position < first) {
      row = tasklist_next_shown(list, row);
      ++position;
    }
  } else {
    class_of<TaskListClass>(list)->row_at(list, first, &row);
  }
  layout.table_position = first;
  layout.table_row = row;
  return row;
}

}  // namespace

int32_t tableview_print(ViewBase* view, QorSurface* printer) {
  auto* self = static_cast<TableView*>(view);
  ProjectWindow* window = window_of(self);
  PrintLayout& layout = window->print;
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
  const ShownPart shown{window->table_offset.x, pane_pixels(self->pane).x};
  host_gfx_set_origin(printer, 0, -layout.body_top);
  const QorRect16 clip{0, 0, static_cast<int16_t>(clamp_device(width)),
                       static_cast<int16_t>(clamp_device(layout.rows_height))};
  host_gfx_clip(printer, &clip, 1);
  host_gfx_set_colour(printer, palette_colour(self, kBlack));
  const TablePen pen{
      printer, sx, sy, static_cast<double>(page_x), (first - 1) * row_height, [printer](std::string_view text) {
        return static_cast<double>(host_gfx_text_clip(printer, text.data(), static_cast<int32_t>(text.size())));
      }};
  const double bottom = std::max(first - 1, last) * static_cast<double>(list->row_height);
  draw_grid(self, pen, (first - 1) * static_cast<double>(list->row_height), bottom, bottom);
  QorFontMetrics metrics{};
  host_gfx_font_info(printer, &metrics);
  char buffer[kEditTextLength];
  int32_t row = page_first_row(list, layout, first);
  for (int32_t position = first; position <= last && layout.text_shown != 0;
       ++position, row = tasklist_next_shown(list, row)) {
    const double top = (position - first) * row_height;
    const auto baseline =
        static_cast<int32_t>(top + (row_height - (metrics.ascent + metrics.descent)) / 2 + metrics.ascent);
    for (int32_t c = list->first_column; c != 0; c = list->columns[c].next) {
      const ColumnRecord& column = list->columns[c];
      if ((column.flags & COL_HIDDEN) != 0) continue;
      draw_cell_text(self, pen, column, row, tableview_cell_text(self, column, row, buffer, sizeof buffer), baseline,
                     false, &shown);
    }
  }
  host_gfx_clip(printer, nullptr, 0);
  return 0;
}

}  // namespace zq
