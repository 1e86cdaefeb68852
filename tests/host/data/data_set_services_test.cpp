// Tests the services that open, describe, read and close data sets, as a procedure calls them.
#include <gtest/gtest.h>

#include <cstring>

#include "host/data/missing_value.h"
#include "host/runtime/procedure_end.h"
#include "tests/host/data/step_fixture.h"

namespace qor::data {
namespace {

class DataSetServicesTest : public StepFixture {
 protected:
  // Each test starts with WORK.ACTS: three rows, the second with DUR empty and the third with DUR
  // .X and START empty. Its sidecar gives the type PLAN, a label, an ACT length of 4 and START a
  // DATE format of width 9.
  DataSetServicesTest() {
    put_file("acts.csv", "ACT,DUR,START\nA,2,2027-03-01\nBB,,2027-03-02\nC,.X,\n");
    put_file("acts.csv-metadata.json", R"({"qor:type": "PLAN", "qor:label": "Activities",
      "tableSchema": {"columns": [
        {"name": "ACT", "titles": "Activity", "datatype": "string", "qor:length": 4},
        {"name": "DUR", "datatype": "number"},
        {"name": "START", "datatype": "number", "qor:format": {"name": "DATE", "width": 9}}]}})");
  }

  // A data set whose sidecar says N is numeric, with the CSV bytes given.
  void put_bad(const std::string& csv) {
    put_file("bad.csv", csv);
    put_file("bad.csv-metadata.json", R"({"tableSchema": {"columns": [{"name": "N", "datatype": "number"}]}})");
  }

  // Starts at -99, so a service that returns 0 without writing the value fails the comparison.
  static int64_t attribute(QorDataSet* ds, int32_t code) {
    int64_t value = -99;
    EXPECT_EQ(svc::host_ds_attribute(ds, code, &value), 0);
    return value;
  }
};

TEST_F(DataSetServicesTest, DescribesAnInput) {
  step([] {
    QorDataSet* ds = named("acts", DataSetRole::input);
    EXPECT_EQ(attribute(ds, QOR_DS_ATTR_OBSERVATIONS), 3);
    // ACT's 4 bytes plus 8 each for DUR and START give 20; the longest name, START, has 5
    // characters.
    EXPECT_EQ(attribute(ds, QOR_DS_ATTR_OBSERVATION_LENGTH), 20);
    EXPECT_EQ(attribute(ds, QOR_DS_ATTR_USABLE), 1);
    EXPECT_EQ(attribute(ds, QOR_DS_ATTR_LONGEST_NAME), 5);
    EXPECT_EQ(attribute(ds, QOR_DS_ATTR_VARIABLES), 3);
    char type[8];
    // The type comes back in 8 bytes and the label in 256, each padded with blanks, so the last
    // label byte is a blank.
    ASSERT_EQ(svc::host_ds_attribute(ds, QOR_DS_ATTR_TYPE, type), 0);
    EXPECT_EQ(std::string(type, 8), "PLAN    ");
    char label[256];
    ASSERT_EQ(svc::host_ds_attribute(ds, QOR_DS_ATTR_LABEL, label), 0);
    EXPECT_EQ(std::string(label, 10), "Activities");
    EXPECT_EQ(label[255], ' ');
    EXPECT_LT(svc::host_ds_attribute(ds, 4, label), 0);

    int32_t count = 0;
    ASSERT_EQ(svc::host_ds_variable_count(ds, &count), 0);
    EXPECT_EQ(count, 3);
    // Variables are numbered from 1 and found without regard to case or trailing blanks; 0 means
    // no match, so ACTX does not match ACT by its prefix.
    EXPECT_EQ(svc::host_ds_find_variable(ds, "start   ", 8), 3);
    EXPECT_EQ(svc::host_ds_find_variable(ds, "ACTX", 4), 0);

    QorVariableAttributes a;
    // host_var_attributes takes the same 1-based numbers; 4 is past the last variable and is
    // refused below.
    ASSERT_EQ(svc::host_var_attributes(ds, 3, &a), 0);
    EXPECT_EQ(a.type, QOR_VAR_NUMERIC);
    EXPECT_EQ(std::string(a.name, static_cast<size_t>(a.name_length)), "START");
    EXPECT_EQ(std::string(a.format.name, static_cast<size_t>(a.format.name_length)), "DATE");
    EXPECT_EQ(a.format.width, 9);
    ASSERT_EQ(svc::host_var_attributes(ds, 1, &a), 0);
    EXPECT_EQ(a.type, QOR_VAR_CHARACTER);
    EXPECT_EQ(a.length, 4);
    EXPECT_EQ(std::string(a.label, static_cast<size_t>(a.label_length)), "Activity");
    EXPECT_LT(svc::host_var_attributes(ds, 4, &a), 0);
  });
}

TEST_F(DataSetServicesTest, OptionsShapeWhatTheProcedureSees) {
  step([] {
    // The options act before the procedure sees anything: DUR is gone, ACT answers to TASK, and
    // the first read skips row A and gives BB padded to 4 bytes.
    QorDataSet* ds = named("acts(drop=dur rename=(act=task) firstobs=2)", DataSetRole::input);
    EXPECT_EQ(attribute(ds, QOR_DS_ATTR_OBSERVATIONS), -1);  // unknown under FIRSTOBS=
    EXPECT_EQ(attribute(ds, QOR_DS_ATTR_USABLE), 1);
    EXPECT_EQ(attribute(ds, QOR_DS_ATTR_VARIABLES), 2);
    EXPECT_EQ(svc::host_ds_find_variable(ds, "TASK", 4), 1);
    EXPECT_EQ(svc::host_ds_find_variable(ds, "DUR", 3), 0);
    ASSERT_EQ(svc::host_ds_open(ds), 0);
    ASSERT_EQ(svc::host_ds_read(ds), QOR_DS_READ_OK);
    char act[4];
    ASSERT_EQ(svc::host_ds_get_char(ds, 1, 4, act), 0);
    EXPECT_EQ(std::string(act, 4), "BB  ");

    // FIRSTOBS=4 with three observations leaves none to read, and USABLE reports 0.
    QorDataSet* none = named("acts(firstobs=4)", DataSetRole::input);
    EXPECT_EQ(attribute(none, QOR_DS_ATTR_USABLE), 0);
  });
}

// Without a sidecar the observations are counted by the inference's read of the file; the
// options narrow that count as they narrow a counted one, before and after the reader opens, and
// a bad record (which ends the inference early) leaves the file to be counted as before.
TEST_F(DataSetServicesTest, CountsAnInputWithoutSidecar) {
  // The blank line ending plain.csv is no observation, so it counts 3. The second record of
  // short.csv has one cell, which ends the inference, yet its count is still 3.
  put_file("plain.csv", "A,B\n1,x\n2,y\n3,z\n\n");
  put_file("short.csv", "A,B\n1,x\n2\n3,z\n");
  struct Case {
    const char* spec;
    int64_t observations;  // QOR_DS_ATTR_OBSERVATIONS, opened or not
    int64_t usable;
  };
  const Case cases[] = {
      {"plain", 3, 1},
      {"plain(obs=2)", -1, 1},
      {"plain(firstobs=4)", -1, 0},
      {"short", 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    // Each case is its own step; the attributes are checked before and after host_ds_open to show
    // that opening leaves them as they were.
    step([&c] {
      QorDataSet* ds = named(c.spec, DataSetRole::input);
      EXPECT_EQ(attribute(ds, QOR_DS_ATTR_OBSERVATIONS), c.observations);
      EXPECT_EQ(attribute(ds, QOR_DS_ATTR_USABLE), c.usable);
      ASSERT_EQ(svc::host_ds_open(ds), 0);
      EXPECT_EQ(attribute(ds, QOR_DS_ATTR_OBSERVATIONS), c.observations);
      EXPECT_EQ(attribute(ds, QOR_DS_ATTR_USABLE), c.usable);
    });
  }
}

TEST_F(DataSetServicesTest, ReadsTellEndOfDataFromErrors) {
  // BAD has one numeric column N whose second data row, file row 3, holds text.
  put_bad("N\n1\nabc\n2\n");
  step([] {
    QorDataSet* ds = named("acts", DataSetRole::input);
    ASSERT_EQ(svc::host_ds_open(ds), 0);
    int rows = 0;
    int32_t status;
    while ((status = svc::host_ds_read(ds)) == QOR_DS_READ_OK) ++rows;
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(status, QOR_DS_END_OF_DATA);
    // With END_STEP_ON_ERROR, an end of data is passed back unchanged and the step goes on; a
    // rewind then starts again from the first row.
    EXPECT_EQ(svc::host_ds_read_status(ds, status, QOR_DS_END_STEP_ON_ERROR), QOR_DS_END_OF_DATA);
    ASSERT_EQ(svc::host_ds_rewind(ds), 0);
    EXPECT_EQ(svc::host_ds_read(ds), QOR_DS_READ_OK);

    QorDataSet* bad = named("bad", DataSetRole::input);
    ASSERT_EQ(svc::host_ds_open(bad), 0);
    EXPECT_EQ(svc::host_ds_read(bad), QOR_DS_READ_OK);
    // The first read gives 1; the second meets abc, and the failure stays for every later read.
    EXPECT_EQ(svc::host_ds_read(bad), QOR_DS_READ_ERROR);
    EXPECT_EQ(svc::host_ds_read(bad), QOR_DS_READ_ERROR);  // logged once
    EXPECT_EQ(svc::host_ds_read_status(bad, QOR_DS_READ_ERROR, 0), QOR_DS_READ_ERROR);
  });
  // The header is row 1, so abc is at row 3; the text's first and last places being the same shows
  // it was logged once, though read twice.
  const std::string log = log_text();
  EXPECT_NE(log.find("row 3, column 1"), std::string::npos) << log;
  EXPECT_EQ(log.find("row 3, column 1"), log.rfind("row 3, column 1")) << log;
}

// A read error must not pass for the end of the data: the step ends with 1020.
TEST_F(DataSetServicesTest, ReadErrorEndsTheStepWhenAsked) {
  put_bad("N\nabc\n");
  put_file("out.csv", "previous\n");
  // The step defines OUT with one numeric variable X before the failing read; out.csv keeping its
  // previous bytes shows that the step's end dropped the new version.
  int32_t code = step([] {
    QorDataSet* out = named("out", DataSetRole::output);
    QorTransfer* def = svc::host_out_define_begin(out, 1, 0);
    QorVariableAttributes a;
    svc::host_var_attributes_init(&a);
    std::memcpy(a.name, "X", 1);
    a.name_length = 1;
    static double x = 1;
    ASSERT_EQ(svc::host_out_add_variable(def, &a, &x), 1);
    ASSERT_EQ(svc::host_out_define_end(def), 0);
    QorDataSet* bad = named("bad", DataSetRole::input);
    ASSERT_EQ(svc::host_ds_open(bad), 0);
    int32_t status = svc::host_ds_read(bad);
    // With a read error and END_STEP_ON_ERROR this call does not return; ADD_FAILURE is reached
    // only if it does.
    svc::host_ds_read_status(bad, status, QOR_DS_END_STEP_ON_ERROR);
    ADD_FAILURE() << "the step should have ended";
  });
  EXPECT_EQ(code, 1020);
  EXPECT_EQ(file("out.csv"), "previous\n");
}

TEST_F(DataSetServicesTest, GetValuesOfTheObservationRead) {
  step([] {
    QorDataSet* ds = named("acts", DataSetRole::input);
    ASSERT_EQ(svc::host_ds_open(ds), 0);
    double v = 0;
    // After three reads the observation is row C: DUR holds the special missing .X and the empty
    // START the ordinary missing value.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(svc::host_ds_read(ds), QOR_DS_READ_OK);
    ASSERT_EQ(svc::host_ds_get_num(ds, 2, &v), 0);
    EXPECT_EQ(missing_code(v), 'X');
    ASSERT_EQ(svc::host_ds_get_num(ds, 3, &v), 0);
    EXPECT_EQ(missing_code(v), '.');
    char wide[6];
    // A width of 6 beyond ACT's length of 4 is filled with blanks.
    ASSERT_EQ(svc::host_ds_get_char(ds, 1, 6, wide), 0);
    EXPECT_EQ(std::string(wide, 6), "C     ");
    EXPECT_LT(svc::host_ds_get_num(ds, 1, &v), 0);        // character
    EXPECT_LT(svc::host_ds_get_char(ds, 2, 6, wide), 0);  // numeric
  });
}

// A column that a sheet left empty, with no sidecar to type it, is read as whichever type the
// procedure needs; a column with a type of its own keeps it.
TEST_F(DataSetServicesTest, AColumnWithoutValuesTakesTheTypeItsUseNeeds) {
  // With no sidecar the types are inferred: SUCC holds only empty cells and LAG only empty or
  // blank ones, while ACT has letters and DOT a dot. Variable 3 below is LAG under the name DELAY.
  put_file("sheet.csv", "ACT,SUCC,LAG,DOT\nA,,  ,.\nB,,,\n");
  step([] {
    QorDataSet* ds = named("sheet(rename=(lag=delay))", DataSetRole::input);
    ASSERT_EQ(svc::host_ds_open(ds), 0);
    QorVariableAttributes a;
    ASSERT_EQ(svc::host_var_attributes(ds, 2, &a), 0);
    EXPECT_EQ(a.type, QOR_VAR_NUMERIC);  // until a use settles it
    // SUCC becomes character and DELAY numeric; a second settle to the other type, or a settle on
    // a variable typed by its values, is refused.
    EXPECT_EQ(svc::host_var_settle_type(ds, 2, QOR_VAR_CHARACTER), 0);
    EXPECT_EQ(svc::host_var_settle_type(ds, 3, QOR_VAR_NUMERIC), 0);
    EXPECT_LT(svc::host_var_settle_type(ds, 3, QOR_VAR_CHARACTER), 0);  // settled as numeric
    EXPECT_LT(svc::host_var_settle_type(ds, 1, QOR_VAR_NUMERIC), 0);    // it has values
    EXPECT_LT(svc::host_var_settle_type(ds, 4, QOR_VAR_CHARACTER), 0);  // "." is a value
    EXPECT_LT(svc::host_var_settle_type(ds, 5, QOR_VAR_CHARACTER), 0);  // no such variable
    ASSERT_EQ(svc::host_var_attributes(ds, 2, &a), 0);
    EXPECT_EQ(a.type, QOR_VAR_CHARACTER);
    // A settled character column gets length 1, so the observation is ACT 1, SUCC 1, DELAY 8 and
    // DOT 8 bytes.
    EXPECT_EQ(a.length, 1);
    EXPECT_EQ(attribute(ds, QOR_DS_ATTR_OBSERVATION_LENGTH), 1 + 1 + 8 + 8);

    ASSERT_EQ(svc::host_ds_read(ds), QOR_DS_READ_OK);
    char succ[4];
    ASSERT_EQ(svc::host_ds_get_char(ds, 2, 4, succ), 0);
    // The empty SUCC cell reads as blanks padded to the 4 bytes asked, and the blank LAG cell as
    // an ordinary missing value.
    EXPECT_EQ(std::string(succ, 4), "    ");
    double delay = 0;
    ASSERT_EQ(svc::host_ds_get_num(ds, 3, &delay), 0);
    EXPECT_EQ(missing_code(delay), '.');
    EXPECT_LT(svc::host_var_settle_type(ds, 2, QOR_VAR_NUMERIC), 0);
  });
  step([] {  // a later step starts from the file again
    // Nothing settled in the previous step is kept; here the read comes before any settle call,
    // and afterwards SUCC cannot be settled as character.
    QorDataSet* ds = named("sheet", DataSetRole::input);
    ASSERT_EQ(svc::host_ds_open(ds), 0);
    ASSERT_EQ(svc::host_ds_read(ds), QOR_DS_READ_OK);  // the first read fixes the types
    EXPECT_LT(svc::host_var_settle_type(ds, 2, QOR_VAR_CHARACTER), 0);
  });
}

TEST_F(DataSetServicesTest, ClearObservationAndInvalidHandles) {
  step([] {
    QorDataSet* ds = named("acts", DataSetRole::input);
    // Clearing needs no open: the 20 'z' bytes become blanks in ACT's 4 bytes and a missing value
    // in DUR's 8 bytes at offset 4.
    std::vector<char> buffer(20, 'z');
    ASSERT_EQ(svc::host_ds_clear_observation(ds, buffer.data()), 0);
    EXPECT_EQ(std::string(buffer.data(), 4), "    ");
    double v;
    std::memcpy(&v, buffer.data() + 4, 8);
    EXPECT_EQ(missing_code(v), '.');

    // The address of a local int is no data-set handle; each service refuses it, as it refuses
    // null, and the close logs the refusal.
    int fake = 0;
    EXPECT_LT(svc::host_ds_close(reinterpret_cast<QorDataSet*>(&fake), 0), 0);
    EXPECT_LT(svc::host_ds_read(nullptr), 0);
    EXPECT_EQ(svc::host_transfer_create(reinterpret_cast<QorDataSet*>(&fake), 1), nullptr);
  });
  EXPECT_NE(log_text().find("host_ds_close: the data-set handle is not valid"), std::string::npos);
}

// The live handles are kept in address order: with several open, each is taken and an address
// inside one of them is not.
TEST_F(DataSetServicesTest, EveryLiveHandleAmongSeveralIsTaken) {
  step([] {
    std::vector<QorDataSet*> handles;
    // Even-indexed handles see all three variables, and odd-indexed ones see two with DUR dropped.
    // Adding 8 bytes to a handle gives an address that no handle starts at.
    for (int i = 0; i < 6; ++i) handles.push_back(named(i % 2 == 0 ? "acts" : "acts(drop=dur)", DataSetRole::input));
    ASSERT_EQ(live_data_set_count(), handles.size());
    for (QorDataSet* ds : handles) {
      EXPECT_EQ(attribute(ds, QOR_DS_ATTR_VARIABLES), ds == handles[1] || ds == handles[3] || ds == handles[5] ? 2 : 3);
      int32_t count = 0;
      EXPECT_LT(svc::host_ds_variable_count(reinterpret_cast<QorDataSet*>(reinterpret_cast<char*>(ds) + 8), &count), 0);
    }
  });
}

TEST_F(DataSetServicesTest, HandlesEndWithTheirStep) {
  // The pointer leaves the first step; a live count of 0 after it shows that the step's end closed
  // every handle it made.
  QorDataSet* kept = nullptr;
  step([&] { kept = named("acts", DataSetRole::input); });
  EXPECT_EQ(live_data_set_count(), 0u);
  step([&] { EXPECT_LT(svc::host_ds_open(kept), 0); });  // the old handle is gone
}

TEST_F(DataSetServicesTest, NamesThatCannotBeUsedAreErrors) {
  step([] {
    DataError e;
    // Each call returns null and sets the kind: for no such member, a KEEP= name the data set
    // lacks, an option it does not take, and an output under an undefined library.
    EXPECT_EQ(data_set_for_statement("nothere", DataSetRole::input, e), nullptr);
    EXPECT_EQ(e.kind, ErrorKind::not_found);
    e = DataError{};
    EXPECT_EQ(data_set_for_statement("acts(keep=zz)", DataSetRole::input, e), nullptr);
    EXPECT_EQ(e.kind, ErrorKind::unknown_variable);
    e = DataError{};
    EXPECT_EQ(data_set_for_statement("acts(where=1)", DataSetRole::input, e), nullptr);
    EXPECT_EQ(e.kind, ErrorKind::bad_option);
    e = DataError{};
    EXPECT_EQ(data_set_for_statement("nolib.acts", DataSetRole::output, e), nullptr);
    EXPECT_EQ(e.kind, ErrorKind::unknown_library);
  });
}

TEST_F(DataSetServicesTest, AnUnknownFormatInASidecarIsAWarning) {
  // The format is unknown, yet the step returns 0; the warning names WORK.ODD in upper case, with
  // the format and the variable.
  put_file("odd.csv", "T\n1\n");
  put_file("odd.csv-metadata.json", R"({"tableSchema": {"columns": [
      {"name": "T", "datatype": "number", "qor:format": {"name": "NOSUCHF", "width": 8}}]}})");
  int32_t code = step([] { named("odd", DataSetRole::input); });
  EXPECT_EQ(code, 0);
  EXPECT_NE(log_text().find("WARNING: WORK.ODD: the format NOSUCHF of variable T is not known"), std::string::npos)
      << log_text();
}

}  // namespace
}  // namespace qor::data
