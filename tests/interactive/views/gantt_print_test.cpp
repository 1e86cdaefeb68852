// Tests printing the project window with its Gantt chart on the headless window system: the
// PDF has the pages of the layout, and on every page the chart lies below the time axis, on
// the page, with its bars inside it; a page draws only the bars that reach its part of the
// chart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/runtime/services.h"
#include "interactive/views/gantt_chart_view.h"
#include "interactive/views/time_axis_view.h"
#include "tests/interactive/views/project_window_fixture.h"

namespace zq {
namespace {

// Which view prints now; the print slots of the chart and the time axis are wrapped to set it.
const char* g_printing = "";
int32_t (*g_chart_print)(ViewBase*, QorSurface*) = nullptr;
int32_t (*g_axis_print)(ViewBase*, QorSurface*) = nullptr;

int32_t chart_print(ViewBase* view, QorSurface* printer) {
  g_printing = "chart";
  const int32_t result = g_chart_print(view, printer);
  g_printing = "";
  return result;
}

int32_t axis_print(ViewBase* view, QorSurface* printer) {
  g_printing = "axis";
  const int32_t result = g_axis_print(view, printer);
  g_printing = "";
  return result;
}

// A band of page rows, in printer pixels from the page's top.
struct Band {
  int32_t top;
  int32_t bottom;
};

class GanttPrintTest : public test::ProjectWindowFixture {
 protected:
  void SetUp() override {
    ProjectWindowFixture::SetUp();
    project("DATE", 0, 300, zep::INTERVAL_DAY);  // the 60 tasks of 5 days run over 300 days
    context_->calendar.interval_code = zep::INTERVAL_DAY;
    context_->unit_length = 1.0;
    with_tasks(60);
    with_gantt_chart();
  }

  // Opens the window on `script` and records, per page, where the chart's and the axis's
  // clip rectangles lie and where the chart drew filled rectangles (its bars).
  void open_recording(const std::vector<std::string>& script) {
    open(script);
    g_chart_print = view_class(chart)->print;
    g_axis_print = view_class(axis)->print;
    view_class(chart)->print = chart_print;
    view_class(axis)->print = axis_print;
    host_.hooks.host_gfx_set_origin = [this](QorSurface* s, int32_t x, int32_t y) {
      origin_ = {x, y};
      return qor::svc::host_gfx_set_origin(s, x, y);
    };
    host_.hooks.host_gfx_clip = [this](QorSurface* s, const QorRect16* r, int32_t on) {
      if (r != nullptr && on != 0 && *g_printing != '\0') {
        clips_[page_][g_printing] = Band{r->top - origin_.y, r->bottom - origin_.y};
        QorGfxState state{};
        qor::svc::host_gfx_state(s, &state);
        page_height_ = state.grid_height;
      }
      return qor::svc::host_gfx_clip(s, r, on);
    };
    host_.hooks.host_gfx_rectangle = [this](QorSurface* s, int32_t x, int32_t y, int32_t w, int32_t h, int32_t fill) {
      if (fill == 1 && std::string(g_printing) == "chart")
        bars_[page_].push_back(Band{y - origin_.y, y + h - origin_.y});
      return qor::svc::host_gfx_rectangle(s, x, y, w, h, fill);
    };
    host_.hooks.host_printer_new_page = [this](void* target) {
      ++page_;
      return qor::svc::host_printer_new_page(target);
    };
  }

  PanePoint origin_{0, 0};
  int page_ = 1;
  int32_t page_height_ = 0;
  std::map<int, std::map<std::string, Band>> clips_;
  std::map<int, std::vector<Band>> bars_;
};

TEST_F(GanttPrintTest, EveryPageShowsTheChartBelowTheTimeAxis) {
  struct Case {
    const char* mode;  // third argument of command 7052: tiles, fit (u), stretch (t)
    bool one_page;
  } cases[] = {{"x", false}, {"u", true}, {"t", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::string pdf = path(std::string("plan-") + c.mode + ".pdf");
    clips_.clear();
    bars_.clear();
    page_ = 1;
    open_recording({R"({"command": 7052, "args": ["a", "e", ")" + std::string(c.mode) + R"("]})",
                    "{\"print_to\": \"" + pdf + "\"}", R"({"command": 3045})", R"({"command": 3001})"});
    ASSERT_GT(run(), 0);
    const PrintLayout& layout = window->print;
    const int pages = layout.pages_across * layout.pages_down;
    std::error_code size_error;
    EXPECT_EQ(test::pdf_page_count(pdf), pages)
        << pdf << ": " << std::filesystem::file_size(pdf, size_error) << " bytes";
    EXPECT_EQ(page_, pages);
    if (c.one_page)
      EXPECT_EQ(pages, 1);
    else
      EXPECT_GE(layout.pages_down, 2);  // 60 rows do not fit one page at the screen's scale
    int chart_pages = 0;
    std::map<int, bool> bars_inside;  // by page row: a page of that row has bars inside its chart
    for (auto& [page, clips] : clips_) {
      SCOPED_TRACE("page " + std::to_string(page));
      if (clips.count("chart") == 0) continue;
      ++chart_pages;
      ASSERT_EQ(clips.count("axis"), 1u);
      const Band chart_band = clips["chart"], axis_band = clips["axis"];
      EXPECT_LT(axis_band.top, axis_band.bottom);
      EXPECT_GE(chart_band.top, axis_band.bottom);
      EXPECT_LE(chart_band.bottom, page_height_);
      // a page's chart shows the bars of the rows printed beside it, on the page columns
      // whose dates they span
      const bool inside = std::any_of(bars_[page].begin(), bars_[page].end(), [&](const Band& bar) {
        return bar.top >= chart_band.top && bar.bottom <= chart_band.bottom;
      });
      bars_inside[(page - 1) / layout.pages_across] |= inside;
    }
    EXPECT_EQ(chart_pages, layout.pages_down * (layout.pages_across - layout.table_pages + 1));
    for (int page_row = 0; page_row < layout.pages_down; ++page_row) EXPECT_TRUE(bars_inside[page_row]) << page_row;
  }
}

TEST_F(GanttPrintTest, APageDrawsOnlyTheBarsThatReachIt) {
  const std::string pdf = path("plan-tiles.pdf");
  open_recording({R"({"command": 7052, "args": ["a", "e", "x"]})", "{\"print_to\": \"" + pdf + "\"}",
                  R"({"command": 3045})", R"({"command": 3001})"});
  ASSERT_GT(run(), 0);
  ASSERT_GE(window->print.pages_down, 2);
  // a bar's shapes reach less than a row beyond its stack, which lies inside its row
  const int32_t row = static_cast<int32_t>(tasks->row_height * window->print.scale_y);
  size_t drawn = 0;
  for (auto& [page, clips] : clips_) {
    if (clips.count("chart") == 0) continue;
    SCOPED_TRACE("page " + std::to_string(page));
    const Band chart_band = clips["chart"];
    drawn += bars_[page].size();
    for (const Band& bar : bars_[page]) {
      EXPECT_GE(bar.bottom, chart_band.top - row);
      EXPECT_LE(bar.top, chart_band.bottom + row);
    }
  }
  // 60 bars, each drawn on the pages its row lies on, and none on the others
  EXPECT_GT(drawn, 0u);
  EXPECT_LT(drawn, 60u * 3 * clips_.size() / 2);
}

}  // namespace
}  // namespace zq
