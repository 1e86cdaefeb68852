// Tests the Edit Lag dialog's texts, the checks of its entries and the pending lag it hands to
// the chart.
#include "interactive/views/edit_lag_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "base/missing_value.h"
#include "calendar/calendar_context.h"
#include "input/activity_record.h"
#include "input/project_context.h"
#include "interactive/core/engine_bridge.h"
#include "interactive/views/gantt_chart_view.h"

namespace zq {
namespace {

// Distinct non-null pointers that these tests compare only by identity, to see which calendar a
// decision picks.
zep::CalendarDefinition* const kLinkCalendar = reinterpret_cast<zep::CalendarDefinition*>(0x100);
zep::CalendarDefinition* const kDefaultLagCalendar = reinterpret_cast<zep::CalendarDefinition*>(0x200);
zep::CalendarDefinition* const kChosenCalendar = reinterpret_cast<zep::CalendarDefinition*>(0x300);

class EditLagTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = std::make_unique<zep::ProjectContext>();
    // Lags are stored in working intervals and shown in units. So a stored 4.0 shows as "2", 3.0
    // shows as "1.50", and a typed 3.5 is stored as 7.0.
    context_->unit_length = 2.0;  // one duration unit is two working intervals
    context_->default_lag_calendar = kDefaultLagCalendar;
    context_->default_lag_calendar_index = 0;
  }
  // A link and its lag, as the dialog is handed them.
  struct Linked {
    zep::PrecedenceLink link;
    zep::LagSpec lag;
  };
  // Builds a link carrying only the given lag flags, with a LagSpec of value, calendar and
  // calendar index beside it.
  Linked link(int32_t flags, double lag, zep::CalendarDefinition* calendar, int32_t index) {
    Linked l{};
    l.link.lag_flags = flags;
    l.lag = {lag, calendar, index};
    return l;
  }
  LagDialogTexts texts_of(const Linked& l, int32_t predecessor, int32_t successor) {
    return lag_dialog_texts(l.link, l.lag, *context_, predecessor, successor);
  }
  LagDecision decide(const Linked& l, const LagEntries& entries) {
    return decide_lag_edit(l.link, l.lag, *context_, entries);
  }
  std::unique_ptr<zep::ProjectContext> context_;
};

TEST_F(EditLagTest, TheDialogOpensWithTheLinksValueAndType) {
  struct Case {
    int32_t flags;
    double lag;
    const char* value;
    const char* type;
  } cases[] = {
      {0, zep::MISSING_VALUE, "0", "FS"},
      {zep::LAG_PRESENT | zep::LAG_FS, 4.0, "2", "FS"},
      {zep::LAG_PRESENT | zep::LAG_SS, 3.0, "1.50", "SS"},
      {zep::LAG_PRESENT | zep::LAG_SF, -1.0, "-0.50", "SF"},
      {zep::LAG_PRESENT | zep::LAG_FF, zep::MISSING_VALUE, "0", "FF"},
  };
  for (const Case& c : cases) {
    LagDialogTexts t = texts_of(link(c.flags, c.lag, nullptr, 0), 3, 5);
    EXPECT_EQ(t.arc, "Arc from 3 to 5");
    EXPECT_EQ(t.value, c.value) << c.flags;
    EXPECT_EQ(t.type, c.type) << c.flags;
    // calendar_count is left at zero here, which gives an empty calendar text.
    EXPECT_EQ(t.calendar, "");  // no calendars: no calendar row
  }
}

TEST_F(EditLagTest, TheLagCalendarIsListedByNameOrId) {
  // Names are fixed-width, eight characters padded with blanks. "Night" is shown without its
  // trailing blanks.
  char night[8] = {'N', 'i', 'g', 'h', 't', ' ', ' ', ' '};
  char blank[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  zep::IdValue ids[3]{};
  zep::CalendarTableEntry table[3] = {{&ids[0], blank}, {&ids[1], night}, {&ids[2], blank}};
  zep::CalendarEntry listed{};
  context_->calendar.calendar_list = &listed;
  context_->calendar.calendar_count = 3;
  context_->calendar.calname_length = 8;
  context_->calendar_table = table;
  struct Case {
    int32_t index;
    const char* name;
  } cases[] = {{0, "Default"}, {1, "Night"}, {2, "No Name"}};
  for (const Case& c : cases)
    EXPECT_EQ(texts_of(link(zep::LAG_PRESENT | zep::LAG_SS, 0, nullptr, c.index), 1, 2).calendar, c.name);
  // With a name length of 0 and id_type 1, the calendar is listed by its numeric id instead.
  context_->calendar.calname_length = 0;  // no names: numeric ids
  context_->calendar.id_type = 1;
  ids[1].number = 42;
  EXPECT_EQ(texts_of(link(zep::LAG_PRESENT | zep::LAG_SS, 0, nullptr, 1), 1, 2).calendar, "42");
  // a numeric id that is not whole keeps its digits: 1.5 is not listed as 2, another calendar
  ids[2].number = 1.5;
  EXPECT_EQ(texts_of(link(zep::LAG_PRESENT | zep::LAG_SS, 0, nullptr, 2), 1, 2).calendar, "1.5");
}

// Entries are given as value text, whether it was changed, type text, whether it was changed, and
// in the last case also a calendar choice (true, 3, kChosenCalendar).
struct EntriesCase {
  const char* name;
  LagEntries entries;
  int32_t notice;
  bool edit;
  int32_t kind;
  double value;
  zep::CalendarDefinition* calendar;
};

TEST_F(EditLagTest, OkChecksTheEntriesAndDecidesTheEdit) {
  // the link: FS with a lag of 4 working intervals (2 units) on the link's own calendar
  const Linked fs = link(zep::LAG_PRESENT | zep::LAG_FS, 4.0, kLinkCalendar, 1);
  const EntriesCase cases[] = {
      {"nothing touched", {"2", false, "FS", false}, 0, false, zep::LAG_FS, 4.0, kLinkCalendar},
      {"a new value", {" 3.5 ", true, "FS", false}, 0, true, zep::LAG_FS, 7.0, kLinkCalendar},
      {"an empty value is 0", {"", true, "FS", false}, 0, true, zep::LAG_FS, 0.0, kLinkCalendar},
      {"lower-case type", {"2", false, "ss", true}, 0, true, zep::LAG_SS, 4.0, kLinkCalendar},
      {"a value that is no number", {"2x", true, "FS", false}, NOTICE_BAD_LAG_VALUE, false, 0, 0, nullptr},
      {"an infinite value", {"inf", true, "FS", false}, NOTICE_BAD_LAG_VALUE, false, 0, 0, nullptr},
      {"the largest value below the limit",
       {"9999999999", true, "FS", false},
       0,
       true,
       zep::LAG_FS,
       19999999998.0,
       kLinkCalendar},
      {"a value at the limit", {"1e10", true, "FS", false}, NOTICE_BAD_LAG_VALUE, false, 0, 0, nullptr},
      {"a negative value beyond the limit", {"-1e200", true, "FS", false}, NOTICE_BAD_LAG_VALUE, false, 0, 0, nullptr},
      {"an unknown type", {"2", false, "XS", true}, NOTICE_BAD_LAG_TYPE, false, 0, 0, nullptr},
      {"an empty type", {"2", false, "  ", true}, NOTICE_BAD_LAG_TYPE, false, 0, 0, nullptr},
      {"only the calendar",
       {"2", false, "FS", false, true, 3, kChosenCalendar},
       0,
       true,
       zep::LAG_FS,
       4.0,
       kChosenCalendar},
  };
  for (const EntriesCase& c : cases) {
    SCOPED_TRACE(c.name);
    LagDecision d = decide(fs, c.entries);
    EXPECT_EQ(d.notice, c.notice);
    EXPECT_EQ(d.edit, c.edit);
    // A refused entry carries only its notice, so kind, value and calendar are left unchecked.
    if (c.notice != 0) continue;
    EXPECT_EQ(d.kind, c.kind);
    EXPECT_EQ(d.value, c.value);
    EXPECT_EQ(d.calendar, c.calendar);
  }
}

TEST_F(EditLagTest, ALagWithoutCalendarTakesTheDefaultLagCalendarUnlessItIsAPlainZeroFs) {
  const Linked plain = link(0, zep::MISSING_VALUE, nullptr, 0);
  // A link with no calendar stays without one only for a zero FS lag. A value of 1, or an SS type
  // even at zero, takes the context's default lag calendar.
  EXPECT_EQ(decide(plain, {"0", true, "FS", false}).calendar, nullptr);
  EXPECT_EQ(decide(plain, {"1", true, "FS", false}).calendar, kDefaultLagCalendar);
  EXPECT_EQ(decide(plain, {"0", false, "SS", true}).calendar, kDefaultLagCalendar);
}

TEST_F(EditLagTest, OnlyAnAcceptedOkSetsThePendingLag) {
  GanttView view{};
  const Linked fs = link(0, zep::MISSING_VALUE, nullptr, 0);
  // a valid value with a bad type: refused, and nothing is left pending for a later Cancel
  set_pending_lag(&view, 4, decide(fs, {"3", true, "QQ", true}));
  EXPECT_EQ(view.pending_lag_link, 0);
  EXPECT_EQ(view.pending_lag_value, 0.0);
  // An OK that changes nothing sets nothing pending.
  set_pending_lag(&view, 4, decide(fs, {"0", false, "FS", false}));
  EXPECT_EQ(view.pending_lag_link, 0);  // OK without a change
  // Typing "3" as "ff" is accepted: link 4 gets kind LAG_FF and 3 × 2 = 6.0. Because the link had
  // no calendar, the default lag calendar is used.
  set_pending_lag(&view, 4, decide(fs, {"3", true, "ff", true}));
  EXPECT_EQ(view.pending_lag_link, 4);
  EXPECT_EQ(view.pending_lag_kind, zep::LAG_FF);
  EXPECT_EQ(view.pending_lag_value, 6.0);
  EXPECT_EQ(view.pending_lag_calendar, kDefaultLagCalendar);
}

}  // namespace
}  // namespace zq
