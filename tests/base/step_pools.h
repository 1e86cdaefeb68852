// A test fixture for module code that runs outside a procedure step: a fake host whose root
// carries a main pool and a procedure pool, as the step runner gives them to a running step.
// Both pools (and whatever the code left in them) are destroyed after each test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "qor/host_calls.h"
#include "tests/support/fake_host.h"

namespace zep::test {

class StepPools : public ::testing::Test {
 protected:
  void SetUp() override {
    host.root().main_pool = host_pool_create(0, 1024, 2);
    host.root().procedure_pool = host_pool_create(0, 1024, 2);
  }
  void TearDown() override {
    host_pool_destroy(host.root().main_pool);
    host_pool_destroy(host.root().procedure_pool);
  }

  // How often the service `name` was called since the test began.
  long calls_to(const std::string& name) const { return std::count(host.calls.begin(), host.calls.end(), name); }

  qor::test::FakeHost host;
};

}  // namespace zep::test
