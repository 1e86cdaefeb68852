// Implements the text of a numeric cell (see cell_codec.h).
//
// Reading first tries the forms that the writer produces, each with a short exact routine:
// decimals of up to 15 digits (fast_decimal), and "YYYY-MM-DD" and "YYYY-MM-DDTHH:MM:SS" read
// eight bytes at a time (word_iso). Such a routine either gives the value that the general
// reader would give, bit for bit, or declines; the general reader (blanks, missing values, the
// other ISO forms, std::from_chars for every other number) then decides alone.
//
// Writing tries the ISO form (with the fewest decimals of a second that read back where a time
// is not a whole number of seconds), plain whole digits and the fewest decimals before the shortest
// round-trip text of std::to_chars. Digits are made eight at a time (eight_digits) and stored
// a word at a time straight into the cell, which has room for the bytes written past its text.
#include "host/data/cell_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "host/data/byte_words.h"
#include "host/data/iso_calendar.h"
#include "host/data/missing_value.h"

namespace qor::data {
namespace {

using formats::kSecondsPerDay;

// Stored ISO texts cover years 0000 to 9999 (kFirstIsoDay to kLastIsoDay in iso_calendar.h),
// so that every year has four digits, and times up to 100 hours.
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

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_blanks(std::string_view text) {
  if (text.empty() || (!is_blank(text.front()) && !is_blank(text.back()))) return text;
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// "SS" or "SS.fff" with 0 <= SS < 60.
bool parse_seconds(std::string_view text, double& seconds) {
  if (text.size() < 2 || !is_digit(text[0]) || !is_digit(text[1])) return false;
  if (text.size() == 2) {  // whole seconds: their value is exact without the general reader
    seconds = (text[0] - '0') * 10 + (text[1] - '0');
    return seconds < 60.0;
  }
  if (text[2] != '.') return false;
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
  if (year < 0 || month < 0 || day < 0 || !iso_date_valid(year, month, day)) return false;
  days = iso_days_from_civil(year, month, day);
  return true;
}

// "YYYY-MM-DDTHH:MM[:SS[.fff]]" (or with a blank for the T): the day number and the seconds
// into that day.
bool parse_date_and_clock(std::string_view text, int64_t& days, double& seconds) {
  return text.size() > 10 && (text[10] == 'T' || text[10] == ' ') && parse_date(text, days) &&
         parse_clock(text.substr(11), true, seconds);
}

// A date and time of day in a date column counts days: the day and the part of it.
double days_with_time_of_day(int64_t days, double seconds) {
  return static_cast<double>(days) + seconds / kSecondsPerDay;
}

CellForm parse_iso(std::string_view text, double& value) {
  int64_t days = 0;
  if (parse_date(text, days)) {
    if (text.size() == 10) {
      value = static_cast<double>(days);
      return CellForm::iso_date;
    }
    double seconds = 0.0;
    if (parse_date_and_clock(text, days, seconds)) {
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

// The mask (byte_words.h) of the bytes of the word that are not digits. Exact up to the first
// such byte, which is all that is used: a byte is a digit when its high half is 3 both as it is
// and plus 6; the carry out of a byte from 0xFA up can spoil only the bytes after it.
uint64_t non_digit_bytes(uint64_t word) {
  constexpr uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0ull, kThrees = 0x3030303030303030ull;
  const uint64_t x =
      ((word & kHighHalves) ^ kThrees) | (((word + 6 * kEachByte) & kHighHalves) ^ kThrees);  // 0 for digits
  return ~zero_bytes(x) & kHighBits;
}

// True when the word holds digits, except the bytes marked in `mask`, which hold the bytes of
// `separators` (at the same places).
bool digits_with_separators(uint64_t word, uint64_t mask, uint64_t separators) {
  constexpr uint64_t kZeros = 0x3030303030303030ull;
  return (word & mask) == separators && non_digit_bytes((word & ~mask) | (kZeros & mask)) == 0;
}

// Byte i of the result is the value of the two digits that end at byte i of the word (10 times
// the low half of byte i - 1, plus that of byte i): no sum leaves its byte. Only the bytes that
// end two digits mean anything.
uint64_t digit_pairs(uint64_t word) { return (word & 0x0F0F0F0F0F0F0F0Full) * (10 * 256 + 1); }

// Byte i of a word.
int byte_at(uint64_t word, int i) { return static_cast<int>((word >> (8 * i)) & 0xFF); }

// "YYYY-MM-DD" at the start of text, a word at a time; gives the day number. False when the
// bytes are of another kind or name no real date. REQUIRES: at least 10 bytes of text.
bool word_date(const char* p, int64_t& days) {
  const uint64_t head = load_word(p);                  // "YYYY-MM-"
  const uint64_t tail = load_word(p + 2);              // "YY-MM-DD"
  constexpr uint64_t kDashes = 0xFF0000FF00000000ull;  // bytes 4 and 7 of the head
  constexpr uint64_t kDashBytes = 0x2D00002D00000000ull;
  if (!digits_with_separators(head, kDashes, kDashBytes) ||
      !digits_with_separators(tail, kDashes >> 16, kDashBytes >> 16)) {
    return false;
  }
  const uint64_t head_pairs = digit_pairs(head);
  const int year = byte_at(head_pairs, 1) * 100 + byte_at(head_pairs, 3);
  const int month = byte_at(head_pairs, 6), day = byte_at(digit_pairs(tail), 7);
  if (!iso_date_valid(year, month, day)) return false;
  days = iso_days_from_civil(year, month, day);
  return true;
}

// "HH:MM:SS" of a time of day (HH up to 23), a word at a time; gives the seconds.
// REQUIRES: at least 8 bytes of text.
bool word_clock(const char* p, int64_t& seconds) {
  const uint64_t word = load_word(p);
  constexpr uint64_t kColons = 0x0000FF0000FF0000ull;  // bytes 2 and 5
  if (!digits_with_separators(word, kColons, 0x00003A00003A0000ull)) return false;
  const uint64_t pairs = digit_pairs(word);
  const int hours = byte_at(pairs, 1), minutes = byte_at(pairs, 4), secs = byte_at(pairs, 7);
  if (hours > 23 || minutes > 59 || secs > 59) return false;
  seconds = hours * 3600 + minutes * 60 + secs;
  return true;
}

// The ISO forms that the writer stores: "YYYY-MM-DD", and "YYYY-MM-DDTHH:MM:SS" (or with a
// blank for the T), in exactly their lengths. Whole seconds make the datetime exact in any
// order of the sum. `form` is not_numeric when the text is anything else (parse_iso decides).
CellForm word_iso(std::string_view text, double& value) {
  int64_t days = 0, seconds = 0;
  if (text.size() == 10 && word_date(text.data(), days)) {
    value = static_cast<double>(days);
    return CellForm::iso_date;
  }
  if (text.size() == 19 && (text[10] == 'T' || text[10] == ' ') && word_date(text.data(), days) &&
      word_clock(text.data() + 11, seconds)) {
    value = static_cast<double>(days * kSecondsPerDay + seconds);
    return CellForm::iso_datetime;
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
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr uint64_t kWholePowersOfTen[] = {1ull,
                                          10ull,
                                          100ull,
                                          1000ull,
                                          10000ull,
                                          100000ull,
                                          1000000ull,
                                          10000000ull,
                                          100000000ull,
                                          1000000000ull,
                                          10000000000ull,
                                          100000000000ull,
                                          1000000000000ull,
                                          10000000000000ull,
                                          100000000000000ull,
                                          1000000000000000ull,
                                          10000000000000000ull,
                                          100000000000000000ull,
                                          1000000000000000000ull,
                                          10000000000000000000ull};

// Reads the common short decimals ("-12.5", "3e4") without the general algorithm: a mantissa
// of at most 15 digits and a power of ten up to 22 are both exact doubles, so one
// multiplication or division rounds exactly as the general reader would. False when the text
// is not of that kind (the general reader then decides).
bool fast_decimal(std::string_view text, double& value) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = *p == '-';
  if (negative) ++p;
  uint64_t mantissa = 0;  // wraps past 19 digits, but more than 15 are refused below
  const char* const first = p;
  for (unsigned d; p < end && (d = static_cast<unsigned>(*p - '0')) < 10; ++p) {
    mantissa = mantissa * 10 + d;
  }
  int digits = static_cast<int>(p - first), exponent = 0;
  if (p < end && *p == '.') {
    const char* const point = ++p;
    for (unsigned d; p < end && (d = static_cast<unsigned>(*p - '0')) < 10; ++p) {
      mantissa = mantissa * 10 + d;
    }
    exponent = -static_cast<int>(p - point);
    digits -= exponent;
  }
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    const bool minus = q < end && *q == '-';
    if (q < end && (*q == '-' || *q == '+')) ++q;
    int e = 0;
    if (q == end || end - q > 3) return false;  // no digits, or too many
    for (; q < end && is_digit(*q); ++q) e = e * 10 + (*q - '0');
    exponent += minus ? -e : e;
    p = q;
  }
  if (p != end || digits == 0 || digits > 15 || exponent < -22 || exponent > 22) return false;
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

// "00" to "99": the two digits of every number below 100, one table look-up per pair.
constexpr std::array<char, 200> make_digit_pairs() {
  std::array<char, 200> t{};
  for (int i = 0; i < 100; ++i) {
    t[static_cast<size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    t[static_cast<size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return t;
}
constexpr std::array<char, 200> kDigitPairs = make_digit_pairs();

void write_two(char* out, int64_t v) { std::memcpy(out, kDigitPairs.data() + 2 * v, 2); }

// Number of decimal digits of v (1 for 0). The bit length times 1233 / 4096 (just above
// log10 2) is the number of digits of 2^bits - 1, or one more; one comparison tells which.
// v | 1 has the digits of v, as no power of ten is odd.
int digit_count(uint64_t v) {
  v |= 1;
  const int bits = 64 - std::countl_zero(v);
  const int guess = (bits * 1233) >> 12;
  return guess + 1 - (v < kWholePowersOfTen[guess] ? 1 : 0);
}

// The eight decimal digits of v, leading zeros included, as a word of text (byte_words.h).
// Without a loop or a branch: the two halves of v go in 32-bit lanes, are split in 16-bit
// lanes of two digits and then in bytes of one. Each split divides by a multiplication and a
// shift that is exact for the values of its lane (below 10^4, then below 100).
// REQUIRES: v < 10^8.
uint64_t eight_digits(uint64_t v) {
  uint64_t x = (v / 10000) | ((v % 10000) << 32);
  const uint64_t hundreds = ((x * 10486) >> 20) & 0x0000007F0000007Full;  // x / 100 per lane
  x = hundreds | ((x - 100 * hundreds) << 16);
  const uint64_t tens = ((x * 103) >> 10) & 0x000F000F000F000Full;  // x / 10 per lane
  x = tens | ((x - 10 * tens) << 8);
  return x + kEachByte * '0';
}

// Writes the last n decimal digits of v (leading zeros included) at out, eight bytes at a
// time: up to 8 bytes past the last of them may be written too. REQUIRES: v < 10^16, and
// 1 <= n <= 16 with v < 10^n.
void write_digits(uint64_t v, int n, char* out) {
  constexpr uint64_t kTenToEight = 100000000;
  if (n <= 8) {
    store_word(out, eight_digits(v) >> (8 * (8 - n)));
    return;
  }
  store_word(out, eight_digits(v / kTenToEight) >> (8 * (16 - n)));
  store_word(out + n - 8, eight_digits(v % kTenToEight));
}

// Writes v in plain digits, as std::to_chars would, and gives the length.
// REQUIRES: |v| < 10^16.
int write_whole(int64_t v, char* out) {
  const int sign = v < 0 ? 1 : 0;
  const uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  const int n = digit_count(magnitude);
  out[0] = '-';  // overwritten by the first digit when v is not negative
  write_digits(magnitude, n, out + sign);
  return sign + n;
}

int write_date(int64_t days, char* out) {
  formats::CivilDate d = iso_civil_from_days(days);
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
// REQUIRES: [low, high] lies within the range of int64_t, so that the cast is exact there.
bool whole_in(double v, double low, double high) {
  return v >= low && v <= high && v == static_cast<double>(static_cast<int64_t>(v)) && !(v == 0.0 && std::signbit(v));
}

// std::llround without the library call: the nearest whole number, halves away from zero.
// REQUIRES: |x| < 2^53. x minus its truncation is exact (the two are within a factor of two,
// or the truncation is 0), so the comparison with one half is too.
int64_t round_half_away(double x) {
  int64_t whole = static_cast<int64_t>(x);
  const double rest = x - static_cast<double>(whole);
  if (rest >= 0.5) ++whole;
  if (rest <= -0.5) --whole;
  return whole;
}

// Writes v with at most kMaxShortDecimals decimals ("12.25", "0.0001") when such a text reads
// back to v (fast_decimal computes exactly m / 10^k, the check below); the fewest decimals that
// do are the shortest text. Gives 0 when v needs more.
constexpr int kMaxShortDecimals = 6;
int format_short_fraction(double v, char* out) {
  if (v == 0.0 || !(std::fabs(v) < 1e9)) return 0;
  for (int k = 1; k <= kMaxShortDecimals; ++k) {
    const int64_t m = round_half_away(v * kPowersOfTen[k]);  // |m| < 10^15
    if (static_cast<double>(m) / kPowersOfTen[k] != v) continue;
    const int sign = m < 0 ? 1 : 0;
    const uint64_t magnitude = static_cast<uint64_t>(m < 0 ? -m : m);
    const int n = std::max(digit_count(magnitude), k + 1);  // leading zeros, as in 0.0001
    char* const digits = out + sign;
    out[0] = '-';  // overwritten by the first digit when v is positive
    // All the digits, then the decimals again one place on (the last k of the eight lowest
    // digits), then the point in between.
    const uint64_t lowest = eight_digits(magnitude % 100000000);
    if (n <= 8) {
      store_word(digits, lowest >> (8 * (8 - n)));
    } else {
      write_digits(magnitude, n, digits);
    }
    store_word(digits + n - k + 1, lowest >> (8 * (8 - k)));
    digits[n - k] = '.';
    return sign + n + 1;
  }
  return 0;
}

// The decimals of a second that a time may show: with nine, every day with a part of a day at
// least 256 days from 1960-01-01 (where the last bit of a day number is 5.7e-14 of a day, 5
// nanoseconds) has a text that reads back to it, and so has every datetime from 1960-09-13 on
// (its last bit at least 1.9e-9 of a second); a time of day with more bits is written as a number.
constexpr int kMaxSecondDecimals = 9;

CellForm parse_cell(std::string_view text, double& value);
CellForm parse_date_cell(std::string_view text, double& value);

// The day (none for a time of day) and the seconds into it that a value of `kind` stands for.
// Any rounding of the seconds is caught by the reading back.
void split_time(double v, TimeKind kind, int64_t& day, double& seconds) {
  if (kind == TimeKind::date) {
    const double whole = std::floor(v);
    day = static_cast<int64_t>(whole);
    seconds = (v - whole) * kSecondsPerDay;
  } else if (kind == TimeKind::datetime) {
    day = static_cast<int64_t>(std::floor(v / kSecondsPerDay));
    seconds = v - static_cast<double>(day) * kSecondsPerDay;
  } else {
    day = 0;
    seconds = v;
  }
}

// True when text reads back, in a column of `kind`, as v in the form a time with decimals of a
// second is written in.
bool reads_back(std::string_view text, TimeKind kind, double v) {
  double back = 0.0;
  const CellForm form = kind == TimeKind::date ? parse_date_cell(text, back) : parse_cell(text, back);
  const CellForm wanted = kind == TimeKind::time ? CellForm::iso_time : CellForm::iso_datetime;
  return form == wanted && std::bit_cast<uint64_t>(back) == std::bit_cast<uint64_t>(v);
}

// Writes a time that is not a whole number of seconds (or a date with a part of a day) with the
// fewest decimals of a second that read back to v: a date as "YYYY-MM-DD HH:MM:SS.fff" (the
// blank in place of the T is what spreadsheets take for a date and time), a datetime as
// "YYYY-MM-DDTHH:MM:SS.fff", a time of day as "HH:MM:SS.fff". Gives 0 when no text of up to
// nine decimals reads back (v is then written as a number). REQUIRES: v within the range of its
// ISO form.
int write_time_with_decimals(double v, TimeKind kind, char* out) {
  int64_t day = 0;
  double seconds = 0.0;
  split_time(v, kind, day, seconds);
  const int64_t seconds_limit = kind == TimeKind::time ? static_cast<int64_t>(kTimeLimitSeconds) : kSecondsPerDay;
  for (int k = 0; k <= kMaxSecondDecimals; ++k) {
    const auto units = static_cast<int64_t>(std::round(seconds * kPowersOfTen[k]));
    const auto per_second = static_cast<int64_t>(kWholePowersOfTen[k]);
    if (units >= seconds_limit * per_second) continue;  // the next day
    int n = 0;
    if (kind != TimeKind::time) {
      n = write_date(day, out);
      out[n++] = kind == TimeKind::date ? ' ' : 'T';
    }
    n += write_clock(units / per_second, out + n);
    if (k > 0) {
      out[n++] = '.';
      write_digits(static_cast<uint64_t>(units % per_second), k, out + n);
      n += k;
    }
    if (reads_back(std::string_view(out, static_cast<size_t>(n)), kind, v)) return n;
  }
  return 0;
}

int format_iso(double v, TimeKind kind, char* out) {
  const double first = static_cast<double>(kFirstIsoDay), last = static_cast<double>(kLastIsoDay);
  switch (kind) {
    case TimeKind::date:
      if (whole_in(v, first, last)) return write_date(static_cast<int64_t>(v), out);
      if (v > first && v < last + 1) return write_time_with_decimals(v, kind, out);
      break;
    case TimeKind::datetime:
      if (whole_in(v, first * kSecondsPerDay, (last + 1) * kSecondsPerDay - 1)) {
        int64_t s = static_cast<int64_t>(v);
        int64_t days = (s >= 0 ? s : s - (kSecondsPerDay - 1)) / kSecondsPerDay;
        int n = write_date(days, out);
        out[n] = 'T';
        return n + 1 + write_clock(s - days * kSecondsPerDay, out + n + 1);
      }
      if (v > first * kSecondsPerDay && v < (last + 1) * kSecondsPerDay) return write_time_with_decimals(v, kind, out);
      break;
    case TimeKind::time:
      if (whole_in(v, 0.0, kTimeLimitSeconds - 1)) return write_clock(static_cast<int64_t>(v), out);
      if (v > 0.0 && v < kTimeLimitSeconds) return write_time_with_decimals(v, kind, out);
      break;
    case TimeKind::none: break;
  }
  return 0;
}

// Every accepted form, for a text that the short routines declined.
CellForm parse_general(std::string_view text, double& value) {
  text = trim_blanks(text);
  if (text.empty()) {
    value = missing_value('.');
    return CellForm::missing;
  }
  if (text[0] == '.' && (text.size() == 1 || !is_digit(text[1]))) return parse_missing(text, value);
  if (fast_decimal(text, value)) return CellForm::number;
  if (may_be_iso(text)) {
    CellForm form = parse_iso(text, value);
    if (form != CellForm::not_numeric) return form;
  }
  return parse_number(text, value);
}

// The writer's own forms first, each of which is a text of no other form (nor of one with
// blanks around it, or of a missing value); then the general reader.
CellForm parse_cell(std::string_view text, double& value) {
  if (text.size() >= 10 && text[4] == '-') {  // may be an ISO date or datetime
    const CellForm form = word_iso(text, value);
    if (form != CellForm::not_numeric) return form;
  } else if (!text.empty() && fast_decimal(text, value)) {
    return CellForm::number;
  }
  return parse_general(text, value);
}

// In a date column a date with a time of day counts days; every other text reads as anywhere.
CellForm parse_date_cell(std::string_view text, double& value) {
  int64_t days = 0;
  double seconds = 0.0;
  if (parse_date_and_clock(trim_blanks(text), days, seconds)) {
    value = days_with_time_of_day(days, seconds);
    return CellForm::iso_datetime;
  }
  return parse_cell(text, value);
}

}  // namespace

CellForm parse_numeric_cell(std::string_view text, double& value, TimeKind kind) {
  return kind == TimeKind::date ? parse_date_cell(text, value) : parse_cell(text, value);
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
    return write_whole(static_cast<int64_t>(value), out);
  }
  int n = format_short_fraction(value, out);
  if (n > 0) return n;
  auto [end, ec] = std::to_chars(out, out + kMaxNumericCellLength, value);
  return ec == std::errc() ? static_cast<int>(end - out) : 0;
}

}  // namespace qor::data
