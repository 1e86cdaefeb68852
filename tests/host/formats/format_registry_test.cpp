// Tests format handles: stable, shared by equal specs, never 0, unknown handles refused.
#include "host/formats/format_registry.h"

#include <gtest/gtest.h>

namespace qor::formats {
namespace {

// Parses a name into a spec. A refused parse records a failure without stopping the test, so the
// caller still gets a default spec and its own checks fail visibly.
FormatSpec parsed(const char* name, FormatKind kind = FormatKind::kFormat) {
  FormatSpec spec;
  EXPECT_EQ(parse_format_name(name, kind, &spec), LookupStatus::kOk);
  return spec;
}

// The handle depends on the parsed spec plus the kind. Case and the trailing point make no
// difference, but width and kind do. The handle maps back to the upper-cased name and the width.
TEST(FormatRegistry, EqualSpecsShareAHandle) {
  int32_t date9 = format_handle_of(parsed("DATE9."), FormatKind::kFormat);
  EXPECT_GT(date9, 0);
  EXPECT_EQ(format_handle_of(parsed("date9"), FormatKind::kFormat), date9);
  EXPECT_NE(format_handle_of(parsed("DATE7."), FormatKind::kFormat), date9);
  EXPECT_NE(format_handle_of(parsed("DATE9.", FormatKind::kInformat), FormatKind::kInformat), date9);
  std::optional<FormatSpec> back = format_of_handle(date9);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->name, "DATE");
  EXPECT_EQ(back->width, 9);
}

// Zero, a negative value and a large value never issued here all map back to no spec.
TEST(FormatRegistry, UnknownHandles) {
  EXPECT_FALSE(format_of_handle(0).has_value());
  EXPECT_FALSE(format_of_handle(-1).has_value());
  EXPECT_FALSE(format_of_handle(1 << 30).has_value());
}

}  // namespace
}  // namespace qor::formats
