// Tests the text of numeric cells: every accepted form, every stored form, and the round trip
// that must give back each double bit for bit.
#include "host/data/cell_codec.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "host/data/missing_value.h"
#include "host/formats/civil_date.h"

namespace qor::data {
namespace {

using formats::days_from_civil;

std::string stored(double v, TimeKind kind) {
  char out[kMaxNumericCellLength];
  return std::string(out, static_cast<size_t>(format_numeric_cell(v, kind, out)));
}

uint64_t bits(double v) { return std::bit_cast<uint64_t>(v); }

// The result of reading a cell: its form, and the bits of its value when it has one.
struct Reading {
  CellForm form;
  uint64_t value_bits;
  bool operator==(const Reading&) const = default;
};

Reading reading(CellForm form, double value) {
  const bool has_value = form != CellForm::not_numeric && form != CellForm::out_of_range;
  return {form, has_value ? bits(value) : 0};
}

Reading plain_reading(const std::string& text) {
  double value = 0.0;
  const CellForm form = parse_numeric_cell(text, value);
  return reading(form, value);
}

// What the general readers alone make of a text: a leading blank keeps it off the short ISO
// routines (which take only the exact forms), and blanks around a cell do not count.
Reading general_reading(const std::string& text) {
  double value = 0.0;
  const CellForm form = parse_numeric_cell(" " + text, value);
  return reading(form, value);
}

TEST(CellCodec, ParsesEveryAcceptedForm) {
  const double day = static_cast<double>(days_from_civil(2027, 3, 1));
  struct Case {
    const char* text;
    CellForm form;
    double value;  // compared bit for bit
  };
  const Case cases[] = {
      {"", CellForm::missing, missing_value()},
      {"  ", CellForm::missing, missing_value()},
      {".", CellForm::missing, missing_value()},
      {".A", CellForm::missing, missing_value('A')},
      {".z", CellForm::missing, missing_value('Z')},
      {"._", CellForm::missing, missing_value('_')},
      {"42", CellForm::number, 42.0},
      {"+42", CellForm::number, 42.0},
      {" -1.5 ", CellForm::number, -1.5},
      {".5", CellForm::number, 0.5},
      {"-0", CellForm::number, -0.0},
      {"1e-05", CellForm::number, 1e-05},
      {"123456789012345", CellForm::number, 123456789012345.0},
      {"1234567890123456789", CellForm::number, 1234567890123456789.0},
      {"0.30000000000000004", CellForm::number, 0.30000000000000004},
      {"1e22", CellForm::number, 1e22},
      {"1E+23", CellForm::number, 1e23},
      {"1.", CellForm::number, 1.0},
      {"-.5", CellForm::number, -0.5},
      {"1e", CellForm::not_numeric, 0},
      {"1e+", CellForm::not_numeric, 0},
      {"--1", CellForm::not_numeric, 0},
      {"1.2.3", CellForm::not_numeric, 0},
      {"-", CellForm::not_numeric, 0},
      {"1.7976931348623157e+308", CellForm::number, DBL_MAX},
      {"5e-324", CellForm::number, std::numeric_limits<double>::denorm_min()},
      {"2027-03-01", CellForm::iso_date, day},
      {"2027-03-01T08:30:00", CellForm::iso_datetime, day * 86400 + 8.5 * 3600},
      {"2027-03-01 08:30", CellForm::iso_datetime, day * 86400 + 8.5 * 3600},
      {"1959-12-31T23:59:59", CellForm::iso_datetime, -1.0},
      {"08:30:00", CellForm::iso_time, 8.5 * 3600},
      {"8:30", CellForm::iso_time, 8.5 * 3600},
      {"30:00:00.5", CellForm::iso_time, 30 * 3600 + 0.5},
      {"abc", CellForm::not_numeric, 0},
      {"12abc", CellForm::not_numeric, 0},
      {"inf", CellForm::not_numeric, 0},
      {"nan", CellForm::not_numeric, 0},
      {".AB", CellForm::not_numeric, 0},
      {"2027-02-30", CellForm::not_numeric, 0},
      {"2027-03-01T24:00:00", CellForm::not_numeric, 0},
      {"08:61", CellForm::not_numeric, 0},
      {"1,5", CellForm::not_numeric, 0},
      {"1e400", CellForm::out_of_range, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double value = 0.0;
    ASSERT_EQ(parse_numeric_cell(c.text, value), c.form);
    if (c.form != CellForm::not_numeric && c.form != CellForm::out_of_range) {
      EXPECT_EQ(bits(value), bits(c.value));
    }
  }
}

TEST(CellCodec, WritesTheStoredForm) {
  const double day = static_cast<double>(days_from_civil(2027, 3, 1));
  struct Case {
    double value;
    TimeKind kind;
    const char* text;
  };
  const Case cases[] = {
      {missing_value(), TimeKind::none, ""},
      {missing_value('B'), TimeKind::date, ".B"},
      {std::numeric_limits<double>::quiet_NaN(), TimeKind::none, ""},
      {42.0, TimeKind::none, "42"},
      {0.1, TimeKind::none, "0.1"},
      {-0.0, TimeKind::date, "-0"},
      {day, TimeKind::date, "2027-03-01"},
      // a date with a part of a day: a date and time that reads back to the same days
      {day + 0.5, TimeKind::date, "2027-03-01 12:00:00"},
      {day + 1.0 / 3.0, TimeKind::date, "2027-03-01 08:00:00"},
      {day + 1.5 / 86400.0, TimeKind::date, "2027-03-01 00:00:01.5"},
      {-0.75, TimeKind::date, "1959-12-31 06:00:00"},
      {std::nextafter(0.1, 1.0), TimeKind::date, "0.10000000000000002"},  // no such text
      {0.0, TimeKind::date, "1960-01-01"},
      {-1.0, TimeKind::date, "1959-12-31"},
      {day * 86400 + 8.5 * 3600, TimeKind::datetime, "2027-03-01T08:30:00"},
      {-1.0, TimeKind::datetime, "1959-12-31T23:59:59"},
      // a datetime or time of day between whole seconds: the fewest decimals that read back
      {day * 86400 + 26.5, TimeKind::datetime, "2027-03-01T00:00:26.5"},
      {day * 86400 + 8 * 3600 + 26.4, TimeKind::datetime, "2027-03-01T08:00:26.4"},
      {-0.25, TimeKind::datetime, "1959-12-31T23:59:59.75"},
      {8.5 * 3600 + 0.125, TimeKind::time, "08:30:00.125"},
      {30 * 3600 + 0.5, TimeKind::time, "30:00:00.5"},
      {8.5 * 3600, TimeKind::time, "08:30:00"},
      {30 * 3600, TimeKind::time, "30:00:00"},
      {-60.0, TimeKind::time, "-60"},
      {1e12, TimeKind::date, "1000000000000"},
      {100000.0, TimeKind::none, "100000"},
      {-7.0, TimeKind::none, "-7"},
      {1e15, TimeKind::none, "1000000000000000"},
      {1e16, TimeKind::none, "1e+16"},
      {0.0001, TimeKind::none, "0.0001"},
      {12.25, TimeKind::none, "12.25"},
      {-0.5, TimeKind::none, "-0.5"},
      {1234.56, TimeKind::none, "1234.56"},
      {-0.000125, TimeKind::none, "-0.000125"},
      {0.30000000000000004, TimeKind::none, "0.30000000000000004"},
      {1e-7, TimeKind::none, "1e-07"},
      {2.5e9, TimeKind::none, "2500000000"},
      {2.25e9, TimeKind::none, "2250000000"},
      {1.5e9 + 0.5, TimeKind::none, "1500000000.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(stored(c.value, c.kind), c.text);
  }
}

TEST(CellCodec, RandomDoublesRoundTripBitForBit) {
  std::mt19937_64 random(20270301);
  const TimeKind kinds[] = {TimeKind::none, TimeKind::date, TimeKind::datetime, TimeKind::time};
  for (int i = 0; i < 200000; ++i) {
    double v = std::bit_cast<double>(random());
    if (i % 4 == 1) v = static_cast<double>(static_cast<int64_t>(random() % 8000000) - 1000000);
    if (i % 4 == 2) v = std::ldexp(static_cast<double>(random() % 1000), -1074 + int(i % 60));
    if (i % 8 == 3) {  // short decimals, positive and negative
      v = static_cast<double>(static_cast<int64_t>(random() % 2000000000) - 1000000000) /
          std::pow(10.0, static_cast<double>(random() % 9));
    }
    if (is_missing(v)) continue;
    TimeKind kind = kinds[i % 4];
    std::string text = stored(v, kind);
    double back = 0.0;
    CellForm form = parse_numeric_cell(text, back, kind);
    ASSERT_NE(form, CellForm::not_numeric) << text;
    ASSERT_EQ(bits(back), bits(v)) << text;
  }
}

// Datetimes between whole seconds, as fractional minutes make them (a task of 0.44 minutes ends
// 26.4 seconds after its start): each is written in its ISO form with decimals of a second and
// reads back to the same double. A time of day is written so where such a text reads back (its
// seconds are read apart from the hours and minutes, so not every double has one).
TEST(CellCodec, DatetimesBetweenWholeSecondsRoundTripInTheirIsoForm) {
  std::mt19937_64 random(20270316);
  std::uniform_real_distribution<double> seconds(256.0 * 86400, 51000.0 * 86400);
  std::uniform_real_distribution<double> clock(0.0, 100.0 * 3600);
  int times_of_day_in_iso = 0;
  for (int i = 0; i < 100000; ++i) {
    const bool datetime = i % 2 == 0;
    double v = datetime ? seconds(random) : clock(random);
    if (i % 4 < 2) v = std::floor(v) + static_cast<double>(1 + random() % 99) / 100.0;  // hundredths
    if (v == std::floor(v)) continue;
    const TimeKind kind = datetime ? TimeKind::datetime : TimeKind::time;
    const std::string text = stored(v, kind);
    double back = 0.0;
    const CellForm form = parse_numeric_cell(text, back, kind);
    if (datetime) {
      ASSERT_TRUE(text.size() > 20 && text[10] == 'T' && text[19] == '.') << text;
      ASSERT_EQ(form, CellForm::iso_datetime) << text;
    } else if (form == CellForm::iso_time) {
      ASSERT_EQ(text[8], '.') << text;
      ++times_of_day_in_iso;
    }
    ASSERT_EQ(bits(back), bits(v)) << text;
  }
  EXPECT_GT(times_of_day_in_iso, 10000);
}

// Days with a part of a day, as fractional durations make them, from 1960 to 2100: each is
// written as a date and time (a day's last bit in that range is a few hundred-thousandths of a
// microsecond, within the nine decimals of a second) and reads back to the same double.
TEST(CellCodec, FractionalDaysRoundTripAsDatesAndTimes) {
  std::mt19937_64 random(20270306);
  std::uniform_real_distribution<double> days(256.0, 51000.0);
  for (int i = 0; i < 100000; ++i) {
    double v = days(random);
    if (i % 2 == 1) v = std::floor(v) + static_cast<double>(1 + random() % 95) / 96.0;  // quarter hours
    const std::string text = stored(v, TimeKind::date);
    ASSERT_TRUE(text.size() >= 19 && text[10] == ' ') << text;
    double back = 0.0;
    ASSERT_EQ(parse_numeric_cell(text, back, TimeKind::date), CellForm::iso_datetime) << text;
    ASSERT_EQ(bits(back), bits(v)) << text;
  }
  double back = 0.0;  // the T of the ISO form is read too, and datetimes elsewhere are seconds
  ASSERT_EQ(parse_numeric_cell("2027-03-01T06:00:00", back, TimeKind::date), CellForm::iso_datetime);
  EXPECT_EQ(back, static_cast<double>(days_from_civil(2027, 3, 1)) + 0.25);
  ASSERT_EQ(parse_numeric_cell(" 2027-03-01 18:00 ", back, TimeKind::date), CellForm::iso_datetime);
  EXPECT_EQ(back, static_cast<double>(days_from_civil(2027, 3, 1)) + 0.75);
  ASSERT_EQ(parse_numeric_cell("2027-03-01 06:00:00", back), CellForm::iso_datetime);
  EXPECT_EQ(back, static_cast<double>(days_from_civil(2027, 3, 1)) * 86400 + 6 * 3600);
}

// The stored text of a number in a column without a time format, from its definition: plain
// digits for whole numbers up to 10^15, else the fewest decimals (up to 6, below 10^9) that
// read back exactly, else the shortest text that does.
std::string defined_text(double v) {
  char text[64];
  if (v == std::trunc(v) && std::fabs(v) <= 1e15 && !(v == 0.0 && std::signbit(v))) {
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v));
    return text;
  }
  if (v != 0.0 && std::fabs(v) < 1e9) {
    for (int k = 1; k <= 6; ++k) {
      std::snprintf(text, sizeof text, "%.*f", k, v);
      if (std::strtod(text, nullptr) == v) return text;
    }
  }
  auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  return std::string(text, end);
}

// Digits are written eight at a time, two words for more than eight: every digit count, with
// and without a sign and decimals, must give the defined text.
TEST(CellCodec, NumbersAreWrittenAsDefined) {
  std::mt19937_64 g(2027);
  std::vector<double> values = {0.5, -0.5, 0.000001, -0.000001, 999999999.5, 0.1, 100000000.25};
  for (int digits = 1; digits <= 16; ++digits) {
    const double top = std::pow(10.0, digits);
    values.push_back(top - 1);
    values.push_back(-(top - 1));
    values.push_back(top / 10);
    for (int k = 1; k <= 7; ++k) values.push_back((top - 1) / std::pow(10.0, k));
  }
  for (int i = 0; i < 200000; ++i) {
    const double m = static_cast<double>(g() % 1000000000000ull) * (g() % 2 ? 1 : -1);
    values.push_back(m / std::pow(10.0, static_cast<double>(g() % 9)));
  }
  for (double v : values) {
    ASSERT_EQ(stored(v, TimeKind::none), defined_text(v)) << v;
  }
}

// The ISO forms that the writer stores are read by short routines, eight bytes at a time. They
// must agree with the general readers, form and bits, on texts near and across the edges of
// what they take.
std::string random_cell_text(std::mt19937_64& g) {
  const auto digits = [&](int n) {
    std::string d;
    for (int i = 0; i < n; ++i) d += static_cast<char>('0' + g() % 10);
    return d;
  };
  const auto two = [&](int limit) {
    const int v = static_cast<int>(g() % static_cast<uint64_t>(limit));
    return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10);
  };
  std::string text;
  switch (g() % 4) {
    case 0:  // a decimal: sign, whole digits, point, decimals
      text = g() % 4 == 0 ? "-" : "";
      text += digits(static_cast<int>(g() % 11));
      if (g() % 2) text += "." + digits(static_cast<int>(g() % 11));
      break;
    case 1:  // a date, sometimes impossible
      text = digits(4) + "-" + two(14) + "-" + two(33);
      break;
    case 2:  // a datetime, sometimes impossible
      text =
          digits(4) + "-" + two(14) + "-" + two(33) + (g() % 8 ? "T" : " ") + two(26) + ":" + two(62) + ":" + two(62);
      break;
    default: {  // anything of these bytes
      static const char kBytes[] = "0123456789-.:T eE+/,";
      const size_t n = g() % 21;
      for (size_t i = 0; i < n; ++i) text += kBytes[g() % (sizeof kBytes - 1)];
    }
  }
  if (!text.empty() && g() % 6 == 0) {  // one byte changed
    static const char kOthers[] = "0-.:T /x";
    text[g() % text.size()] = kOthers[g() % (sizeof kOthers - 1)];
  }
  return text;
}

TEST(CellCodec, ShortRoutinesReadAsTheGeneralReaders) {
  std::mt19937_64 g(1960);
  for (int i = 0; i < 200000; ++i) {
    const std::string text = random_cell_text(g);
    ASSERT_EQ(plain_reading(text), general_reading(text)) << "\"" << text << "\"";
  }
}

TEST(CellCodec, ShortRoutinesAtTheirEdges) {
  const char* texts[] = {
      "12345678",
      "123456789",
      "12345678.1234567",
      "1234567.12345678",
      "12345678.12345678",
      ".12345678",
      "-.5",
      "-0",
      "-",
      ".",
      "1.",
      "-1.",
      "007",
      "0.000001",
      "999999999999999",
      "9999999999999999",
      "2028-02-29",
      "2027-02-29",
      "0000-01-01",
      "9999-12-31",
      "2027-13-01",
      "2027-00-10",
      "2027-01-00",
      "2027/03/01",
      "2027-03-01T23:59:59",
      "2027-03-01T24:00:00",
      "2027-03-01T08:60:00",
      "2027-03-01T08:30:60",
      "2027-03-01t08:30:00",
      "2027-03-01 08:30:00",
      "2027-03-01T08:30",
      "2027-03-01T8:30:00",
      "2027-03-01T08:30:00.5",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(plain_reading(text), general_reading(text));
  }
}

// Short decimals take a quicker path than the general reader; both must agree bit for bit.
TEST(CellCodec, ShortDecimalsReadAsTheGeneralReaderReadsThem) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 200000; ++i) {
    std::string text = random() % 2 ? "-" : "";
    text += std::to_string(random() % 100000000);
    if (random() % 2) text += "." + std::to_string(random() % 10000000);
    if (random() % 3 == 0) text += "e" + std::to_string(static_cast<int>(random() % 50) - 25);
    double expected = 0.0;
    const char* begin = text.data();
    std::from_chars(begin, begin + text.size(), expected);
    double value = 0.0;
    ASSERT_EQ(parse_numeric_cell(text, value), CellForm::number) << text;
    ASSERT_EQ(bits(value), bits(expected)) << text;
  }
}

}  // namespace
}  // namespace qor::data
