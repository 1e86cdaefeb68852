// The spacing of priority keys that the candidate index needs (engine/key_spacing.h): keys are
// told apart when equal or more than the margin (4 tolerances) apart, first keys before second
// keys, and a continuation's keys come in only when they keep every two keys apart.
#include "engine/key_spacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace zep {
namespace {

constexpr double kTol = 1e-5;  // margin 4e-5

TEST(KeySpacing, KeysAreApartWhenEqualOrBeyondTheMargin) {
  struct Case {
    std::vector<KeyPair> keys;
    bool apart;
  } cases[] = {
      {{{1, 0}, {2, 0}, {1, 0}}, true},    {{{1, 0}, {1.00002, 0}}, false},
      {{{1, 0}, {1.0001, 0}}, true},       {{{1, 5}, {1, 5.00003}}, false},
      {{{1, 5}, {1.0001, 5.00003}}, true},  // second keys meet only under equal first keys
      {{{3, 1}, {1, 2}, {2, 3}}, true},    {{}, true},
  };
  for (Case& c : cases) EXPECT_EQ(keys_apart(&c.keys, kTol), c.apart) << c.keys.size();
}

TEST(KeySpacing, ContinuationsComeInOnlyWhenApartFromEveryKeyHeld) {
  std::vector<KeyPair> keys{{1, 0}, {2, 7}, {2, 9}, {5, 0}};
  ASSERT_TRUE(keys_apart(&keys, kTol));
  KeySpacing spacing(keys, kTol);
  EXPECT_TRUE(spacing.admit({2, 7}));           // equal to a record's keys
  EXPECT_TRUE(spacing.admit({3, 0}));           // between records
  EXPECT_FALSE(spacing.admit({3.00001, 0}));    // near the continuation taken in before
  EXPECT_FALSE(spacing.admit({0.99999, 0}));    // near a record's first key, from below
  EXPECT_FALSE(spacing.admit({2, 8.99999}));    // near a second key under an equal first key
  EXPECT_FALSE(spacing.admit({2.00001, 100}));  // near the run of first keys 2
  EXPECT_TRUE(spacing.admit({2, 8}));
  EXPECT_FALSE(spacing.admit({2, 8.00002}));  // near the one just taken in
  EXPECT_TRUE(spacing.admit({4.9, 0}));
}

}  // namespace
}  // namespace zep
