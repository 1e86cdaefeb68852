// Interval codes: the names of the working intervals and their numbers.
//
// Invariants:
//  (1) the code of an interval is its index in the table of 8-character blank-padded names;
//      the numbers never change (options, data and saved settings carry them);
//  (2) codes 1 to 3 measure times of day, 4 to 10 days, 11 to 19 datetimes; codes 11 to 19
//      are the datetime forms of codes 1 to 8 and of WORKDAY (DTWRKDAY).
#pragma once

#include <cstdint>

namespace zep {

enum IntervalCode : int32_t {
  INTERVAL_BLANK = 0,
  INTERVAL_SECOND = 1,
  INTERVAL_MINUTE = 2,
  INTERVAL_HOUR = 3,
  INTERVAL_DAY = 4,
  INTERVAL_WEEK = 5,
  INTERVAL_MONTH = 6,
  INTERVAL_QTR = 7,
  INTERVAL_YEAR = 8,
  INTERVAL_WEEKDAY = 9,
  INTERVAL_WORKDAY = 10,
  INTERVAL_DTSECOND = 11,
  INTERVAL_DTMINUTE = 12,
  INTERVAL_DTHOUR = 13,
  INTERVAL_DTDAY = 14,
  INTERVAL_DTWEEK = 15,
  INTERVAL_DTMONTH = 16,
  INTERVAL_DTQTR = 17,
  INTERVAL_DTYEAR = 18,
  INTERVAL_DTWRKDAY = 19,
};

inline constexpr int32_t INTERVAL_CODE_COUNT = 20;
inline constexpr int32_t INTERVAL_NAME_LENGTH = 8;

// The code of an 8-character interval name, upper-cased through the host's upper-case table
// first; -1 when it names no interval. "dtday   " gives 14; "DAYS    " gives -1.
// REQUIRES: name holds 8 bytes; qor_module_root is set.
int32_t interval_code(const char* name);

// The 8-character blank-padded name of a code (not NUL-ended); 8 blanks for a code outside
// 0..19.
const char* interval_name(int32_t code);

// True for the intervals that count days, the ones that take calendars, work shifts and
// holidays and the day options DAYLENGTH= and DAYSTART=: DAY, WEEKDAY, WORKDAY and the datetime
// intervals DTSECOND, DTMINUTE, DTHOUR, DTDAY and DTWRKDAY.
bool interval_counts_days(int32_t code);

// True for the intervals whose runs count work time in seconds on the calendars (part-day
// durations turn DAY and WEEKDAY into WORKDAY): WORKDAY and the datetime intervals DTSECOND,
// DTMINUTE, DTHOUR, DTDAY and DTWRKDAY.
bool interval_counts_work_seconds(int32_t code);

}  // namespace zep
