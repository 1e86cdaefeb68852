// A fixture for the calendar data phases on real data sets: CSV files written by the test into
// a fresh WORK directory, read through the host's data library as the statements would name
// them, with the calendar phases run in a procedure step of the recording fake host.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "calendar/calendar_context.h"
#include "calendar/interval_code.h"
#include "input/project_context.h"
#include "tests/calendar/module_step.h"
#include "tests/host/data/temp_directory.h"
#include "tests/support/fake_host.h"

namespace zep::test {

// What the statements of the run gave.
struct CalendarRun {
  int32_t interval = INTERVAL_DAY;
  double day_length = 86400;
  double day_start = 0;
  int32_t unit_kind = TIME_UNIT_DAYS;  // of the run, at set-up and again at read time
  int32_t mode = 0;                    // 2: CALTEST
  std::string data = "acts";           // members ("" none)
  std::string calendar;
  std::string workdata;
  std::string holidata;
  std::string calid;                                            // CALID variable ("" none)
  std::vector<std::string> starts, holidur, holifin, holiname;  // HOLIDAY statement
  double holiday_hint = 0;                                      // HOLIDAYN=
  bool finalise = false;                                        // run holiday_finalise too
  double unit_length = 1.0;
};

// The codes the phases returned (-1: not run).
struct PhaseCodes {
  int32_t setup = -1;
  int32_t read = -1;
  int32_t holidays = -1;
  int32_t finalise = -1;
};

class CalendarData : public ::testing::Test {
 protected:
  CalendarData();
  ~CalendarData() override;

  void put_file(const std::string& name, const std::string& bytes);

  // Runs the calendar phases for `run` in a step (stopping at the first that fails), then
  // `inspect` on the calendar context while its memory lives. Gives the completion code.
  int32_t run(const CalendarRun& run, const std::function<void(CalendarContext*)>& inspect = nullptr);

  // Messages of catalogue 187, by number, and the arguments of the first one of `number`.
  std::vector<int32_t> numbers_187() const;
  std::vector<std::string> args(int32_t number) const;

  qor::test::FakeHost host;
  ModuleStep step;
  PhaseCodes codes;

 private:
  qor::data::TempDirectory work_;
  std::string previous_work_;
};

}  // namespace zep::test
