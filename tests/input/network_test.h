// What the tests of whole network inputs share: a fresh fake host for each test, text and
// missing cells for the rows of DATA=, and the activity-on-node input most of them start from.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/missing_value.h"
#include "tests/input/network_run.h"
#include "tests/support/fake_host.h"

namespace zep::test {

using Strings = std::vector<std::string>;

// A text cell, and a missing numeric one.
inline Cell t(const std::string& text) { return text; }
inline const Cell kNone = MISSING_VALUE;

// ACT, DUR and two SUCCESSOR variables S1 and S2, ids of 8 characters, or numbers when
// `numeric`.
inline NetworkRun node_run(std::vector<std::vector<Cell>> rows, bool numeric = false) {
  NetworkRun run;
  run.columns = {{"ACT", numeric, 8}, {"DUR", true, 8}, {"S1", numeric, 8}, {"S2", numeric, 8}};
  run.activity = "ACT";
  run.successors = {"S1", "S2"};
  run.rows = std::move(rows);
  return run;
}

// A test of network runs against the fake host.
class NetworkRunTest : public ::testing::Test {
 protected:
  qor::test::FakeHost host;
};

}  // namespace zep::test
