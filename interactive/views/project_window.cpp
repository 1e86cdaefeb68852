// Implements the project window's class, opening, layout, zoom and interval, painting and the
// splitter between table and chart (see project_window.h). Scrolling is in
// project_window_scroll.cpp, the settings rows in project_window_settings.cpp.
//
// Opening builds everything before the frame is shown and destroys the frame again when a
// pane, a surface or the showing fails, so a failed open leaves no frame behind.
#include "interactive/views/project_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "base/host_access.h"
#include "input/project_context.h"
#include "interactive/core/menu_items.h"
#include "interactive/core/message_dialog.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list.h"
#include "interactive/core/view_base.h"
#include "interactive/views/time_scale.h"

namespace zq {
namespace {

constexpr int32_t kMainFrameKind = 8;
constexpr int32_t kFrameCreateFlags = 7;
// Used as the last row or column of a pane's cell rectangle, so that the pane runs to the frame's
// far edge.
constexpr int32_t kToEdge = 9999;
constexpr int32_t kFrameActive = 2;
constexpr int32_t kHelpAttribute = 451;
constexpr int32_t kSurfaceMode = 3;
constexpr int32_t kNoticeTitle = 17;
constexpr int32_t kNoticeRangeTooWide = 84;
constexpr int32_t kMessageNoImage = 53;
constexpr int32_t kMessageRangeTooWide = 85;
constexpr int32_t kSplitterReach = 10;  // pixels either side of the border that grab it
constexpr int32_t kSplitterInset = 5;   // the drawn line stays this far inside a pane
// Stands for no splitter line on screen. splitter_x holds it whenever nothing is drawn, and it is
// tested before erasing.
constexpr int32_t kNoLine = static_cast<int32_t>(0x80000001u);
// These are the draw modes for the exclusive-or splitter line and the normal copy drawing restored
// after it.
constexpr int32_t kDrawXor = 10;
constexpr int32_t kDrawCopy = 3;
constexpr int32_t kShapeArrow = 2;
constexpr int32_t kShapeResize = 10;

// The length comes from strlen and the rest of the field is filled with spaces. The copy is not
// bounded, so text must fit name.text.
void set_name(QorName32& name, const char* text) {
  name.length = static_cast<uint16_t>(std::strlen(text));
  std::memset(name.text, ' ', sizeof name.text);
  std::memcpy(name.text, text, name.length);
}

// Unlike set_name, this stores no length: the field is spaces after the text, and all spaces for
// an empty text. The text must fit `width`.
void set_padded(char* field, size_t width, const char* text) {
  std::memset(field, ' ', width);
  std::memcpy(field, text, std::strlen(text));
}

std::string_view date_format(const ProjectDocument* document) {
  // A negative stored length gives an empty view instead of a huge size_t.
  return {document->date_format_name, static_cast<size_t>(std::max(0, document->date_format_length))};
}

// Trailing spaces are trimmed and the format's characters are upper-cased before comparing. The
// names must therefore be upper case: "date  " matches "DATE".
bool format_is(const ProjectDocument* document, std::initializer_list<std::string_view> names) {
  std::string_view format = date_format(document);
  while (!format.empty() && format.back() == ' ') format.remove_suffix(1);
  for (std::string_view name : names)
    if (format.size() == name.size() && std::equal(format.begin(), format.end(), name.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) == b;
        }))
      return true;
  return false;
}

// Applies host_menu_enable with argument 1 to each listed item, as the row-item loop in
// set_opening_menus does.
void grey(QorFrameRecord* frame, std::initializer_list<int32_t> items) {
  for (int32_t item : items) host_menu_enable(frame, item, 1);
}

// Sets the check mark of each listed item to `on`.
void check(QorFrameRecord* frame, std::initializer_list<int32_t> items, int32_t on) {
  for (int32_t item : items) host_menu_check(frame, item, on);
}

// The menu states a window opens with, from the document's switches.
void set_opening_menus(ProjectWindow* self) {
  QorFrameRecord* frame = self->frame;
  const ProjectDocument* document = self->document;
  for (int32_t item : MENU_ROW_ITEMS) host_menu_enable(frame, item, 1);  // the table enables them
  // Each test below greys the commands whose data the document lacks. Progress and baseline also
  // grey the opposite command when the data is present.
  if (document->settings_open == 0) grey(frame, {MENU_SETTINGS});
  if (document->resource_count == 0)
    grey(frame, {MENU_COLUMNS_RESOURCE, MENU_RESOURCE_BARS, MENU_SET_BASELINE_RESOURCE, MENU_FILL_BASELINE_RESOURCE,
                 MENU_SORT_RESOURCE_START, MENU_SORT_RESOURCE_START_LATEST, MENU_REPLACE_BASELINE_RESOURCE,
                 MENU_FILTER_USING_RESOURCE});
  if (document->progress == 0)
    grey(frame, {MENU_COLUMNS_PROGRESS, MENU_LEAVE_PROGRESS_MODE, MENU_SET_BASELINE_ACTUAL, MENU_FILL_BASELINE_ACTUAL,
                 MENU_ACTUAL_BARS, MENU_REPLACE_BASELINE_ACTUAL});
  else
    grey(frame, {MENU_ENTER_PROGRESS_MODE});
  if (document->baseline_shown == 0)
    grey(frame,
         {MENU_BASELINE_BARS, MENU_REMOVE_BASELINE, MENU_FILL_BASELINE, MENU_REPLACE_BASELINE, MENU_COLUMNS_BASELINE});
  else
    grey(frame, {MENU_SET_BASELINE});
  if (document->project_var_count == 0)
    grey(frame, {MENU_PROJECT_SUMMARY, MENU_INSERT_SUBTASK, MENU_OUTLINE, MENU_OUTLINE_LEVEL_1, MENU_OUTLINE_LEVEL_2,
                 MENU_OUTLINE_LEVEL_3});
  // A date-only format has no sub-day intervals, and the time-only formats below have none of a
  // day or longer.
  if (format_is(document, {"DATE"})) grey(frame, {MENU_INTERVAL_SECOND, MENU_INTERVAL_MINUTE, MENU_INTERVAL_HOUR});
  if (format_is(document, {"TIME", "HHMM", "MMSS", "HOUR"}))
    grey(frame,
         {MENU_INTERVAL_DAY, MENU_INTERVAL_WEEK, MENU_INTERVAL_MONTH, MENU_INTERVAL_QUARTER, MENU_INTERVAL_YEAR});
  // The column, outline and filter check marks are reset to a fresh window's view: no extra
  // columns, all outline levels, all tasks.
  check(frame,
        {MENU_COLUMNS_ACTIVITY, MENU_COLUMNS_SCHEDULE, MENU_COLUMNS_RESOURCE, MENU_COLUMNS_ID, MENU_COLUMNS_ALIGNMENT,
         MENU_COLUMNS_PROGRESS, MENU_COLUMNS_BASELINE},
        0);
  check(frame, {MENU_PROJECT_SUMMARY, MENU_OUTLINE_LEVEL_1, MENU_OUTLINE_LEVEL_2, MENU_OUTLINE_LEVEL_3}, 0);
  check(frame, {MENU_OUTLINE_ALL_LEVELS}, 1);
  check(frame, {MENU_FILTER_ALL_TASKS}, 1);
  check(frame,
        {MENU_FILTER_FINISHED, MENU_FILTER_CRITICAL, MENU_FILTER_STARTING, MENU_FILTER_NOT_FINISHED,
         MENU_FILTER_MILESTONES, MENU_FILTER_LINKED, MENU_FILTER_USING_RESOURCE},
        0);
}

// Fills the menu, screen and help names the frame is looked up by. The window keeps its own copy
// of the help catalogue and entry as well.
void fill_frame_names(ProjectWindow* self) {
  QorFrameRecord* frame = self->frame;
  set_name(frame->menu_library, "QX");
  set_name(frame->menu_catalogue, "ZQ");
  set_padded(frame->screen_entry, sizeof frame->screen_entry, "ZQWINDOW");
  set_padded(frame->screen_type, sizeof frame->screen_type, "CBT");
  set_padded(frame->screen_extra, sizeof frame->screen_extra, "");
  set_padded(frame->help_library, sizeof frame->help_library, "QORHELP");
  set_name(frame->help_catalogue, "ZQ");
  set_name(frame->help_entry, "HGMAIN");
  set_name(self->help_catalogue, "ZQ");
  set_name(self->help_entry, "HGMAIN");
}

// The opening time scale: interval and unit factor from INTERVAL= and the date format.
void set_opening_scale(ProjectWindow* self) {
  // The interval must be set first, because the unit factor is derived from it.
  self->interval = opening_interval(self->document->interval_option_code, date_format(self->document));
  self->unit_factor = interval_unit_factor(self->interval);
}

bool make_pane(ProjectWindow* self, QorPaneRecord** pane, QorSurface** surface, const int32_t (&cells)[4],
               const QorWindowSession& session) {
  // Cells are first row, first column, last row, last column. The call fails on a nonzero host
  // result or a null handle, and the surface paints through projectwindow_paint_pane with the
  // window as context.
  if (host_window_create(self->frame, pane, cells[0], cells[1], cells[2], cells[3], 0) != 0 || *pane == nullptr)
    return false;
  if (host_gfx_surface_create(*pane, surface, 1, 1, session.display_columns, session.display_rows, kSurfaceMode,
                              projectwindow_paint_pane, self) != 0 ||
      *surface == nullptr)
    return false;
  host_gfx_set_origin(*surface, 0, 0);
  return true;
}

double document_tolerance(const ProjectWindow* self) {
  const zep::ProjectContext* context = self->document->context;
  // Without a project context, the tolerance is 0.
  return context != nullptr ? context->tolerance : 0.0;
}

bool range_fits(const ProjectWindow* self, int32_t pixels_per_unit, int32_t code, double factor, double tolerance) {
  const ProjectDocument* document = self->document;
  // At opening, the document's tolerance is used, whereas check_span derives it from the span
  // itself.
  double span = span_pixels(document->range_start, document->range_end, pixels_per_unit, code, factor);
  return !span_too_wide(span, tolerance);
}

// The chart pane comes first: its grid gives the cell size and its range test must pass
// before the rows get their scroll region.
bool make_chart_pane(ProjectWindow* self, const QorWindowSession& session) {
  // The chart pane runs from the split row and column to the frame's bottom-right edge.
  const int32_t cells[4] = {self->split_row, self->split_column, kToEdge, kToEdge};
  if (!make_pane(self, &self->chart_pane, &self->chart_surface, cells, session)) return false;
  QorGfxState state{};
  host_gfx_state(self->chart_surface, &state);
  // The surface's grid gives the chart's row and column extents, and the chart shows rows from row
  // 1.
  self->chart_pane->row_extent = state.rows;
  self->chart_extent = state.columns;
  self->chart_pane->top_row = 1;
  PanePoint cell = surface_cell_size(self->chart_surface);
  self->cell_width = cell.x;
  self->cell_height = cell.y;
  return true;
}

bool make_images(ProjectWindow* self, const QorWindowSession& session) {
  // Four off-screen bitmaps as wide as the display. Chart and table are twice the display's rows
  // high, while axis and heading are one display high.
  const int32_t rows = session.display_rows, columns = session.display_columns;
  struct {
    QorSurface** image;
    int32_t rows;
    int32_t palette;
  } images[] = {{&self->chart_image, 2 * rows, PALETTE_CHART_BACKGROUND},
                {&self->table_image, 2 * rows, PALETTE_TABLE_BACKGROUND},
                {&self->axis_image, rows, PALETTE_CHART_BACKGROUND},
                {&self->heading_image, rows, PALETTE_TABLE_BACKGROUND}};
  for (auto& image : images) {
    if (host_gfx_bitmap_create(image.image, columns, image.rows) != 0 || *image.image == nullptr) {
      // The first bitmap that cannot be made issues message 53 and stops the loop.
      zep::message_issue(ZQ_CATALOGUE, kMessageNoImage);
      return false;
    }
    if (self->palette != nullptr) host_gfx_set_attribute(*image.image, self->palette[image.palette].colour);
  }
  return true;
}

void set_backgrounds(ProjectWindow* self) {
  // Without a palette, the surfaces keep their default attribute. The chart and axis share one
  // background, and the table and heading share the other.
  if (self->palette == nullptr) return;
  const uint32_t chart = self->palette[PALETTE_CHART_BACKGROUND].colour;
  const uint32_t table = self->palette[PALETTE_TABLE_BACKGROUND].colour;
  host_gfx_set_attribute(self->chart_surface, chart);
  host_gfx_set_attribute(self->axis_surface, chart);
  host_gfx_set_attribute(self->table_surface, table);
  host_gfx_set_attribute(self->heading_surface, table);
}

// Steps that need the frame: panes, surfaces, scroll region and showing. False destroys it.
bool build_frame(ProjectWindow* self, const QorWindowSession& session) {
  // The order matters: the chart pane supplies the grid, the range must fit before rows get a
  // scroll region, and only then are the other panes made.
  if (!make_chart_pane(self, session)) return false;
  if (!range_fits(self, self->pixels_per_unit, self->interval, self->unit_factor, document_tolerance(self))) {
    zep::message_issue(ZQ_CATALOGUE, kMessageRangeTooWide);
    return false;
  }
  if (host_dialog_scroll_region(self->chart_pane, &self->row_scroller, 1, projectwindow_scroll_rows,
                                self->scroll_bar_counter, self) != 0)
    return false;
  // The other panes stop one cell short of the split, so a split at column 30 gives the table
  // columns 1 to 29.
  const int32_t left = self->split_column - 1, top = self->split_row - 1;
  const int32_t table[4] = {self->split_row, 1, kToEdge, left};
  const int32_t axis[4] = {1, self->split_column, top, kToEdge};
  const int32_t heading[4] = {1, 1, top, left};
  if (!make_pane(self, &self->table_pane, &self->table_surface, table, session)) return false;
  QorGfxState state{};
  host_gfx_state(self->table_surface, &state);
  self->table_extent = state.columns;
  if (!make_pane(self, &self->axis_pane, &self->axis_surface, axis, session)) return false;
  if (!make_pane(self, &self->heading_pane, &self->heading_surface, heading, session)) return false;
  // The frame is placed a quarter of the display's rows and columns in from the corner and sized
  // to the display.
  host_window_position(self->frame, session.display_rows / 4, session.display_columns / 4, session.display_rows,
                       session.display_columns);
  self->frame_rows = session.display_rows;
  self->frame_columns = session.display_columns;
  // Edits in the table surface use the window's edit buffer, starting from state 0.
  QorEntryRecord* entry = host_gfx_object_info(self->table_surface);
  if (entry != nullptr) {
    entry->buffer = self->edit_buffer;
    entry->capacity = static_cast<int32_t>(sizeof self->edit_buffer);
    entry->state = 0;
  }
  // Success depends on the modal run returning 0.
  return host_window_run_modal(self->frame) == 0;
}

// The heading surface never changes shape, and the axis changes only when `with_axis` is set.
void set_pointer_shape(ProjectWindow* self, int32_t shape, bool with_axis) {
  host_pointer_shape(self->chart_surface, shape);
  host_pointer_shape(self->table_surface, shape);
  if (with_axis) host_pointer_shape(self->axis_surface, shape);
}

// ---- the splitter ----

// Draws (or, drawn again, erases) the splitter line: exclusive-or over the surface's height.
void draw_splitter_line(QorSurface* surface, int32_t x) {
  // Exclusive-or makes a second draw of the same line restore the pixels beneath. Copy mode is set
  // again afterwards so that later drawing paints normally.
  const int32_t height = pane_pixels(surface).y;
  host_gfx_set_draw_mode(surface, kDrawXor);
  host_gfx_set_line(surface, 1, 2, 1, 0);
  host_gfx_line_to(surface, clamp_device(x), 0, clamp_device(x), clamp_device(height));
  host_gfx_set_draw_mode(surface, kDrawCopy);
}

void erase_splitter_line(ProjectWindow* self) {
  // Only a drawn line on a known pane is erased. Resetting to kNoLine makes a repeated erase do
  // nothing.
  if (self->splitter_x == kNoLine || self->pointer_pane == nullptr) return;
  draw_splitter_line(self->pointer_pane, self->splitter_x);
  self->splitter_x = kNoLine;
}

QorPoint16 pointer_on(QorSurface* surface) {
  QorPoint16 point{};
  // The point is filled by host_window_scroll_set on the surface, and its x is used as the
  // pointer's position on that surface.
  host_window_scroll_set(surface, &point);
  return point;
}

int32_t projectwindow_track_splitter(QorSurface*, void* context, const QorPoint16* moving) {
  auto* self = static_cast<ProjectWindow*>(context);
  const int32_t last_x = self->splitter_x;
  // The previous line is always erased first. A null `moving` ends tracking with no line left
  // drawn.
  erase_splitter_line(self);
  if (moving == nullptr) return 0;
  QorSurface* surface = self->chart_surface;
  int32_t x = pointer_on(self->chart_surface).x;
  const int32_t chart_width = pane_pixels(self->chart_surface).x;
  const int32_t table_width = pane_pixels(self->table_surface).x;
  // Over the chart, x stays at least 5 pixels inside its right edge, so 798 in an 800-pixel pane
  // becomes 795. Over the table, it stays 5 pixels from the left. Elsewhere, the last line is
  // kept, or the table's right edge less 5 if there was none.
  if (x >= 0 && x <= chart_width) {
    x = std::min(x, chart_width - kSplitterInset);
  } else {
    surface = self->table_surface;
    x = pointer_on(self->table_surface).x;
    if (x >= 0 && x <= table_width)
      x = std::max(x, kSplitterInset);
    else
      x = last_x != kNoLine ? last_x : table_width - kSplitterInset;
  }
  draw_splitter_line(surface, x);
  self->splitter_x = x;
  self->pointer_pane = surface;
  return 0;
}

// On the chart, the splitter is grabbed within 10 pixels of its left edge. On the table, it is
// grabbed within 10 pixels of its right edge. On any other pane it cannot be grabbed.
bool on_splitter(ProjectWindow* self) {
  const int32_t x = self->frame->pointer_x;
  if (self->pointer_pane == self->chart_surface) return x <= kSplitterReach;
  if (self->pointer_pane == self->table_surface) return x >= pane_pixels(self->table_surface).x - kSplitterReach;
  return false;
}

}  // namespace

int32_t clamp_device(double coordinate) {
  if (!(coordinate > -16384.0)) return -16384;  // also a NaN
  if (coordinate > 16383.0) return 16383;
  // The value is truncated toward zero, so -3.7 gives -3 and 20000 gives 16383.
  return static_cast<int32_t>(coordinate);
}

// The view's window is cast with no check of its kind.
ProjectWindow* window_of(const ViewBase* view) { return static_cast<ProjectWindow*>(view->window); }

uint32_t palette_colour(const ViewBase* view, int32_t entry) {
  const QorPaletteEntry* palette = view->window != nullptr ? view->window->palette : nullptr;
  // Returns 0 when there is no window, no palette, or an entry outside 0 to PALETTE_SIZE - 1.
  if (palette == nullptr || entry < 0 || entry >= PALETTE_SIZE) return 0;
  return palette[entry].colour;
}

PanePoint pane_pixels(QorSurface* surface) {
  QorGfxState state{};
  // A null surface leaves the state zeroed, giving a size of 0 by 0.
  if (surface != nullptr) host_gfx_state(surface, &state);
  return {state.pane_width, state.pane_height};
}

PanePoint surface_cell_size(QorSurface* surface) {
  QorGfxState state{};
  if (surface != nullptr) host_gfx_state(surface, &state);
  PanePoint cell{1, 1};
  // Each side is the grid size over its count, at least 1: 800 pixels over 100 columns gives 8. A
  // missing count or size keeps 1.
  if (state.columns > 0 && state.grid_width > 0) cell.x = std::max(1, state.grid_width / state.columns);
  if (state.rows > 0 && state.grid_height > 0) cell.y = std::max(1, state.grid_height / state.rows);
  return cell;
}

// ---- class ----

int32_t projectwindow_clone(RootObject* self, RootObject** out) {
  // After the instance copy and the base window clone, the copy gets its own view root cloned from
  // the ViewBase prototype, in place of the one copied with the instance.
  if (copy_instance(static_cast<ProjectWindow*>(self), out) != 0) return 1;
  ClassRegistry* registry = self->class_record->registry;
  auto* base = class_of<WindowClass>(registry_prototype(registry, RegistryWord::window_base));
  if (base->clone(self, out) != 0) return 1;
  auto* window = static_cast<ProjectWindow*>(*out);
  ViewBase* root = nullptr;
  if (clone_object(prototype_of<ViewBase>(registry, RegistryWord::view_base), &root) != 0) return 1;
  window_class(window)->set_view_root(window, root);
  return 0;
}

int32_t projectwindow_open(WindowBase* base) {
  auto* self = static_cast<ProjectWindow*>(base);
  const QorWindowSession* session = host_window_session();
  if (session == nullptr) return 1;
  self->char_width = static_cast<uint32_t>(session->char_width);
  self->char_height = static_cast<uint32_t>(session->char_height);
  // The opening zoom sets the pixels per interval unit from the character width, before any pane
  // exists.
  self->pixels_per_unit = kOpeningZoom * session->char_width;
  if (host_window_create_child(zep::owning_task_handle(), &self->frame, kMainFrameKind, &self->frame_id,
                               kFrameCreateFlags) != 0 ||
      self->frame == nullptr)
    return 1;
  fill_frame_names(self);
  set_opening_menus(self);
  set_opening_scale(self);
  host_window_set_attribute(self->frame, kHelpAttribute);
  int32_t first = 0, second = 0;
  // A failed help lookup ends the open here.
  if (host_help_lookup(zep::owning_task_handle(), kHelpAttribute, &first, &second, 0) != 0) return 1;
  self->scroll_bar_counter = 1;
  self->split_column = self->chosen_split_column = kOpeningSplitColumn;
  self->split_row = kOpeningSplitRow;
  self->splitter_x = kNoLine;
  // A failed build destroys the frame and clears the pointer, so no frame is left behind.
  if (!build_frame(self, *session)) {
    host_window_destroy(self->frame);
    self->frame = nullptr;
    return 1;
  }
  // Resizing comes after all panes exist. Backgrounds and images follow, and only then is the
  // frame made active and released.
  window_class(self)->resize(self);
  set_backgrounds(self);
  if (!make_images(self, *session)) return 1;
  host_window_set_state(self->frame, kFrameActive);
  host_window_release(self->frame);
  return 0;
}

int32_t projectwindow_choose_fonts(WindowBase* base) {
  auto* self = static_cast<ProjectWindow*>(base);
  auto* window_base =
      class_of<WindowClass>(registry_prototype(base->class_record->registry, RegistryWord::window_base));
  if (window_base->choose_fonts(self) != 0) return 1;
  // The split row grows so the heading holds two text lines and a spare row. For example, text 20
  // high in 16-pixel cells gives 2 lines and a split row of max(kOpeningSplitRow, 5).
  const int32_t cell = std::max(1, self->cell_height);
  const int32_t lines = static_cast<int32_t>(std::ceil(static_cast<double>(self->text_height) / cell));
  self->split_row = std::max(kOpeningSplitRow, 2 * lines + 1);
  window_class(self)->resize(self);
  return 0;
}

// ---- zoom and interval ----

int32_t projectwindow_check_span(ProjectWindow* self, int32_t pixels_per_unit, int32_t code, double factor) {
  const ProjectDocument* document = self->document;
  double span = span_pixels(document->range_start, document->range_end, pixels_per_unit, code, factor);
  // Unlike at opening, the tolerance comes from the span itself. A span too wide shows a notice
  // and returns 1, leaving the caller's state unchanged.
  if (!span_too_wide(span, span_tolerance(span))) return 0;
  dialog_notice(ZQ_CATALOGUE, kNoticeTitle, kNoticeRangeTooWide, nullptr, 0);
  return 1;
}

int32_t projectwindow_set_scale(WindowBase* base, int32_t zoom) {
  auto* self = static_cast<ProjectWindow*>(base);
  // A zoom out of range is ignored and still reports 0.
  if (zoom < kSmallestZoom || zoom > kLargestZoom) return 0;
  const int32_t pixels = static_cast<int32_t>(self->char_width) * zoom;
  if (project_window_class(self)->check_span(self, pixels, self->interval, self->unit_factor) != 0) return 1;
  if (window_set_scale(self, zoom) != 0) return 1;
  // The pixels per unit are stored only after both the span check and window_set_scale succeed.
  self->pixels_per_unit = pixels;
  return 0;
}

int32_t projectwindow_set_interval(WindowBase* base, int32_t code) {
  auto* self = static_cast<ProjectWindow*>(base);
  const double factor = interval_unit_factor(code);
  if (project_window_class(self)->check_span(self, self->pixels_per_unit, code, factor) != 0) return 1;
  // Factor and interval are stored before window_set_interval, so they stay changed even when that
  // call returns nonzero.
  self->unit_factor = factor;
  self->interval = code;
  return window_set_interval(self, code) != 0 ? 1 : 0;
}

// ---- painting ----

int32_t projectwindow_paint_pane(QorSurface* surface, void* window, int32_t x, int32_t y) {
  auto* self = static_cast<ProjectWindow*>(window);
  if (self->root_view == nullptr) return 0;
  // Only the views placed on the painted surface draw, and none draw without a root view.
  for_each_child_view(self->root_view, [&](ViewBase* view) {
    if (view->pane == surface) view_class(view)->draw(view, surface, x, y);
  });
  return 0;
}

int32_t projectwindow_refresh_pane(WindowBase* self, QorSurface* surface, int32_t x, int32_t y) {
  if (self->root_view == nullptr) return 0;
  for_each_child_view(self->root_view, [&](ViewBase* view) {
    if (view->pane != surface) return;
    // Each view on the surface is updated before it draws, so that it paints its current state.
    view_class(view)->update(view);
    view_class(view)->draw(view, surface, x, y);
  });
  return 0;
}

int32_t projectwindow_redraw(WindowBase* self) {
  // A dirty task list is laid out first, because the views update from its layout.
  if (self->task_list != nullptr && self->task_list->dirty != 0)
    class_of<TaskListClass>(self->task_list)->layout(self->task_list);
  if (self->root_view != nullptr) {
    // Every view is marked changed and updated. The root then draws once with no surface.
    for_each_child_view(self->root_view, [](ViewBase* view) {
      view->changed = 1;
      view_class(view)->update(view);
    });
    view_class(self->root_view)->draw(self->root_view, nullptr, 0, 0);
  }
  self->redraw_requested = 0;
  self->redraw_all = 0;
  return 0;
}

// ---- the splitter ----

int32_t projectwindow_press(WindowBase* base) {
  auto* self = static_cast<ProjectWindow*>(base);
  // A press acts only on the splitter. The tracking callback draws the moving line until release.
  if (self->chart_surface == nullptr || !on_splitter(self)) return 0;
  QorSurface* surface = self->pointer_pane;
  host_pointer_track(surface, 0, projectwindow_track_splitter, self, 1, 0, 0);
  self->splitter_x = kNoLine;
  set_pointer_shape(self, kShapeResize, true);
  QorPoint16 press{}, release{};
  host_pointer_position(surface, &press, &release);
  erase_splitter_line(self);
  if (release.x != press.x) {
    const int32_t x = pointer_on(self->chart_surface).x;
    // The pointer x relative to the chart gives whole characters added to the split column. With
    // split column 30, 8-pixel characters and x of -85, the result is 30 + (-10) = 20.
    self->chosen_split_column = self->split_column + x / std::max(1, static_cast<int32_t>(self->char_width));
    window_class(self)->resize(self);
  }
  set_pointer_shape(self, kShapeArrow, true);
  // pointer_pane is restored to the pressed surface, since tracking left it on the last surface it
  // drew on.
  self->pointer_pane = surface;
  return 0;
}

int32_t projectwindow_hover(WindowBase* base) {
  auto* self = static_cast<ProjectWindow*>(base);
  if (self->chart_surface == nullptr) return 0;
  const QorPoint16 point = pointer_on(self->chart_surface);
  const int32_t limit = pane_pixels(self->chart_surface).y - self->cell_height;
  // The pointer counts as near within 10 pixels either side of the chart's left edge, from its top
  // down to one cell above its bottom. Only the chart and table shapes change, and 1 reports a
  // hit.
  const bool near = point.x >= -kSplitterReach && point.x <= kSplitterReach && point.y >= 0 && point.y <= limit;
  set_pointer_shape(self, near ? kShapeResize : kShapeArrow, false);
  return near ? 1 : 0;
}

int32_t register_project_window(ClassRegistry* registry) {
  ProjectWindowClass* record = nullptr;
  ProjectWindow* prototype = nullptr;
  // Derives the class from the window base. It returns 1 when registration cannot begin, and
  // otherwise installs the project window's operations over the base ones.
  if (begin_class_registration(registry, RegistryWord::project_window, RegistryWord::window_base, &record,
                               &prototype) != 0)
    return 1;
  record->clone = projectwindow_clone;
  record->print = projectwindow_print;
  record->open = projectwindow_open;
  record->resize = projectwindow_resize;
  record->choose_fonts = projectwindow_choose_fonts;
  record->scroll = projectwindow_scroll;
  record->save_settings = projectwindow_save_settings;
  record->load_settings = projectwindow_load_settings;
  record->refresh_pane = projectwindow_refresh_pane;
  record->redraw = projectwindow_redraw;
  record->set_scale = projectwindow_set_scale;
  record->set_interval = projectwindow_set_interval;
  record->press = projectwindow_press;
  record->hover = projectwindow_hover;
  record->check_span = projectwindow_check_span;
  return 0;
}

}  // namespace zq
