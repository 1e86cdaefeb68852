// Calendar arithmetic without holidays: the duration between two times in interval units on a
// weekly calendar, a time plus a duration, and their cores in work seconds.
//
// Semantics. Let W(t) be the work of the calendar from a fixed origin up to t (continuous,
// never decreasing; flat outside the work periods). Adding s units of work to a gives
//  - with start semantics (flag CALENDAR_START, or no flag): the latest t with
//    W(t) <= W(a) + s, so a result that lands exactly at the end of work moves on to the next
//    work, and a zero duration moves a time in non-work time forward into work;
//  - with finish semantics (flag CALENDAR_FINISH): the earliest t with W(t) >= W(a) + s, so a
//    result that lands exactly at the end of work stays there, and a zero duration moves a time
//    in non-work time back to the end of the preceding work.
// Negative amounts go back in time with the same rules. Durations are W(b) - W(a) in interval
// units. Comparisons allow TIME_TOLERANCE.
//
// Invariants:
//  (1) any missing input gives MISSING_VALUE, and so do an unknown interval code and adding work
//      on a calendar whose week holds no work;
//  (2) without a definition everything is plain arithmetic (day length 86400);
//  (3) day-based codes (DAY, WEEKDAY) work on dates and count whole work days; the work-time
//      codes (WORKDAY, DTSECOND .. DTHOUR, DTDAY, DTWRKDAY) work on datetimes and count work
//      seconds; a definition's week_work is the sum of its seven patterns' work. A date with a
//      part of a day is that part of its day's work on a work day and no work on a day off
//      (W(t) above, a work day holding one unit), so the rules above hold for part days too;
//      an amount in days within the tolerance of a whole number counts as that number;
//  (4) every operation costs a constant: whole weeks are jumped, at most a week of days walked.
//
// Each work-time operation takes the calendar's work week table (work_week_table.h) where the
// caller has one: steps between whole seconds are then looked up instead of walked, with the
// same results to the bit. A null table always walks.
//
// Called only on the module thread; no function here allocates or fails.
#pragma once

#include <cstdint>

#include "calendar/calendar_context.h"

namespace zep {

struct WorkWeekTable;

// Flags of the add operations.
inline constexpr int32_t CALENDAR_START = 1;   // start semantics (see above)
inline constexpr int32_t CALENDAR_FINISH = 2;  // finish semantics (see above)

// Work seconds between the datetimes a and b (negative when b < a); b - a without a
// definition, 0 on a week without work. `week`, when given, is the definition's table.
double calendar_work_seconds(double a, double b, const CalendarDefinition* definition,
                             const WorkWeekTable* week = nullptr);

// The datetime a plus `seconds` of work (negative goes back). a + seconds without a definition;
// missing on a week without work. `week`, when given, is the definition's table.
double calendar_add_work_seconds(double a, double seconds, const CalendarDefinition* definition, int32_t flags,
                                 const WorkWeekTable* week = nullptr);

// b - a in units of the interval `code` on the calendar (null: plain arithmetic); negative when
// b < a; equal inputs give 0. `week`, when given, is the definition's table.
double calendar_duration(int32_t code, double a, double b, const CalendarDefinition* definition,
                         const WorkWeekTable* week = nullptr);

// a plus `duration` units of the interval `code` on the calendar (null: plain arithmetic).
// `week`, when given, is the definition's table.
double calendar_add(int32_t code, double a, double duration, const CalendarDefinition* definition, int32_t flags,
                    const WorkWeekTable* week = nullptr);

// `amount` (units of `unit_seconds` seconds each) divided by `per`: where the amount lies within
// the tolerance of a whole number of seconds, those seconds divided by unit_seconds x per, in one
// division, so that the quotient is the double nearest to it and carries no noise of the binary
// fractions; a missing amount unchanged; any other amount (or any amount when unit_seconds is not
// positive) amount / per.
double whole_seconds_quotient(double amount, double unit_seconds, double per);

// The seconds of work in one unit of the interval `code` where the code counts work in seconds
// (WORKDAY, DTDAY, DTWRKDAY: the calendar's day length; DTSECOND, DTMINUTE, DTHOUR); 0 for the
// codes that count days or plain time.
double calendar_work_unit_seconds(int32_t code, const CalendarDefinition* definition);

// `amount` units of the interval `code` as whole seconds of work: where the code counts work in
// seconds and the amount lies within the tolerance of a whole number of them (the rounding the
// add operations make), the nearest double of those seconds divided by the unit's seconds, so
// that amounts counted by subtraction carry no noise of the binary fractions; any other amount,
// and every amount of a code that counts days or plain time, unchanged.
double calendar_whole_work(int32_t code, double amount, const CalendarDefinition* definition);

// True when every day of the calendar's week is a whole work day (or there is no calendar): day
// steps on it are plain additions of days.
bool is_plain_day_calendar(const CalendarDefinition* definition);

}  // namespace zep
