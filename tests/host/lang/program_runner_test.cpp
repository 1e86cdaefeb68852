// The program runner in this process, with its steps run by the test: memory that cannot be had
// while a statement runs fails that statement, and the program goes on.
#include "host/lang/program_runner.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "zep_parse.h"

namespace qor::test {
namespace {

bool logged(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

// An allocation that failed while a statement ran (here the RUN statement, whose step runs) used
// to leave the program runner as an exception, which ended the whole command.
TEST(ProgramRunnerInProcess, MemoryThatCannotBeHadFailsTheStatement) {
  LogCapture log;
  std::vector<std::string> steps;
  auto run_step = [&](const runtime::StepSource& step) -> runtime::StepResult {
    steps.push_back(step.procedure);
    if (step.procedure == "ZEP") throw std::bad_alloc();
    return {true, 0};
  };
  int status = lang::run_program("proc zep; run;\n%put after;\nproc other; run;\n", run_step);
  EXPECT_EQ(status, lang::kProgramStepFailed);
  std::vector<std::string> lines = log.lines();
  EXPECT_TRUE(logged(lines,
                     "ERROR: Out of memory: the memory this statement needed could not be had. "
                     "(line 1, column 11)"))
      << testing::PrintToString(lines);
  EXPECT_TRUE(logged(lines, "after")) << testing::PrintToString(lines);
  EXPECT_EQ(steps, (std::vector<std::string>{"ZEP", "OTHER"}));
}

}  // namespace
}  // namespace qor::test
