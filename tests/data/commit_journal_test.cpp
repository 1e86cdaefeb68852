// Tests the replacement of a data set's two files as one change: a process killed at any
// moment of it leaves, once the folder is opened again, the old pair or the new pair; a
// replacement that fails leaves the old pair; and folders are recovered when a library opens them.
#include "host/data/commit_journal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/data/data_set_writer.h"
#include "host/data/library.h"
#include "host/data/temporary_file.h"
#include "tests/data/file_text.h"
#include "tests/data/temp_directory.h"

namespace qor::data {
namespace {

std::vector<std::string> files_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

size_t g_die_after = 0;  // the hook ends the process when this many files are replaced

void die_at_step(size_t files_replaced) {
  if (files_replaced == g_die_after) ::_exit(9);
}

class CommitJournalTest : public ::testing::Test {
 protected:
  ~CommitJournalTest() override {
    set_replace_step_hook(nullptr);
    set_sync_hook(nullptr);
  }

  std::filesystem::path csv() const { return dir_.path() / "acts.csv"; }
  std::filesystem::path sidecar() const { return dir_.path() / "acts.csv-metadata.json"; }

  void put(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }

  // The new pair written to temporaries, ready to replace acts.csv and its sidecar.
  std::vector<FileReplacement> new_pair() {
    std::vector<FileReplacement> files;
    for (const auto& [target, text] : {std::pair{csv(), "new csv"}, {sidecar(), "new sidecar"}}) {
      std::filesystem::path temporary;
      int fd = create_temporary(target, ".tmp", temporary);
      EXPECT_GE(fd, 0);
      EXPECT_EQ(::write(fd, text, std::strlen(text)), static_cast<ssize_t>(std::strlen(text)));
      ::close(fd);
      files.push_back({temporary, target});
    }
    return files;
  }

  // Runs the replacement in a child process that dies after `files_replaced` renames.
  void replace_and_die(size_t files_replaced) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      g_die_after = files_replaced;
      set_replace_step_hook(die_at_step);
      std::string reason;
      replace_files(new_pair(), reason);
      ::_exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 9);
  }

  TempDirectory dir_;
};

TEST_F(CommitJournalTest, AKillAtAnyMomentLeavesOneWholeVersion) {
  for (size_t replaced : {0u, 1u, 2u}) {
    SCOPED_TRACE(replaced);
    put(csv(), "old csv");
    put(sidecar(), "old sidecar");
    replace_and_die(replaced);
    if (replaced == 1) {
      // The moment that used to leave a torn pair: the new CSV beside the old sidecar.
      EXPECT_EQ(slurp(csv()), "new csv");
      EXPECT_EQ(slurp(sidecar()), "old sidecar");
    }
    recover_folder(dir_.path());
    EXPECT_EQ(slurp(csv()), "new csv");
    EXPECT_EQ(slurp(sidecar()), "new sidecar");
    EXPECT_EQ(files_in(dir_.path()),
              (std::vector<std::string>{"acts.csv", "acts.csv-metadata.json"}));
  }
}

TEST_F(CommitJournalTest, AKillBeforeTheRecordLeavesTheOldVersion) {
  put(csv(), "old csv");
  put(sidecar(), "old sidecar");
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    new_pair();  // written, never replaced: the process dies before its commit
    ::_exit(9);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_EQ(files_in(dir_.path()).size(), 4u);
  recover_folder(dir_.path());
  EXPECT_EQ(slurp(csv()), "old csv");
  EXPECT_EQ(slurp(sidecar()), "old sidecar");
  EXPECT_EQ(files_in(dir_.path()).size(), 2u);
}

TEST_F(CommitJournalTest, ALibraryRecoversItsFoldersWhenItOpensThem) {
  TempDirectory other;
  for (const std::filesystem::path& folder : {dir_.path(), other.path()}) {
    put(folder / "acts.csv", "old csv");
    put(folder / "acts.csv-metadata.json", "old sidecar");
  }
  replace_and_die(1);  // in WORK
  DataLibrary library(dir_.path());
  EXPECT_EQ(slurp(csv()), "new csv");
  EXPECT_EQ(slurp(sidecar()), "new sidecar");

  std::filesystem::path stale = other.path() / ".acts.csv.999999999-0123456789abcdef.tmp";
  put(stale, "left by a killed run");
  DataError e;
  ASSERT_TRUE(library.assign("other", other.path(), e));
  EXPECT_FALSE(std::filesystem::exists(stale));
}

TEST_F(CommitJournalTest, AFailedRenameGivesBackThePreviousVersion) {
  for (bool had_previous : {true, false}) {
    SCOPED_TRACE(had_previous);
    std::filesystem::remove(csv());
    std::filesystem::remove(sidecar());
    if (had_previous) {
      put(csv(), "old csv");
      put(sidecar(), "old sidecar");
    }
    std::vector<FileReplacement> files = new_pair();
    static std::filesystem::path g_sidecar_temporary;
    g_sidecar_temporary = files[1].temporary;
    // The sidecar's rename fails after the CSV's has been done.
    set_replace_step_hook([](size_t replaced) {
      if (replaced == 1) std::filesystem::remove(g_sidecar_temporary);
    });
    std::string reason;
    EXPECT_FALSE(replace_files(files, reason));
    set_replace_step_hook(nullptr);
    EXPECT_NE(reason.find(sidecar().string() + ": No such file or directory"), std::string::npos)
        << reason;
    if (had_previous) {
      EXPECT_EQ(slurp(csv()), "old csv");
      EXPECT_EQ(slurp(sidecar()), "old sidecar");
      EXPECT_EQ(files_in(dir_.path()).size(), 2u);
    } else {
      EXPECT_TRUE(files_in(dir_.path()).empty());
    }
  }
}

TEST_F(CommitJournalTest, AFolderInPlaceOfATargetIsRefusedBeforeAnythingChanges) {
  put(csv(), "old csv");
  std::filesystem::create_directory(sidecar());
  std::vector<FileReplacement> files = new_pair();
  std::string reason;
  EXPECT_FALSE(target_is_replaceable(sidecar(), reason));
  EXPECT_EQ(reason, sidecar().string() + ": Is a directory");
  reason.clear();
  EXPECT_FALSE(replace_files(files, reason));
  EXPECT_EQ(reason, sidecar().string() + ": Is a directory");
  EXPECT_EQ(slurp(csv()), "old csv");
  EXPECT_TRUE(std::filesystem::is_directory(sidecar()));
  EXPECT_TRUE(target_is_replaceable(dir_.path() / "new.csv", reason));
}

// Sets or clears the immutable mark of `file`; false where the file system or the process's
// rights do not allow it.
bool mark_immutable(const std::filesystem::path& file, bool on) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return ok;
}

TEST_F(CommitJournalTest, AnImmutableTargetIsRefusedBeforeAnythingChanges) {
  put(csv(), "old csv");
  put(sidecar(), "old sidecar");
  if (!mark_immutable(csv(), true)) GTEST_SKIP() << "files cannot be marked immutable here";
  std::string reason;
  const bool replaceable = target_is_replaceable(csv(), reason);
  const bool replaced = replace_files(new_pair(), reason);
  mark_immutable(csv(), false);
  EXPECT_FALSE(replaceable);
  EXPECT_FALSE(replaced);
  EXPECT_EQ(reason, csv().string() + ": Operation not permitted");
  EXPECT_EQ(slurp(csv()), "old csv");
  EXPECT_EQ(slurp(sidecar()), "old sidecar");
}

// What the flush hook saw, in order, and which flush (from 0) it makes fail.
struct FlushWatch {
  std::vector<FileReplacement> files;  // the replacement under way
  std::filesystem::path folder;
  std::vector<std::string> seen;
  int fail_at = -1;
};
FlushWatch g_flushes;

int watch_flush(int fd, const std::filesystem::path& what) {
  const FlushWatch& w = g_flushes;
  std::string seen = "journal";
  if (what == w.files[0].temporary) seen = "new csv";
  if (what == w.files[1].temporary) seen = "new sidecar";
  if (what == w.folder) {
    seen = "folder with the " + slurp(w.files[0].target) + " in place";
  }
  g_flushes.seen.push_back(seen);
  if (static_cast<int>(g_flushes.seen.size()) - 1 == w.fail_at) {
    errno = EIO;
    return -1;
  }
  return ::fsync(fd);
}

// A power loss cannot be shown; the order that makes it harmless can: the new versions are on
// disk before the journal names them, the journal and its folder before any rename, and the
// folder again after the renames.
TEST_F(CommitJournalTest, EverythingANameWillPointToIsOnDiskFirst) {
  put(csv(), "old csv");
  put(sidecar(), "old sidecar");
  g_flushes = {new_pair(), dir_.path(), {}, -1};
  set_sync_hook(watch_flush);
  std::string reason;
  EXPECT_TRUE(replace_files(g_flushes.files, reason)) << reason;
  EXPECT_EQ(g_flushes.seen,
            (std::vector<std::string>{"new csv", "new sidecar", "journal",
                                      "folder with the old csv in place",
                                      "folder with the new csv in place"}));
}

TEST_F(CommitJournalTest, AFailedFlushLeavesThePreviousVersion) {
  for (int fail_at = 0; fail_at < 5; ++fail_at) {
    SCOPED_TRACE(fail_at);
    for (const std::string& name : files_in(dir_.path())) std::filesystem::remove(dir_.path() / name);
    put(csv(), "old csv");
    put(sidecar(), "old sidecar");
    g_flushes = {new_pair(), dir_.path(), {}, fail_at};
    set_sync_hook(watch_flush);
    std::string reason;
    EXPECT_FALSE(replace_files(g_flushes.files, reason));
    set_sync_hook(nullptr);
    EXPECT_NE(reason.find("Input/output error"), std::string::npos) << reason;
    EXPECT_EQ(slurp(csv()), "old csv");
    EXPECT_EQ(slurp(sidecar()), "old sidecar");
    // No journal or backup is left; only the temporaries not renamed, which the caller removes.
    EXPECT_EQ(files_in(dir_.path()).size(), fail_at < 4 ? 4u : 2u);
  }
}

}  // namespace
}  // namespace qor::data
