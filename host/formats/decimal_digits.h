// Implements decimal digit strings of doubles, the base of number rendering: a finite double
// is turned into at most 15 significant decimal digits, then rounded half away from zero on
// those digits, so that 2.675 shows as 2.68 (its binary value is just below 2.675).
//
// Conversions use std::to_chars and never depend on the process locale.
//
// Invariants of DecimalDigits:
//  (1) value = 0.DIGITS x 10^point, with `digits` free of leading and trailing zeros;
//  (2) zero has empty `digits`, point 0 and is never negative.
#pragma once

#include <string>

namespace qor::formats {

struct DecimalDigits {
  bool negative = false;
  std::string digits;  // significant digits, see invariant (1)
  int point = 0;       // position of the decimal point relative to the first digit
};

// The largest number of significant digits shown; doubles carry about 15.95.
constexpr int kShownSignificantDigits = 15;

// The digits of a finite v, correctly rounded to `significant` digits (1..17).
DecimalDigits decimal_digits(double v, int significant = kShownSignificantDigits);

// Rounds to `decimals` digits after the decimal point (negative: to tens, hundreds, ...).
DecimalDigits round_to_decimals(const DecimalDigits& d, int decimals);

// Rounds to `count` significant digits (count >= 1).
DecimalDigits round_to_significant(const DecimalDigits& d, int count);

// Digits before the point as written: 0 for values below 1 ("0.5" has one, the zero).
int integer_digit_count(const DecimalDigits& d);

// Digits after the point needed to write d exactly.
int fraction_digit_count(const DecimalDigits& d);

// "-12.30" for decimals 2: the integer part (at least "0"), and exactly `decimals` digits.
std::string fixed_text(const DecimalDigits& d, int decimals);

// "1.2345E14", "-5E-7": one digit, the others after a point, "E" and the exponent.
std::string exponent_text(const DecimalDigits& d);

}  // namespace qor::formats
