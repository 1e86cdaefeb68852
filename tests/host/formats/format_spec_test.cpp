// Tests format and informat names: splitting name, width and decimals, the family, and the
// refusals of names that cannot be formats.
#include "host/formats/format_spec.h"

#include <gtest/gtest.h>

namespace qor::formats {
namespace {

// Expected parse of one text: the upper-cased name without width and decimals, the numbers (0
// where not written), the family, and the identity that picks the renderer.
struct NameCase {
  const char* text;
  FormatKind kind;
  const char* name;
  int width;
  int decimals;
  FormatFamily family;
  FormatId id;
};

struct RefusedCase {
  const char* text;
  FormatKind kind;
  LookupStatus status;
};

constexpr FormatKind F = FormatKind::kFormat;
constexpr FormatKind I = FormatKind::kInformat;
constexpr LookupStatus OK = LookupStatus::kOk;

// Names are case-insensitive, may omit the trailing point and ignore surrounding blanks. A bare
// w.d has an empty name and is plain numeric. Unknown names still parse, keeping width and
// decimals with the kUnknown identity; a leading "$" puts an unknown name in the character family.
TEST(FormatSpec, ParsesNames) {
  const NameCase cases[] = {
      {"DATE9.", F, "DATE", 9, 0, FormatFamily::kDate, FormatId::kDate},
      {"date9", F, "DATE", 9, 0, FormatFamily::kDate, FormatId::kDate},
      {"8.2", F, "", 8, 2, FormatFamily::kNumeric, FormatId::kPlain},
      {"F7.", F, "F", 7, 0, FormatFamily::kNumeric, FormatId::kPlain},
      {"  F  ", F, "F", 0, 0, FormatFamily::kNumeric, FormatId::kPlain},
      {"BEST12.", F, "BEST", 12, 0, FormatFamily::kNumeric, FormatId::kBest},
      {"$20.", F, "$", 20, 0, FormatFamily::kCharacter, FormatId::kChar},
      {"DATETIME", F, "DATETIME", 0, 0, FormatFamily::kDatetime, FormatId::kDatetime},
      {"DATETIME19.2", F, "DATETIME", 19, 2, FormatFamily::kDatetime, FormatId::kDatetime},
      {"TIME8.", F, "TIME", 8, 0, FormatFamily::kTime, FormatId::kTime},
      {"hhmm5.", F, "HHMM", 5, 0, FormatFamily::kTime, FormatId::kHhmm},
      {"MMYYS5.", F, "MMYYS", 5, 0, FormatFamily::kDate, FormatId::kMmyy},
      {"DOWNAME", F, "DOWNAME", 0, 0, FormatFamily::kDate, FormatId::kDowname},
      // Names the host cannot render are kept with their width and decimals.
      {"E8601DA10.", F, "E8601DA", 10, 0, FormatFamily::kUnknown, FormatId::kUnknown},
      {"COMMA10.2", F, "COMMA", 10, 2, FormatFamily::kUnknown, FormatId::kUnknown},
      {"$UPCASE5.", F, "$UPCASE", 5, 0, FormatFamily::kCharacter, FormatId::kUnknown},
      {"DATE", I, "DATE", 0, 0, FormatFamily::kDate, FormatId::kDate},
      {"TIME", I, "TIME", 0, 0, FormatFamily::kTime, FormatId::kTime},
      {"8.2", I, "", 8, 2, FormatFamily::kNumeric, FormatId::kPlain},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.text);
    FormatSpec spec;
    ASSERT_EQ(parse_format_name(c.text, c.kind, &spec), OK);
    EXPECT_EQ(spec.name, c.name);
    EXPECT_EQ(spec.width, c.width);
    EXPECT_EQ(spec.decimals, c.decimals);
    EXPECT_EQ(spec.family, c.family);
    EXPECT_EQ(spec.id, c.id);
  }
}

// Bad names: a leading digit before letters, inner blanks, a dash, a lone point, a point with no
// name or width, more than two number parts, or 33 characters. Width and decimals are checked
// against each format's own range, so DATE3 and DATE9.2 fail. 8.8, with as many decimals as
// columns, is refused. WEEKDATE parses as a format but not as an informat.
TEST(FormatSpec, RefusesWhatCannotBeAName) {
  const RefusedCase cases[] = {
      {"", F, LookupStatus::kEmptyName},
      {"    ", F, LookupStatus::kEmptyName},
      {"9DATE", F, LookupStatus::kBadName},
      {"DATE9.2.1", F, LookupStatus::kBadName},
      {"DA TE", F, LookupStatus::kBadName},
      {"DATE-9", F, LookupStatus::kBadName},
      {".", F, LookupStatus::kBadName},
      {".2", F, LookupStatus::kBadName},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFG", F, LookupStatus::kBadName},
      {"DATE3.", F, LookupStatus::kWidthOutOfRange},
      {"DATE0.", F, LookupStatus::kWidthOutOfRange},
      {"BEST100.", F, LookupStatus::kWidthOutOfRange},
      {"DATE999999.", F, LookupStatus::kWidthOutOfRange},
      {"8.8", F, LookupStatus::kDecimalsOutOfRange},
      {"DATE9.2", F, LookupStatus::kDecimalsOutOfRange},
      {"WEEKDATE", I, LookupStatus::kUnknownInformat},
      {"FOO", I, LookupStatus::kUnknownInformat},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.text);
    FormatSpec spec;
    // A sentinel name shows that a refused parse leaves the output spec untouched.
    spec.name = "untouched";
    EXPECT_EQ(parse_format_name(c.text, c.kind, &spec), c.status);
    EXPECT_EQ(spec.name, "untouched");
  }
}

// format_default_width gives the width used when none is written: 16 for DATETIME, 7 for DATE, 8
// for TIME, 12 for numerics and unknown names, and 0 for "$".
TEST(FormatSpec, DefaultWidths) {
  const struct {
    const char* name;
    int width;
  } cases[] = {{"DATETIME", 16}, {"DATE", 7}, {"TIME", 8}, {"F", 12}, {"BEST", 12}, {"XYZ", 12}, {"$", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FormatSpec spec;
    ASSERT_EQ(parse_format_name(c.name, F, &spec), OK);
    EXPECT_EQ(format_default_width(spec), c.width);
  }
}

}  // namespace
}  // namespace qor::formats
