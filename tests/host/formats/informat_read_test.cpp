// Tests reading texts with informats: one table over every readable family, with the texts
// that must be refused and the reason given.
#include "host/formats/informat_read.h"

#include <gtest/gtest.h>

#include <string>

#include "host/data/missing_value.h"
#include "host/formats/date_read.h"
#include "host/formats/date_services.h"

namespace qor::formats {
namespace {

constexpr ReadStatus OK = ReadStatus::kOk;
constexpr ReadStatus BAD = ReadStatus::kInvalid;
constexpr ReadStatus RANGE = ReadStatus::kOutOfRange;

const double k1Mar2027 = 24531;
const double k1Mar2027At0830 = k1Mar2027 * 86400 + 30600;
const double kMissing = data::missing_value();

struct ReadCase {
  const char* informat;
  const char* text;
  int decimals;  // -1: the informat's
  ReadStatus status;
  double expected;  // when OK; a missing value means "reads as missing"
};

// Parses the informat and reads into a value preset to 12345, so a read that leaves the output
// alone is caught. Every refusal must leave a missing value. A missing result must carry the
// expected missing code. Otherwise EXPECT_DOUBLE_EQ allows the few ulps that decimal scaling can
// introduce, as in 1234 with two implied decimals.
void check(const ReadCase& c) {
  SCOPED_TRACE(std::string(c.informat) + " reading \"" + c.text + "\"");
  FormatSpec spec;
  ASSERT_EQ(parse_format_name(c.informat, FormatKind::kInformat, &spec), LookupStatus::kOk);
  double value = 12345;
  ASSERT_EQ(read_value(spec, c.text, c.decimals, &value), c.status);
  if (c.status != OK || data::is_missing(c.expected)) {
    ASSERT_TRUE(data::is_missing(value));
    if (c.status == OK) {
      EXPECT_EQ(data::missing_code(value), data::missing_code(c.expected));
    }
    return;
  }
  EXPECT_DOUBLE_EQ(value, c.expected);
}

// Blanks and tabs around the text are ignored, and signs, leading or trailing points and exponents
// are accepted. Empty, blank or "." text reads as missing, and "." with one letter or underscore
// reads as that special missing value. Implied decimals divide only a number written with neither
// point nor exponent: 1234 with two gives 12.34. Commas, inner blanks, hex, inf and nan are
// invalid, and 1e400 is out of range.
TEST(InformatRead, PlainNumbers) {
  const ReadCase cases[] = {
      {"8.", "  12.5  ", -1, OK, 12.5},
      {"8.", "-1e3", -1, OK, -1000},
      {"8.", "+4", -1, OK, 4},
      {"8.", ".5", -1, OK, 0.5},
      {"8.", "5.", -1, OK, 5},
      {"8.", "2.5E-3", -1, OK, 0.0025},
      {"8.", "\t7\t", -1, OK, 7},
      {"8.", "", -1, OK, kMissing},
      {"8.", "   ", -1, OK, kMissing},
      {"8.", ".", -1, OK, kMissing},
      {"8.", ".a", -1, OK, data::missing_value('A')},
      {"8.", "._", -1, OK, data::missing_value('_')},
      {"8.2", "1234", -1, OK, 12.34},  // implied decimals
      {"8.", "1234", 2, OK, 12.34},
      {"8.2", "12.5", -1, OK, 12.5},  // a written point wins
      {"8.2", "1e2", -1, OK, 100},    // so does an exponent
      {"BEST12.", "42", -1, OK, 42},
      {"8.", "1,234", -1, BAD, 0},
      {"8.", "abc", -1, BAD, 0},
      {"8.", "1e", -1, BAD, 0},
      {"8.", "1 2", -1, BAD, 0},
      {"8.", "--1", -1, BAD, 0},
      {"8.", "+", -1, BAD, 0},
      {"8.", "inf", -1, BAD, 0},
      {"8.", "nan", -1, BAD, 0},
      {"8.", "0x10", -1, BAD, 0},
      {"8.", ".AB", -1, BAD, 0},
      {"8.", "1e400", -1, RANGE, 0},
  };
  for (const ReadCase& c : cases) check(c);
}

// DATE accepts day, month name and year, packed or split by dashes or blanks, and also
// year-month-day with dashes. Two-digit years map into 1950 to 2049. A well-formed impossible
// date, or a year before 1582 or past 19999, is out of range. A malformed text, such as a three-
// or six-digit year, trailing letters, no day or a bare day number, is invalid. The digit
// informats take separators or 6 or 8 packed digits. YYQ gives the quarter's first day, and JULIAN
// is the year then the day of the year.
TEST(InformatRead, Dates) {
  const ReadCase cases[] = {
      {"DATE", "01MAR2027", -1, OK, k1Mar2027},
      {"DATE9.", "1mar27", -1, OK, k1Mar2027},
      {"DATE", "01-MAR-2027", -1, OK, k1Mar2027},
      {"DATE", " 01 Mar 2027 ", -1, OK, k1Mar2027},
      {"DATE", "2027-03-01", -1, OK, k1Mar2027},
      {"DATE", "01MAR49", -1, OK, date_make(3, 1, 2049)},
      {"DATE", "01MAR50", -1, OK, date_make(3, 1, 1950)},
      {"DATE", "29FEB2024", -1, OK, date_make(2, 29, 2024)},
      {"DATE", ".", -1, OK, kMissing},
      {"DATE", "31FEB2027", -1, RANGE, 0},
      {"DATE", "29FEB1900", -1, RANGE, 0},
      {"DATE", "2027-13-01", -1, RANGE, 0},
      {"DATE", "01JAN1581", -1, RANGE, 0},
      {"DATE", "01JAN10000", -1, OK, date_make(1, 1, 10000)},  // five-digit years of the range
      {"DATE", "31DEC19999", -1, OK, date_make(12, 31, 19999)},
      {"DATE", "01JAN20000", -1, RANGE, 0},
      {"DATE", "01MAR202700", -1, BAD, 0},
      {"DATE", "01XYZ2027", -1, BAD, 0},
      {"DATE", "01MAR027", -1, BAD, 0},
      {"DATE", "01MAR2027x", -1, BAD, 0},
      {"DATE", "MAR2027", -1, BAD, 0},
      {"DATE", "24531", -1, BAD, 0},
      {"MMDDYY", "03/01/2027", -1, OK, k1Mar2027},
      {"MMDDYY", "3/1/27", -1, OK, k1Mar2027},
      {"MMDDYY", "030127", -1, OK, k1Mar2027},
      {"MMDDYY", "03012027", -1, OK, k1Mar2027},
      {"MMDDYY", "13/01/2027", -1, RANGE, 0},
      {"MMDDYY", "0301", -1, BAD, 0},
      {"MMDDYY", "03/01", -1, BAD, 0},
      {"DDMMYY", "01/03/2027", -1, OK, k1Mar2027},
      {"DDMMYY", "010327", -1, OK, k1Mar2027},
      {"YYMMDD", "2027-03-01", -1, OK, k1Mar2027},
      {"YYMMDD", "27-3-1", -1, OK, k1Mar2027},
      {"YYMMDD", "270301", -1, OK, k1Mar2027},
      {"YYMMDD", "20270301", -1, OK, k1Mar2027},
      {"MONYY", "MAR2027", -1, OK, k1Mar2027},
      {"MONYY", "mar27", -1, OK, k1Mar2027},
      {"MONYY", "XYZ27", -1, BAD, 0},
      {"YYQ", "2027Q1", -1, OK, date_make(1, 1, 2027)},
      {"YYQ", "27q2", -1, OK, date_make(4, 1, 2027)},
      {"YYQ", "2027Q5", -1, RANGE, 0},
      {"JULIAN", "2027060", -1, OK, k1Mar2027},
      {"JULIAN", "27060", -1, OK, k1Mar2027},
      {"JULIAN", "2024366", -1, OK, date_make(12, 31, 2024)},
      {"JULIAN", "2027366", -1, RANGE, 0},
      {"JULIAN", "2027000", -1, RANGE, 0},
      {"JULIAN", "202706", -1, BAD, 0},
  };
  for (const ReadCase& c : cases) check(c);
}

// A datetime needs a date, a colon, T or blank, then hours and minutes; seconds and a fraction are
// optional. Hour 24 and minute 61 are out of range there, while TIME reads any hour count and a
// leading minus, so "100:00" is 360000 seconds. A trailing colon or point is invalid, and 60
// minutes or seconds is out of range.
TEST(InformatRead, DatetimesAndTimes) {
  const ReadCase cases[] = {
      {"DATETIME", "01MAR2027:08:30:00", -1, OK, k1Mar2027At0830},
      {"DATETIME", "2027-03-01T08:30:00", -1, OK, k1Mar2027At0830},
      {"DATETIME", "2027-03-01 08:30", -1, OK, k1Mar2027At0830},
      {"DATETIME", "01mar27:8:30", -1, OK, k1Mar2027At0830},
      {"DATETIME", "01MAR2027:08:30:00.5", -1, OK, k1Mar2027At0830 + 0.5},
      {"DATETIME", "01MAR2027", -1, BAD, 0},
      {"DATETIME", "01MAR2027:", -1, BAD, 0},
      {"DATETIME", "01MAR2027:08:61", -1, RANGE, 0},
      {"DATETIME", "01MAR2027:24:00", -1, RANGE, 0},
      {"DATETIME", "01MAR2027:-1:00", -1, BAD, 0},
      {"TIME", "8:30", -1, OK, 30600},
      {"TIME", "08:30:00", -1, OK, 30600},
      {"TIME", "8:30:00.25", -1, OK, 30600.25},
      {"TIME", "-1:30", -1, OK, -5400},
      {"TIME", "100:00", -1, OK, 360000},
      {"HHMM", "8:30", -1, OK, 30600},
      {"TIME", "", -1, OK, kMissing},
      {"TIME", "8", -1, BAD, 0},
      {"TIME", "8:30:", -1, BAD, 0},
      {"TIME", "8:30:00.", -1, BAD, 0},
      {"TIME", "8h30", -1, BAD, 0},
      {"TIME", "8:60", -1, RANGE, 0},
      {"TIME", "8:30:60", -1, RANGE, 0},
  };
  for (const ReadCase& c : cases) check(c);
}

// A character informat, and a format with no reader, both report kNotReadable; the first also
// leaves the value missing.
TEST(InformatRead, InformatsThatGiveNoNumber) {
  FormatSpec spec;
  double value = 0;
  ASSERT_EQ(parse_format_name("$8.", FormatKind::kInformat, &spec), LookupStatus::kOk);
  EXPECT_EQ(read_value(spec, "abc", -1, &value), ReadStatus::kNotReadable);
  EXPECT_TRUE(data::is_missing(value));
  ASSERT_EQ(parse_format_name("WEEKDATE", FormatKind::kFormat, &spec), LookupStatus::kOk);
  EXPECT_EQ(read_value(spec, "Monday", -1, &value), ReadStatus::kNotReadable);
}

// A default-constructed spec names no informat and reads the text as a plain number.
TEST(InformatRead, NoInformatReadsPlainNumbers) {
  double value = 0;
  EXPECT_EQ(read_value(FormatSpec{}, " 2.5 ", 0, &value), OK);
  EXPECT_EQ(value, 2.5);
}

// Two-digit years pivot at 50: 0 to 49 land in the 2000s, 50 to 99 in the 1900s.
TEST(InformatRead, TwoDigitYearsFrom1950To2049) {
  EXPECT_EQ(expand_two_digit_year(0), 2000);
  EXPECT_EQ(expand_two_digit_year(49), 2049);
  EXPECT_EQ(expand_two_digit_year(50), 1950);
  EXPECT_EQ(expand_two_digit_year(99), 1999);
}

}  // namespace
}  // namespace qor::formats
