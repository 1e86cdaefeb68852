// The calendar data fixture (see calendar_data_fixture.h).
#include "tests/calendar/calendar_data_fixture.h"

#include <cstring>
#include <fstream>

#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/missing_value.h"
#include "calendar/calendar_data.h"
#include "calendar/calendar_setup.h"
#include "calendar/holiday_finalise.h"
#include "calendar/holiday_reader.h"
#include "host/data/data_set_handle.h"
#include "host/runtime/session.h"
#include "qor/host_calls.h"

namespace zep::test {
namespace {

// Gives null for an empty member name without touching the data library, so a phase sees "no data
// set" for a statement the run left out. Otherwise it looks the member up as an input data set and
// opens it. A failed look-up or open is recorded as a test failure but does not stop the test, and
// a data set that was found but failed to open is still returned.
QorDataSet* open_input(const std::string& member) {
  if (member.empty()) return nullptr;
  qor::data::DataError error;
  QorDataSet* ds = qor::data::data_set_for_statement(member, qor::data::DataSetRole::input, error);
  EXPECT_NE(ds, nullptr) << member;
  if (ds != nullptr) {
    EXPECT_EQ(host_ds_open(ds), 0) << member;
  }
  return ds;
}

// Variable numbers of `names` in `ds`, in a list that lives as long as the run.
int32_t* variable_list(QorDataSet* ds, const std::vector<std::string>& names, std::vector<int32_t>& storage) {
  // The caller's vector is reused, so the returned pointer stays valid only while that vector is
  // unchanged and in scope. This is why run keeps the four vectors inside its lambda and clears
  // the context's pointers before the lambda returns.
  storage.clear();
  for (const std::string& n : names) {
    int32_t number = host_ds_find_variable(ds, n.data(), static_cast<int32_t>(n.size()));
    // A name that is not found fails the test, but its number is still stored so the list keeps
    // one entry per name.
    EXPECT_GT(number, 0) << n;
    storage.push_back(number);
  }
  // An empty name list gives null rather than a pointer into an empty buffer.
  return storage.empty() ? nullptr : storage.data();
}

void settle_work_day(CalendarContext* c, const CalendarRun& r) {
  c->interval_code = r.interval;
  // Exactly 8 bytes of the interval's name are copied into the fixed-width field, with no
  // terminator added.
  std::memcpy(c->interval_name, interval_name(r.interval), 8);
  c->day_length = r.day_length;
  c->day_start = r.day_start;
  // The end wraps into the same day. For example, a start of 22h (79200) plus 8h (28800) gives
  // 108000, which is over 86400, so the end becomes 21600 (06:00).
  c->day_end = r.day_start + r.day_length;
  if (c->day_end > 86400) c->day_end -= 86400;
  c->mode = r.mode;
  c->unit_kind = r.unit_kind;
  // HOLIDAYN= is held as a double in the run and truncated toward zero here.
  c->holiday_count_hint = static_cast<int32_t>(r.holiday_hint);
}

}  // namespace

// Points the session's WORK directory at a fresh temporary directory and saves the old one for the
// destructor. It also writes a one-activity acts.csv so that the default DATA= member "acts"
// exists in every test.
CalendarData::CalendarData() : step(host) {
  previous_work_ = qor::runtime::session().work_directory;
  qor::runtime::session().work_directory = work_.path().string();
  put_file("acts.csv", "ACT,DUR\nA,1\n");
}

// Puts back the WORK directory saved by the constructor, so later tests do not read from this
// fixture's directory.
CalendarData::~CalendarData() { qor::runtime::session().work_directory = previous_work_; }

void CalendarData::put_file(const std::string& name, const std::string& bytes) {
  // Binary mode writes the bytes unchanged and overwrites any earlier file of that name. The
  // temporary stream is flushed and closed at the end of the statement, so the file is complete
  // before any phase reads it.
  std::ofstream(work_.path() / name, std::ios::binary) << bytes;
}

int32_t CalendarData::run(const CalendarRun& r, const std::function<void(CalendarContext*)>& inspect) {
  // Resetting every code to -1 means a phase skipped in this run reads as not run, not as the
  // result of an earlier run.
  codes = PhaseCodes{};
  return step.run([&](ProjectContext* context) {
    CalendarContext* c = &context->calendar;
    std::vector<int32_t> starts, durations, finishes, names;
    context->data_ds = open_input(r.data);
    c->calendar_ds = open_input(r.calendar);
    c->workdata_ds = open_input(r.workdata);
    c->holidata_ds = open_input(r.holidata);
    // The CALID name is padded to 32 characters, while the recorded length is the unpadded one.
    if (!r.calid.empty()) {
      text_copy_padded(r.calid.data(), static_cast<int32_t>(r.calid.size()), c->calid_name, 32);
      c->calid_name_length = static_cast<int16_t>(r.calid.size());
      c->calid_given = 1;
    }
    // The HOLIDAY variable lists are resolved only when HOLIDATA= is given. Each pointer is paired
    // with the count of names asked for.
    if (c->holidata_ds != nullptr) {
      c->holiday_vars = variable_list(c->holidata_ds, r.starts, starts);
      c->holiday_var_count = static_cast<int32_t>(r.starts.size());
      c->holidur_vars = variable_list(c->holidata_ds, r.holidur, durations);
      c->holidur_var_count = static_cast<int32_t>(r.holidur.size());
      c->holifin_vars = variable_list(c->holidata_ds, r.holifin, finishes);
      c->holifin_var_count = static_cast<int32_t>(r.holifin.size());
      c->holiname_vars = variable_list(c->holidata_ds, r.holiname, names);
      c->holiname_var_count = static_cast<int32_t>(r.holiname.size());
    }
    settle_work_day(c, r);
    // Each phase runs only if the one before it returned EXIT_OK, so the first failure leaves the
    // later codes at -1.
    codes.setup = calendar_setup(c, context->data_ds);
    if (codes.setup == EXIT_OK) codes.read = calendar_read_data(c);
    if (codes.read == EXIT_OK) codes.holidays = holiday_read_data(c);
    if (codes.holidays == EXIT_OK && r.finalise) {
      // The unit length is set only just before finalising, so the earlier phases never see it.
      c->unit_length = r.unit_length;
      codes.finalise = holiday_finalise(c);
    }
    // The inspect callback runs while the context and the local variable lists are still alive.
    if (inspect) inspect(c);
    // These pointers refer to the local vectors, which are destroyed when the lambda returns.
    // Clearing them leaves nothing dangling in the context.
    c->holiday_vars = c->holidur_vars = c->holifin_vars = c->holiname_vars = nullptr;
  });
}

// Numbers come back in the order the host recorded them, with duplicates kept, so tests can
// compare exact sequences such as {19, 19}.
std::vector<int32_t> CalendarData::numbers_187() const {
  std::vector<int32_t> n;
  for (const auto& m : host.messages)
    if (m.catalogue == 187) n.push_back(m.number);
  return n;
}

// Returns the first match only. An empty vector means either that no such message exists or that
// it has no arguments.
std::vector<std::string> CalendarData::args(int32_t number) const {
  for (const auto& m : host.messages)
    if (m.catalogue == 187 && m.number == number) return m.args;
  return {};
}

}  // namespace zep::test
