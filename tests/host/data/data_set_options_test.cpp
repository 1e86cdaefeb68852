// Tests data-set options: what each option reads, the errors for wrong ones, and the effect of
// KEEP=, DROP= and RENAME= on the variables.
#include "host/data/data_set_options.h"

#include <gtest/gtest.h>

namespace qor::data {
namespace {

// Option names match in any case ("Drop", "FIRSTOBS"), while KEEP= names keep the case they were
// written in, and spaces around "=" inside RENAME= are allowed.
TEST(DataSetOptions, ReadsEveryInputOption) {
  DataSetOptions o;
  DataError e;
  ASSERT_TRUE(parse_data_set_options("keep=a B c Drop=c rename=(a=x b = y) FIRSTOBS=2 obs=10", DataSetRole::input,
                                     "WORK.A", o, e))
      << describe(e);
  EXPECT_TRUE(o.has_keep);
  EXPECT_EQ(o.keep, (std::vector<std::string>{"a", "B", "c"}));
  EXPECT_EQ(o.drop, (std::vector<std::string>{"c"}));
  EXPECT_EQ(o.rename, (std::vector<RenamePair>{{"a", "x"}, {"b", "y"}}));
  EXPECT_EQ(o.firstobs, 2);
  EXPECT_EQ(o.obs, 10);
  EXPECT_TRUE(o.limits_rows());

  // The same options object is reused, so each parse must start from empty: after parsing ""
  // nothing set earlier is left over, and OBS=MAX lifts the row limit.
  ASSERT_TRUE(parse_data_set_options("obs=max", DataSetRole::input, "WORK.A", o, e));
  EXPECT_FALSE(o.limits_rows());
  ASSERT_TRUE(parse_data_set_options("", DataSetRole::input, "WORK.A", o, e));
  EXPECT_FALSE(o.any());
}

TEST(DataSetOptions, ReadsOutputLabel) {
  DataSetOptions o;
  DataError e;
  // Inside the single-quoted label a doubled single quote becomes one, and double quotes are kept
  // as written.
  ASSERT_TRUE(parse_data_set_options("label='Bob''s \"plan\"' drop=x", DataSetRole::output, "WORK.A", o, e));
  EXPECT_TRUE(o.has_label);
  EXPECT_EQ(o.label, "Bob's \"plan\"");
  EXPECT_EQ(o.drop, (std::vector<std::string>{"x"}));
}

// Each error names the 1-based column where the fault starts. For example, in "keep=a
// compress=yes" the unknown option starts at column 8, after the 7 bytes "keep=a ". In
// "rename=(a=b" the missing parenthesis is reported at column 12, one past the last byte. LABEL=
// is refused for input, and FIRSTOBS= and OBS= are refused for output.
TEST(DataSetOptions, WrongOptionsAreClearErrors) {
  struct Case {
    const char* text;
    DataSetRole role;
    int32_t column;
  };
  const Case cases[] = {
      {"where=(x>1)", DataSetRole::input, 1},    {"keep=a compress=yes", DataSetRole::input, 8},
      {"label='x'", DataSetRole::input, 1},      {"firstobs=2", DataSetRole::output, 1},
      {"obs=5", DataSetRole::output, 1},         {"keep=", DataSetRole::input, 1},
      {"keep=a keep=b", DataSetRole::input, 8},  {"firstobs=0", DataSetRole::input, 10},
      {"firstobs=x", DataSetRole::input, 10},    {"obs=-1", DataSetRole::input, 5},
      {"rename=a=b", DataSetRole::input, 1},     {"rename=(a=b", DataSetRole::input, 12},
      {"rename=(a)", DataSetRole::input, 9},     {"keep a", DataSetRole::input, 1},
      {"label=nothing", DataSetRole::output, 1}, {"label='open", DataSetRole::output, 1},
      {"drop=a;", DataSetRole::input, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DataSetOptions o;
    DataError e;
    EXPECT_FALSE(parse_data_set_options(c.text, c.role, "WORK.A", o, e));
    EXPECT_EQ(e.kind, ErrorKind::bad_option);
    EXPECT_EQ(e.file, "WORK.A");
    EXPECT_EQ(e.column, c.column);
    // A failed parse leaves the options empty, not half filled.
    EXPECT_FALSE(o.any());
  }
}

// Each variable has its own label, so a test can check that labels move with their variable.
DataSetMeta abc() {
  DataSetMeta m;
  m.type = "T";
  m.label = "L";
  m.variables = {{"a", VarType::numeric, 8, "la", {}, {}},
                 {"b", VarType::character, 3, "lb", {}, {}},
                 {"c", VarType::numeric, 8, "lc", {}, {}}};
  return m;
}

std::vector<std::string> names(const DataSetMeta& m) {
  std::vector<std::string> n;
  for (const Variable& v : m.variables) n.push_back(v.name);
  return n;
}

// The source list gives, for each kept variable, its index in abc(). Kept variables stay in their
// stored order whatever order KEEP= lists them in. Names match in any case, as in "drop=B".
TEST(DataSetOptions, ProjectionKeepsOrderAndRenamesAtOnce) {
  struct Case {
    const char* options;
    std::vector<std::string> names;
    std::vector<int> source;
  };
  const Case cases[] = {
      {"", {"a", "b", "c"}, {0, 1, 2}},
      {"keep=c a", {"a", "c"}, {0, 2}},
      {"drop=B", {"a", "c"}, {0, 2}},
      {"keep=a b drop=a", {"b"}, {1}},
      {"rename=(a=b b=a)", {"b", "a", "c"}, {0, 1, 2}},
      {"drop=a rename=(c=a)", {"b", "a"}, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    DataSetOptions o;
    DataError e;
    ASSERT_TRUE(parse_data_set_options(c.options, DataSetRole::input, "WORK.A", o, e));
    DataSetMeta to;
    std::vector<int> source;
    ASSERT_TRUE(project_variables(abc(), o, "WORK.A", to, source, e)) << describe(e);
    EXPECT_EQ(names(to), c.names);
    EXPECT_EQ(source, c.source);
    EXPECT_EQ(to.type, "T");
    EXPECT_EQ(to.variables[0].label, abc().variables[static_cast<size_t>(source[0])].label);
  }
}

// A rename of a dropped variable counts as unknown, and renaming a to c, which is still kept, is a
// duplicate. On failure the output metadata stays empty.
TEST(DataSetOptions, ProjectionRefusesUnknownAndClashingNames) {
  struct Case {
    const char* options;
    ErrorKind kind;
  };
  const Case cases[] = {
      {"keep=a z", ErrorKind::unknown_variable},       {"drop=z", ErrorKind::unknown_variable},
      {"rename=(z=y)", ErrorKind::unknown_variable},   {"drop=a rename=(a=x)", ErrorKind::unknown_variable},
      {"rename=(a=c)", ErrorKind::duplicate_variable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    DataSetOptions o;
    DataError e;
    ASSERT_TRUE(parse_data_set_options(c.options, DataSetRole::input, "WORK.A", o, e));
    DataSetMeta to;
    std::vector<int> source;
    EXPECT_FALSE(project_variables(abc(), o, "WORK.A", to, source, e));
    EXPECT_EQ(e.kind, c.kind);
    EXPECT_TRUE(to.variables.empty());
  }
}

}  // namespace
}  // namespace qor::data
