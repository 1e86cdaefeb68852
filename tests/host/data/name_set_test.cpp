// Tests the set of variable names: a repeated name is found whatever its case and wherever it
// stands, with the position of the name it repeats, among as many names as a wide file has.
#include "host/data/name_set.h"

#include <gtest/gtest.h>

#include <string>

namespace qor::data {
namespace {

TEST(NameSet, GivesThePositionOfTheNameRepeated) {
  NameSet names;
  EXPECT_EQ(names.add("act"), 0u);
  EXPECT_EQ(names.add("Succ"), 0u);
  EXPECT_EQ(names.add("SUCC"), 2u);
  EXPECT_EQ(names.add("ACT"), 1u);
  EXPECT_EQ(names.add("dur"), 0u);  // a repeat takes no position
  EXPECT_EQ(names.add("Dur"), 3u);
}

TEST(NameSet, FindsARepeatAmongManyNames) {
  constexpr size_t kNames = 40000;
  NameSet names;
  for (size_t i = 1; i <= kNames; ++i) {
    std::string name(1, 'c');  // appended: GCC 12 at -O3 warns falsely about "c" + a temporary
    name += std::to_string(i);
    ASSERT_EQ(names.add(name), 0u);
  }
  EXPECT_EQ(names.add("C1"), 1u);
  EXPECT_EQ(names.add("C40000"), kNames);
  EXPECT_EQ(names.add("c40001"), 0u);
}

}  // namespace
}  // namespace qor::data
