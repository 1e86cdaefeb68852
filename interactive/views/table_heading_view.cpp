// Implements the table heading view (see table_heading_view.h): the columns' default widths
// (column_default_width.h), the rendering of the heading cells into the window's heading
// image, and the border and move drags.
#include "interactive/views/table_heading_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "base/host_access.h"
#include "interactive/core/column_record.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list.h"
#include "interactive/core/window_base.h"
#include "interactive/views/column_default_width.h"
#include "interactive/views/project_window.h"

namespace zq {
namespace {

// Palette indices passed to palette_colour for the heading's fills, text and lines; render leaves
// the image's colour set to kBlack when it ends.
constexpr int32_t kWhite = 17;
constexpr int32_t kBlack = 18;
constexpr int32_t kGrey = 19;
constexpr int32_t kBorderReach = 10;  // pixels either side of a right border that grab it
// Text is shortened until its measured width plus these pixels fits the column, so a heading never
// runs up to the cell's right edge.
constexpr int32_t kTextSpare = 10;
// Pointer shapes given to host_pointer_shape: kShapeNone while a press is being sorted,
// kShapeResize near a right border, kShapeNormal over a column's interior and during a move,
// kShapeArrow after every press.
constexpr int32_t kShapeNone = 0;
constexpr int32_t kShapeArrow = 2;
constexpr int32_t kShapeNormal = 5;
constexpr int32_t kShapeResize = 10;
// Marks a MoveDrag with no band on the pane, so the tracker knows there is nothing to erase.
constexpr int32_t kNoBand = -32767;
// The band is drawn in this mode so that drawing the same rectangle at the same x a second time
// erases it; kDrawCopy restores normal drawing afterwards.
constexpr int32_t kDrawXor = 10;
constexpr int32_t kDrawCopy = 3;

// A column move in progress, hung on the window while the drag lasts.
struct MoveDrag {
  int16_t offset;  // the column's left edge less the pointer x
  // The view's y at the press; the band is drawn from here down the pane's full height.
  int16_t band_y;
  int16_t last;  // x of the band drawn last, kNoBand when none
  // The dragged column's width, which is also the band's width.
  int16_t width;
};

// Leading spaces and trailing spaces or NULs are dropped, but a leading NUL stays; for example "
// Dur \0\0" gives "Dur", and an all-blank field gives an empty view.
std::string_view trimmed(const char* text, size_t length) {
  std::string_view view(text, length);
  while (!view.empty() && view.front() == ' ') view.remove_prefix(1);
  while (!view.empty() && (view.back() == ' ' || view.back() == '\0')) view.remove_suffix(1);
  return view;
}

std::string_view line1(const ColumnRecord& c) { return trimmed(c.heading1, sizeof c.heading1); }
std::string_view line2(const ColumnRecord& c) {
  // The second heading line uses its stored length, capped at the array size; the first line
  // always scans the whole fixed array.
  return trimmed(c.heading2, std::min<size_t>(c.heading2_length, sizeof c.heading2));
}

int32_t text_width(QorFont* font, std::string_view text) {
  // An empty text measures 0 without calling the host.
  return text.empty() ? 0 : host_text_extent(font, text.data(), static_cast<int32_t>(text.size()));
}

// Draws `text` at (x, y), shortened from its end until it fits `width` with pixels to spare.
void draw_fitted(QorSurface* image, QorFont* font, std::string_view text, int32_t width, int32_t x, int32_t y) {
  while (!text.empty() && width < text_width(font, text) + kTextSpare) text.remove_suffix(1);
  // When shortening removed every character, nothing is drawn. For example, a 40-pixel column with
  // a 35-pixel heading loses characters from the end, because 40 < 35 + 10.
  if (text.empty()) return;
  host_gfx_text(image, clamp_device(x), clamp_device(y), text.data(), static_cast<int32_t>(text.size()));
}

// Paints the whole heading image: a grey background, then each shown column as a box with two
// heading lines and a white highlight line. `origin` is the table x that lands at the image's left
// edge.
void render(ViewBase* self, QorSurface* image, int32_t width, int32_t height, int32_t origin) {
  const TaskList* list = self->task_list;
  const WindowBase* window = self->window;
  host_gfx_set_fill_mode(image, 0);
  host_gfx_set_line(image, 1, 0, 1, 0);
  if (self->font != nullptr) host_gfx_select_font(image, self->font);
  host_gfx_set_colour(image, palette_colour(self, kGrey));
  // The background width is capped at 16383 pixels.
  host_gfx_rectangle(image, 0, 0, std::min(width, 16383), height, 0);
  const int32_t ascent = static_cast<int32_t>(window->font_metric_a);
  const int32_t descent = static_cast<int32_t>(window->font_metric_b);
  const int32_t font_height = static_cast<int32_t>(window->text_height);
  // The midpoint is taken in window coordinates and the lines are brought back by subtracting
  // self->y. For example, height 40, y 0 and text height 12 give gap ceil(16 × 0.1) = 2, so line
  // one's baseline is 20 − descent − 2 and line two's is 20 + ascent + 2.
  const int32_t middle = static_cast<int32_t>(std::ceil(height / 2.0 + self->y));
  const int32_t gap = static_cast<int32_t>(std::ceil((height - 2.0 * font_height) * 0.1));
  const int32_t first_y = middle - descent - gap - self->y, second_y = middle + ascent + gap - self->y;
  // Columns are visited by record number from 1 rather than along the display chain, because each
  // one is drawn at its own x.
  for (int32_t c = 1; list != nullptr && c <= list->column_count; ++c) {
    const ColumnRecord& column = list->columns[c];
    if ((column.flags & COL_HIDDEN) != 0) continue;
    // A column's box starts kBorderReach pixels left of its x, where its text begins.
    const int32_t left = column.x - kBorderReach - origin;
    host_gfx_set_colour(image, palette_colour(self, kGrey));
    host_gfx_rectangle(image, clamp_device(left), 0, column.width, height, 1);
    host_gfx_set_colour(image, palette_colour(self, kBlack));
    host_gfx_rectangle(image, clamp_device(left), 0, column.width, height, 0);
    draw_fitted(image, self->font, line1(column), column.width, column.x - origin, first_y);
    draw_fitted(image, self->font, line2(column), column.width, column.x - origin, second_y);
    host_gfx_set_colour(image, palette_colour(self, kWhite));
    // The white line runs one pixel inside the box's left edge, over the full height.
    host_gfx_line_to(image, clamp_device(left + 1), 0, clamp_device(left + 1), height);
  }
  host_gfx_set_colour(image, palette_colour(self, kBlack));
}

// With no document the WBS code width is taken as 0.
int32_t wbs_width(const ViewBase* self) { return self->document != nullptr ? self->document->wbs_code_length : 0; }

// redraw_all makes the next headingview_update set `changed` and re-render the image; dirty makes
// the task list lay its columns out again.
void mark_for_layout(ViewBase* self) {
  if (self->task_list != nullptr) self->task_list->dirty = 1;
  if (self->window != nullptr) self->window->redraw_all = 1;
}

// The band's left edge is drag.offset plus the pointer x, so it keeps the grab point. For example,
// a column edge at 100 pressed at 130 gives an offset of −30, and a pointer at 200 draws the band
// at 170.
void draw_band(ViewBase* self, const MoveDrag& drag, int32_t x) {
  const int32_t height = pane_pixels(self->pane).y;
  host_gfx_set_draw_mode(self->pane, kDrawXor);
  host_gfx_rectangle(self->pane, clamp_device(static_cast<double>(drag.offset) + x), drag.band_y, drag.width, height,
                     0);
  host_gfx_set_draw_mode(self->pane, kDrawCopy);
}

// Called by the host while a move is tracked. It erases the previous band, then draws one at the
// new x; a null point only erases. It does nothing when no MoveDrag is hung on the window.
int32_t headingview_move_tracker(QorSurface*, void* context, const QorPoint16* point) {
  auto* self = static_cast<ViewBase*>(context);
  auto* drag = static_cast<MoveDrag*>(self->window->drag_record);
  if (drag == nullptr) return 0;
  if (drag->last != kNoBand) draw_band(self, *drag, drag->last);
  drag->last = kNoBand;
  if (point == nullptr) return 0;
  drag->last = point->x;
  draw_band(self, *drag, drag->last);
  return 0;
}

// The new width is the old width plus the horizontal distance the pointer moved. For example,
// width 80 pressed at 300: a release at 260 gives 40, and a release at 200 gives −20, which is
// raised to kSmallestColumn.
void resize_column(ViewBase* self, ColumnRecord& column, const QorPoint16& press) {
  const int32_t height = pane_pixels(self->pane).y;
  const QorPoint16 ends[2] = {{0, 0}, {0, static_cast<int16_t>(clamp_device(height))}};
  host_pointer_shape(self->pane, kShapeResize);
  // Tracking runs with no callback, so no band is drawn during a border drag.
  host_pointer_track(self->pane, 0, nullptr, self, 1, 0, 0);
  QorPoint16 release = press;
  host_gfx_text_measure(self->pane, &press, ends, &release);
  column.width = std::max(kSmallestColumn, release.x - press.x + column.width);
  // COL_WIDTH_FIXED stops headingview_set_font from recomputing this width later.
  column.flags |= COL_WIDTH_FIXED;
  mark_for_layout(self);
}

// The shown column whose interior holds table x `left`, from chain position 2 on; 0 if none.
int32_t move_target(const TaskList* list, int32_t left) {
  // Position counts every column along the chain, hidden ones included, matching
  // HeadingHit::position, which is what move_column compares against.
  int32_t position = 0;
  for (int32_t c = list->first_column; c != 0; c = list->columns[c].next) {
    ++position;
    const ColumnRecord& column = list->columns[c];
    if (position < 2 || (column.flags & COL_HIDDEN) != 0) continue;
    // The test is strict on both sides, so a left edge exactly on a column's box edge picks no
    // column.
    if (left > column.x - kBorderReach && left < column.x + column.width - kBorderReach) return position;
  }
  return 0;
}

void move_column(ViewBase* self, const HeadingHit& hit, const QorPoint16& press) {
  TaskList* list = self->task_list;
  ColumnRecord& column = list->columns[hit.column];
  // offset is the column's left edge in pane x less the press x, which lets draw_band keep the
  // band aligned with the column.
  MoveDrag drag{static_cast<int16_t>(column.x - kBorderReach - self->x - press.x), static_cast<int16_t>(self->y),
                kNoBand, static_cast<int16_t>(column.width)};
  host_pointer_shape(self->pane, kShapeNormal);
  // The drag record lives on this stack frame; it is hung on the window only while tracking runs
  // and is taken off before returning, so the tracker never sees it afterwards.
  self->window->drag_record = &drag;
  host_pointer_capture(self->pane, 1, 0);
  host_pointer_track(self->pane, 0, headingview_move_tracker, self, 1, 0, 0);
  QorPoint16 start{}, release{};
  host_pointer_position(self->pane, &start, &release);
  // The last band is erased by drawing it once more in XOR.
  if (drag.last != kNoBand) draw_band(self, drag, drag.last);
  self->window->drag_record = nullptr;
  host_pointer_capture(self->pane, 0, 0);
  // This is the dropped column's left edge in table x. For example, column.x 110, self->x 0, press
  // 150 and release 250 give 200; a neighbour at x 190 with width 60 spans 180 to 240, so it
  // becomes the target.
  const int32_t left = release.x + self->x - press.x - kBorderReach + column.x;
  const int32_t target = move_target(list, left);
  // Dropping onto the column's own position, or outside every column, leaves the order unchanged
  // and nothing is laid out again.
  if (target != 0 && target != hit.position) {
    class_of<TaskListClass>(list)->move_column(list, hit.position, target);
    mark_for_layout(self);
  }
}

}  // namespace

// Returns the first shown column along the chain whose right edge plus kBorderReach is at or
// beyond x. For example, column x 110 with width 60 has right edge 160: x 155 resizes, x 130
// moves, and x 175 falls through to the next column.
HeadingHit heading_hit(const ViewBase* view, int32_t x) {
  const TaskList* list = view->task_list;
  int32_t position = 0;
  for (int32_t c = list != nullptr ? list->first_column : 0; c != 0; c = list->columns[c].next) {
    ++position;
    const ColumnRecord& column = list->columns[c];
    if ((column.flags & COL_HIDDEN) != 0) continue;
    const int32_t right = column.x + column.width - kBorderReach;
    if (x > right + kBorderReach) continue;
    // The first chain position always resizes, so it is never moved.
    const bool border = x > right - kBorderReach || position == 1;
    return {border ? HeadingHit::RESIZE : HeadingHit::MOVE, c, position};
  }
  return {HeadingHit::NOTHING, 0, 0};
}

int32_t headingview_clone(RootObject* self, RootObject** out) {
  // Returns 1 when copy_instance fails, without calling the base clone.
  if (copy_instance(static_cast<TableHeadingView*>(self), out) != 0) return 1;
  return view_clone(self, out);
}

int32_t headingview_set_font(ViewBase* self, QorFont* font) {
  if (view_set_font(self, font) != 0) return 1;
  TaskList* list = self->task_list;
  // Only widths not fixed by a border drag are recomputed for the new font.
  for (int32_t c = 1; list != nullptr && c <= list->column_count; ++c) {
    ColumnRecord& column = list->columns[c];
    if ((column.flags & COL_WIDTH_FIXED) != 0) continue;
    column.width = default_column_width(font, list, column, wbs_width(self));
  }
  mark_for_layout(self);
  return 0;
}

int32_t headingview_layout(ViewBase* self) {
  TaskList* list = self->task_list;
  // The window's font is preferred; the view's own font is used only when there is no window.
  QorFont* font = self->window != nullptr ? self->window->font : self->font;
  for (int32_t c = 1; list != nullptr && c <= list->column_count; ++c) {
    ColumnRecord& column = list->columns[c];
    // A column with a display format gets its format handle looked up before its width is
    // computed.
    if (column.display_format_length > 0)
      host_format_lookup(zep::owning_task_handle(), column.display_format, column.display_format_length, 'F', 0,
                         &column.format_handle);
    // Unlike set_font, this recomputes every width, including those fixed by a border drag.
    column.width = default_column_width(font, list, column, wbs_width(self));
  }
  mark_for_layout(self);
  return view_class(self)->measure(self);
}

int32_t headingview_update(ViewBase* self) {
  ProjectWindow* window = window_of(self);
  self->x = window->heading_offset.x;
  self->y = window->heading_offset.y;
  if (window->redraw_requested != 0 || window->redraw_all != 0) self->changed = 1;
  const PanePoint image = pane_pixels(window->heading_image), pane = pane_pixels(self->pane);
  bool render_now = self->changed != 0;
  // The image is wider than the pane. It is re-rendered when the pane's visible span, from x to x
  // + pane.x, leaves the span the image covers, from origin to origin + image.x.
  if (self->x < window->heading_image_origin || image.x + window->heading_image_origin < pane.x + self->x) {
    // The image is re-centred on the pane. For example, an image of 2000, a pane of 800 and x 1500
    // give origin 1100, so the image covers 1100 to 3100 and the pane's 1500 to 2300 sits in its
    // middle; the origin is never below 0.
    window->heading_image_origin = std::max(0, static_cast<int32_t>(self->x - (image.x - pane.x) * 0.5));
    render_now = true;
  }
  if (render_now && window->heading_image != nullptr) {
    self->changed = 0;
    render(self, window->heading_image, image.x, pane.y, window->heading_image_origin);
  }
  self->needs_layout = 0;
  return 0;
}

int32_t headingview_draw(ViewBase* self, QorSurface*, int32_t, int32_t) {
  const ProjectWindow* window = window_of(self);
  if (self->pane == nullptr || window->heading_image == nullptr) return 0;
  const PanePoint pane = pane_pixels(self->pane);
  // The part of the image under the pane is copied; headingview_update makes self->y equal
  // heading_offset.y, so the source row is then 0.
  host_gfx_blit(window->heading_image, self->x - window->heading_image_origin, self->y - window->heading_offset.y,
                self->pane, 0, 0, pane.x, pane.y);
  host_gfx_set_colour(self->pane, palette_colour(self, kBlack));
  // A 2-pixel line is drawn along the pane's bottom, and the line width is set back to 1
  // afterwards.
  host_gfx_set_line(self->pane, 2, 0, 1, 0);
  host_gfx_line_to(self->pane, 0, clamp_device(pane.y), clamp_device(pane.x), clamp_device(pane.y));
  host_gfx_set_line(self->pane, 1, 0, 1, 0);
  return 0;
}

int32_t headingview_hover(ViewBase* self) {
  const int32_t x = (self->frame != nullptr ? self->frame->pointer_x : 0) + self->x;
  const HeadingHit hit = heading_hit(self, x);
  // The resize shape shows only within 2 × kBorderReach left of a right edge, the same zone
  // heading_hit treats as a border. Unlike heading_hit, there is no first-position rule, so the
  // row-number column shows kShapeNormal away from its border.
  const bool border =
      hit.kind != HeadingHit::NOTHING &&
      x > self->task_list->columns[hit.column].x + self->task_list->columns[hit.column].width - 2 * kBorderReach;
  host_pointer_shape(self->pane, border ? kShapeResize : kShapeNormal);
  return 1;
}

int32_t headingview_press(ViewBase* self) {
  // With no list or no columns the press is not taken and 0 is returned.
  if (self->task_list == nullptr || self->task_list->columns == nullptr) return 0;
  host_pointer_shape(self->pane, kShapeNone);
  const QorPoint16 press{static_cast<int16_t>(self->frame != nullptr ? self->frame->pointer_x : 0),
                         static_cast<int16_t>(self->frame != nullptr ? self->frame->pointer_y : 0)};
  const HeadingHit hit = heading_hit(self, press.x + self->x);
  if (hit.kind == HeadingHit::RESIZE) {
    resize_column(self, self->task_list->columns[hit.column], press);
  } else if (hit.kind == HeadingHit::MOVE) {
    move_column(self, hit, press);
  } else {
    // A press beyond the last column is tracked and its release read, but nothing changes.
    host_pointer_shape(self->pane, kShapeArrow);
    host_pointer_track(self->pane, 0, nullptr, self, 1, 0, 0);
    QorPoint16 start{}, release{};
    host_pointer_position(self->pane, &start, &release);
  }
  host_pointer_shape(self->pane, kShapeArrow);
  return 1;
}

int32_t headingview_print(ViewBase* self, QorSurface* printer) {
  const auto* window = static_cast<const ProjectWindow*>(self->window);
  const PrintLayout& layout = window->print;
  const TaskList* list = self->task_list;
  // Pages past the table's last page column print no heading.
  if (list == nullptr || list->columns == nullptr || layout.page_column > layout.table_pages) return 0;
  QorGfxState page{};
  host_gfx_state(printer, &page);
  const double sx = layout.scale_x, sy = layout.scale_y;
  // page_x is the table x at the page's left edge. For example, heading offset 0, page column 3
  // and grid width 500 give 1000.
  const int32_t page_x =
      static_cast<int32_t>(window->heading_offset.x * sx) + (layout.page_column - 1) * page.grid_width;
  const int32_t top = static_cast<int32_t>(window->heading_offset.y * sy);
  const PanePoint pane = pane_pixels(self->pane);
  const int32_t pane_width = pane.x;
  const int32_t bottom = static_cast<int32_t>(top + pane.y * sy);
  // Only the last page of the table is narrower, and only when table_rest is positive.
  const int32_t width =
      layout.page_column == layout.table_pages && layout.table_rest > 0 ? layout.table_rest : page.grid_width;
  host_gfx_set_origin(printer, 0, -layout.title_height);
  const QorRect16 clip{0, 0, static_cast<int16_t>(clamp_device(width)),
                       static_cast<int16_t>(clamp_device(bottom - top))};
  host_gfx_clip(printer, &clip, 1);
  host_gfx_set_colour(printer, palette_colour(self, kBlack));
  host_gfx_set_line(printer, 1, 0, 1, 0);
  QorFontMetrics metrics{};
  host_gfx_font_info(printer, &metrics);
  const double font_height = self->window->text_height;
  // This is the same two-line placement as render, but in printer units, scaled by sy and measured
  // from `top`.
  const int32_t middle = static_cast<int32_t>(std::ceil((top + bottom) * 0.5));
  const int32_t gap = static_cast<int32_t>(std::ceil(((bottom - top) - 2 * font_height * sy) * 0.1));
  const int32_t first_y = static_cast<int32_t>(middle - gap - self->window->font_metric_b * sy) - top;
  const int32_t second_y = static_cast<int32_t>(gap + middle + self->window->font_metric_a * sy) - top;
  for (int32_t c = 1; c <= list->column_count; ++c) {
    const ColumnRecord& column = list->columns[c];
    if ((column.flags & COL_HIDDEN) != 0) continue;
    const double left = (column.x - kBorderReach) * sx - page_x;
    host_gfx_rectangle(printer, clamp_device(left), 0, clamp_device(column.width * sx), bottom - top, 0);
    // When text_shown is 0, each column prints only as a box.
    if (layout.text_shown == 0) continue;
    for (const auto& [text, y] : {std::pair{line1(column), first_y}, std::pair{line2(column), second_y}}) {
      std::string_view fitted = text;
      const auto measured = [&] {
        return fitted.empty() ? 0 : host_gfx_text_clip(printer, fitted.data(), static_cast<int32_t>(fitted.size()));
      };
      while (!fitted.empty() && column.width * sx < measured() + kTextSpare) fitted.remove_suffix(1);
      // The line is printed only when text_printed_whole accepts its span in table x, from
      // column.x to its scaled-back measured end, against the window's heading offset and pane
      // width.
      if (!fitted.empty() &&
          text_printed_whole(column.x, column.x + measured() / sx, window->heading_offset.x, pane_width))
        host_gfx_text(printer, clamp_device(column.x * sx - page_x), y, fitted.data(),
                      static_cast<int32_t>(fitted.size()));
    }
  }
  // A 2-pixel frame is drawn around the clipped band; the line width is then set back and the clip
  // removed.
  host_gfx_set_line(printer, 2, 0, 1, 0);
  host_gfx_rectangle(printer, 0, 0, clip.right, clip.bottom, 0);
  host_gfx_set_line(printer, 1, 0, 1, 0);
  host_gfx_clip(printer, nullptr, 0);
  return 0;
}

int32_t register_heading_view(ClassRegistry* registry) {
  TableHeadingClass* record = nullptr;
  TableHeadingView* prototype = nullptr;
  // Returns 1 when the class record or prototype cannot be made; otherwise the heading's methods
  // are stored in the record.
  if (begin_class_registration(registry, RegistryWord::heading_view, RegistryWord::view_base, &record, &prototype) != 0)
    return 1;
  std::memcpy(record->kind, "TVIEW   ", sizeof record->kind);
  record->clone = headingview_clone;
  record->set_font = headingview_set_font;
  record->layout = headingview_layout;
  record->update = headingview_update;
  record->draw = headingview_draw;
  record->print = headingview_print;
  record->press = headingview_press;
  record->hover = headingview_hover;
  return 0;
}

}  // namespace zq
