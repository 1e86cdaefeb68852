// Implements reading plain numbers (see number_read.h).
#include "host/formats/number_read.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "host/data/missing_value.h"

namespace qor::formats {
namespace {

// Accepts ASCII digits only.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

size_t skip_digits(std::string_view s, size_t i) {
  while (i < s.size() && is_digit(s[i])) ++i;
  return i;
}

// Checks the number grammar; tells whether a point or an exponent was written.
bool well_formed(std::string_view s, bool* has_point_or_exponent) {
  // Traces: "1." and ".5" pass, "1e" fails for want of exponent digits, and "1 2" fails because
  // scanning stops at the blank before the end.
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t int_end = skip_digits(s, i);
  size_t digits = int_end - i;
  i = int_end;
  *has_point_or_exponent = false;
  if (i < s.size() && s[i] == '.') {
    *has_point_or_exponent = true;
    size_t frac_end = skip_digits(s, i + 1);
    digits += frac_end - (i + 1);
    i = frac_end;
  }
  // At least one digit is needed before any exponent, so "+" and ".e5" fail.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    *has_point_or_exponent = true;
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exp_end = skip_digits(s, i);
    if (exp_end == i) return false;
    i = exp_end;
  }
  return i == s.size();
}

}  // namespace

// Trims tabs as well as spaces, unlike the name parser's trim, which drops spaces only.
std::string_view trim_text(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool read_missing_mark(std::string_view trimmed, double* value) {
  if (trimmed.empty() || trimmed == ".") {
    *value = data::missing_value();
    return true;
  }
  // Example: ".a" is upper-cased to 'A' and stored as missing_value('A').
  if (trimmed.size() == 2 && trimmed[0] == '.') {
    char code = static_cast<char>(std::toupper(static_cast<unsigned char>(trimmed[1])));
    if (code == '_' || (code >= 'A' && code <= 'Z')) {
      *value = data::missing_value(code);
      return true;
    }
  }
  return false;
}

ReadStatus read_number(std::string_view text, int implied_decimals, double* value) {
  std::string_view s = trim_text(text);
  if (read_missing_mark(s, value)) return ReadStatus::kOk;
  *value = data::missing_value();
  bool has_point_or_exponent = false;
  if (!well_formed(s, &has_point_or_exponent)) return ReadStatus::kInvalid;
  if (s.front() == '+') s.remove_prefix(1);  // from_chars takes no plus sign
  double v = 0;
  auto result = std::from_chars(s.data(), s.data() + s.size(), v);
  // Overflow reported by from_chars, as with "1E999", or a non-finite result gives kOutOfRange and
  // leaves *value missing.
  if (result.ec != std::errc() || !std::isfinite(v)) return ReadStatus::kOutOfRange;
  // Example: "-5" with d = 1 reads as -0.5, while "5." and "5e0" are left as written.
  if (implied_decimals > 0 && !has_point_or_exponent) v /= std::pow(10.0, implied_decimals);
  *value = v;
  return ReadStatus::kOk;
}

}  // namespace qor::formats
