// Implements the rendering of plain numbers (see number_text.h).
#include "host/formats/number_text.h"

#include <algorithm>
#include <optional>

#include "host/formats/decimal_digits.h"

namespace qor::formats {
namespace {

int length_of(const std::string& s) { return static_cast<int>(s.size()); }

// The fixed form with as many decimals as fit, or nothing when the integer part is too wide.
std::optional<std::string> best_fixed(const DecimalDigits& d, int width, int* significant) {
  int sign = d.negative ? 1 : 0;
  // Starts from the most decimals that could fit beside the sign, integer digits and point, e.g.
  // width 6 and 123.4567 start at f = 2 ("123.46"). Rounding can add an integer digit, so each try
  // is measured and f shrinks until one fits.
  for (int f = std::max(width - sign - integer_digit_count(d) - 1, 0); f >= 0; --f) {
    DecimalDigits r = round_to_decimals(d, f);
    std::string text = fixed_text(r, fraction_digit_count(r));
    if (length_of(text) <= width) {
      *significant = static_cast<int>(r.digits.size());
      return text;
    }
  }
  return std::nullopt;
}

// The E form with as many mantissa digits as fit.
std::optional<std::string> best_exponent(const DecimalDigits& d, int width, int* significant) {
  // Tries the most mantissa digits first, so the first fit keeps the most digits.
  for (int m = static_cast<int>(d.digits.size()); m >= 1; --m) {
    DecimalDigits r = round_to_significant(d, m);
    std::string text = exponent_text(r);
    if (length_of(text) <= width) {
      *significant = static_cast<int>(r.digits.size());
      return text;
    }
  }
  return std::nullopt;
}

std::string best_text(double v, int width) {
  DecimalDigits d = decimal_digits(v);
  // No digits means the value is zero.
  if (d.digits.empty()) return "0";
  std::string exact = fixed_text(d, fraction_digit_count(d));
  if (length_of(exact) <= width) return exact;
  int fixed_digits = 0;
  int exponent_digits = 0;
  std::optional<std::string> fixed = best_fixed(d, width, &fixed_digits);
  std::optional<std::string> exponent = best_exponent(d, width, &exponent_digits);
  // The fixed form wins only if it kept some significant digit and at least as many as the E form;
  // otherwise E notation is used, and fixed is the last resort.
  if (fixed && fixed_digits > 0 && fixed_digits >= exponent_digits) return *fixed;
  if (exponent) return *exponent;
  if (fixed) return *fixed;
  // Neither form fits, so the field is filled with asterisks.
  return std::string(static_cast<size_t>(width), '*');
}

}  // namespace

std::string right_align(std::string_view text, int width) {
  // Pads on the left with blanks up to width.
  std::string out(static_cast<size_t>(width) - text.size(), ' ');
  out += text;
  return out;
}

std::string fit_or_stars(std::string_view text, int width) {
  if (static_cast<int>(text.size()) > width) return std::string(static_cast<size_t>(width), '*');
  return right_align(text, width);
}

std::string render_best(double v, int width) {
  // Example: width 40 builds the text in at most 32 characters, leaving at least 8 leading blanks.
  int inner = std::min(width, kMaxNumberWidth);
  return right_align(best_text(v, inner), width);
}

// Example: 12345.678 as 6.2 rounds to "12345.68", which is 8 characters, so BEST6 chooses the
// form.
std::string render_fixed(double v, int width, int decimals) {
  DecimalDigits d = round_to_decimals(decimal_digits(v), decimals);
  std::string text = fixed_text(d, decimals);
  if (length_of(text) <= width) return right_align(text, width);
  return render_best(v, width);
}

}  // namespace qor::formats
