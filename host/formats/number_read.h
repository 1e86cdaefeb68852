// Implements reading plain numbers (the w.d, F and BEST informats) and the missing-value marks
// that every numeric informat accepts.
//
// A number is: optional blanks, an optional sign, digits with an optional decimal point (at
// least one digit in all), an optional exponent "E" or "e" with an optional sign and digits,
// optional blanks. Nothing else is a number: no thousands separators, no "inf" or "nan", no
// hexadecimal. A blank text, "." and ".A" to ".Z" or "._" (either case) are missing values.
//
// Invariants: on any status other than kOk, *value is the standard missing value.
#pragma once

#include <string_view>

#include "host/formats/read_status.h"

namespace qor::formats {

// `text` without leading and trailing blanks and tabs.
std::string_view trim_text(std::string_view text);

// True when the trimmed text is a missing-value mark; *value is then that missing value.
bool read_missing_mark(std::string_view trimmed, double* value);

// Reads a plain number. With implied_decimals d > 0, a number written without a decimal
// point and without an exponent is divided by 10^d ("1234" with d = 2 reads as 12.34).
ReadStatus read_number(std::string_view text, int implied_decimals, double* value);

}  // namespace qor::formats
