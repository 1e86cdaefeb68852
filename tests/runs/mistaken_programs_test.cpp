// Mistaken programs run through the real `qor` command, against the log lines a user then
// reads: each message names what the user wrote (the option, the literal, the cell of the
// file, the activity and resource of a stop) in the words of the language, and one mistake
// gives one error.
//
// Each case runs in a fresh temporary folder that holds its input files and is removed after.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/runs/qor_command.h"

namespace qor::test {
namespace {

namespace fs = std::filesystem;

struct InputFile {
  const char* name;
  const char* text;
};

struct MistakeCase {
  const char* name;
  std::vector<InputFile> files;
  const char* program;
  std::vector<std::string> lines;   // log lines that must appear, in this order
  int errors;                       // ERROR lines in the whole log
  std::vector<std::string> absent;  // log lines that must not appear
};

// Names the case in test output instead of its bytes.
void PrintTo(const MistakeCase& c, std::ostream* out) { *out << c.name; }

const InputFile kTwoActivities{"dl.csv", "act,dur,crew\nA,2,1\nB,2,1\n"};
const InputFile kOneCrew{"dlav.csv", "per,crew\n2027-03-01,1\n"};

const MistakeCase kCases[] = {
    // the stop's warning gives the reason; a note that nothing more could be scheduled from
    // that day on once came first and said less
    {"delay_limit_names_activity_and_resource",
     {kTwoActivities, kOneCrew},
     "proc zep data=dl out=o resourcein=dlav date='01MAR2027'd; activity act; duration dur;\n"
     "  resource crew / period=per delay=0;\nrun;\n",
     {"WARNING: The schedule stops at a delay limit: this activity could not start by 01MAR2027, "
      "the latest start that its delay of 0 (DELAY=) allows, because the resource crew did not "
      "have 1 free:",
      "  B", "NOTE: PROCEDURE ZEP ended with completion code 1012."},
     0,
     {"NOTE: The resource-constrained schedule is infeasible: no activity left could be scheduled "
      "from 01MAR2027 on."}},
    // the loop stopped at its first time after the stop date (3 March), which the note gave
    {"stopdate_note_names_the_stop_date",
     {{"dl.csv", "act,dur,crew\nA,2,1\nB,2,1\nC,2,1\n"}, kOneCrew},
     "proc zep data=dl out=o resourcein=dlav date='01MAR2027'd; activity act; duration dur;\n"
     "  resource crew / period=per stopdate='02MAR2027'd;\nrun;\n",
     {"NOTE: Resource-constrained scheduling stopped at 02MAR2027.",
      "NOTE: PROCEDURE ZEP ended with completion code 0."},
     0,
     {"NOTE: Resource-constrained scheduling stopped at 03MAR2027."}},
    // a lexical error, then a syntax error for the date it left out
    {"date_without_quotes_shows_the_literal_to_write",
     {kTwoActivities},
     "proc zep data=dl out=o date=01MAR2027; activity act; duration dur; run;\n",
     {"ERROR: At line 1, column 29: The date 01MAR2027 is written as a date literal, in quotes and "
      "followed by d: '01MAR2027'd."},
     1,
     {}},
    {"datetime_without_quotes_shows_the_literal_to_write",
     {kTwoActivities},
     "proc zep data=dl out=o date=01MAR2027:08:00; activity act; duration dur; run;\n",
     {"ERROR: At line 1, column 29: The datetime 01MAR2027:08:00 is written as a datetime literal, in "
      "quotes and followed by dt: '01MAR2027:08:00'dt."},
     1,
     {}},
    // a syntax error that listed every keyword of the language, 3,309 characters
    {"quoted_variable_name_says_what_was_expected",
     {kTwoActivities},
     "proc zep data=dl out=o date='01MAR2027'd; activity 'act'; duration dur; run;\n",
     {"ERROR: Syntax error at line 1, column 52: found \"'act'\"; expected one of a name, a name literal "
      "such as 'my name'n, the end of the statement (a name is written without quotes)."},
     1,
     {}},
    {"quoted_name_of_an_option_says_what_was_expected",
     {kTwoActivities},
     "proc zep data=dl out=o date='01MAR2027'd aact='A'; activity act; duration dur; run;\n",
     {"ERROR: Syntax error at line 1, column 47: found \"'A'\"; expected a name (a name is written "
      "without quotes)."},
     1,
     {}},
    {"datetime_with_a_time_interval_is_called_a_datetime",
     {kTwoActivities},
     "proc zep data=dl out=o date='01MAR2027:08:00'dt interval=hour; activity act; duration dur; run;\n",
     {"WARNING: DATE= gives a datetime, but INTERVAL=HOUR counts times of day; the interval DTHOUR is "
      "used.",
      "NOTE: PROCEDURE ZEP ended with completion code 0."},
     0,
     {}},
    // a statement outside a step that began with a stray character was dropped without a word:
    // here the PROC statement, whose step then ran its statements one by one as global ones
    {"stray_character_before_a_step_is_an_error",
     {kTwoActivities},
     "#proc zep data=dl out=o date='01MAR2027'd; activity act; duration dur; run;\n",
     {"ERROR: The character \"#\" is not valid here. (line 1, column 1)",
      "NOTE: The step PROC ZEP was not run: one of its statements is in error."},
     1,
     {}},
    // some editors begin a file with a byte-order mark: it once took the first statement with it
    {"byte_order_mark_is_skipped",
     {kTwoActivities},
     "\xEF\xBB\xBFproc zep data=dl out=o date='01MAR2027'd; activity act; duration dur; run;\n",
     {"NOTE: The data set WORK.O has 2 observations and 8 variables.",
      "NOTE: PROCEDURE ZEP ended with completion code 0."},
     0,
     {}},
    {"actdelay_limit_names_the_variable_option",
     {{"dl.csv", "act,dur,crew,dly\nA,2,1,0\nB,2,1,1\nC,2,1,0\n"}, kOneCrew},
     "proc zep data=dl out=o resourcein=dlav date='01MAR2027'd; activity act; duration dur;\n"
     "  resource crew / period=per actdelay=dly;\nrun;\n",
     {"WARNING: The schedule stops at a delay limit: this activity could not start by 01MAR2027, "
      "the latest start that its delay of 0 (ACTDELAY=) allows, because the resource crew did not "
      "have 1 free:",
      "  C"},
     0,
     {}},
    {"misspelled_option_names_the_closest",
     {kTwoActivities, kOneCrew},
     "proc zep data=dl out=o resourcin=dlav date='01MAR2027'd; activity act; duration dur; run;\n",
     {"ERROR: Syntax error at line 1, column 24: found \"resourcin\"; did you mean \"RESOURCEIN\"?"},
     1,
     {}},
    {"misspelled_option_of_a_statement_names_the_closest",
     {kTwoActivities, kOneCrew},
     "proc zep data=dl out=o resourcein=dlav; activity act; duration dur;\n"
     "  resource crew / perod=per;\nrun;\n",
     {"ERROR: Syntax error at line 2, column 19: found \"perod\"; did you mean \"PERIOD\"?"},
     1,
     {}},
    {"date_without_its_d_shows_a_date_literal",
     {kTwoActivities},
     "proc zep data=dl out=o date='22MAR2027'; activity act; duration dur; run;\n",
     {"ERROR: Syntax error at line 1, column 29: found \"'22MAR2027'\"; expected a number or a date "
      "such as '01MAR2027'd (a date literal ends in d after its closing quote)."},
     1,
     {}},
    {"duration_cell_that_is_no_number_is_named",
     {{"tasks.csv", "act,dur\nA,2\nB,4d\nC,1\n"}},
     "proc zep data=tasks out=o date='01MAR2027'd; activity act; duration dur; run;\n",
     {"ERROR: At line 1, column 69: Variable dur in data set WORK.TASKS is character, but a numeric "
      "variable is needed here. Row 3 of ./tasks.csv has \"4d\" in column 2 (dur), which is neither "
      "a number nor an ISO 8601 date. A CSV file without a sidecar has a numeric column only when "
      "each value in it is a number or an ISO 8601 date (2027-03-01), time (08:30:00) or datetime "
      "(2027-03-01T08:30:00), one kind to a column."},
     1,
     {}},
    {"holiday_not_in_iso_form_is_named",
     {{"tasks.csv", "act,dur\nA,2\n"}, {"hols.csv", "name,hol\nfair,2027-03-03\nfeast,02/04/2027\n"}},
     "proc zep data=tasks holidata=hols out=o date='01MAR2027'd;\n"
     "  activity act; duration dur; holiday hol;\nrun;\n",
     {"ERROR: At line 2, column 39: Variable hol in data set WORK.HOLS is character, but a numeric "
      "variable is needed here. Row 3 of ./hols.csv has \"02/04/2027\" in column 2 (hol), which is "
      "neither a number nor an ISO 8601 date. A CSV file without a sidecar has a numeric column "
      "only when each value in it is a number or an ISO 8601 date (2027-03-01), time (08:30:00) or "
      "datetime (2027-03-01T08:30:00), one kind to a column."},
     1,
     {}},
    // 30 February looks like the dates around it: it is called a date that no calendar has,
    // not "neither a number nor an ISO 8601 date"
    {"day_that_no_calendar_has_is_named",
     {{"tasks.csv", "act,dur,target\nA,2,2027-03-02\nB,1,2027-02-30\n"}},
     "proc zep data=tasks out=o date='01MAR2027'd; activity act; duration dur; aligndate target; run;\n",
     {"ERROR: At line 1, column 84: Variable target in data set WORK.TASKS is character, but a numeric variable is "
      "needed here. Row 3 of ./tasks.csv has \"2027-02-30\" in column 3 (target), which is written as an ISO 8601 "
      "date but names no day of the calendar. A CSV file without a sidecar has a numeric column only when each "
      "value in it is a number or an ISO 8601 date (2027-03-01), time (08:30:00) or datetime "
      "(2027-03-01T08:30:00), one kind to a column."},
     1,
     {}},
    // the error names the one option given, where it once named WORK= beside it
    {"resourcesched_without_resource_statement_names_only_it",
     {{"tasks.csv", "act,dur\nA,2\n"}},
     "proc zep data=tasks out=o resourcesched=rs date='01MAR2027'd; activity act; duration dur; run;\n",
     {"ERROR: RESOURCESCHED= needs resource variables in a RESOURCE statement.",
      "NOTE: PROCEDURE ZEP ended with completion code 1008."},
     1,
     {}},
    // a planner's own letters in a column and a variable name: the header error says what a
    // name is made of, and the program's error shows the character typed, not its first byte
    {"letter_of_another_script_in_a_name_is_shown",
     {{"tasks.csv",
       "act,dur,Pr\xC3\xBC"
       "fer\nA,2,1\n"}},
     "proc zep data=tasks out=o date='01MAR2027'd; activity act; duration dur;\n"
     "  resource Pr\xC3\xBC"
     "fer;\nrun;\n",
     {"ERROR: At line 1, column 15: ./tasks.csv, row 1, column 3: the header names a column badly "
      "(\"Pr\xC3\xBC"
      "fer\" is not a valid variable name: a name is 1 to 32 ASCII letters, digits and "
      "underscores, and does not begin with a digit)",
      "ERROR: At line 2, column 14: The character \"\xC3\xBC\" (U+00FC) is not valid here: outside quotes, a "
      "program is written in ASCII."},
     2,
     {}},
    // a weekday column left empty in a sheet takes DEFAULT's shift, as a blank value does; it
    // was once called numeric and ignored, which the planner had not written
    {"empty_weekday_column_of_calendars_is_no_mistake",
     {{"tasks.csv", "act,dur,_cal_\nA,7,SITE\n"}, {"cals.csv", "_cal_,_sun_,_sat_\nSITE,holiday,\n"}},
     "proc zep data=tasks calendar=cals out=o date='01MAR2027'd interval=day;\n"
     "  activity act; duration dur;\nrun;\n",
     {"NOTE: PROCEDURE ZEP ended with completion code 0."},
     0,
     {"WARNING: The variable _sat_ of the calendar data set is numeric and is ignored."}},
    // option values the procedure refuses after the parse: the message said what was wrong but
    // not where, while the parser's own errors did
    {"unknown_interval_says_where",
     {kTwoActivities},
     "proc zep data=dl out=o date='01MAR2027'd\n    interval=fortnight; activity act; duration dur; run;\n",
     {"ERROR: At line 2, column 14: fortnight is not a valid value of the INTERVAL= option."},
     1,
     {}},
    {"size_below_one_says_where_and_the_value",
     {kTwoActivities},
     "proc zep data=dl out=o date='01MAR2027'd nacts=0; activity act; duration dur; run;\n",
     {"WARNING: At line 1, column 48: The value 0 of NACTS= is too small; its default is used.",
      "NOTE: PROCEDURE ZEP ended with completion code 0."},
     0,
     {}},
    {"resource_option_values_say_where",
     {kTwoActivities, kOneCrew},
     "proc zep data=dl out=o resourcein=dlav resourceout=ro date='01MAR2027'd; activity act; duration dur;\n"
     "  resource crew / period=per rule=bogus\n    delay=-1 maxobs=-3;\nrun;\n",
     {"WARNING: At line 2, column 35: bogus is not a scheduling rule (RULE=); LST is used.",
      "WARNING: At line 3, column 11: DELAY= must not be negative; no delay limit is used.",
      "WARNING: At line 3, column 21: The value -3 of MAXOBS= is too small; its default is used.",
      "NOTE: PROCEDURE ZEP ended with completion code 0."},
     0,
     {}},
};

// Every expected line appears in the log, in the order given.
void expect_lines_in_order(const std::vector<std::string>& log, const std::vector<std::string>& expected) {
  auto at = log.begin();
  for (const std::string& line : expected) {
    at = std::find(at, log.end(), line);
    if (at == log.end()) {
      ADD_FAILURE() << "log line missing (or out of order): " << line;
      return;
    }
    ++at;
  }
}

class MistakenProgram : public ::testing::TestWithParam<MistakeCase> {
 protected:
  void SetUp() override {
    work_ = fs::temp_directory_path() / ("qor-mistake-" + std::to_string(::getpid()) + "-" + GetParam().name);
    fs::remove_all(work_);
    fs::create_directories(work_);
  }
  void TearDown() override { fs::remove_all(work_); }

  fs::path work_;
};

TEST_P(MistakenProgram, LogNamesWhatTheUserWrote) {
  const MistakeCase& c = GetParam();
  for (const InputFile& file : c.files) std::ofstream(work_ / file.name, std::ios::binary) << file.text;
  std::ofstream(work_ / "program.qor", std::ios::binary) << c.program;
  auto [status, output] = run_command("cd '" + work_.string() + "' && '" + QOR_COMMAND + "' --work . program.qor 2>&1");
  SCOPED_TRACE("log of the run:\n" + output);
  const std::vector<std::string> log = lines_of(output);
  expect_lines_in_order(log, c.lines);
  for (const std::string& line : c.absent)
    EXPECT_EQ(std::find(log.begin(), log.end(), line), log.end()) << "log line not expected: " << line;
  const auto errors =
      std::count_if(log.begin(), log.end(), [](const std::string& line) { return line.rfind("ERROR:", 0) == 0; });
  EXPECT_EQ(errors, c.errors);
}

INSTANTIATE_TEST_SUITE_P(Cases, MistakenProgram, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MistakeCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace qor::test
