// The completion status text: every exit code and run state, and its used length.
#include "base/completion_status.h"

#include <gtest/gtest.h>

#include <string>

#include "base/exit_codes.h"

namespace zep {
namespace {

TEST(CompletionStatus, TextAndFinalCodeForEachCodeAndRunState) {
  struct Case {
    int32_t code;
    int32_t run_state;
    const char* text;
    int32_t final_code;
  } cases[] = {
      {EXIT_OK, RUN_DONE, "STATUS=SUCCESSFUL ", EXIT_OK},
      {EXIT_BAD_DATA, RUN_STARTED, "STATUS=ERROR_EXIT REASON=BADDATA_ERROR ", EXIT_BAD_DATA},
      {EXIT_UNKNOWN, RUN_DONE, "STATUS=ERROR_EXIT REASON=UNKNOWN_ERROR ", EXIT_UNKNOWN},
      {EXIT_UNKNOWN, RUN_STARTED, "STATUS=ERROR_EXIT REASON=UNKNOWN_ERROR ", EXIT_UNKNOWN},
      {EXIT_NO_MEMORY, RUN_STARTED, "STATUS=ERROR_EXIT REASON=MEMORY_ERROR ", EXIT_NO_MEMORY},
      {EXIT_IO, RUN_STARTED, "STATUS=ERROR_EXIT REASON=IO_ERROR ", EXIT_IO},
      {EXIT_SEMANTIC, RUN_STARTED, "STATUS=ERROR_EXIT REASON=SEMANTIC_ERROR ", EXIT_SEMANTIC},
      {EXIT_SYNTAX, RUN_STARTED, "STATUS=ERROR_EXIT REASON=SYNTAX_ERROR ", EXIT_SYNTAX},
      {EXIT_INTERNAL, RUN_STARTED, "STATUS=ERROR_EXIT REASON=ZEP_BUG ", EXIT_INTERNAL},
      // A code outside the list reads as unknown and becomes 1012.
      {1234, RUN_STARTED, "STATUS=ERROR_EXIT REASON=UNKNOWN_ERROR ", EXIT_UNKNOWN},
      // The run state names the reason whatever the code, and the code stays.
      {EXIT_BAD_DATA, RUN_CYCLE, "STATUS=ERROR_EXIT REASON=CYCLE ", EXIT_BAD_DATA},
      {EXIT_BAD_DATA, RUN_RES_INFEASIBLE, "STATUS=ERROR_EXIT REASON=RES_INFEASIBLE ", EXIT_BAD_DATA},
      {EXIT_UNKNOWN, RUN_RES_INFEASIBLE, "STATUS=ERROR_EXIT REASON=RES_INFEASIBLE ", EXIT_UNKNOWN},
      {1234, RUN_CYCLE, "STATUS=ERROR_EXIT REASON=CYCLE ", 1234},
  };
  for (const Case& c : cases) {
    CompletionStatus s = completion_status_build(c.code, c.run_state);
    std::string used(s.text, static_cast<size_t>(s.used_length));
    EXPECT_EQ(used, c.text) << c.code << "/" << c.run_state;
    EXPECT_EQ(s.code, c.final_code) << c.code << "/" << c.run_state;
    // The rest of the buffer stays blank: only the used length is ever published.
    for (int i = s.used_length; i < kStatusBufferSize; ++i) ASSERT_EQ(s.text[i], ' ');
  }
  EXPECT_EQ(completion_status_build(EXIT_OK, RUN_DONE).used_length, 18);
  EXPECT_EQ(completion_status_build(EXIT_BAD_DATA, RUN_CYCLE).used_length, 31);
}

}  // namespace
}  // namespace zep
