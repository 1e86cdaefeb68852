// Tests the window's font settings rows over a real settings data set: saving writes the eleven
// FN_* rows and then the views' settings; loading changes only what a stored row changes and
// reopens the font only then.
#include <gtest/gtest.h>

#include "tests/interactive/settings_data_set.h"
#include "tests/interactive/window_fixture.h"

namespace zq {
namespace {

using test::call_log;
using Log = std::vector<std::string>;

class WindowSettingsTest : public test::SettingsDataSet {
 protected:
  // Runs `body` in a step with a window whose document holds the bound context.
  int32_t with_window(std::function<void(WindowBase*)> body) {
    return step([body](zep::ProjectContext* context) {
      test::WindowFixture fixture;
      fixture.build(2);
      fixture.document->context = context;
      WindowBase* w = fixture.window;
      std::memset(w->font_name, ' ', FONT_NAME_LENGTH);
      std::memcpy(w->font_name, "DejaVu Sans", 11);
      std::memset(w->font_face, ' ', FONT_NAME_LENGTH);
      std::memcpy(w->font_face, "DejaVu Sans", 11);
      w->font_description.size = 12;
      w->font_description.weight = 700;
      std::memcpy(w->font_description.device, "DISPLAY ", 8);
      w->font_orientation = 1;
      body(w);
    });
  }
};

TEST_F(WindowSettingsTest, SavingWritesTheElevenFontRowsAndThenTheViews) {
  int32_t code = with_window([](WindowBase* w) {
    window_class(w)->save_settings(w);
    EXPECT_EQ(call_log, (Log{"view 1:save_settings", "view 2:save_settings"}));
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(file("attr.csv"),
            "PROJATTR,PRATCVAL,PRATNVAL\n"
            "FN_FNM,DejaVu Sans,\n"
            "FN_PSZ,,12\n"
            "FN_OPT,,0\n"
            "FN_FNI,,0\n"
            "FN_HFN,DejaVu Sans,\n"
            "FN_CSC,,0\n"
            "FN_SAI,,0\n"
            "FN_WTI,,700\n"
            "FN_WDI,,0\n"
            "FN_PRI,DISPLAY,\n"
            "FN_POR,,1\n");
}

TEST_F(WindowSettingsTest, LoadingOnlyThePointSizeChangesItAndReopensTheFont) {
  with_window([](WindowBase* w) {
    qor::test::FakeHost& host = qor::test::FakeHost::current();
    std::string opened;
    host.hooks.host_font_open = [&opened](QorFont**, const QorFontDescription* d, QorTaskHandle*) {
      opened = std::string(d->face != nullptr ? d->face : "-") + " " + std::to_string(d->size);
      return 1;
    };
    window_class(w)->load_settings(w);
    EXPECT_EQ(w->font_description.size, 10);
    EXPECT_EQ(w->font_description.weight, 700);
    EXPECT_EQ(w->font_orientation, 1);  // no FN_POR row: kept
    EXPECT_EQ(opened, "DejaVu Sans 10");
    EXPECT_STREQ(w->font_name, "DejaVu Sans");  // ended with a NUL once loaded
    EXPECT_EQ(w->font, nullptr);                // a font that cannot be opened leaves none
    EXPECT_EQ(call_log, (Log{"view 0:set_font", "view 1:set_font", "view 2:set_font", "view 1:load_settings",
                             "view 2:load_settings"}));
    host.hooks.host_font_open = nullptr;
  });
}

TEST_F(WindowSettingsTest, SavedRowsLoadBackWithoutAnyChange) {
  with_window([](WindowBase* w) {
    window_class(w)->save_settings(w);
    window_class(w)->load_settings(w);  // after a load the names end with a NUL
    window_class(w)->save_settings(w);
    call_log.clear();
    qor::test::FakeHost& host = qor::test::FakeHost::current();
    host.calls.clear();
    window_class(w)->load_settings(w);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "host_font_open"), 0);
    EXPECT_EQ(call_log, (Log{"view 1:load_settings", "view 2:load_settings"}));
  });
  EXPECT_NE(file("attr.csv").find("FN_FNM,DejaVu Sans,\n"), std::string::npos);  // no NUL was stored
}

}  // namespace
}  // namespace zq
