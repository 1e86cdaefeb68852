// Tests update access by key through the services, in the order the settings rows of the
// interactive procedure use them: open, update mode, index, select, read (2049 when absent),
// put, append or replace, close, and the write-back under the commit rule.
#include <gtest/gtest.h>

#include <cstring>

#include "host/data/missing_value.h"
#include "host/data/output_commit.h"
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

// Another run stores a version of the settings while a step has them open for update (two
// windows on one settings data set): the step's write-back keeps that run's rows and applies
// its own changes by key to them, or, when it cannot, fails and leaves that run's version.
TEST_F(UpdateServicesTest, AnUpdateKeepsWhatAnotherRunStoredMeanwhile) {
  const std::string header = "PROJATTR,PRATCVAL,PRATNVAL\n";
  const std::string other_rows = "FN_FNM,Serif,\nFN_PSZ,,11\nGV_BRA,,1\nTV_CN17,tag,\n";
  const std::string sidecar = file("attr.csv-metadata.json");
  std::string wider = sidecar;
  wider.replace(wider.find("200"), 3, "300");
  struct Case {
    const char* name;
    bool renamed_in;  // the other run's version is renamed over the files (else written in place)
    std::string other_sidecar;
    int32_t code;
    std::string result;  // attr.csv after the step
  } cases[] = {
      {"renamed in", true, sidecar, 0, header + "FN_FNM,Serif,\nFN_PSZ,,12\nGV_BRA,,1\nTV_CN17,tag,\nTA_INC,,3\n"},
      {"written in place", false, sidecar, 0,
       header + "FN_FNM,Serif,\nFN_PSZ,,12\nGV_BRA,,1\nTV_CN17,tag,\nTA_INC,,3\n"},
      {"with a longer column", true, wider, kCodeOutputFailed, header + other_rows},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put_file("attr.csv", header + "FN_FNM,Sans,\nFN_PSZ,,10\nGV_BRA,,1\n");
    put_file("attr.csv-metadata.json", sidecar);
    const int32_t code = step([&] {
      QorDataSetIndex* index = nullptr;
      QorDataSet* ds = open_settings(&index);
      write_number(ds, index, "FN_PSZ  ", 12);
      write_number(ds, index, "TA_INC  ", 3);
      if (c.renamed_in) {
        put_file("other.csv", header + other_rows);
        put_file("other.json", c.other_sidecar);
        std::filesystem::rename(work_.path() / "other.json", work_.path() / "attr.csv-metadata.json");
        std::filesystem::rename(work_.path() / "other.csv", work_.path() / "attr.csv");
      } else {
        put_file("attr.csv", header + other_rows);
      }
      EXPECT_EQ(svc::host_ds_close(ds, 0), 0);
    });
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(file("attr.csv"), c.result);
  }
  const std::string log = log_text();
  auto count = [&](const std::string& text) {
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("this step's changes are applied to that version"), 2u) << log;
  EXPECT_EQ(count("another run replaced it after this step read it with other variables"), 1u) << log;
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
