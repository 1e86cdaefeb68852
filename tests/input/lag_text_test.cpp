// The lag-text parser as one table: valid forms, durations, calendars by name and by number,
// and unreadable texts with their message. Each case runs reader_parse_lag on a reader whose
// calendar list holds DEFAULT and NIGHT (character ids) or DEFAULT and calendar 2 (numeric ids).
#include "input/lag_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/missing_value.h"
#include "calendar/calendar_context.h"
#include "input/activity_record.h"
#include "input/network_reader.h"
#include "input/project_context.h"
#include "input/run_options_edit.h"
#include "tests/support/fake_host.h"

namespace zep {
namespace {

// Picks how `use` builds the calendars: character ids name the entries DEFAULT and NIGHT, numeric
// ids number them 0 and 2, and NO_CALENDARS leaves the reader with no calendar list, no default
// lag calendar and a default index of -1.
enum Ids { CHARACTER_IDS, NUMERIC_IDS, NO_CALENDARS };

// One row of the table; when flags is 0 the test only checks that no lag was given and which
// messages appeared, so lag and calendar_index are then ignored.
struct Case {
  const char* name;
  const char* text;
  Ids ids;
  int32_t flags;           // expected pending lag flags (0 = a plain link)
  double lag;              // expected lag when flags are set
  int32_t calendar_index;  // expected calendar index when flags are set
  bool bad;                // expected bad-lag message (224, 63)
  bool unknown_calendar;   // expected calendar message (187, 20)
};

// Each kind's expected flag set includes LAG_PRESENT; a finish-to-start link with no lag ("FS",
// "FS_0", "_0") is expected to give flags 0, while "_3" gives FS.
constexpr int32_t SS = LAG_PRESENT | LAG_SS;
constexpr int32_t FS = LAG_PRESENT | LAG_FS;
constexpr int32_t SF = LAG_PRESENT | LAG_SF;
constexpr int32_t FF = LAG_PRESENT | LAG_FF;

// The table pins down edge cases. "NIGHTSHIFT" is compared in its first 8 characters and so
// matches no calendar, which keeps the lag on index 0 and adds the calendar message. The lag bound
// is exclusive: 9999999999 is accepted and 1E10 is rejected, in either sign.
const Case kCases[] = {
    {"start-to-start", "SS_2", CHARACTER_IDS, SS, 2, 0, false, false},
    {"lower case", "ss_2", CHARACTER_IDS, SS, 2, 0, false, false},
    {"leading blank", " SS_2", CHARACTER_IDS, SS, 2, 0, false, false},
    {"finish-to-start alone", "FS", CHARACTER_IDS, 0, 0, 0, false, false},
    {"lone underscore", "_", CHARACTER_IDS, 0, 0, 0, false, false},
    {"finish-to-start zero", "FS_0", CHARACTER_IDS, 0, 0, 0, false, false},
    {"underscore zero", "_0", CHARACTER_IDS, 0, 0, 0, false, false},
    {"blank", "", CHARACTER_IDS, 0, 0, 0, false, false},
    {"start-to-start alone", "SS", CHARACTER_IDS, SS, 0, 0, false, false},
    {"start-to-start zero", "SS_0", CHARACTER_IDS, SS, 0, 0, false, false},
    {"leading zeros", "SS_007", CHARACTER_IDS, SS, 7, 0, false, false},
    {"nine digits", "FF_123456789", CHARACTER_IDS, FF, 123456789, 0, false, false},
    {"letter after the digits", "SS_2X", CHARACTER_IDS, 0, 0, 0, true, false},
    {"underscore duration", "_3", CHARACTER_IDS, FS, 3, 0, false, false},
    {"start-to-finish negative", "sf_-1", CHARACTER_IDS, SF, -1, 0, false, false},
    {"fraction", "FF_1.5", CHARACTER_IDS, FF, 1.5, 0, false, false},
    {"letters after the kind", "FSX_4", CHARACTER_IDS, FS, 4, 0, false, false},
    {"calendar by name", "FF_2_NIGHT", CHARACTER_IDS, FF, 2, 1, false, false},
    {"calendar name in lower case", "ff_2_night", CHARACTER_IDS, FF, 2, 1, false, false},
    {"empty calendar part", "SS_2_", CHARACTER_IDS, SS, 2, 0, false, false},
    {"calendar name cut to 8", "SS_1_NIGHTSHIFT", CHARACTER_IDS, SS, 1, 0, false, true},
    {"unknown calendar", "FF_2_NOSUCH", CHARACTER_IDS, FF, 2, 0, false, true},
    {"calendar by number", "FF_1_2", NUMERIC_IDS, FF, 1, 1, false, false},
    {"unreadable calendar number", "FF_1_X", NUMERIC_IDS, 0, 0, 0, true, false},
    {"calendar without a calendar list", "FF_2_NIGHT", NO_CALENDARS, FF, 2, -1, false, false},
    {"default lag calendar without a list", "SS_1", NO_CALENDARS, SS, 1, -1, false, false},
    {"unknown kind", "XY_2", CHARACTER_IDS, 0, 0, 0, true, false},
    {"unreadable duration", "SS_A", CHARACTER_IDS, 0, 0, 0, true, false},
    {"one letter", "F", CHARACTER_IDS, 0, 0, 0, true, false},
    {"missing duration before a calendar", "SS__NIGHT", CHARACTER_IDS, 0, 0, 0, true, false},
    {"largest lag below the limit", "SS_9999999999", CHARACTER_IDS, SS, 9999999999, 0, false, false},
    {"lag at the limit", "SS_1E10", CHARACTER_IDS, 0, 0, 0, true, false},
    {"lag far beyond the limit", "FS_1E200", CHARACTER_IDS, 0, 0, 0, true, false},
    {"negative lag beyond the limit", "SF_-1E10", CHARACTER_IDS, 0, 0, 0, true, false},
};

// Holds the host that records messages, a context whose reader is wired to a two-entry calendar
// list, and the 16-byte text buffer the parser reads; `use` must run before each `parse` because
// it resets the reader.
class LagTextTest : public ::testing::Test {
 protected:
  // Resets the calendar context and the reader for each case, so flags such as bad_lag_seen or
  // lag_given from an earlier case cannot leak into the next; intper 1 leaves lags unscaled.
  void use(Ids ids) {
    zep::run_options_edit(context).intper = 1;
    context.calendar = CalendarContext{};
    context.calendar.lookup_number = MISSING_VALUE;
    std::memset(context.calendar.lookup_text, ' ', 8);
    // standard (index 0) links to night (index 1), and each points at its own definition, so a
    // parsed lag's calendar pointer can be compared with the definitions by address.
    night.index = 1;
    night.definition = &night_definition;
    standard.index = 0;
    standard.definition = &standard_definition;
    standard.next = &night;
    if (ids == CHARACTER_IDS) {
      std::memcpy(standard.id.text, "DEFAULT ", 8);
      std::memcpy(night.id.text, "NIGHT   ", 8);
    } else {
      standard.id.number = 0;
      night.id.number = 2;
    }
    // The value 2 marks character ids; both NUMERIC_IDS and NO_CALENDARS get 1.
    context.calendar.id_type = ids == CHARACTER_IDS ? 2 : 1;
    context.calendar.calendar_list = ids == NO_CALENDARS ? nullptr : &standard;
    NetworkReader& r = context.reader;
    r = NetworkReader{};
    r.context = &context;
    r.calendar_context = &context.calendar;
    r.pending_lag = &context.read_layout.pending_lag;
    // With no list the default calendar is null with index -1, which is why both NO_CALENDARS rows
    // expect -1 even when a calendar name is given.
    r.default_lag_calendar = ids == NO_CALENDARS ? nullptr : &standard_definition;
    r.default_lag_calendar_index = ids == NO_CALENDARS ? -1 : 0;
    r.warnings_on = 1;
    // The bad-lag message is sent as catalogue 224, number 63, and the observation number 7
    // becomes its first argument.
    r.lag_message_catalogue = 224;
    r.lag_message = 63;
    r.observation_number = 7;
  }

  // Parses `text` as the pending lag text of a LAG variable of 16 bytes.
  void parse(const std::string& text) {
    // The text is padded with blanks to the full 16 bytes as a fixed-width character value, and
    // lag_given is cleared so that each parse's result can be seen on its own.
    std::memset(buffer, ' ', sizeof buffer);
    std::memcpy(buffer, text.data(), text.size());
    context.read_layout.pending_lag.text = buffer;
    context.read_layout.pending_lag.text_length = sizeof buffer;
    context.reader.lag_given = 0;
    reader_parse_lag(&context.reader);
  }

  qor::test::FakeHost host;
  ProjectContext context{};
  CalendarDefinition standard_definition{};
  CalendarDefinition night_definition{};
  CalendarEntry standard{};
  CalendarEntry night{};
  char buffer[16];
};

TEST_F(LagTextTest, Table) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    host.messages.clear();
    use(c.ids);
    parse(c.text);
    const PendingLag& pending = context.read_layout.pending_lag;
    // A lag counts as given exactly when the case expects flags.
    EXPECT_EQ(context.reader.lag_given, c.flags != 0 ? 1 : 0);
    if (c.flags != 0) {
      EXPECT_EQ(pending.lag_flags, c.flags);
      EXPECT_EQ(pending.lag.lag, c.lag);
      EXPECT_EQ(pending.lag.calendar_index, c.calendar_index);
      // Maps the expected index to the entry's definition: 1 gives NIGHT, 0 gives DEFAULT, and -1
      // (no list) gives null.
      const CalendarDefinition* expected = c.calendar_index == 1   ? &night_definition
                                           : c.calendar_index == 0 ? &standard_definition
                                                                   : nullptr;
      EXPECT_EQ(pending.lag.calendar, expected);
    }
    EXPECT_EQ(host.has_message(224, 63), c.bad);
    EXPECT_EQ(context.reader.bad_lag_seen, c.bad ? 1 : 0);
    EXPECT_EQ(host.has_message(187, 20), c.unknown_calendar);
    if (c.bad) {
      // The message's arguments are the observation number and the case's text as written, e.g.
      // {"7", "SS_2X"}.
      EXPECT_EQ(host.messages.back().args, (std::vector<std::string>{"7", std::string(c.text)}));
    }
    // the lookup ids are left as the next observation expects them
    EXPECT_TRUE(is_missing(context.calendar.lookup_number));
    EXPECT_EQ(std::string(context.calendar.lookup_text, 8), "        ");
  }
}

// With warnings off no message is sent, but the text is still marked as bad and no lag is given.
TEST_F(LagTextTest, WarningsOffStillMarkTheBadText) {
  use(CHARACTER_IDS);
  context.reader.warnings_on = 0;
  parse("XY_2");
  EXPECT_FALSE(host.has_message(224, 63));
  EXPECT_EQ(context.reader.bad_lag_seen, 1);
  EXPECT_EQ(context.reader.lag_given, 0);
}

// The limit applies to the lag in interval units, after INTPER= scaling.
TEST_F(LagTextTest, LimitAppliesAfterIntperScaling) {
  use(CHARACTER_IDS);
  zep::run_options_edit(context).intper = 5;
  // With intper 5, 1999999999 scales to 9999999995, just below the 1e10 limit, so it is accepted;
  // 2E9 scales to exactly 1e10 and is rejected.
  parse("SS_1999999999");
  EXPECT_EQ(context.reader.lag_given, 1);
  EXPECT_FALSE(host.has_message(224, 63));
  parse("SS_2E9");
  EXPECT_EQ(context.reader.lag_given, 0);
  EXPECT_TRUE(host.has_message(224, 63));
}

// Calls the reader directly. Leading blanks are skipped and the kind is read regardless of case.
// The calendar part comes back as an offset and length into the caller's text, and after the call
// that span reads "NIGHT" in upper case even though the input was lower case.
TEST(LagTextRead, GivesWhereTheCalendarPartLies) {
  qor::test::FakeHost host;
  char text[] = "  ff_12_night ";
  LagText lag = lag_text_read(text, static_cast<int32_t>(std::strlen(text)));
  EXPECT_EQ(lag.status, LAG_TEXT_READ);
  EXPECT_EQ(lag.kind, LAG_FF);
  EXPECT_EQ(lag.lag, 12);
  EXPECT_EQ(std::string(text + lag.calendar_offset, static_cast<size_t>(lag.calendar_length)), "NIGHT");
}

}  // namespace
}  // namespace zep
