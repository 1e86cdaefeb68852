// Implements the rendering of dates by the date formats (see date_text.h for the layouts).
#include "host/formats/date_text.h"

#include <cmath>
#include <string_view>

#include "host/formats/calendar_names.h"
#include "host/formats/civil_date.h"
#include "host/formats/date_services.h"
#include "host/formats/number_text.h"

namespace qor::formats {
namespace {

// The parts of one day that the layouts use.
struct DayParts {
  CivilDate date;
  int weekday;      // 0 Sunday .. 6 Saturday
  int day_of_year;  // 1..366
};

DayParts day_parts(int64_t n) {
  DayParts p;
  p.date = civil_from_days(n);
  p.weekday = weekday_of_days(n);
  // The day's number minus that of 1 January of its year, plus one: 1 March 2027 is 59 days after
  // 1 January, giving 60, as in JULIAN 2027060.
  p.day_of_year = static_cast<int>(n - days_from_civil(p.date.year, 1, 1)) + 1;
  return p;
}

// n as at least `digits` digits, zero-padded.
std::string padded(int64_t n, int digits) {
  std::string s = std::to_string(n);
  // Only shorter numbers get zeros; longer ones stay whole, so padded(2027, 2) is "2027" and the
  // caller's width check decides.
  if (static_cast<int>(s.size()) < digits) s.insert(0, static_cast<size_t>(digits) - s.size(), '0');
  return s;
}

// 2027 gives "27" and 2005 gives "05"; the century is dropped, not expanded.
std::string two_digit_year(int year) { return padded(year % 100, 2); }

std::string title_abbreviation(std::string_view name) { return std::string(name.substr(0, 3)); }

std::string cut(std::string_view text, int width) { return std::string(text.substr(0, static_cast<size_t>(width))); }

std::string date_layout(const DayParts& p, int width) {
  std::string dd = padded(p.date.day, 2);
  std::string mon(kMonthAbbreviations[p.date.month]);
  // Thresholds follow the DATE table: 5-6 day and month, 7-8 add a two-digit year, 9-10 a
  // four-digit year, wider adds the dashes.
  if (width <= 6) return dd + mon;
  if (width <= 8) return dd + mon + two_digit_year(p.date.year);
  if (width <= 10) return dd + mon + std::to_string(p.date.year);
  return dd + "-" + mon + "-" + std::to_string(p.date.year);
}

// YYMMDD, MMDDYY and DDMMYY: three parts in `order`, the year first or last.
std::string ordered_layout(const DayParts& p, FormatId id, int width) {
  // Only YYMMDD puts the year first and uses '-'; MMDDYY and DDMMYY use '/' and differ only in
  // whether month or day leads.
  bool year_first = id == FormatId::kYymmdd;
  char sep = year_first ? '-' : '/';
  std::string mm = padded(p.date.month, 2);
  std::string dd = padded(p.date.day, 2);
  std::string first = year_first ? two_digit_year(p.date.year) : (id == FormatId::kMmddyy ? mm : dd);
  std::string second = year_first ? mm : (id == FormatId::kMmddyy ? dd : mm);
  std::string third = year_first ? dd : two_digit_year(p.date.year);
  if (width <= 3) return first;
  if (width == 4) return first + second;
  if (width == 5) return first + sep + second;
  // Widths 6-7 drop the separators to fit six digits, so 1 March 2027 with MMDDYY gives 030127,
  // and 8-9 give 03/01/27.
  if (width <= 7) return first + second + third;
  if (width <= 9) return first + sep + second + sep + third;
  std::string year = std::to_string(p.date.year);
  // From width 10 the year is written in full, in its own position: 2027-03-01 for YYMMDD,
  // 03/01/2027 for MMDDYY.
  return year_first ? year + sep + mm + sep + dd : first + sep + second + sep + year;
}

std::string mmyy_layout(const DayParts& p, char separator, int width) {
  std::string mm = padded(p.date.month, 2);
  // Separator 0 is the MMYYN form; the full year needs one column less there, so width 6 gives
  // 032027, while 03/2027 needs 7.
  std::string sep = separator == 0 ? "" : std::string(1, separator);
  bool long_year = separator == 0 ? width >= 6 : width >= 7;
  return mm + sep + (long_year ? std::to_string(p.date.year) : two_digit_year(p.date.year));
}

std::string weekdate_layout(const DayParts& p, int width) {
  std::string_view weekday = kWeekdayNames[p.weekday];
  std::string_view month = kMonthNames[p.date.month];
  std::string day = std::to_string(p.date.day);
  // Narrow widths show the weekday alone, first as its three-letter form, then in full from width
  // 9.
  if (width <= 8) return title_abbreviation(weekday);
  if (width <= 14) return std::string(weekday);
  std::string short_form = title_abbreviation(weekday) + ", " + title_abbreviation(month) + " " + day + ", ";
  // Widths 15-16 give "Mon, Mar 1, 27"; the day number is not padded, so its length varies within
  // the width.
  if (width <= 16) return short_form + two_digit_year(p.date.year);
  if (width <= 28) return short_form + std::to_string(p.date.year);
  return std::string(weekday) + ", " + std::string(month) + " " + day + ", " + std::to_string(p.date.year);
}

std::string worddate_layout(const DayParts& p, int width) {
  std::string_view month = kMonthNames[p.date.month];
  std::string rest(1, ' ');  // appended: GCC 12 at -O3 warns falsely about " " + a temporary
  rest += std::to_string(p.date.day);
  rest += ", ";
  rest += std::to_string(p.date.year);
  // Below width 12 only the month's three letters fit; up to 17 the full date follows them, and
  // from 18 the month is written in full.
  if (width <= 11) return title_abbreviation(month);
  if (width <= 17) return title_abbreviation(month) + rest;
  return std::string(month) + rest;
}

std::string layout(const FormatSpec& spec, const DayParts& p, int width) {
  const CivilDate& d = p.date;
  switch (spec.id) {
    case FormatId::kDate: return date_layout(p, width);
    case FormatId::kMonyy:
      return std::string(kMonthAbbreviations[d.month]) + (width <= 6 ? two_digit_year(d.year) : std::to_string(d.year));
    case FormatId::kYyq:
      // (month - 1) / 3 + 1 maps months 1-3 to quarter 1 and 4-6 to quarter 2, e.g. March gives
      // 2027Q1.
      return (width <= 5 ? two_digit_year(d.year) : std::to_string(d.year)) + "Q" +
             std::to_string((d.month - 1) / 3 + 1);
    case FormatId::kYymmdd:
    case FormatId::kMmddyy:
    case FormatId::kDdmmyy: return ordered_layout(p, spec.id, width);
    case FormatId::kMmyy: return mmyy_layout(p, spec.separator, width);
    case FormatId::kWeekdate: return weekdate_layout(p, width);
    case FormatId::kWorddate: return worddate_layout(p, width);
    case FormatId::kDowname: return cut(kWeekdayNames[p.weekday], width);
    case FormatId::kMonname: return cut(kMonthNames[d.month], width);
    case FormatId::kDay: return std::to_string(d.day);
    // weekday counts from 0 for Sunday, so adding one makes Sunday 1 and Saturday 7.
    case FormatId::kWeekday: return std::to_string(p.weekday + 1);
    case FormatId::kMonth: return std::to_string(d.month);
    case FormatId::kYear: return width <= 3 ? two_digit_year(d.year) : std::to_string(d.year);
    case FormatId::kQtr: return std::to_string((d.month - 1) / 3 + 1);
    case FormatId::kJulian:
      return (width <= 6 ? two_digit_year(d.year) : std::to_string(d.year)) + padded(p.day_of_year, 3);
    default: return std::string(static_cast<size_t>(width) + 1, '*');  // no date format: too wide, so stars
  }
}

}  // namespace

std::optional<int64_t> floor_to_unit(double x) {
  constexpr double kLimit = 4611686018427387904.0;  // 2^62
  // The limit keeps the later cast to int64_t from overflowing; a NaN also fails this test,
  // because every comparison with NaN is false.
  if (!(std::fabs(x) < kLimit)) return std::nullopt;
  double nearest = std::nearbyint(x);
  // The tolerance is relative, at least 1e-12: for 0.99999999999999989 the nearest whole number 1
  // lies about 1.1e-16 above it and is taken, while 0.9999 is 1e-4 short and floors to 0.
  double tolerance = 1e-12 * std::fmax(1.0, std::fabs(x));
  // Only a whole number above x is considered; a value just above a whole number already floors to
  // it.
  if (nearest > x && nearest - x <= tolerance) return static_cast<int64_t>(nearest);
  return static_cast<int64_t>(std::floor(x));
}

std::string day_month_year_text(int64_t day_number, bool four_digit_year) {
  // Width 9 selects the four-digit-year branch of date_layout and width 7 the two-digit one, both
  // without dashes.
  return date_layout(day_parts(day_number), four_digit_year ? 9 : 7);
}

std::string render_date(const FormatSpec& spec, double days, int width) {
  std::optional<int64_t> day = floor_to_unit(days);
  // A day outside the host's range gives stars directly, without building a layout.
  if (!day || *day < kFirstDay || *day > kLastDay) return std::string(static_cast<size_t>(width), '*');
  return fit_or_stars(layout(spec, day_parts(*day), width), width);
}

}  // namespace qor::formats
