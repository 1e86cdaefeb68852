// Tests the chart's settings rows over a real settings data set: the four display switches
// survive saving and loading, a switch for data the project lacks loads as off, and stored
// scale and increment rows are taken only when they are at least 1.
#include <gtest/gtest.h>

#include "interactive/core/project_document.h"
#include "interactive/core/settings_rows.h"
#include "interactive/views/gantt_chart_view.h"
#include "tests/interactive/settings_data_set.h"

namespace zq {
namespace {

using GanttSettingsTest = test::SettingsDataSet;

TEST_F(GanttSettingsTest, SwitchesSurviveSavingAndLoadingAndMissingDataLoadsAsOff) {
  GanttView loaded{};
  ASSERT_EQ(step([&](zep::ProjectContext* context) {
              ProjectDocument document{};
              document.context = context;
              GanttView saved{};
              saved.document = &document;
              saved.show_actual = saved.show_resource = saved.show_baseline = 1;
              saved.show_grid = 0;
              ganttview_save_settings(&saved);
              document.progress = 1;
              document.baseline_shown = 1;  // no resource schedule this time
              loaded.document = &document;
              loaded.show_grid = 1;
              loaded.pixels_per_unit = 10;
              loaded.increment = 3;
              ganttview_load_settings(&loaded);
              loaded.document = nullptr;
            }),
            0);
  EXPECT_EQ(loaded.show_actual, 1);
  EXPECT_EQ(loaded.show_resource, 0);
  EXPECT_EQ(loaded.show_baseline, 1);
  EXPECT_EQ(loaded.show_grid, 0);
  EXPECT_EQ(loaded.pixels_per_unit, 10);  // no scale row: unchanged
}

TEST_F(GanttSettingsTest, StoredScalesAndIncrementsOutsideTheirRangeAreIgnored) {
  struct Case {
    double scale, increment;
    int32_t pixels_per_unit, expected_increment;
  } cases[] = {{40, 5, 40, 5},     {0, 0, 10, 3},       {-2, 0.5, 10, 3},
               {12.9, 2.7, 12, 2}, {1e12, 1000, 10, 3}, {2147483647.5, 999.9, 2147483647, 999}};
  for (const Case& c : cases) {
    GanttView view{};
    ASSERT_EQ(step([&](zep::ProjectContext* context) {
                settings_row_write(context, "GW_SCL", c.scale);
                settings_row_write(context, "TA_INC", c.increment);
                ProjectDocument document{};
                document.context = context;
                view.document = &document;
                view.pixels_per_unit = 10;
                view.increment = 3;
                ganttview_load_settings(&view);
                view.document = nullptr;
              }),
              0);
    EXPECT_EQ(view.pixels_per_unit, c.pixels_per_unit) << c.scale;
    EXPECT_EQ(view.increment, c.expected_increment) << c.increment;
  }
}

}  // namespace
}  // namespace zq
