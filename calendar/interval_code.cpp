// Implements the interval-code table (see interval_code.h).
// Uses only services reached through the service root.
#include "calendar/interval_code.h"

#include <cstring>

#include "qor/host_calls.h"

namespace zep {
namespace {

// Each code is its index here, and each name is exactly 8 bytes with no NUL that the lookups rely
// on, because they compare and return fixed 8-byte blocks.
constexpr const char* kNames[INTERVAL_CODE_COUNT] = {"        ", "SECOND  ", "MINUTE  ", "HOUR    ", "DAY     ",
                                                     "WEEK    ", "MONTH   ", "QTR     ", "YEAR    ", "WEEKDAY ",
                                                     "WORKDAY ", "DTSECOND", "DTMINUTE", "DTHOUR  ", "DTDAY   ",
                                                     "DTWEEK  ", "DTMONTH ", "DTQTR   ", "DTYEAR  ", "DTWRKDAY"};

}  // namespace

int32_t interval_code(const char* name) {
  // Exactly 8 bytes of `name` are mapped through the host's upper-case table, so "dtday   " and
  // "DTDAY   " both find 14.
  const uint8_t* upcase = qor_module_root->upcase_table;
  char upper[INTERVAL_NAME_LENGTH];
  for (int32_t i = 0; i < INTERVAL_NAME_LENGTH; ++i)
    upper[i] = static_cast<char>(upcase[static_cast<uint8_t>(name[i])]);
  for (int32_t code = 0; code < INTERVAL_CODE_COUNT; ++code) {
    // A linear match over all 20 names; 8 blanks match entry 0 and give INTERVAL_BLANK, not -1.
    if (std::memcmp(upper, kNames[code], INTERVAL_NAME_LENGTH) == 0) return code;
  }
  return -1;
}

const char* interval_name(int32_t code) {
  // Any code outside 0..19 yields the blank name rather than failing.
  if (code < 0 || code >= INTERVAL_CODE_COUNT) return kNames[INTERVAL_BLANK];
  return kNames[code];
}

bool interval_counts_days(int32_t code) {
  switch (code) {
    case INTERVAL_DAY:
    case INTERVAL_WEEKDAY:
    case INTERVAL_WORKDAY:
    case INTERVAL_DTSECOND:
    case INTERVAL_DTMINUTE:
    case INTERVAL_DTHOUR:
    case INTERVAL_DTDAY:
    case INTERVAL_DTWRKDAY: return true;
    default: return false;
  }
}

bool interval_counts_work_seconds(int32_t code) {
  // The day-counting set minus DAY and WEEKDAY leaves WORKDAY and the five datetime intervals.
  return code != INTERVAL_DAY && code != INTERVAL_WEEKDAY && interval_counts_days(code);
}

}  // namespace zep
