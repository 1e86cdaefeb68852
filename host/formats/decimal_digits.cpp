// Implements decimal digit strings of doubles (see decimal_digits.h).
#include "host/formats/decimal_digits.h"

#include <charconv>
#include <cstdlib>

namespace qor::formats {
namespace {

// Restores invariants (1) and (2) after digits were cut or carried.
DecimalDigits normalized(DecimalDigits d) {
  // Leading zeros move the point down: digits "0123" with point 2 become "123" with point 1, the
  // same value.
  size_t first = d.digits.find_first_not_of('0');
  // All zeros become the default zero, which also clears a negative sign, as invariant (2)
  // requires.
  if (first == std::string::npos) return DecimalDigits{};
  d.digits.erase(0, first);
  d.point -= static_cast<int>(first);
  d.digits.erase(d.digits.find_last_not_of('0') + 1);
  return d;
}

// Keeps the first `keep` digits, rounding half away from zero on the digit after them.
DecimalDigits keep_digits(const DecimalDigits& d, int keep) {
  if (keep >= static_cast<int>(d.digits.size())) return d;
  // A negative keep rounds at a place above the first digit, so the value is below half a unit:
  // 0.004 to 0 decimals has keep -2 and gives zero.
  if (keep < 0) return DecimalDigits{};
  DecimalDigits out = d;
  // Only the next digit decides, and the sign is untouched, so rounding works on the magnitude:
  // half away from zero.
  bool round_up = d.digits[static_cast<size_t>(keep)] >= '5';
  out.digits.resize(static_cast<size_t>(keep));
  if (round_up) {
    int i = keep - 1;
    while (i >= 0 && out.digits[static_cast<size_t>(i)] == '9') {
      out.digits[static_cast<size_t>(i)] = '0';
      --i;
    }
    if (i >= 0) {
      ++out.digits[static_cast<size_t>(i)];
    } else {  // all nines (or nothing kept): the carry makes a new leading 1
      // 999.5 to 0 decimals keeps "999", carries to "000", then gains a leading 1 and point 4:
      // 1000. Keep 0 with 0.6 also lands here and gives 1.
      out.digits.insert(out.digits.begin(), '1');
      ++out.point;
    }
  }
  return normalized(out);
}

}  // namespace

DecimalDigits decimal_digits(double v, int significant) {
  if (v == 0) return DecimalDigits{};
  char buffer[64];
  // Scientific notation with significant - 1 digits after the point yields exactly `significant`
  // digits, rounded correctly by to_chars.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, significant - 1);
  std::string text(buffer, result.ptr);  // "-1.2345e+14"
  DecimalDigits d;
  size_t i = 0;
  if (text[0] == '-') {
    d.negative = true;
    i = 1;
  }
  size_t e = text.find('e');
  for (; i < e; ++i) {
    if (text[i] != '.') d.digits += text[i];
  }
  // d.ddd x 10^e equals 0.dddd x 10^(e+1): "-1.2345e+14" gives digits "12345" and point 15.
  d.point = std::atoi(text.c_str() + e + 1) + 1;
  return normalized(d);
}

// The digits kept are those before the point plus `decimals`: 2.675 (digits "2675", point 1) with
// decimals 2 keeps three digits and rounds on the 5, giving 2.68.
DecimalDigits round_to_decimals(const DecimalDigits& d, int decimals) { return keep_digits(d, d.point + decimals); }

DecimalDigits round_to_significant(const DecimalDigits& d, int count) { return keep_digits(d, count); }

int integer_digit_count(const DecimalDigits& d) { return d.point > 0 ? d.point : 1; }

int fraction_digit_count(const DecimalDigits& d) {
  int n = static_cast<int>(d.digits.size()) - d.point;
  return n > 0 ? n : 0;
}

std::string fixed_text(const DecimalDigits& d, int decimals) {
  std::string out = d.negative ? "-" : "";
  int size = static_cast<int>(d.digits.size());
  // Positions outside the stored digits read as '0', which writes the zeros that invariant (1)
  // leaves out.
  auto digit_at = [&](int i) { return i >= 0 && i < size ? d.digits[static_cast<size_t>(i)] : '0'; };
  // A point at or below 0 means a value below 1: 0.05 (digits "5", point -1) with decimals 2 reads
  // positions -1 and 0, giving "0.05".
  if (d.point <= 0) {
    out += '0';
  } else {
    for (int i = 0; i < d.point; ++i) out += digit_at(i);
  }
  if (decimals > 0) {
    out += '.';
    for (int i = 0; i < decimals; ++i) out += digit_at(d.point + i);
  }
  return out;
}

std::string exponent_text(const DecimalDigits& d) {
  if (d.digits.empty()) return "0";
  std::string out = d.negative ? "-" : "";
  out += d.digits[0];
  if (d.digits.size() > 1) {
    out += '.';
    out.append(d.digits, 1, std::string::npos);
  }
  out += 'E';
  // The exponent is point - 1 because the digits are written as d.ddd, not 0.dddd.
  out += std::to_string(d.point - 1);
  return out;
}

}  // namespace qor::formats
