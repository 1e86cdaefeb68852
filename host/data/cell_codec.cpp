// Implements the text of a numeric cell (see cell_codec.h). The common case, a plain number,
// goes straight to std::from_chars / std::to_chars, which give the shortest round-trip text.
#include "host/data/cell_codec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "host/data/missing_value.h"
#include "host/formats/civil_date.h"

namespace qor::data {
namespace {

using formats::civil_date_valid;
using formats::civil_from_days;
using formats::days_from_civil;
using formats::kSecondsPerDay;

// Stored ISO texts cover years 0000 to 9999, so that every year has four digits.
const int64_t kFirstIsoDay = days_from_civil(0, 1, 1);
const int64_t kLastIsoDay = days_from_civil(9999, 12, 31);
constexpr double kTimeLimitSeconds = 100.0 * 3600.0;
constexpr double kPlainWholeLimit = 1e15;  // whole numbers below it are written in plain digits

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Value of n digits at text[at..at+n), or -1 when one of them is not a digit.
int digits(std::string_view text, size_t at, size_t n) {
  if (at + n > text.size()) return -1;
  int value = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (!is_digit(text[i])) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// "SS" or "SS.fff" with 0 <= SS < 60.
bool parse_seconds(std::string_view text, double& seconds) {
  if (text.size() < 2 || !is_digit(text[0]) || !is_digit(text[1])) return false;
  if (text.size() > 2 && text[2] != '.') return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  return ec == std::errc() && end == text.data() + text.size() && seconds < 60.0;
}

// "H..H:MM" or "H..H:MM:SS[.fff]"; hours limited to 23 when `clock` is set (inside a datetime).
bool parse_clock(std::string_view text, bool clock, double& seconds) {
  size_t colon = text.find(':');
  if (colon == 0 || colon == std::string_view::npos || colon > 6) return false;
  int hours = digits(text, 0, colon);
  int minutes = digits(text, colon + 1, 2);
  if (hours < 0 || minutes < 0 || minutes > 59 || (clock && hours > 23)) return false;
  double secs = 0.0;
  std::string_view rest = text.substr(colon + 3);
  if (!rest.empty() && (rest[0] != ':' || !parse_seconds(rest.substr(1), secs))) return false;
  seconds = hours * 3600.0 + minutes * 60.0 + secs;
  return true;
}

// "YYYY-MM-DD" at the start of text; gives the day number.
bool parse_date(std::string_view text, int64_t& days) {
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return false;
  int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
  if (year < 0 || month < 0 || day < 0 || !civil_date_valid(year, month, day)) return false;
  days = days_from_civil(year, month, day);
  return true;
}

CellForm parse_iso(std::string_view text, double& value) {
  int64_t days = 0;
  if (parse_date(text, days)) {
    if (text.size() == 10) {
      value = static_cast<double>(days);
      return CellForm::iso_date;
    }
    double seconds = 0.0;
    if ((text[10] == 'T' || text[10] == ' ') && parse_clock(text.substr(11), true, seconds)) {
      value = static_cast<double>(days) * kSecondsPerDay + seconds;
      return CellForm::iso_datetime;
    }
    return CellForm::not_numeric;
  }
  double seconds = 0.0;
  if (parse_clock(text, false, seconds)) {
    value = seconds;
    return CellForm::iso_time;
  }
  return CellForm::not_numeric;
}

// Cheap test that keeps plain numbers off the ISO path.
bool may_be_iso(std::string_view text) {
  if (text.size() >= 10 && text[4] == '-' && text[7] == '-') return true;
  const size_t n = std::min<size_t>(text.size(), 8);
  for (size_t i = 1; i < n; ++i) {
    if (text[i] == ':') return true;
  }
  return false;
}

CellForm parse_missing(std::string_view text, double& value) {
  if (text.size() == 1) {
    value = missing_value('.');
    return CellForm::missing;
  }
  char code = text[1];
  if (code >= 'a' && code <= 'z') code = static_cast<char>(code - 'a' + 'A');
  if (text.size() == 2 && (code == '_' || (code >= 'A' && code <= 'Z'))) {
    value = missing_value(code);
    return CellForm::missing;
  }
  return CellForm::not_numeric;
}

// Exact powers of ten: every one up to 10^22 is a double without rounding.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Reads the common short decimals ("-12.5", "3e4") without the general algorithm: a mantissa
// of at most 15 digits and a power of ten up to 22 are both exact doubles, so one
// multiplication or division rounds exactly as the general reader would. False when the text
// is not of that kind (the general reader then decides).
bool fast_decimal(std::string_view text, double& value) {
  size_t i = 0;
  const bool negative = text[0] == '-';
  if (negative) ++i;
  uint64_t mantissa = 0;
  int digits = 0, exponent = 0;
  for (; i < text.size() && is_digit(text[i]); ++i, ++digits) {
    mantissa = mantissa * 10 + static_cast<uint64_t>(text[i] - '0');
  }
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && is_digit(text[i]); ++i, ++digits, --exponent) {
      mantissa = mantissa * 10 + static_cast<uint64_t>(text[i] - '0');
    }
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    const bool minus = j < text.size() && text[j] == '-';
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
    int e = 0;
    if (j == text.size() || j + 3 < text.size()) return false;  // no digits, or too many
    for (; j < text.size() && is_digit(text[j]); ++j) e = e * 10 + (text[j] - '0');
    exponent += minus ? -e : e;
    i = j;
  }
  if (i != text.size() || digits == 0 || digits > 15 || exponent < -22 || exponent > 22) {
    return false;
  }
  double v = static_cast<double>(mantissa);
  v = exponent >= 0 ? v * kPowersOfTen[exponent] : v / kPowersOfTen[-exponent];
  value = negative ? -v : v;
  return true;
}

CellForm parse_number(std::string_view text, double& value) {
  if (text[0] == '+') text.remove_prefix(1);
  if (text.empty() || !(is_digit(text[0]) || text[0] == '.' || text[0] == '-')) {
    return CellForm::not_numeric;
  }
  if (fast_decimal(text, value)) return CellForm::number;
  double result = 0.0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
  if (end != text.data() + text.size()) return CellForm::not_numeric;
  if (ec == std::errc::result_out_of_range) return CellForm::out_of_range;
  if (ec != std::errc() || !std::isfinite(result)) return CellForm::not_numeric;
  value = result;
  return CellForm::number;
}

int write_two(char* out, int64_t v) {
  out[0] = static_cast<char>('0' + v / 10);
  out[1] = static_cast<char>('0' + v % 10);
  return 2;
}

int write_date(int64_t days, char* out) {
  formats::CivilDate d = civil_from_days(days);
  write_two(out, d.year / 100);
  write_two(out + 2, d.year % 100);
  out[4] = '-';
  write_two(out + 5, d.month);
  out[7] = '-';
  write_two(out + 8, d.day);
  return 10;
}

int write_clock(int64_t seconds, char* out) {
  write_two(out, seconds / 3600);
  out[2] = ':';
  write_two(out + 3, seconds / 60 % 60);
  out[5] = ':';
  write_two(out + 6, seconds % 60);
  return 8;
}

// True when v is a whole number in [low, high], and not -0 (which ISO text cannot keep).
bool whole_in(double v, double low, double high) {
  return v >= low && v <= high && v == std::floor(v) && !(v == 0.0 && std::signbit(v));
}

// Writes v with at most kMaxShortDecimals decimals ("12.25", "0.0001") when such a text reads
// back to v (fast_decimal computes exactly m / 10^k, the check below); the fewest decimals that
// do are the shortest text. Gives 0 when v needs more.
constexpr int kMaxShortDecimals = 6;
int format_short_fraction(double v, char* out) {
  if (v == 0.0 || !(std::fabs(v) < 1e9)) return 0;
  for (int k = 1; k <= kMaxShortDecimals; ++k) {
    const int64_t m = std::llround(v * kPowersOfTen[k]);
    if (static_cast<double>(m) / kPowersOfTen[k] != v) continue;
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, m < 0 ? -m : m);
    int length = ec == std::errc() ? static_cast<int>(end - digits) : 0;
    if (length <= k) {  // leading zeros, as in 0.0001
      std::memmove(digits + (k + 1 - length), digits, static_cast<size_t>(length));
      std::memset(digits, '0', static_cast<size_t>(k + 1 - length));
      length = k + 1;
    }
    int n = 0;
    if (m < 0) out[n++] = '-';
    std::memcpy(out + n, digits, static_cast<size_t>(length - k));
    n += length - k;
    out[n++] = '.';
    std::memcpy(out + n, digits + length - k, static_cast<size_t>(k));
    return n + k;
  }
  return 0;
}

int format_iso(double v, TimeKind kind, char* out) {
  const double first = static_cast<double>(kFirstIsoDay), last = static_cast<double>(kLastIsoDay);
  switch (kind) {
    case TimeKind::date:
      if (whole_in(v, first, last)) return write_date(static_cast<int64_t>(v), out);
      break;
    case TimeKind::datetime:
      if (whole_in(v, first * kSecondsPerDay, (last + 1) * kSecondsPerDay - 1)) {
        int64_t s = static_cast<int64_t>(v);
        int64_t days = (s >= 0 ? s : s - (kSecondsPerDay - 1)) / kSecondsPerDay;
        int n = write_date(days, out);
        out[n] = 'T';
        return n + 1 + write_clock(s - days * kSecondsPerDay, out + n + 1);
      }
      break;
    case TimeKind::time:
      if (whole_in(v, 0.0, kTimeLimitSeconds - 1)) return write_clock(static_cast<int64_t>(v), out);
      break;
    case TimeKind::none:
      break;
  }
  return 0;
}

}  // namespace

CellForm parse_numeric_cell(std::string_view text, double& value) {
  text = trim_blanks(text);
  if (text.empty()) {
    value = missing_value('.');
    return CellForm::missing;
  }
  if (text[0] == '.' && (text.size() == 1 || !is_digit(text[1]))) return parse_missing(text, value);
  if (may_be_iso(text)) {
    CellForm form = parse_iso(text, value);
    if (form != CellForm::not_numeric) return form;
  }
  return parse_number(text, value);
}

int format_numeric_cell(double value, TimeKind kind, char* out) {
  if (is_missing(value)) {
    char code = stored_missing_code(value);
    if (code == '.') return 0;
    out[0] = '.';
    out[1] = code;
    return 2;
  }
  if (kind != TimeKind::none) {
    int n = format_iso(value, kind, out);
    if (n > 0) return n;
  }
  if (whole_in(value, -kPlainWholeLimit, kPlainWholeLimit)) {
    auto [end, ec] = std::to_chars(out, out + kMaxNumericCellLength, static_cast<int64_t>(value));
    return ec == std::errc() ? static_cast<int>(end - out) : 0;
  }
  int n = format_short_fraction(value, out);
  if (n > 0) return n;
  auto [end, ec] = std::to_chars(out, out + kMaxNumericCellLength, value);
  return ec == std::errc() ? static_cast<int>(end - out) : 0;
}

}  // namespace qor::data
