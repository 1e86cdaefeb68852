// The project window (registry word 5): the main window of the interactive procedure, derived
// from `WindowBase`. Its frame is split by one split column and one split row into four panes,
// each with a drawing surface, an off-screen image and one view:
//
//   heading (top left, TableHeadingView)  | time axis (top right, TimeAxisView)
//   table (bottom left, TableView)        | chart (bottom right, GanttView)
//
// The window owns the pane geometry, the scroll positions that keep the panes in step, the
// time scale that the chart and the time axis share, the splitter between table and chart and
// its GW_* settings rows.
//
// Invariants:
//  (1) the chart and the table always show the same top row, and their y offsets are equal;
//      the time axis and the heading never scroll vertically (their y offsets stay 0);
//  (2) the chart and the time axis share one x offset, (chart_column - 1) cells; the table and
//      the heading share another, (table_column - 1) cells;
//  (3) 1 <= table_column <= max(1, table_extent - table_page); 1 <= chart_column <=
//      max(1, chart_extent - chart_page) for the scroll bar and the scroll commands, so the
//      bar's range is the chart's extent; only a drag that runs past the right edge scrolls
//      further, and the extent then grows with it;
//  (4) a zoom or an interval is taken only when the shown range then fits in 2147483647
//      pixels; unit_factor is always interval_unit_factor(interval) unless restored settings
//      say otherwise;
//  (5) after layout 3 <= split_column <= frame_columns - 2, and split_column is
//      chosen_split_column whenever the frame is wide enough for it: a frame shrunk and grown
//      again gets the table back as wide as it was.
//
// Results are 0 unless an operation says otherwise. Called only on the module thread; the host
// calls the paint, scroll and track routines from inside its blocking calls.
#pragma once

#include <cstdint>

#include "interactive/core/window_base.h"
#include "interactive/views/print_layout.h"

namespace zq {

struct ProjectWindow;
class ChartPrintIndex;

// A pixel position kept by the window: a scroll offset or an image origin.
struct PanePoint {
  int32_t x;
  int32_t y;
};

inline constexpr int32_t kOpeningSplitColumn = 34;
inline constexpr int32_t kOpeningSplitRow = 4;
inline constexpr int32_t kOpeningZoom = 3;
inline constexpr int32_t kSmallestZoom = 1;
inline constexpr int32_t kLargestZoom = 99;

struct ProjectWindow : WindowBase {
  using Base = WindowBase;
  QorPaneRecord* chart_pane;
  QorSurface* chart_surface;
  QorScrollBar* chart_scroll_bar;  // none until the first layout
  QorPaneRecord* table_pane;
  QorSurface* table_surface;
  QorScrollBar* table_scroll_bar;  // none until the first layout
  QorScrollBar* row_scroller;      // vertical bar of chart and table
  QorPaneRecord* axis_pane;
  QorSurface* axis_surface;
  QorPaneRecord* heading_pane;
  QorSurface* heading_surface;
  QorSurface* chart_image;  // off-screen images, one per pane
  QorSurface* table_image;
  QorSurface* axis_image;
  QorSurface* heading_image;
  PanePoint chart_offset, table_offset, axis_offset, heading_offset;  // scroll offsets, pixels
  PanePoint chart_image_origin, table_image_origin;                   // where the view last rendered its image
  int32_t axis_image_origin, heading_image_origin;                    // x only
  int32_t split_column;                            // first frame column of the chart and the time axis
  int32_t chosen_split_column;                     // the split the user chose; split_column is it fitted to the frame
  int32_t split_row;                               // first frame row of the chart and the table
  int32_t cell_width, cell_height;                 // pixels per cell of the chart surface
  int32_t pixels_per_unit;                         // pixels per interval unit: cell width × zoom
  double unit_factor;                              // time-value units per interval unit
  int32_t interval;                                // interval code of the time scale
  int32_t chart_extent, chart_column, chart_page;  // chart and time axis, in columns
  int32_t table_extent, table_column, table_page;  // table and heading, in columns
  PrintLayout print;                               // the page layout while the window prints (the last one after)
  ChartPrintIndex* chart_print_index;  // the chart's rows and arcs by place while the window prints; else null
};

struct ProjectWindowClass : WindowClass {
  using Base = WindowClass;
  // slot 53: 0 when the shown range fits at (pixels per unit, interval, unit factor); else the
  // notice 443/17/84 and 1.
  int32_t (*check_span)(ProjectWindow* self, int32_t pixels_per_unit, int32_t code, double factor);
};
static_assert(sizeof(ProjectWindowClass) == 54 * 8, "the project window's class record has 54 slots");

inline ProjectWindowClass* project_window_class(const ProjectWindow* window) {
  return class_of<ProjectWindowClass>(window);
}

// Makes the ProjectWindow prototype and class record and stores the prototype in registry
// word 5. 0, or 1 when memory could not be had.
// REQUIRES: RootObject and WindowBase are registered.
int32_t register_project_window(ClassRegistry* registry);

// ---- operations (slots) ----
int32_t projectwindow_clone(RootObject* self, RootObject** out);
int32_t projectwindow_open(WindowBase* self);
int32_t projectwindow_resize(WindowBase* self);
int32_t projectwindow_choose_fonts(WindowBase* self);
int32_t projectwindow_scroll(WindowBase* self, int32_t command);
int32_t projectwindow_refresh_pane(WindowBase* self, QorSurface* surface, int32_t x, int32_t y);
int32_t projectwindow_redraw(WindowBase* self);
int32_t projectwindow_set_scale(WindowBase* self, int32_t zoom);
int32_t projectwindow_set_interval(WindowBase* self, int32_t code);
int32_t projectwindow_press(WindowBase* self);
int32_t projectwindow_hover(WindowBase* self);
int32_t projectwindow_save_settings(WindowBase* self);
int32_t projectwindow_load_settings(WindowBase* self);
int32_t projectwindow_check_span(ProjectWindow* self, int32_t pixels_per_unit, int32_t code, double factor);
// Prints the picture the window shows, tiled or fitted by the print mode (a fit too small to
// read offers more pages at the smallest legible size instead); a print of more than three
// dozen pages asks first, and a print the user cancels while it runs is discarded. 0 when
// printed; 1 when declined, cancelled (after a notice) or after the notice that says why the
// printer could not be opened.
int32_t projectwindow_print(WindowBase* self);

// One scroll step toward `point` when it lies outside `visible` (pane pixels of the event
// surface): right or left on the chart (then point->x moves one unit back) or on the table,
// and up or down for chart and table together. Used by drags in the views.
int32_t projectwindow_scroll_into_view(ProjectWindow* self, const QorRect16& visible, QorPoint16* point);

// ---- routines handed to the host ----
int32_t projectwindow_paint_pane(QorSurface* surface, void* window, int32_t x, int32_t y);
int32_t projectwindow_scroll_rows(int32_t action, int32_t position, int32_t counter, void* window);
int32_t projectwindow_scroll_chart(int32_t action, int32_t position, int32_t counter, void* window);
int32_t projectwindow_scroll_table(int32_t action, int32_t position, int32_t counter, void* window);

// ---- helpers shared by the window's files ----

// The project window that `view` is shown in; every view of the procedure lives in one.
ProjectWindow* window_of(const ViewBase* view);

// The host colour of palette entry `entry` of `view`'s window (0 without a window, a palette or
// such an entry).
uint32_t palette_colour(const ViewBase* view, int32_t entry);

// Width and height in pixels of `surface`'s pane (0, 0 when there is no surface).
PanePoint pane_pixels(QorSurface* surface);

// Pixels per column and per row of `surface`'s character grid (1 when the host gives none).
PanePoint surface_cell_size(QorSurface* surface);

// The top row of chart and table := `top` (clamped to 1 .. row extent - visible rows); both
// panes are refreshed and the task list follows.
void projectwindow_sync_rows(ProjectWindow* self, int32_t top);

// Clamps a device coordinate into the range the window system takes.
int32_t clamp_device(double coordinate);

}  // namespace zq
