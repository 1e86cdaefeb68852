// The page layout of a printed project window: how the picture (heading and table on the left,
// time axis and chart on the right) is cut into pages at the screen's scale, or scaled to fit
// one page, and what each view needs to print its part of a page.
//
// Invariants: pages_across >= table_pages >= 1 and pages_down >= 1; in the fitting modes both
// are 1; the scales are positive. Sizes are screen pixels unless they say printer pixels.
#pragma once

#include <cstdint>

namespace zq {

// Layout modes of command 7052.
enum PrintMode : int32_t {
  PRINT_TILES = 0,    // the picture at the screen's scale over as many pages as it needs
  PRINT_FIT = 1,      // one page, proportions kept
  PRINT_STRETCH = 2,  // one page, width and height scaled separately
};

// What the layout is computed from.
struct PrintInputs {
  int32_t mode;
  bool whole_width;         // print the picture's whole width, else what the panes show
  bool all_rows;            // print every row, else the shown height
  int32_t table_width;      // table pane width
  int32_t chart_width;      // chart pane width
  int32_t heading_height;   // heading pane height
  int32_t table_height;     // table pane height
  int32_t chart_columns;    // the chart's horizontal extent in columns
  int32_t row_extent;       // the chart pane's row extent
  int32_t cell_width;       // table surface pixels per column
  int32_t cell_height;      // table surface pixels per row
  int32_t pixels_per_unit;  // the window's pixels per interval unit
  int32_t row_height;       // the task list's row height
  int32_t printer_width;    // printable area, printer pixels
  int32_t printer_height;
  double ratio_x;  // printer pixels per screen pixel
  double ratio_y;
  int32_t title_band;  // screen pixels of the title band (0 without a title)
  int32_t footer_band;
};

struct PrintLayout {
  int32_t total_width, total_height;  // the whole picture
  int32_t width, height;              // what the panes show; printed size in the fitting modes
  int32_t table_pages;                // page columns the table takes; the chart starts on the last
  int32_t table_rest;                 // printer pixels of the table on that page column
  int32_t pages_across, pages_down;
  int32_t rows_per_page;
  int32_t rows_height;                // printer pixels of the rows of one page
  int32_t title_height;               // printer pixels of the title band
  int32_t body_top;                   // printer y of the first task row
  double scale_x, scale_y;            // printer pixels per screen pixel
  int32_t page_row, page_column;      // the page being printed, from 1
  int32_t chart_x, chart_y;           // chart position of the page's corner, printer pixels
  int32_t chart_width, chart_height;  // printer pixels of the page's part of the chart (its clip)
  int32_t text_shown;                 // the view being printed has a legible font: 1 draws its texts
  int32_t table_position;             // display position of the first row of the table's last page; 0 none yet
  int32_t table_row;                  // that row: the next page's walk down the rows starts there
};

// Time units of the chart beside the table's rest on its page column (first) and on a full
// page (second).
struct PageUnits {
  int32_t beside_table;
  int32_t full_page;
};
PageUnits page_units(int32_t printer_width, int32_t table_rest, double scale_x, int32_t pixels_per_unit);

// The layout of `in`.
PrintLayout print_layout(const PrintInputs& in);

// Whether a text of the table or its heading printed from table x `start` to `end` lies wholly
// within the table pane scrolled to x `offset` and `pane_width` wide. The page shows the table as
// the pane does: a text either edge of the pane cuts prints not at all, as its first (or last)
// characters alone would read as another value; every text the pane shows whole prints, also in
// a column whose empty margin the edge cuts, and the column's lines print.
bool text_printed_whole(double start, double end, int32_t offset, int32_t pane_width);

}  // namespace zq
