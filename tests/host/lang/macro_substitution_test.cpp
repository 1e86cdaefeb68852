// Resolving &name and &name. references.
#include "host/lang/macro_substitution.h"

#include <gtest/gtest.h>

namespace qor::lang {
namespace {

TEST(MacroSubstitution, ResolvesReferences) {
  QorMacroTable macros;
  runtime::macro_set(macros, "x", "10");
  runtime::macro_set(macros, "Lib", "work");
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"%put &x;", "%put 10;"}, {"&x.0", "100"},  // the dot ends the name and is dropped
      {"&x..csv", "10.csv"},                      // only the first dot belongs to the reference
      {"&LIB..a", "work.a"},                      // names are case-insensitive
      {"\"&x\"", "\"10\""},                       // double quotes resolve
      {"'&x'", "'&x'"},                           // single quotes do not
      {"a & b", "a & b"},                         // an ampersand without a name stays
      {"&x&x", "1010"},
  };
  for (const Case& c : cases) EXPECT_EQ(substitute_macros(c.in, macros).text, c.out) << c.in;
}

TEST(MacroSubstitution, ReportsUnknownNamesAndKeepsThem) {
  QorMacroTable macros;
  Substitution s = substitute_macros("a &nope. b", macros);
  EXPECT_EQ(s.text, "a &nope. b");
  ASSERT_EQ(s.unresolved.size(), 1u);
  EXPECT_EQ(s.unresolved[0], "nope");
}

}  // namespace
}  // namespace qor::lang
