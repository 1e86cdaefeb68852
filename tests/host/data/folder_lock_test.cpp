// Tests the lock of a library folder where locks are refused, and that a run waits in vain for
// a folder's lock only once.
#include "host/data/folder_lock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "host/data/commit_journal.h"
#include "host/data/system_calls.h"
#include "host/data/temporary_file.h"
#include "tests/host/data/file_text.h"
#include "tests/host/data/temp_directory.h"

namespace qor::data {
namespace {

class FolderLockTest : public ::testing::Test {
 protected:
  ~FolderLockTest() override {
    inject_fault({});
    set_lock_wait(std::chrono::milliseconds(-1));
  }

  // A replacement of acts.csv and its sidecar by new versions; true when it is done.
  bool replace_pair() {
    std::vector<FileReplacement> files;
    for (const char* name : {"acts.csv", "acts.csv-metadata.json"}) {
      const std::filesystem::path target = dir_.path() / name;
      std::ofstream(target) << "old";
      std::filesystem::path temporary;
      const int fd = create_temporary(target, ".tmp", temporary);
      EXPECT_GE(fd, 0);
      EXPECT_EQ(::write(fd, "new", 3), 3);
      ::close(fd);
      files.push_back({temporary, target});
    }
    std::string reason;
    const bool replaced = replace_files(files, reason);
    EXPECT_TRUE(replaced) << reason;
    return replaced && slurp(dir_.path() / "acts.csv") == "new";
  }

  TempDirectory dir_;
};

// A file system that refuses a lock on a folder (as a network file system may, emulating locks
// on files open for writing) failed every output written there, WORK's too.
TEST_F(FolderLockTest, AFolderThatRefusesItsLockHasItsLockFileLocked) {
  for (int error_number : {ENOLCK, EBADF}) {
    SCOPED_TRACE(error_number);
    std::filesystem::remove(dir_.path() / ".qor-folder.lock");
    inject_fault({1, error_number, false, SysCall::lock});  // the folder's own lock only
    FolderLock lock;
    std::string reason;
    ASSERT_TRUE(lock.acquire(dir_.path(), FolderLock::Mode::exclusive, reason)) << reason;
    inject_fault({});
    EXPECT_TRUE(lock.held());
    EXPECT_TRUE(std::filesystem::is_regular_file(dir_.path() / ".qor-folder.lock"));
  }
}

TEST_F(FolderLockTest, WhereNothingCanBeLockedOutputsAreStillTaken) {
  for (int error_number : {ENOLCK, EBADF}) {
    SCOPED_TRACE(error_number);
    inject_fault({1, error_number, true, SysCall::lock});
    FolderLock lock;
    std::string reason;
    EXPECT_TRUE(lock.acquire(dir_.path(), FolderLock::Mode::exclusive, reason)) << reason;
    EXPECT_FALSE(lock.held());
    EXPECT_TRUE(replace_pair());
  }
}

// A run waited for a folder held by another at its opening and again at its commit.
TEST_F(FolderLockTest, AFolderHeldByAnotherIsWaitedForOnce) {
  FolderLock other;  // another open file: it excludes this process's own next lock too
  std::string reason;
  ASSERT_TRUE(other.acquire(dir_.path(), FolderLock::Mode::shared, reason)) << reason;
  set_lock_wait(std::chrono::milliseconds(50));
  int64_t attempts[2];
  for (int64_t& n : attempts) {
    inject_fault({0, 0, false, SysCall::lock});  // counts the lock calls
    FolderLock lock;
    EXPECT_FALSE(lock.acquire(dir_.path(), FolderLock::Mode::exclusive, reason));
    n = sys_calls_made();
    EXPECT_NE(reason.find(dir_.path().string() + " cannot be locked"), std::string::npos) << reason;
  }
  EXPECT_GT(attempts[0], 1);
  EXPECT_EQ(attempts[1], 1);
  forget_vain_waits();
}

}  // namespace
}  // namespace qor::data
