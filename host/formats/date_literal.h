// Implements date, time and datetime literals of program text: '01JAN2027'd, '08:30't and
// '01JAN2027:08:30'dt. The lexer hands over the text between the quotes and the suffix.
//
// The contents are read like the DATE, TIME and DATETIME informats (date_read.h), so the
// same forms and the same two-digit-year rule (1950 to 2049) apply; letters and the suffix
// may be of either case. Unlike an informat, a literal must name a value: a blank text or a
// missing-value mark is refused.
//
// Values: a date literal counts days, time and datetime literals count seconds, on the
// host's epoch (day 0 is 1 January 1960).
#pragma once

#include <string_view>

#include "host/formats/read_status.h"

namespace qor::formats {

enum class LiteralKind { kDate, kTime, kDatetime };

// The kind named by a literal's suffix: "d", "t" or "dt" (either case). False for others.
bool literal_kind_of_suffix(std::string_view suffix, LiteralKind* kind);

// The value of a literal's contents; on failure *value is missing.
ReadStatus read_time_literal(std::string_view contents, LiteralKind kind, double* value);

}  // namespace qor::formats
