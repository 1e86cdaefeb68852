// Tests transfer lists and output definitions as the procedures use them: bindings of every
// capacity, variables carried from an input, the order and uniqueness of output variables, and
// what the commit rule does with the output at the end of the step.
#include <gtest/gtest.h>

#include <cstring>

#include "host/data/missing_value.h"
#include "tests/host/data/file_size_limit.h"
#include "tests/host/data/step_fixture.h"

namespace qor::data {
namespace {

// Fills a variable's attributes from C strings after host_var_attributes_init sets the rest.
// Names, labels and format names are copied without a terminator, and each length comes from
// strlen, so the empty defaults give a length of 0 and copy nothing.
QorVariableAttributes attributes(const char* name, int32_t type, int32_t length, const char* label = "",
                                 const char* format = "", int32_t width = 0) {
  QorVariableAttributes a;
  svc::host_var_attributes_init(&a);
  a.type = type;
  a.length = length;
  a.name_length = static_cast<int32_t>(std::strlen(name));
  std::memcpy(a.name, name, std::strlen(name));
  a.label_length = static_cast<int32_t>(std::strlen(label));
  std::memcpy(a.label, label, std::strlen(label));
  a.format.name_length = static_cast<int32_t>(std::strlen(format));
  std::memcpy(a.format.name, format, std::strlen(format));
  a.format.width = width;
  return a;
}

// Each test starts with WORK.ACTS on disk: a CSV file and a sidecar giving ACT a length of 6, NOTE
// a length of 12 with the title "Note", and DUR the type number. An observation is then 6 + 8 + 12
// = 26 bytes, which is why whole buffers below hold 26.
class TransferServicesTest : public StepFixture {
 protected:
  TransferServicesTest() {
    // The first row's NOTE is quoted because it holds a comma. The second row's NOTE is empty, so
    // it reads as blanks.
    put_file("acts.csv", "ACT,DUR,NOTE\nDig,2,\"wet, deep\"\nPour,3,\n");
    put_file("acts.csv-metadata.json", R"({"tableSchema": {"columns": [
        {"name": "ACT", "datatype": "string", "qor:length": 6},
        {"name": "DUR", "datatype": "number"},
        {"name": "NOTE", "datatype": "string", "qor:length": 12, "titles": "Note"}]}})");
  }

  // Writes `rows` observations of one numeric variable NEW to WORK.KEEP; gives the close's result.
  static int32_t write_keep(int rows) {
    // The data set is resolved from the spec "keep" in WORK, and nothing else is in the
    // definition. Every appended row takes NEW from x, so all rows hold 12345.5.
    QorDataSet* out = named("keep", DataSetRole::output);
    QorTransfer* def = svc::host_out_define_begin(out, 1, 0);
    // The definition holds this address and reads it at each transfer and append, so the value
    // must stay at a fixed place.
    static double x = 12345.5;
    auto a = attributes("NEW", QOR_VAR_NUMERIC, 8);
    svc::host_out_add_variable(def, &a, &x);
    svc::host_out_define_end(def);
    svc::host_ds_transfer_out(def, nullptr);
    for (int i = 0; i < rows; ++i) svc::host_ds_append(out);
    return svc::host_ds_close(out, 0);
  }
};

// Bindings narrower than a character field get its first bytes, and wider ones get it padded with
// blanks. A number needs exactly 8 bytes, and a list takes no bindings once host_transfer_free has
// completed it.
TEST_F(TransferServicesTest, BindingsCopyWithinTheirCapacity) {
  step([] {
    QorDataSet* ds = named("acts", DataSetRole::input);
    ASSERT_EQ(svc::host_ds_open(ds), 0);
    // The list has room for three bindings. Variables are numbered from 1, so index 4 is past the
    // three in ACTS.
    QorTransfer* t = svc::host_transfer_create(ds, 3);
    ASSERT_NE(t, nullptr);
    char act_short[3], note_long[16];
    double dur = 0;
    ASSERT_EQ(svc::host_transfer_bind(t, 1, act_short, 3), 0);
    ASSERT_EQ(svc::host_transfer_bind(t, 2, &dur, 8), 0);
    ASSERT_EQ(svc::host_transfer_bind(t, 3, note_long, 16), 0);
    EXPECT_LT(svc::host_transfer_bind(t, 2, &dur, 4), 0);  // a number needs 8 bytes
    EXPECT_LT(svc::host_transfer_bind(t, 4, &dur, 8), 0);
    ASSERT_EQ(svc::host_transfer_free(t), 0);
    EXPECT_LT(svc::host_transfer_bind(t, 1, act_short, 3), 0);  // complete

    // This value must still be 'G' after the transfer; it changes only if a copy wrote past a
    // binding's capacity.
    char guard = 'G';
    std::vector<char> whole(26);
    ASSERT_EQ(svc::host_ds_read(ds), QOR_DS_READ_OK);
    // Given a buffer, the whole observation is copied too. ACT comes first, blank-padded to its 6
    // bytes, and the bound targets are filled as well.
    ASSERT_EQ(svc::host_ds_transfer_in(t, whole.data()), 0);
    EXPECT_EQ(std::string(act_short, 3), "Dig");
    EXPECT_EQ(dur, 2.0);
    // "wet, deep" is 9 bytes, so a 16-byte binding gets 7 trailing blanks.
    EXPECT_EQ(std::string(note_long, 16), "wet, deep       ");
    EXPECT_EQ(std::string(whole.data(), 6), "Dig   ");
    EXPECT_EQ(guard, 'G');
    // A second list, bound out of variable order at exactly the fields' widths: every byte comes
    // from its own field, none is left over from before.
    QorTransfer* exact = svc::host_transfer_create(ds, 2);
    ASSERT_NE(exact, nullptr);
    char note_exact[12], act_exact[6];
    // The 'X' fill shows which bytes the transfer left alone; none should remain after it.
    std::memset(note_exact, 'X', sizeof note_exact);
    std::memset(act_exact, 'X', sizeof act_exact);
    ASSERT_EQ(svc::host_transfer_bind(exact, 3, note_exact, 12), 0);
    ASSERT_EQ(svc::host_transfer_bind(exact, 1, act_exact, 6), 0);
    ASSERT_EQ(svc::host_transfer_free(exact), 0);
    ASSERT_EQ(svc::host_ds_read(ds), QOR_DS_READ_OK);
    // A null buffer copies only into the bound targets. "Pour" is cut to the 3 bytes of act_short.
    ASSERT_EQ(svc::host_ds_transfer_in(t, nullptr), 0);
    EXPECT_EQ(std::string(act_short, 3), "Pou");
    ASSERT_EQ(svc::host_ds_transfer_in(exact, nullptr), 0);
    EXPECT_EQ(std::string(act_exact, 6), "Pour  ");
    // The second row's NOTE is empty, so all 12 bytes come back as blanks.
    EXPECT_EQ(std::string(note_exact, 12), std::string(12, ' '));
  });
}

// Builds an output of four variables: ACT and NOTE carried from the input, plus two defined here.
// It writes one row per input row and one more from a cleared buffer, then checks the CSV, sidecar
// and log after the step ends.
TEST_F(TransferServicesTest, OutputWithSlotsAndCarriedVariables) {
  int32_t code = step([] {
    QorDataSet* in = named("acts", DataSetRole::input);
    QorDataSet* out = named("sched", DataSetRole::output);
    ASSERT_EQ(svc::host_ds_open(in), 0);
    char label[256];
    int64_t longest = 0;
    ASSERT_EQ(svc::host_ds_attribute(out, QOR_DS_ATTR_LONGEST_NAME, &longest), 0);
    EXPECT_EQ(longest, 32);

    // A definition may be begun only once per output; the second call gets null. The count 4
    // matches the two carried variables plus the two added ones.
    QorTransfer* def = svc::host_out_define_begin(out, 4, 0);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(svc::host_out_define_begin(out, 4, 0), nullptr);  // once per output
    ASSERT_EQ(svc::host_ds_set_attribute(out, QOR_DS_ATTR_TYPE, "SCHEDULE", 8), 0);
    const int32_t carried[] = {1, 3};
    // These are input variable numbers, 1 = ACT and 3 = NOTE. They take output positions 1 and 2,
    // which is why the added variables get 3 and 4.
    ASSERT_EQ(svc::host_out_copy_variables(def, in, 2, carried), 0);
    static double start = 0;
    static char status[16];
    auto a_start = attributes("E_START", QOR_VAR_NUMERIC, 8, "Early Start", "DATE", 9);
    auto a_status = attributes("STATUS", QOR_VAR_CHARACTER, 16, "Status of the Activity");
    EXPECT_EQ(svc::host_out_add_variable(def, &a_start, &start), 3);
    EXPECT_EQ(svc::host_out_add_variable(def, &a_status, status), 4);
    // Names are compared without regard to case, so "e_start" clashes with E_START.
    auto again = attributes("e_start", QOR_VAR_NUMERIC, 8);
    EXPECT_LT(svc::host_out_add_variable(def, &again, &start), 0);  // defined twice
    auto bad = attributes("X", QOR_VAR_NUMERIC, 4);
    EXPECT_LT(svc::host_out_add_variable(def, &bad, &start), 0);  // numeric length 4
    ASSERT_EQ(svc::host_out_define_end(def), 0);
    // The label is 17 bytes with trailing blanks. It is stored trimmed: the read-back and the
    // sidecar both have "Early schedule" with no blanks.
    ASSERT_EQ(svc::host_ds_set_attribute(out, QOR_DS_ATTR_LABEL, "Early schedule   ", 17), 0);

    start = 24531;  // 2027-03-01
    // Each pass refills status with "Pending" and 9 blanks and advances start by one. The three
    // CSV rows therefore carry consecutive dates in the DATE format, and the trailing blanks are
    // dropped in the file.
    while (svc::host_ds_read(in) == QOR_DS_READ_OK) {
      std::memset(status, ' ', sizeof status);
      std::memcpy(status, "Pending", 7);
      ASSERT_EQ(svc::host_ds_transfer_out(def, nullptr), 0);
      ASSERT_EQ(svc::host_ds_append(out), 0);
      start += 1;
    }
    // A row with no input observation: carried values from a cleared buffer.
    int64_t length = 0;
    // The clear buffer is sized from the input's observation length, so it covers every input
    // variable. The cleared character values come out as the empty fields ",," in the last CSV
    // row.
    ASSERT_EQ(svc::host_ds_attribute(in, QOR_DS_ATTR_OBSERVATION_LENGTH, &length), 0);
    std::vector<char> buffer(static_cast<size_t>(length));
    ASSERT_EQ(svc::host_ds_clear_observation(in, buffer.data()), 0);
    ASSERT_EQ(svc::host_ds_transfer_out(def, buffer.data()), 0);
    ASSERT_EQ(svc::host_ds_append(out), 0);
    ASSERT_EQ(svc::host_ds_attribute(out, QOR_DS_ATTR_LABEL, label), 0);
    EXPECT_EQ(std::string(label, 14), "Early schedule");
    // Once the output is finished, appends are refused. It is closed afterwards.
    ASSERT_EQ(svc::host_ds_finish_output(out), 0);
    EXPECT_LT(svc::host_ds_append(out), 0);  // finished
    ASSERT_EQ(svc::host_ds_close(out, 0), 0);
    ASSERT_EQ(svc::host_ds_close(in, 0), 0);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(file("sched.csv"),
            "ACT,NOTE,E_START,STATUS\n"
            "Dig,\"wet, deep\",2027-03-01,Pending\n"
            "Pour,,2027-03-02,Pending\n"
            ",,2027-03-03,Pending\n");
  const std::string sidecar = file("sched.csv-metadata.json");
  EXPECT_NE(sidecar.find("\"qor:type\": \"SCHEDULE\""), std::string::npos);
  EXPECT_NE(sidecar.find("\"qor:label\": \"Early schedule\""), std::string::npos);
  EXPECT_NE(sidecar.find("\"titles\": \"Note\""), std::string::npos);  // carried attributes
  EXPECT_NE(log_text().find("The data set WORK.SCHED has 3 observations and 4 variables."), std::string::npos);
}

// Data set options given with the output name apply once the definition ends. DROP= removes B,
// RENAME= writes C as z, and LABEL= wins over the label set by the procedure.
TEST_F(TransferServicesTest, OutputOptionsApplyToTheDefinedVariables) {
  step([] {
    QorDataSet* out = named("o(drop=b rename=(c=z) label='Given')", DataSetRole::output);
    QorTransfer* def = svc::host_out_define_begin(out, 3, 0);
    static double v[3] = {1, 2, 3};
    for (int i = 0; i < 3; ++i) {
      const char* names[] = {"A", "B", "C"};
      auto a = attributes(names[i], QOR_VAR_NUMERIC, 8);
      // Indices count the defined variables, 1 to 3, before B is dropped.
      ASSERT_EQ(svc::host_out_add_variable(def, &a, &v[i]), i + 1);
    }
    ASSERT_EQ(svc::host_ds_set_attribute(out, QOR_DS_ATTR_LABEL, "Ignored", 7), 0);
    ASSERT_EQ(svc::host_out_define_end(def), 0);
    ASSERT_EQ(svc::host_ds_transfer_out(def, nullptr), 0);
    ASSERT_EQ(svc::host_ds_append(out), 0);
  });
  // Nothing closes the output in the body; it is written when the step ends with code 0.
  EXPECT_EQ(file("o.csv"), "A,z\n1,3\n");
  EXPECT_NE(file("o.csv-metadata.json").find("\"qor:label\": \"Given\""), std::string::npos);
}

// Each definition error is refused with a negative result or null, and an output whose definition
// failed is not written at all.
TEST_F(TransferServicesTest, DefinitionErrorsAreRefused) {
  step([] {
    QorDataSet* in = named("acts", DataSetRole::input);
    EXPECT_EQ(svc::host_out_define_begin(in, 1, 0), nullptr);  // not an output
    QorDataSet* out = named("o2(keep=nothere)", DataSetRole::output);
    QorTransfer* def = svc::host_out_define_begin(out, 1, 0);
    static double x = 0;
    auto a = attributes("X", QOR_VAR_NUMERIC, 8);
    ASSERT_EQ(svc::host_out_add_variable(def, &a, &x), 1);
    // A variable needs an address to read its values from.
    EXPECT_LT(svc::host_out_add_variable(def, &a, nullptr), 0);
    const int32_t bad[] = {9};
    // ACTS has three variables, so number 9 names none.
    EXPECT_LT(svc::host_out_copy_variables(def, in, 1, bad), 0);
    EXPECT_LT(svc::host_out_define_end(def), 0);  // KEEP= names an unknown variable
    // Rows cannot be transferred to an output whose definition did not end.
    EXPECT_LT(svc::host_ds_transfer_out(def, nullptr), 0);
  });
  EXPECT_NE(log_text().find("nothere in KEEP= is not a variable"), std::string::npos);
  EXPECT_FALSE(exists("o2.csv"));
}

// The step ends with a nonzero code, so neither output is committed. WORK.KEEP keeps its old bytes
// even though its close returned 0, and WORK.FRESH, defined but never closed, is not created. No
// hidden temporary is left beside them.
TEST_F(TransferServicesTest, FailedStepDiscardsItsOutputs) {
  put_file("keep.csv", "OLD\n1\n");
  int32_t code = step(
      [] {
        QorDataSet* out = named("keep", DataSetRole::output);
        QorTransfer* def = svc::host_out_define_begin(out, 1, 0);
        static double x = 5;
        auto a = attributes("NEW", QOR_VAR_NUMERIC, 8);
        svc::host_out_add_variable(def, &a, &x);
        svc::host_out_define_end(def);
        svc::host_ds_transfer_out(def, nullptr);
        svc::host_ds_append(out);
        EXPECT_EQ(svc::host_ds_close(out, 0), 0);
        QorDataSet* fresh = named("fresh", DataSetRole::output);
        QorTransfer* def2 = svc::host_out_define_begin(fresh, 1, 0);
        svc::host_out_add_variable(def2, &a, &x);
        svc::host_out_define_end(def2);
      },
      1008);
  EXPECT_EQ(code, 1008);
  EXPECT_EQ(file("keep.csv"), "OLD\n1\n");
  EXPECT_FALSE(exists("fresh.csv"));
  EXPECT_FALSE(exists("keep.csv-metadata.json"));
  for (const auto& f : std::filesystem::directory_iterator(work_.path())) {
    EXPECT_NE(f.path().filename().string()[0], '.') << "temporary file left: " << f.path();
  }
  EXPECT_NE(log_text().find("WORK.KEEP was not written because the step ended with code 1008"), std::string::npos);
}

// Counts every occurrence of part, including overlapping ones, because each search resumes one
// byte after the last match. For example, "aa" in "aaa" counts 2.
size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The sidecar's path is made a directory either before the close or after it. Before, the close
// fails, so write_keep is nonzero. After, the close returns 0, but the replacement at step end
// fails. Either way the step ends with 1020 and the old CSV file stays.
TEST_F(TransferServicesTest, AnOutputThatCannotReplaceItsDataSetFailsTheStep) {
  // The procedure ends with 0 whatever its close said; the data set is still not replaced.
  for (bool folder_before_close : {true, false}) {
    SCOPED_TRACE(folder_before_close);
    put_file("keep.csv", "OLD\n1\n");
    // This clears the directory the previous pass left, so the pass starts with a sidecar path
    // that does not exist.
    std::filesystem::remove_all(work_.path() / "keep.csv-metadata.json");
    const std::filesystem::path sidecar = work_.path() / "keep.csv-metadata.json";
    const std::string reason = sidecar.string() + ": Is a directory";
    // The log is kept across both passes, so only the occurrences this pass adds are compared.
    const size_t logged = count(log_text(), "Is a directory");
    int32_t code = step([&] {
      if (folder_before_close) std::filesystem::create_directory(sidecar);
      EXPECT_EQ(write_keep(1) == 0, !folder_before_close);
      if (!folder_before_close) std::filesystem::create_directory(sidecar);
    });
    EXPECT_EQ(code, 1020);
    EXPECT_EQ(file("keep.csv"), "OLD\n1\n");
    EXPECT_TRUE(std::filesystem::is_directory(sidecar));
    const std::string log = log_text();
    EXPECT_EQ(count(log, "Is a directory"), logged + 1) << log;  // once, naming the sidecar
    EXPECT_NE(log.rfind(reason), std::string::npos) << log;
    for (const auto& f : std::filesystem::directory_iterator(work_.path())) {
      EXPECT_NE(f.path().filename().string()[0], '.') << "temporary file left: " << f.path();
    }
  }
}

// An interactive procedure asks whether an output can be written before it saves, and drops a
// version that failed to write it anew in the same step: text that is not UTF-8 fails the first
// version; the second, valid, is the one the step keeps, and the step ends with its code.
TEST_F(TransferServicesTest, AnOutputCheckedAndWrittenAgainAfterAFailure) {
  // notes.csv is a file at first. Inside the step its path becomes a directory so that
  // host_ds_output_check fails, and then it is removed so the check passes.
  put_file("notes.csv", "OLD\n1\n");
  const std::filesystem::path folder = work_.path() / "notes.csv";
  int32_t code = step([&] {
    QorDataSet* out = named("notes", DataSetRole::output);
    char reason[120];
    std::filesystem::remove(folder);
    std::filesystem::create_directory(folder);
    ASSERT_LT(svc::host_ds_output_check(out, reason, sizeof reason), 0);
    EXPECT_NE(std::string(reason, sizeof reason).find("Is a directory"), std::string::npos);
    std::filesystem::remove(folder);
    // On success, reason is filled with blanks over its whole length.
    ASSERT_EQ(svc::host_ds_output_check(out, reason, sizeof reason), 0);
    EXPECT_EQ(std::string(reason, sizeof reason), std::string(sizeof reason, ' '));
    // Static because the definition reads from this address at each transfer. Only 3 bytes are
    // copied, matching the variable's length of 3.
    static char note[4];
    for (const char* text : {"\xCE\xA9\xCE", "\xCE\xA9 "}) {  // half an Omega, then a whole one
      std::memcpy(note, text, 3);
      QorTransfer* def = svc::host_out_define_begin(out, 1, 0);
      ASSERT_NE(def, nullptr);
      auto a = attributes("NOTE", QOR_VAR_CHARACTER, 3);
      ASSERT_GE(svc::host_out_add_variable(def, &a, note), 0);
      ASSERT_EQ(svc::host_out_define_end(def), 0);
      ASSERT_EQ(svc::host_ds_transfer_out(def, nullptr), 0);
      // The second text ends in a blank, which is how the valid pass is told apart.
      const bool valid = note[2] == ' ';
      EXPECT_EQ(svc::host_ds_append(out) == 0, valid);
      EXPECT_EQ(svc::host_ds_finish_output(out) == 0, valid);
      if (valid) break;
      // The restart drops the version that failed and gives the reason. The next pass defines the
      // output again from the start.
      ASSERT_EQ(svc::host_ds_output_restart(out, reason, sizeof reason), 0);
      EXPECT_NE(std::string(reason, sizeof reason).find("not valid UTF-8"), std::string::npos);
    }
  });
  EXPECT_EQ(code, 0);
  // The blank after the valid character is trimmed in the CSV file.
  EXPECT_EQ(file("notes.csv"), "NOTE\n\xCE\xA9\n");
  for (const auto& f : std::filesystem::directory_iterator(work_.path()))
    EXPECT_NE(f.path().filename().string()[0], '.') << "temporary file left: " << f.path();
}

TEST_F(TransferServicesTest, AWriteFailureIsLoggedOnceAndFailsTheStep) {
  put_file("keep.csv", "OLD\n1\n");
  int32_t code;
  {
    // The limit is scoped, so it is lifted before the files and log are read below.
    FileSizeLimit limit(256 * 1024);  // the first megabyte of rows cannot be written
    code = step([] { EXPECT_LT(write_keep(200000), 0); });
  }
  EXPECT_EQ(code, 1020);
  EXPECT_EQ(file("keep.csv"), "OLD\n1\n");
  // The failure is reported once, though many writes past the limit could each meet it.
  EXPECT_EQ(count(log_text(), "File too large"), 1u) << log_text();
}

// Two runs in one folder both generate WORK.DATA1 before either has committed it: the second
// to commit takes the next free name and its next step reads its own data, while the first
// run's data set stays.
TEST_F(TransferServicesTest, AGeneratedNameTakenByAnotherRunMeanwhileIsLeftToIt) {
  // Between the append and the close, another run's WORK.DATA1 appears in the folder. The close
  // still returns 0, and this step's data set is committed as data2.csv, with a sidecar whose url
  // names the new file.
  int32_t code = step([this] {
    DataError e;
    QorDataSet* out = default_output_data_set(e);
    ASSERT_NE(out, nullptr) << describe(e);
    ASSERT_EQ(out->name.display(), "WORK.DATA1");
    QorTransfer* def = svc::host_out_define_begin(out, 1, 0);
    static double x = 2.5;
    auto a = attributes("NEW", QOR_VAR_NUMERIC, 8);
    svc::host_out_add_variable(def, &a, &x);
    svc::host_out_define_end(def);
    svc::host_ds_transfer_out(def, nullptr);
    ASSERT_EQ(svc::host_ds_append(out), 0);
    // This stands for the other run's commit of the same generated name.
    put_file("data1.csv", "OTHER\n7\n");  // the other run commits its WORK.DATA1
    ASSERT_EQ(svc::host_ds_close(out, 0), 0);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(file("data1.csv"), "OTHER\n7\n");
  EXPECT_EQ(file("data2.csv"), "NEW\n2.5\n");
  EXPECT_NE(file("data2.csv-metadata.json").find("\"url\": \"data2.csv\""), std::string::npos);
  EXPECT_EQ(count(log_text(),
                  "Another run created a data set named WORK.DATA1 meanwhile: this step's data set is "
                  "named WORK.DATA2."),
            1u)
      << log_text();
  EXPECT_EQ(count(log_text(), "The data set WORK.DATA2 has 1 observations"), 1u) << log_text();
  // The default input of the next step is the data set just committed under its new name, not the
  // other run's.
  step([] {
    DataError e;
    QorDataSet* in = default_input_data_set(e);
    ASSERT_NE(in, nullptr) << describe(e);
    EXPECT_EQ(in->name.display(), "WORK.DATA2");
  });
}

// A step that reads a data set and writes it anew (DATA=plan OUT=plan) while another run
// replaces it: the step's version replaces that run's, as the program asks, and the log says so.
TEST_F(TransferServicesTest, AnOutputThatReplacesAnotherRunsVersionOfItsInputSaysSo) {
  // The first pass reads and writes plan.csv alone. The second renames another version over it
  // after it was read and before the close. Both end with this step's rows, and only the second
  // logs the replacement, so the message is counted once over both passes.
  for (const bool other_run : {false, true}) {
    SCOPED_TRACE(other_run ? "another run replaced it" : "alone");
    put_file("plan.csv", "ACT\nDig\n");
    const int32_t code = step([&] {
      QorDataSet* in = named("plan", DataSetRole::input);
      QorDataSet* out = named("plan", DataSetRole::output);
      ASSERT_EQ(svc::host_ds_open(in), 0);
      QorTransfer* def = svc::host_out_define_begin(out, 1, 0);
      const int32_t all[] = {1};
      ASSERT_EQ(svc::host_out_copy_variables(def, in, 1, all), 0);
      ASSERT_EQ(svc::host_out_define_end(def), 0);
      while (svc::host_ds_read(in) == QOR_DS_READ_OK) {
        ASSERT_EQ(svc::host_ds_transfer_out(def, nullptr), 0);
        ASSERT_EQ(svc::host_ds_append(out), 0);
      }
      if (other_run) {
        put_file("other.csv", "ACT\nPour\n");
        std::filesystem::rename(work_.path() / "other.csv", work_.path() / "plan.csv");
      }
      ASSERT_EQ(svc::host_ds_close(out, 0), 0);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(file("plan.csv"), "ACT\nDig\n");
  }
  EXPECT_EQ(count(log_text(),
                  "The data set WORK.PLAN was replaced by another run after this step read it: this "
                  "step's version, made from the one it read, replaces that run's."),
            1u)
      << log_text();
}

// The output named ACTS is the input acts, since names are compared without regard to case. Each
// input row is appended twice, and without a close the step end replaces the data set with the
// doubled rows.
TEST_F(TransferServicesTest, OutputMayNameItsOwnInputAndDefaultsFollowIt) {
  int32_t code = step([] {
    QorDataSet* in = named("acts", DataSetRole::input);
    QorDataSet* out = named("ACTS", DataSetRole::output);
    ASSERT_EQ(svc::host_ds_open(in), 0);
    QorTransfer* def = svc::host_out_define_begin(out, 1, 0);
    const int32_t all[] = {1, 2, 3};
    ASSERT_EQ(svc::host_out_copy_variables(def, in, 3, all), 0);
    ASSERT_EQ(svc::host_out_define_end(def), 0);
    while (svc::host_ds_read(in) == QOR_DS_READ_OK) {
      ASSERT_EQ(svc::host_ds_transfer_out(def, nullptr), 0);
      ASSERT_EQ(svc::host_ds_append(out), 0);
      ASSERT_EQ(svc::host_ds_append(out), 0);  // every row twice
    }
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(file("acts.csv"), "ACT,DUR,NOTE\nDig,2,\"wet, deep\"\nDig,2,\"wet, deep\"\nPour,3,\nPour,3,\n");

  // The next step's default DATA= is the data set just created; its default OUT= is new.
  step([] {
    DataError e;
    QorDataSet* in = default_input_data_set(e);
    ASSERT_NE(in, nullptr) << describe(e);
    // The member name is stored in upper case whatever case the spec used.
    EXPECT_EQ(in->name.member, "ACTS");
    QorDataSet* out = default_output_data_set(e);
    ASSERT_NE(out, nullptr);
    // DATA1 is still free, because this step's write replaced ACTS and generated no name.
    EXPECT_EQ(out->name.display(), "WORK.DATA1");
  });
}

}  // namespace
}  // namespace qor::data
