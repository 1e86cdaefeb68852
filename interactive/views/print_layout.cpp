// Implements the page layout of a printed project window (see print_layout.h).
#include "interactive/views/print_layout.h"

#include <algorithm>
#include <cmath>

namespace zq {
namespace {

// Rounds half up for non-negative values, so 2.5 becomes 3 and 2.4 becomes 2.
int32_t rounded(double value) { return static_cast<int32_t>(value + 0.5); }

// A non-positive divisor counts as one page and does not divide by zero; otherwise any part page
// counts whole, so 250 over 100 gives 3.
int32_t ceil_div(double a, double b) { return b > 0 ? static_cast<int32_t>(std::ceil(a / b)) : 1; }

}  // namespace

// Printer pixels become screen pixels through the scale, and then whole time units through the
// unit width, with part units dropped. For example, width 4800, rest 1200, scale 4 and 10 pixels
// per unit give floor(3600/4/10) = 90 beside the table and floor(4800/40) = 120 on a full page.
// Only full_page is kept at least 1, so it can safely divide.
PageUnits page_units(int32_t printer_width, int32_t table_rest, double scale_x, int32_t pixels_per_unit) {
  const double unit = std::max(1, pixels_per_unit);
  return {static_cast<int32_t>(std::floor((printer_width - table_rest) / scale_x / unit)),
          std::max(1, static_cast<int32_t>(std::floor(printer_width / scale_x / unit)))};
}

PrintLayout print_layout(const PrintInputs& in) {
  PrintLayout out{};
  out.total_width = in.table_width + (in.chart_columns + 1) * in.cell_width;
  out.total_height = in.heading_height + in.row_extent * in.cell_height;
  out.width = in.table_width + in.chart_width;
  out.height = in.heading_height + in.table_height;
  int32_t used_width = in.whole_width ? out.total_width : out.width;
  int32_t used_height = in.all_rows ? out.total_height : out.height;
  // The printer page width in screen pixels, for example 4800 / 4 = 1200.
  const int32_t page = std::max(1, rounded(in.printer_width / in.ratio_x));
  // The page height in screen pixels, less the title and footer bands that each page reserves.
  const int32_t usable = std::max(1, rounded(in.printer_height / in.ratio_y) - in.title_band - in.footer_band);
  const int32_t row_height = std::max(1, in.row_height);
  int32_t rows = 0;
  if (in.mode == PRINT_TILES) {
    out.scale_x = in.ratio_x;
    out.scale_y = in.ratio_y;
    // The table's last, partial page column, in printer pixels: a table 1500 wide on 1200-pixel
    // pages leaves 300, or 1200 printer pixels at ratio 4. An exact multiple leaves 0.
    out.table_rest = static_cast<int32_t>((in.table_width % page) * in.ratio_x);
    out.table_pages = std::max(1, ceil_div(in.table_width, page));
    const PageUnits units = page_units(in.printer_width, out.table_rest, in.ratio_x, in.pixels_per_unit);
    const int32_t chart_units = ceil_div(used_width - in.table_width, std::max(1, in.pixels_per_unit));
    out.pages_across = out.table_pages;
    // Pages are added only for the chart units that do not fit beside the table. With 300 units,
    // 90 beside and 120 per page, that is 2 + ceil(210/120) = 4 pages across.
    if (chart_units > units.beside_table)
      out.pages_across += ceil_div(chart_units - units.beside_table, units.full_page);
    // The heading height is taken out of each page, so pages_down counts only the rows below it.
    const int32_t body = std::max(1, usable - in.heading_height);
    out.pages_down = std::max(1, ceil_div(used_height - in.heading_height, body));
    rows = body / row_height;
  } else {
    // These are the number of pages the picture would need across (a) and down (b), for example
    // 2400 / 1200 = 2.
    const double a = static_cast<double>(used_width) / page, b = static_cast<double>(used_height) / usable;
    // an empty picture keeps the screen scale instead of dividing by zero
    const double factor_x = std::max(1e-9, in.mode == PRINT_FIT ? std::max(a, b) : a);
    const double factor_y = std::max(1e-9, in.mode == PRINT_FIT ? std::max(a, b) : b);
    // Dividing by the factor shrinks the scale, so ratio 4 with factor 2 prints 2 printer pixels
    // per screen pixel.
    out.scale_x = in.ratio_x / factor_x;
    out.scale_y = in.ratio_y / factor_y;
    used_width = std::min(used_width, rounded(page * factor_x));
    used_height = std::min(used_height, rounded(usable * factor_y));
    out.width = rounded(used_width * out.scale_x);
    out.height = rounded(used_height * out.scale_y);
    out.table_rest = static_cast<int32_t>(in.table_width * out.scale_x);
    out.table_pages = 1;
    out.pages_across = out.pages_down = 1;
    rows = (used_height - in.heading_height) / row_height;
  }
  out.rows_per_page = std::max(0, rows);
  out.rows_height = static_cast<int32_t>(out.rows_per_page * out.scale_y * row_height);
  out.title_height = static_cast<int32_t>(in.title_band * out.scale_y);
  out.body_top = static_cast<int32_t>((in.heading_height + in.title_band) * out.scale_y);
  return out;
}

// Both ends must lie in [offset, offset + pane_width]. With offset 100 and width 400, a text from
// 90 to 150 fails and one from 100 to 500 passes.
bool text_printed_whole(double start, double end, int32_t offset, int32_t pane_width) {
  return start >= offset && end <= offset + pane_width;
}

}  // namespace zq
