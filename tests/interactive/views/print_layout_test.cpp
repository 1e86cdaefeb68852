// Tests the page layout of a printed project window: tiles at the screen's scale with tables
// narrower and wider than a page, whole width against the shown part, and the two fitting
// modes.
#include "interactive/views/print_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace zq {
namespace {

// A 30 × 100 window: table 33 cells, chart 67 cells of 8 × 16 pixels, A4 landscape at 300 dpi
// seen from a 96 dpi screen (3.125 printer pixels a screen pixel).
PrintInputs screen_window() {
  PrintInputs in{};
  in.mode = PRINT_TILES;
  in.whole_width = in.all_rows = true;
  in.table_width = 264;
  in.chart_width = 536;
  in.heading_height = 48;
  in.table_height = 400;
  in.chart_columns = 100;
  in.row_extent = 30;
  in.cell_width = 8;
  in.cell_height = 16;
  in.pixels_per_unit = 24;
  in.row_height = 26;
  in.printer_width = 3271;
  in.printer_height = 2244;
  in.ratio_x = in.ratio_y = 3.125;
  in.title_band = 48;
  return in;
}

TEST(PrintLayout, TilesCoverThePictureAtTheScreensScale) {
  struct Case {
    const char* name;
    int32_t table_width;
    bool whole_width;
    int32_t row_extent;
    int32_t table_pages, table_rest, across, down;
  } cases[] = {
      {"narrow table, whole width", 264, true, 30, 1, 825, 2, 1},
      {"narrow table, shown part", 264, false, 30, 1, 825, 1, 1},
      {"table wider than a page, chart beside its rest", 1200, false, 30, 2, 478, 2, 1},
      {"many rows", 264, false, 100, 1, 825, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintInputs in = screen_window();
    in.table_width = c.table_width;
    in.whole_width = c.whole_width;
    in.row_extent = c.row_extent;
    const PrintLayout out = print_layout(in);
    EXPECT_EQ(out.table_pages, c.table_pages);
    EXPECT_EQ(out.table_rest, c.table_rest);
    EXPECT_EQ(out.pages_across, c.across);
    EXPECT_EQ(out.pages_down, c.down);
    EXPECT_EQ(out.rows_per_page, (718 - 48 - 48) / 26);
    EXPECT_DOUBLE_EQ(out.scale_x, 3.125);
    EXPECT_EQ(out.body_top, static_cast<int32_t>(96 * 3.125));
  }
}

TEST(PrintLayout, FittingModesPrintOnePage) {
  PrintInputs in = screen_window();
  in.mode = PRINT_FIT;
  const PrintLayout fit = print_layout(in);
  EXPECT_EQ(fit.pages_across, 1);
  EXPECT_EQ(fit.pages_down, 1);
  EXPECT_DOUBLE_EQ(fit.scale_x, fit.scale_y);  // the picture is wider than high: the x factor
  EXPECT_NEAR(fit.width, 3271, 3);
  in.mode = PRINT_STRETCH;
  const PrintLayout stretch = print_layout(in);
  EXPECT_NEAR(stretch.width, 3271, 3);
  EXPECT_NEAR(stretch.height, (718 - 48) * 3.125, 3);  // the page is filled both ways
  EXPECT_GT(stretch.scale_y, stretch.scale_x);
}

TEST(PrintLayout, AnEmptyPictureStillGivesFiniteScales) {
  PrintInputs in = screen_window();
  in.mode = PRINT_FIT;
  in.table_width = in.chart_width = in.heading_height = in.chart_columns = in.row_extent = in.cell_width = 0;
  const PrintLayout out = print_layout(in);
  EXPECT_TRUE(std::isfinite(out.scale_x));
  EXPECT_TRUE(std::isfinite(out.scale_y));
}

// Only a text that lies wholly within the table pane prints; one that either edge of the pane
// cuts prints not at all, while the other texts of its column print: a column whose empty right
// margin the edge cuts (the WBS codes beside the chart in the opening layout) keeps its texts.
TEST(PrintLayout, OnlyTextsWhollyInThePanePrint) {
  struct Case {
    double start, end;
    int32_t offset;
    bool whole;
  } cases[] = {
      {10, 90, 0, true},     {210, 250, 0, true},   {210, 264, 0, true},  // pane 264 wide: ends at 264
      {230, 270, 0, false},  {-5, 20, 0, false},    {110, 150, 100, true},
      {90, 120, 100, false}, {300, 364, 100, true}, {330, 370, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.offset));
    EXPECT_EQ(text_printed_whole(c.start, c.end, c.offset, 264), c.whole);
  }
}

}  // namespace
}  // namespace zq
