// Tests the keyed settings rows over a real settings data set: rows read back, written rows
// replace the row of their key or append one, and failures never duplicate or lose a row.
#include "interactive/core/settings_rows.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/missing_value.h"
#include "tests/interactive/settings_data_set.h"

namespace zq {
namespace {

using SettingsRowsTest = test::SettingsDataSet;

TEST_F(SettingsRowsTest, RowsReadBackAndAbsentKeysLeaveTheSettingAlone) {
  step([](zep::ProjectContext* c) {
    char text[SETTING_TEXT_LENGTH];
    ASSERT_TRUE(settings_row_read(c, "FN_FNM", text));
    EXPECT_EQ(std::string(text, 12), "DejaVu Sans ");
    EXPECT_EQ(text[SETTING_TEXT_LENGTH - 1], ' ');
    double size = 0;
    ASSERT_TRUE(settings_row_read(c, "FN_PSZ", &size));
    EXPECT_EQ(size, 10.0);

    double kept = 3.0;
    EXPECT_FALSE(settings_row_read(c, "FN_POR", &kept));
    EXPECT_EQ(kept, 3.0);
    std::memset(text, 'x', sizeof text);
    EXPECT_FALSE(settings_row_read(c, "GV_BRA", text));
    EXPECT_EQ(text[0], 'x');
  });
}

TEST_F(SettingsRowsTest, SavingTwiceKeepsOneRowPerKey) {
  int32_t code = step([](zep::ProjectContext* c) {
    for (int pass = 0; pass < 2; ++pass) {
      EXPECT_EQ(settings_row_write(c, "FN_FNM", "DejaVu Serif   ", 15), SETTINGS_WRITTEN);
      EXPECT_EQ(settings_row_write(c, "FN_PSZ", 12 + pass), SETTINGS_WRITTEN);
      EXPECT_EQ(settings_row_write(c, "FN_POR", 1), SETTINGS_WRITTEN);
      EXPECT_EQ(settings_row_write(c, "FN_PRI", "PRINTER ", 8), SETTINGS_WRITTEN);
    }
    double v = 0;
    ASSERT_TRUE(settings_row_read(c, "FN_PSZ", &v));
    EXPECT_EQ(v, 13.0);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(file("attr.csv"),
            "PROJATTR,PRATCVAL,PRATNVAL\n"
            "FN_FNM,DejaVu Serif,\n"
            "FN_PSZ,,13\n"
            "FN_POR,,1\n"
            "FN_PRI,PRINTER,\n");
}

TEST_F(SettingsRowsTest, ATextSettingHasNoNumberAndANumberSettingNoText) {
  step([](zep::ProjectContext* c) {
    ASSERT_EQ(settings_row_write(c, "FN_PSZ", "now a name", 10), SETTINGS_WRITTEN);
    double v = 0;
    ASSERT_TRUE(settings_row_read(c, "FN_PSZ", &v));
    EXPECT_TRUE(zep::is_missing(v));
    ASSERT_EQ(settings_row_write(c, "FN_FNM", 4), SETTINGS_WRITTEN);
    char text[SETTING_TEXT_LENGTH];
    ASSERT_TRUE(settings_row_read(c, "FN_FNM", text));
    EXPECT_EQ(std::string(text, 4), "    ");
  });
}

// A row whose key could not be read was once replaced blindly, overwriting whichever row had
// been read last; now nothing is written and the caller hears of it.
TEST_F(SettingsRowsTest, AKeyThatCannotBeReadIsNeitherReplacedNorAppended) {
  int32_t code = step([](zep::ProjectContext* c) {
    qor::test::FakeHost& host = qor::test::FakeHost::current();
    double v = 0;
    ASSERT_TRUE(settings_row_read(c, "FN_PSZ", &v));  // FN_PSZ is the row read last
    host.hooks.host_ds_read = [](QorDataSet*) { return static_cast<int32_t>(QOR_DS_READ_ERROR); };
    EXPECT_EQ(settings_row_write(c, "FN_OPT", 99), SETTINGS_NOT_WRITTEN);
    EXPECT_FALSE(settings_row_read(c, "FN_PSZ", &v));
    host.hooks.host_ds_read = nullptr;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(file("attr.csv"), "PROJATTR,PRATCVAL,PRATNVAL\nFN_FNM,DejaVu Sans,\nFN_PSZ,,10\n");
}

TEST_F(SettingsRowsTest, WithoutADataSetNothingIsReadOrWritten) {
  step([](zep::ProjectContext* c) {
    host_ds_close(c->attr_ds, 0);
    c->attr_ds = nullptr;
    double v = 5;
    EXPECT_FALSE(settings_row_read(c, "FN_PSZ", &v));
    EXPECT_EQ(v, 5.0);
    EXPECT_EQ(settings_row_write(c, "FN_PSZ", 1), SETTINGS_NOT_WRITTEN);
  });
}

}  // namespace
}  // namespace zq
