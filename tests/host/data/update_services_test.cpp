// Tests update access by key through the services, in the order the settings rows of the
// interactive procedure use them: open, update mode, index, select, read (2049 when absent),
// put, append or replace, close, and the write-back under the commit rule.
#include <gtest/gtest.h>

#include <cstring>

#include "host/data/missing_value.h"
#include "tests/host/data/step_fixture.h"

namespace qor::data {
namespace {

constexpr uint32_t kUpdateMode = 0x18000008u;

class UpdateServicesTest : public StepFixture {
 protected:
  UpdateServicesTest() {
    put_file("attr.csv", "PROJATTR,PRATCVAL,PRATNVAL\nFN_FNM,Sans,\nFN_PSZ,,10\n");
    put_file("attr.csv-metadata.json", R"({"tableSchema": {"columns": [
        {"name": "PROJATTR", "datatype": "string", "qor:length": 8},
        {"name": "PRATCVAL", "datatype": "string", "qor:length": 200},
        {"name": "PRATNVAL", "datatype": "number"}]}})");
  }

  // Opens the settings data set for update with its PROJATTR index, as the binding does.
  static QorDataSet* open_settings(QorDataSetIndex** index) {
    QorDataSet* ds = named("attr", DataSetRole::input);
    EXPECT_EQ(svc::host_ds_open(ds), 0);
    EXPECT_EQ(svc::host_ds_set_mode(ds, kUpdateMode), 0);
    EXPECT_EQ(svc::host_ds_index_find(ds, "PROJATTR", 8, index), HOST_STATUS_NO_INDEX);
    QorIndexDescription d;
    std::memset(&d, 0, sizeof d);
    std::memset(d.name, ' ', sizeof d.name);
    std::memcpy(d.name, "PROJATTR", 8);
    d.key_variable = svc::host_ds_find_variable(ds, "PROJATTR", 8);
    d.key_length = 8;
    *index = svc::host_ds_index_create(ds, &d, 0, 2);
    EXPECT_NE(*index, nullptr);
    EXPECT_EQ(svc::host_ds_index_use(ds, *index), 0);
    QorDataSetIndex* found = nullptr;
    EXPECT_EQ(svc::host_ds_index_find(ds, "projattr  ", 10, &found), 0);
    EXPECT_EQ(found, *index);
    return ds;
  }

  // The settings read: select the key, read, and give the final status.
  static int32_t read_row(QorDataSet* ds, QorDataSetIndex* index, const char* key8) {
    EXPECT_EQ(svc::host_ds_key_select(ds, index, key8, 'E', key8, 'E'), 0);
    return svc::host_ds_read_status(ds, svc::host_ds_read(ds), 1);
  }

  // The settings write of a number.
  static void write_number(QorDataSet* ds, QorDataSetIndex* index, const char* key8, double v) {
    int32_t status = read_row(ds, index, key8);
    EXPECT_EQ(svc::host_ds_put_value(ds, 1, key8, 8), 0);
    EXPECT_EQ(svc::host_ds_put_value(ds, 2, " ", 1), 0);
    EXPECT_EQ(svc::host_ds_put_value(ds, 3, &v, 8), 0);
    EXPECT_EQ(status == QOR_DS_NO_ROW_WITH_KEY ? svc::host_ds_append(ds) : svc::host_ds_replace(ds), 0);
  }
};

TEST_F(UpdateServicesTest, SettingsRowsAreReadReplacedAndAppended) {
  int32_t code = step([] {
    QorDataSetIndex* index = nullptr;
    QorDataSet* ds = open_settings(&index);
    EXPECT_EQ(read_row(ds, index, "FN_FNM  "), QOR_DS_READ_OK);
    char text[200];
    ASSERT_EQ(svc::host_ds_get_char(ds, 2, 200, text), 0);
    EXPECT_EQ(std::string(text, 5), "Sans ");
    EXPECT_EQ(read_row(ds, index, "TA_INC  "), QOR_DS_NO_ROW_WITH_KEY);

    write_number(ds, index, "FN_PSZ  ", 12);  // replaces
    write_number(ds, index, "GV_BRA  ", 1);   // appends
    write_number(ds, index, "GV_BRA  ", 2);   // replaces the appended row
    EXPECT_EQ(read_row(ds, index, "GV_BRA  "), QOR_DS_READ_OK);
    double v = 0;
    ASSERT_EQ(svc::host_ds_get_num(ds, 3, &v), 0);
    EXPECT_EQ(v, 2.0);

    EXPECT_LT(svc::host_ds_put_value(ds, 1, "TOO_LONG_KEY", 12), 0);  // nothing is cut
    EXPECT_LT(svc::host_ds_put_value(ds, 3, &v, 4), 0);
    EXPECT_EQ(svc::host_ds_close(ds, 0), 0);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(file("attr.csv"), "PROJATTR,PRATCVAL,PRATNVAL\nFN_FNM,Sans,\nFN_PSZ,,12\nGV_BRA,,2\n");
}

TEST_F(UpdateServicesTest, ChangesAreDiscardedWhenTheStepFails) {
  const std::string before = file("attr.csv");
  step(
      [] {
        QorDataSetIndex* index = nullptr;
        QorDataSet* ds = open_settings(&index);
        write_number(ds, index, "FN_PSZ  ", 99);
      },
      1020);
  EXPECT_EQ(file("attr.csv"), before);
}

TEST_F(UpdateServicesTest, UpdateNeedsAnOpenDataSetWithoutOptions) {
  step([] {
    QorDataSet* limited = named("attr(obs=1)", DataSetRole::input);
    EXPECT_LT(svc::host_ds_set_mode(limited, kUpdateMode), 0);
    QorDataSet* plain = named("attr", DataSetRole::input);
    QorDataSetIndex* index = nullptr;
    EXPECT_LT(svc::host_ds_index_find(plain, "PROJATTR", 8, &index), 0);  // not in update mode
    EXPECT_LT(svc::host_ds_replace(plain), 0);
    ASSERT_EQ(svc::host_ds_set_mode(plain, kUpdateMode), 0);
    QorIndexDescription d{};
    std::memcpy(d.name, "NUM", 3);
    d.key_variable = 3;  // numeric: refused
    d.key_length = 8;
    EXPECT_EQ(svc::host_ds_index_create(plain, &d, 0, 2), nullptr);
    EXPECT_LT(svc::host_ds_replace(plain), 0);  // nothing read
  });
}

}  // namespace
}  // namespace qor::data
