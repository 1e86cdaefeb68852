// Value kinds: what a time value counts, as learned from the class of an option's literal or
// from a variable's display format.
#pragma once

#include <cstdint>

namespace zep {

inline constexpr int32_t VALUE_KIND_NONE = 0;      // unknown, or no value
inline constexpr int32_t VALUE_KIND_DATE = 1;      // a date, in days
inline constexpr int32_t VALUE_KIND_DATETIME = 2;  // a datetime, in seconds
inline constexpr int32_t VALUE_KIND_TIME = 3;      // a time of day, in seconds

}  // namespace zep
