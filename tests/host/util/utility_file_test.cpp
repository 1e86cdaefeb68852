// Utility files: 64-bit offsets, short reads, sticky failures, step release, and the cache kind
// whose failures to be made are left to its writer.
#include "host/util/utility_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/log/log.h"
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

// What the log says while `action` runs with TMPDIR naming no folder.
template <typename Action>
std::string log_without_scratch_folder(Action action) {
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old != nullptr ? old : "";
  setenv("TMPDIR", "/no/such/folder/for/qor", 1);
  std::FILE* sink = std::tmpfile();
  log::set_sink(sink);
  action();
  log::set_sink(nullptr);
  if (old != nullptr) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  std::string text;
  std::rewind(sink);
  for (int c; (c = std::fgetc(sink)) != EOF;) text += static_cast<char>(c);
  std::fclose(sink);
  return text;
}

TEST(UtilityFile, ACacheThatCannotBeMadeIsLeftToItsWriterUnlogged) {
  QorUtilDescriptor descriptor;
  std::memset(&descriptor, 0, sizeof descriptor);
  for (uint32_t kind : {QOR_UTIL_KIND_PRIVATE, QOR_UTIL_KIND_CACHE}) {
    descriptor.kind = kind;
    QorUtilFile* file = nullptr;
    int32_t rc = 0;
    const std::string said = log_without_scratch_folder([&] { rc = svc::host_util_open(&file, &descriptor); });
    EXPECT_LT(rc, 0);
    EXPECT_EQ(file, nullptr);
    if (kind == QOR_UTIL_KIND_CACHE) {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_NE(said.find("A scratch file could not be created in /no/such/folder/for/qor"), std::string::npos) << said;
    }
  }
}

}  // namespace
}  // namespace qor::util
