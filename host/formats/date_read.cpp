// Implements reading dates, datetimes and times from text (see date_read.h for the forms).
// Each reader walks the text once with a small scanner and accepts it only when every
// character has been used.
#include "host/formats/date_read.h"

#include <cctype>
#include <cstdint>
#include <string>

#include "host/data/missing_value.h"
#include "host/formats/calendar_names.h"
#include "host/formats/civil_date.h"
#include "host/formats/date_services.h"
#include "host/formats/number_read.h"

namespace qor::formats {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

struct Scanner {
  std::string_view s;
  size_t pos = 0;

  bool at_end() const { return pos >= s.size(); }
  char peek() const { return at_end() ? '\0' : s[pos]; }

  bool accept(char c) {
    if (at_end() || std::toupper(static_cast<unsigned char>(s[pos])) != c) return false;
    ++pos;
    return true;
  }

  // Reads `min` to `max` digits into *value; false (nothing used) when fewer than `min`.
  bool digits(int min, int max, int* value, int* count = nullptr) {
    int n = 0;
    int v = 0;
    while (n < max && pos + static_cast<size_t>(n) < s.size() && is_digit(s[pos + static_cast<size_t>(n)])) {
      v = v * 10 + (s[pos + static_cast<size_t>(n)] - '0');
      ++n;
    }
    if (n < min) return false;
    pos += static_cast<size_t>(n);
    *value = v;
    if (count != nullptr) *count = n;
    return true;
  }

  // An optional separator between date parts.
  bool separator() {
    char c = peek();
    if (c == '-' || c == '/' || c == '.' || c == ' ') {
      ++pos;
      return true;
    }
    return false;
  }

  bool month_abbreviation(int* month) {
    if (s.size() - pos < 3 || at_end()) return false;
    std::string word;
    for (size_t i = 0; i < 3; ++i) word += static_cast<char>(std::toupper(static_cast<unsigned char>(s[pos + i])));
    for (int m = 1; m <= 12; ++m) {
      if (kMonthAbbreviations[m] == word) {
        *month = m;
        pos += 3;
        return true;
      }
    }
    return false;
  }

  // A year of two, four or five digits; two digits are expanded. Five digits reach the years
  // 10000 to 19999 of the date range, so that such a date reads as the date it names (and is
  // refused for its range where a caller cannot keep it) rather than as a broken text.
  bool year(int* year) {
    size_t start = pos;
    int count = 0;
    if (!digits(2, 5, year, &count)) return false;
    if (count == 3 || is_digit(peek())) {
      pos = start;
      return false;
    }
    if (count == 2) *year = expand_two_digit_year(*year);
    return true;
  }
};

// The day number of a date, or the status that says why there is none.
ReadStatus make_day(int year, int month, int day, int64_t* n) {
  if (!civil_date_valid(year, month, day)) return ReadStatus::kOutOfRange;
  *n = days_from_civil(year, month, day);
  if (*n < kFirstDay || *n > kLastDay) return ReadStatus::kOutOfRange;
  return ReadStatus::kOk;
}

bool looks_iso(std::string_view s, size_t pos) {
  if (s.size() < pos + 5) return false;
  for (size_t i = pos; i < pos + 4; ++i) {
    if (!is_digit(s[i])) return false;
  }
  return s[pos + 4] == '-';
}

// A date in either written form at the scanner's position.
ReadStatus scan_date(Scanner& in, int64_t* day_number) {
  int y = 0;
  int m = 0;
  int d = 0;
  if (looks_iso(in.s, in.pos)) {
    if (!in.digits(4, 4, &y) || !in.accept('-') || !in.digits(1, 2, &m) || !in.accept('-') || !in.digits(1, 2, &d)) {
      return ReadStatus::kInvalid;
    }
  } else {
    if (!in.digits(1, 2, &d)) return ReadStatus::kInvalid;
    in.separator();
    if (!in.month_abbreviation(&m)) return ReadStatus::kInvalid;
    in.separator();
    if (!in.year(&y)) return ReadStatus::kInvalid;
  }
  return make_day(y, m, d, day_number);
}

// h:mm[:ss[.fff]] at the scanner's position, in seconds.
ReadStatus scan_clock(Scanner& in, double* seconds) {
  int hours = 0;
  int minutes = 0;
  int whole_seconds = 0;
  if (!in.digits(1, 7, &hours) || !in.accept(':') || !in.digits(1, 2, &minutes)) {
    return ReadStatus::kInvalid;
  }
  double fraction = 0;
  if (in.accept(':')) {
    if (!in.digits(1, 2, &whole_seconds)) return ReadStatus::kInvalid;
    if (in.accept('.')) {
      double scale = 0.1;
      size_t start = in.pos;
      for (; !in.at_end() && is_digit(in.peek()); ++in.pos, scale /= 10) fraction += (in.peek() - '0') * scale;
      if (in.pos == start) return ReadStatus::kInvalid;
    }
  }
  if (minutes > 59 || whole_seconds > 59) return ReadStatus::kOutOfRange;
  *seconds = hours * 3600.0 + minutes * 60.0 + whole_seconds + fraction;
  return ReadStatus::kOk;
}

// Runs a reader over the trimmed text: missing marks read as missing; otherwise the reader
// must use every character.
template <typename Reader>
ReadStatus read_whole(std::string_view text, double* value, Reader reader) {
  std::string_view s = trim_text(text);
  if (read_missing_mark(s, value)) return ReadStatus::kOk;
  *value = data::missing_value();
  Scanner in{s};
  double v = 0;
  ReadStatus status = reader(in, &v);
  if (status == ReadStatus::kOk && !in.at_end()) status = ReadStatus::kInvalid;
  if (status == ReadStatus::kOk) *value = v;
  return status;
}

ReadStatus scan_date_value(Scanner& in, double* days) {
  int64_t n = 0;
  ReadStatus status = scan_date(in, &n);
  *days = static_cast<double>(n);
  return status;
}

// Three numeric parts in `order`, either packed as 6 or 8 digits or with separators.
ReadStatus scan_ordered_date(Scanner& in, DateOrder order, double* days) {
  bool packed = in.s.find_first_not_of("0123456789") == std::string_view::npos;
  if (packed && in.s.size() != 6 && in.s.size() != 8) return ReadStatus::kInvalid;
  int packed_year_digits = static_cast<int>(in.s.size()) - 4;
  bool year_first = order == DateOrder::kYearMonthDay;
  int parts[3] = {0, 0, 0};  // in reading order
  for (int i = 0; i < 3; ++i) {
    if (i > 0 && !packed && !in.separator()) return ReadStatus::kInvalid;
    bool is_year = year_first ? i == 0 : i == 2;
    bool ok = false;
    if (!is_year) {
      ok = in.digits(packed ? 2 : 1, 2, &parts[i]);
    } else if (!packed) {
      ok = in.year(&parts[i]);
    } else {
      ok = in.digits(packed_year_digits, packed_year_digits, &parts[i]);
      if (packed_year_digits == 2) parts[i] = expand_two_digit_year(parts[i]);
    }
    if (!ok) return ReadStatus::kInvalid;
  }
  int y = year_first ? parts[0] : parts[2];
  int m = order == DateOrder::kDayMonthYear ? parts[1] : (year_first ? parts[1] : parts[0]);
  int d = order == DateOrder::kDayMonthYear ? parts[0] : (year_first ? parts[2] : parts[1]);
  int64_t n = 0;
  ReadStatus status = make_day(y, m, d, &n);
  *days = static_cast<double>(n);
  return status;
}

}  // namespace

int expand_two_digit_year(int yy) {
  int century = kTwoDigitYearBase / 100 * 100;
  int year = century + yy;
  return year < kTwoDigitYearBase ? year + 100 : year;
}

ReadStatus read_date_text(std::string_view text, double* days) { return read_whole(text, days, scan_date_value); }

ReadStatus read_time_text(std::string_view text, double* seconds) {
  return read_whole(text, seconds, [](Scanner& in, double* v) {
    bool negative = in.accept('-');
    if (!negative) in.accept('+');
    ReadStatus status = scan_clock(in, v);
    if (negative) *v = -*v;
    return status;
  });
}

ReadStatus read_datetime_text(std::string_view text, double* seconds) {
  return read_whole(text, seconds, [](Scanner& in, double* v) {
    int64_t day = 0;
    ReadStatus status = scan_date(in, &day);
    if (status != ReadStatus::kOk) return status;
    if (!in.accept(':') && !in.accept('T') && !in.accept(' ')) return ReadStatus::kInvalid;
    double clock = 0;
    status = scan_clock(in, &clock);
    if (status == ReadStatus::kOk && clock >= static_cast<double>(kSecondsPerDay)) {
      status = ReadStatus::kOutOfRange;  // the time of a datetime is a time of day
    }
    *v = static_cast<double>(day * kSecondsPerDay) + clock;
    return status;
  });
}

ReadStatus read_ordered_date_text(std::string_view text, DateOrder order, double* days) {
  return read_whole(text, days, [order](Scanner& in, double* v) { return scan_ordered_date(in, order, v); });
}

ReadStatus read_monyy_text(std::string_view text, double* days) {
  return read_whole(text, days, [](Scanner& in, double* v) {
    int m = 0;
    int y = 0;
    if (!in.month_abbreviation(&m)) return ReadStatus::kInvalid;
    in.separator();
    if (!in.year(&y)) return ReadStatus::kInvalid;
    int64_t n = 0;
    ReadStatus status = make_day(y, m, 1, &n);
    *v = static_cast<double>(n);
    return status;
  });
}

ReadStatus read_yyq_text(std::string_view text, double* days) {
  return read_whole(text, days, [](Scanner& in, double* v) {
    int y = 0;
    int q = 0;
    if (!in.year(&y) || !in.accept('Q') || !in.digits(1, 1, &q)) return ReadStatus::kInvalid;
    if (q < 1 || q > 4) return ReadStatus::kOutOfRange;
    int64_t n = 0;
    ReadStatus status = make_day(y, 3 * q - 2, 1, &n);
    *v = static_cast<double>(n);
    return status;
  });
}

ReadStatus read_julian_text(std::string_view text, double* days) {
  return read_whole(text, days, [](Scanner& in, double* v) {
    size_t size = in.s.size();
    if ((size != 5 && size != 7) || in.s.find_first_not_of("0123456789") != std::string_view::npos) {
      return ReadStatus::kInvalid;
    }
    int y = 0;
    int day_of_year = 0;
    in.digits(static_cast<int>(size) - 3, static_cast<int>(size) - 3, &y);
    in.digits(3, 3, &day_of_year);
    if (size == 5) y = expand_two_digit_year(y);
    int64_t first = 0;
    ReadStatus status = make_day(y, 1, 1, &first);
    int64_t last = days_from_civil(y, 12, 31);
    if (status == ReadStatus::kOk && (day_of_year < 1 || first + day_of_year - 1 > last)) {
      status = ReadStatus::kOutOfRange;
    }
    *v = static_cast<double>(first + day_of_year - 1);
    return status;
  });
}

}  // namespace qor::formats
