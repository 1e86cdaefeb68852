// Runs of the resource usage output for the tests: a PROC ZEP step's text through the host's
// real parser, CSV data sets in a fresh WORK directory, and the driver's phases that the usage
// output depends on (input, checks, units and holidays, the usage stages, RESOURCEOUT=). A hook
// runs between the usage stages 1 and 2, where the resource-constrained scheduler runs in a
// whole run, so that a test can place the activities itself. RESOURCEOUT= is read back as the
// CSV text and the labels that the data library committed.
//
// Only one UsageRun runs at a time (the procedure entry finds it through a global).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "input/project_context.h"
#include "tests/host/data/temp_directory.h"
#include "tests/support/fake_host.h"

namespace zep::test {

using Strings = std::vector<std::string>;

class UsageRun : public ::testing::Test {
 protected:
  UsageRun();

  void put_file(const std::string& name, const std::string& text);

  // Runs "PROC ZEP <proc_options>" with these statements; gives the completion code.
  int32_t run(const std::string& proc_options, const Strings& statements);

  // The committed CSV text of WORK member `member` ("" when it was not written).
  std::string read(const std::string& member) const;

  // "name|label" per variable of a committed member, in order.
  Strings labels(const std::string& member) const;

  // The arguments of message (224, number), joined by "|", one entry per message.
  Strings messages(int32_t number) const;

  // Every message and log line of the run, for failure output.
  std::string log() const;

  // Places every activity record in the resource-constrained schedule at its early dates moved
  // by `shift`, in state `state`.
  static void place_all(ProjectContext* context, double shift, uint8_t state);

  qor::test::FakeHost host_;
  int64_t memory_ = int64_t{1} << 30;  // what the host says is available
  std::function<void(ProjectContext*)> between_stages_;

 private:
  static void entry();
  qor::data::TempDirectory work_;
};

}  // namespace zep::test
