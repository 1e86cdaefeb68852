// Tests rendering values with formats: one table per family of (value, format, width,
// decimals, expected text), plus missing values, bad widths and character values.
#include "host/formats/format_render.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "host/data/missing_value.h"
#include "host/formats/date_services.h"

namespace qor::formats {
namespace {

// One row of a render table: the value, the format name as a program writes it, overrides for
// width and decimals, and the exact text expected, including the leading blanks from right
// justification.
struct RenderCase {
  double value;
  const char* format;  // a format name, parsed as a program would write it
  int width;           // 0: the name's width or the default
  int decimals;        // -1: the name's decimals
  const char* expected;
};

// Parses the name as a format, renders with the row's overrides and compares the whole text. The
// trace labels a failing row with its format, width and value, since every row runs through this
// one function. A failed parse returns before rendering.
void check(const RenderCase& c) {
  SCOPED_TRACE(std::string(c.format) + " width " + std::to_string(c.width) + " of " + std::to_string(c.value));
  FormatSpec spec;
  ASSERT_EQ(parse_format_name(c.format, FormatKind::kFormat, &spec), LookupStatus::kOk);
  std::string out;
  EXPECT_EQ(render_value(spec, c.value, c.width, c.decimals, &out), RenderStatus::kOk);
  EXPECT_EQ(out, c.expected);
}

const double k1Mar2027 = 24531;                            // a Monday
// Datetimes count seconds: 24531 days times 86400, plus 30600 seconds, which is 8 hours of 3600
// seconds and 30 minutes of 60.
const double k1Mar2027At0830 = k1Mar2027 * 86400 + 30600;  // 08:30:00 that day

// Plain numbers are right-justified in the width and rounded half away from zero on the decimal
// text. A value too wide for its decimals drops decimal places first and then goes to E notation.
// One that cannot fit at all gives stars. For example, 12345.678 in 7.2 keeps one decimal,
// "12345.7", 123456 in width 4 becomes " 1E5", and 12 in width 1 is "*".
TEST(FormatRender, PlainNumbers) {
  const RenderCase cases[] = {
      {1234.5, "8.2", 0, -1, " 1234.50"},
      {2.675, "6.2", 0, -1, "  2.68"},   // binary 2.67499.. rounds as written
      {-1.5, "5.", 0, -1, "   -2"},      // half away from zero
      {-0.001, "6.2", 0, -1, "  0.00"},  // no sign on a zero
      {0, "F", 0, -1, "           0"},   // default width 12
      {7, "F", 7, 0, "      7"},
      {1.25, "F", 7, 2, "   1.25"},
      {12345.678, "8.2", 0, -1, "12345.68"},
      {12345.678, "7.2", 0, -1, "12345.7"},  // too wide: BEST keeps what fits
      {123456, "4.", 0, -1, " 1E5"},
      {1e10, "5.2", 0, -1, " 1E10"},
      {12, "1.", 0, -1, "*"},
      {2.5, "16.", 0, 2, "            2.50"},
  };
  for (const RenderCase& c : cases) check(c);
}

// BEST keeps the most significant digits that fit the width and trims trailing zeros and float
// noise, so 0.1+0.2 shows as 0.3. It switches to an exponent for very large or very small
// magnitudes. The sign takes a column, so -DBL_MAX keeps one mantissa digit fewer than DBL_MAX in
// the same width 12.
TEST(FormatRender, Best) {
  const RenderCase cases[] = {
      {1.0 / 3, "BEST12.", 0, -1, "0.3333333333"},
      {0.1 + 0.2, "BEST12.", 0, -1, "         0.3"},
      {123456789012345.0, "BEST12.", 0, -1, "1.2345679E14"},
      {1e20, "BEST12.", 0, -1, "        1E20"},
      {1.234e-10, "BEST12.", 0, -1, "   1.234E-10"},
      {-1.5e-5, "BEST6.", 0, -1, " -2E-5"},
      {1000, "BEST3.", 0, -1, "1E3"},
      {1234567.891, "BEST8.", 0, -1, " 1234568"},
      {DBL_MAX, "BEST12.", 0, -1, "1.797693E308"},
      {-DBL_MAX, "BEST12.", 0, -1, "-1.79769E308"},
      {5, "BEST1.", 0, -1, "5"},
      {42, "BEST", 0, -1, "          42"},
      // A name the host keeps but cannot render: w.d with decimals, BEST without.
      {1234.5, "COMMA10.2", 0, -1, "   1234.50"},
      {2.5, "FOO", 0, -1, "         2.5"},
  };
  for (const RenderCase& c : cases) check(c);
}

// The width picks the date layout. DATE7 gives a two-digit year, DATE9 four digits, DATE5 only day
// and month, and DATE11 adds dashes; DATE10 pads on the left. Fractions of a day floor toward the
// earlier day, so -0.5 is 31DEC1959, yet a value 1e-13 below a day boundary counts as that day.
// Values whose text cannot fit the width fill it with stars.
TEST(FormatRender, Dates) {
  const RenderCase cases[] = {
      {k1Mar2027, "DATE7.", 0, -1, "01MAR27"},
      {k1Mar2027, "DATE9.", 0, -1, "01MAR2027"},
      {k1Mar2027, "DATE", 0, -1, "01MAR27"},
      {k1Mar2027, "DATE5.", 0, -1, "01MAR"},
      {k1Mar2027, "DATE10.", 0, -1, " 01MAR2027"},
      {k1Mar2027, "DATE11.", 0, -1, "01-MAR-2027"},
      {k1Mar2027, "DATE", 9, 2, "01MAR2027"},  // no decimals on days
      {0, "DATE9.", 0, -1, "01JAN1960"},
      {-1, "DATE9.", 0, -1, "31DEC1959"},
      {-0.5, "DATE9.", 0, -1, "31DEC1959"},
      {k1Mar2027 + 0.9, "DATE9.", 0, -1, "01MAR2027"},
      {k1Mar2027 - 1e-13, "DATE9.", 0, -1, "01MAR2027"},  // a rounding error below the day
      {1e9, "DATE9.", 0, -1, "*********"},
      {kFirstDay, "DATE9.", 0, -1, "01JAN1582"},
      {kLastDay, "DATE11.", 0, -1, "***********"},  // a five-digit year does not fit
      {k1Mar2027, "MONYY5.", 0, -1, "MAR27"},
      {k1Mar2027, "MONYY7.", 0, -1, "MAR2027"},
      {k1Mar2027, "YYQ", 0, -1, "27Q1"},
      {k1Mar2027, "YYQ6.", 0, -1, "2027Q1"},
      {k1Mar2027, "YYMMDD10.", 0, -1, "2027-03-01"},
      {k1Mar2027, "YYMMDD", 0, -1, "27-03-01"},
      {k1Mar2027, "YYMMDD6.", 0, -1, "270301"},
      {k1Mar2027, "YYMMDD2.", 0, -1, "27"},
      {k1Mar2027, "MMDDYY10.", 0, -1, "03/01/2027"},
      {k1Mar2027, "MMDDYY8.", 0, -1, "03/01/27"},
      {k1Mar2027, "MMDDYY5.", 0, -1, "03/01"},
      {k1Mar2027, "MMDDYY6.", 0, -1, "030127"},
      {k1Mar2027, "DDMMYY10.", 0, -1, "01/03/2027"},
      {k1Mar2027, "DDMMYY8.", 0, -1, "01/03/27"},
      {k1Mar2027, "MMYYS5.", 0, -1, "03/27"},
      {k1Mar2027, "MMYYD7.", 0, -1, "03-2027"},
      {k1Mar2027, "MMYY", 0, -1, "03M2027"},
      {k1Mar2027, "MMYYN", 0, -1, "032027"},
      {k1Mar2027, "WEEKDATE", 0, -1, "        Monday, March 1, 2027"},
      {k1Mar2027, "WEEKDATE17.", 0, -1, " Mon, Mar 1, 2027"},
      {k1Mar2027, "WEEKDATE15.", 0, -1, " Mon, Mar 1, 27"},
      {k1Mar2027, "WEEKDATE9.", 0, -1, "   Monday"},
      {k1Mar2027, "WEEKDATE3.", 0, -1, "Mon"},
      {k1Mar2027 + 2, "WEEKDATE", 0, -1, "     Wednesday, March 3, 2027"},
      {k1Mar2027, "WORDDATE", 0, -1, "     March 1, 2027"},
      {k1Mar2027, "WORDDATE12.", 0, -1, " Mar 1, 2027"},
      {k1Mar2027, "DOWNAME", 0, -1, "   Monday"},
      {k1Mar2027, "DOWNAME", 1, -1, "M"},
      {0, "DOWNAME3.", 0, -1, "Fri"},  // the epoch is a Friday
      {k1Mar2027, "MONNAME", 0, -1, "    March"},
      {k1Mar2027, "DAY", 2, -1, " 1"},
      {k1Mar2027, "WEEKDAY", 0, -1, "2"},
      {k1Mar2027, "MONTH", 0, -1, " 3"},
      {k1Mar2027, "YEAR", 0, -1, "2027"},
      {k1Mar2027, "YEAR2.", 0, -1, "27"},
      {k1Mar2027, "QTR", 0, -1, "1"},
      {k1Mar2027, "JULIAN7.", 0, -1, "2027060"},
      {k1Mar2027, "JULIAN", 0, -1, "27060"},
  };
  for (const RenderCase& c : cases) check(c);
}

// Narrower widths drop the seconds, then the minutes, then the hour, so DATETIME7 is the date
// alone. Decimals show fractions of a second. Whole seconds are truncated, yet a value 1e-9 short
// of midnight lands on the next day.
TEST(FormatRender, Datetimes) {
  const double t = k1Mar2027At0830;
  const RenderCase cases[] = {
      {t, "DATETIME16.", 0, -1, "01MAR27:08:30:00"},
      {t, "DATETIME", 0, -1, "01MAR27:08:30:00"},
      {t, "DATETIME18.", 0, -1, "01MAR2027:08:30:00"},
      {t, "DATETIME19.", 0, -1, " 01MAR2027:08:30:00"},
      {t, "DATETIME20.", 0, -1, "  01MAR2027:08:30:00"},
      {t, "DATETIME7.", 0, -1, "01MAR27"},
      {t, "DATETIME", 7, -1, "01MAR27"},
      {t, "DATETIME10.", 0, -1, "01MAR27:08"},
      {t, "DATETIME13.", 0, -1, "01MAR27:08:30"},
      {t, "DATETIME15.", 0, -1, "01MAR2027:08:30"},
      {t + 0.25, "DATETIME19.2", 0, -1, "01MAR27:08:30:00.25"},
      {t + 0.25, "DATETIME21.2", 0, -1, "01MAR2027:08:30:00.25"},
      {t + 59.9, "DATETIME18.", 0, -1, "01MAR2027:08:30:59"},  // seconds are truncated
      {-1, "DATETIME18.", 0, -1, "31DEC1959:23:59:59"},
      {86400 - 1e-9, "DATETIME18.", 0, -1, "02JAN1960:00:00:00"},  // rounding error at midnight
      {1e16, "DATETIME18.", 0, -1, "******************"},
  };
  for (const RenderCase& c : cases) check(c);
}

// Hours are not wrapped at 24 and carry no leading zero. Seconds are truncated, so 30599.7 shows
// 8:29:59. A width too narrow for the seconds drops them: 360000 seconds is 100 hours, shown as
// "100:00". Negatives keep a minus. MMSS counts total minutes, so 30600 seconds is 510 minutes.
TEST(FormatRender, Times) {
  const RenderCase cases[] = {
      {30600, "TIME8.", 0, -1, " 8:30:00"},
      {30600, "TIME", 0, -1, " 8:30:00"},
      {30600, "TIME5.", 0, -1, " 8:30"},
      {30600, "TIME2.", 0, -1, " 8"},
      {30600.25, "TIME11.2", 0, -1, " 8:30:00.25"},
      {30599.7, "TIME8.", 0, -1, " 8:29:59"},
      {360000, "TIME8.", 0, -1, "  100:00"},  // 100:00:00 does not fit: seconds dropped
      {-5400, "TIME8.", 0, -1, "-1:30:00"},
      {0, "TIME8.", 0, -1, " 0:00:00"},
      {30600, "HHMM", 0, -1, " 8:30"},
      {30600, "HHMM5.", 0, -1, " 8:30"},
      {30600, "HHMM2.", 0, -1, " 8"},
      {30600, "HOUR4.1", 0, -1, " 8.5"},
      {330, "MMSS", 0, -1, " 5:30"},
      {30600, "MMSS6.", 0, -1, "510:00"},
  };
  for (const RenderCase& c : cases) check(c);
}

// A missing value renders as its mark alone, right-justified in the format's width, in every
// family shown. The mark is "." for the ordinary missing value and the letter or underscore for
// special ones.
TEST(FormatRender, MissingValuesShowTheirMark) {
  const RenderCase cases[] = {
      {data::missing_value(), "8.2", 0, -1, "       ."},
      {data::missing_value('A'), "8.2", 0, -1, "       A"},
      {data::missing_value('_'), "BEST4.", 0, -1, "   _"},
      {data::missing_value(), "DATE9.", 0, -1, "        ."},
      {data::missing_value('Z'), "DATETIME16.", 0, -1, "               Z"},
      {data::missing_value(), "TIME8.", 0, -1, "       ."},
  };
  for (const RenderCase& c : cases) check(c);
}

// A width outside the format's accepted range gives kWidthOutOfRange. The output is stars across
// the requested width, or empty when that width is negative.
TEST(FormatRender, WidthOutOfRangeGivesStarsAndStatus) {
  FormatSpec spec;
  ASSERT_EQ(parse_format_name("DATE", FormatKind::kFormat, &spec), LookupStatus::kOk);
  std::string out;
  // DATE5 renders elsewhere, but 4 is below DATE's range.
  EXPECT_EQ(render_value(spec, k1Mar2027, 4, -1, &out), RenderStatus::kWidthOutOfRange);
  EXPECT_EQ(out, "****");
  ASSERT_EQ(parse_format_name("BEST", FormatKind::kFormat, &spec), LookupStatus::kOk);
  // Even a refused width of 40 is filled with 40 stars.
  EXPECT_EQ(render_value(spec, 1, 40, -1, &out), RenderStatus::kWidthOutOfRange);
  EXPECT_EQ(out, std::string(40, '*'));
  EXPECT_EQ(render_value(spec, 1, -3, -1, &out), RenderStatus::kWidthOutOfRange);
  EXPECT_EQ(out, "");
}

// Character formats pad on the right with blanks or cut on the right to the width. A width
// argument overrides the name's width, and "$" with no width leaves the text at its own length. A
// numeric value through a character format is refused with kNotNumeric but still rendered,
// right-justified in 12 columns.
TEST(FormatRender, CharacterFormats) {
  FormatSpec spec;
  ASSERT_EQ(parse_format_name("$5.", FormatKind::kFormat, &spec), LookupStatus::kOk);
  EXPECT_EQ(render_text(spec, "abc", 0), "abc  ");
  EXPECT_EQ(render_text(spec, "abcdefg", 0), "abcde");
  EXPECT_EQ(render_text(spec, "abc", 2), "ab");
  ASSERT_EQ(parse_format_name("$", FormatKind::kFormat, &spec), LookupStatus::kOk);
  EXPECT_EQ(render_text(spec, "abc", 0), "abc");
  std::string out;
  EXPECT_EQ(render_value(spec, 2.5, 0, -1, &out), RenderStatus::kNotNumeric);
  EXPECT_EQ(out, "         2.5");
}

// Leap days: 2024 and 2000 have 29 February, but 1900 does not, so the day after 28 February 1900
// is 1 March. date_make takes month, day, year in that order, and the render status is not checked
// here.
TEST(FormatRender, LeapDays) {
  FormatSpec spec;
  ASSERT_EQ(parse_format_name("DATE9.", FormatKind::kFormat, &spec), LookupStatus::kOk);
  std::string out;
  render_value(spec, date_make(2, 29, 2024), 0, -1, &out);
  EXPECT_EQ(out, "29FEB2024");
  render_value(spec, date_make(2, 29, 2000), 0, -1, &out);
  EXPECT_EQ(out, "29FEB2000");
  render_value(spec, date_make(2, 28, 1900) + 1, 0, -1, &out);
  EXPECT_EQ(out, "01MAR1900");
}

}  // namespace
}  // namespace qor::formats
