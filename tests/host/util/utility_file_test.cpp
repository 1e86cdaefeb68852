// Utility files: 64-bit offsets, short reads, sticky failures and step release.
#include "host/util/utility_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "host/runtime/services.h"
#include "host/runtime/session.h"

namespace qor::util {
namespace {

TEST(UtilityFile, ReadsBackWhatWasWrittenBeyondFourGigabytes) {
  QorUtilFile* file = nullptr;
  ASSERT_EQ(svc::host_util_open(&file, nullptr), 0);
  const int64_t far = (int64_t{1} << 32) + 12345;  // past any 32-bit offset; the file is sparse
  const char data[] = "window";
  ASSERT_EQ(svc::host_util_write(file, far, data, sizeof data), 0);
  char back[sizeof data] = {};
  ASSERT_EQ(svc::host_util_read(file, far, back, sizeof back), 0);
  EXPECT_STREQ(back, "window");
  EXPECT_LT(svc::host_util_read(file, far + 100, back, 4), 0);  // beyond the end: a short read
  EXPECT_EQ(svc::host_util_close(file, 0), 0);
  EXPECT_LT(svc::host_util_close(file, 0), 0);  // closing twice is refused, not a crash
}

TEST(UtilityFile, StepReleaseClosesWhatTheStepLeftOpen) {
  runtime::session().step_id = 77;
  QorUtilFile* a = nullptr;
  QorUtilFile* b = nullptr;
  ASSERT_EQ(svc::host_util_open(&a, nullptr), 0);
  ASSERT_EQ(svc::host_util_open(&b, nullptr), 0);
  runtime::session().step_id = 0;
  int before = open_utility_files();
  EXPECT_EQ(release_step_utility_files(77), 2);
  EXPECT_EQ(open_utility_files(), before - 2);
}

}  // namespace
}  // namespace qor::util
