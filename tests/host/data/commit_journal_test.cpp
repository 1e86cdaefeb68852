// Tests the replacement of a data set's two files as one change: a process killed at any
// moment of it leaves, once the folder is opened again, the old pair or the new pair; a
// replacement that fails leaves the old pair; and folders are recovered when a library opens them.
#include "host/data/commit_journal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/data/data_set_reader.h"
#include "host/data/data_set_writer.h"
#include "host/data/folder_lock.h"
#include "host/data/library.h"
#include "host/data/sidecar.h"
#include "host/data/system_calls.h"
#include "host/data/temporary_file.h"
#include "tests/host/data/file_text.h"
#include "tests/host/data/temp_directory.h"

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
  std::vector<FileReplacement> new_pair() { return pair_of("new csv", "new sidecar"); }

  std::vector<FileReplacement> pair_of(const std::string& csv_text, const std::string& sidecar_text) {
    std::vector<FileReplacement> files;
    for (const auto& [target, text] : {std::pair{csv(), csv_text}, {sidecar(), sidecar_text}}) {
      std::filesystem::path temporary;
      int fd = create_temporary(target, ".tmp", temporary);
      EXPECT_GE(fd, 0);
      EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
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
    EXPECT_EQ(files_in(dir_.path()), (std::vector<std::string>{"acts.csv", "acts.csv-metadata.json"}));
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

// The pause between the two renames of each replacement, which widens the moment another
// writer could slip into.
void pause_between_renames(size_t files_replaced) {
  if (files_replaced == 1) ::usleep(2000);
}

// Two processes replace one data set many times over while a reader reads it: the reader
// always sees, and the folder keeps, a CSV file and a sidecar of one replacement.
TEST_F(CommitJournalTest, TwoWritersNeverTearAPair) {
  constexpr int kReplacements = 40;
  put(csv(), "start");
  put(sidecar(), "start");
  std::vector<pid_t> writers;
  for (const char* writer : {"a", "b"}) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      set_replace_step_hook(pause_between_renames);
      bool ok = true;
      for (int i = 0; i < kReplacements; ++i) {
        const std::string tag = std::string(writer) + std::to_string(i);
        std::string reason;
        ok = replace_files(pair_of(tag, tag), reason) && ok;
      }
      ::_exit(ok ? 0 : 1);
    }
    writers.push_back(pid);
  }
  int torn_reads = 0;
  for (size_t running = writers.size(); running > 0;) {
    {
      FolderLock lock;
      std::string reason;
      ASSERT_TRUE(lock.acquire(dir_.path(), FolderLock::Mode::shared, reason)) << reason;
      if (slurp(csv()) != slurp(sidecar())) ++torn_reads;
    }
    ::usleep(500);
    int status = 0;
    if (pid_t ended = ::waitpid(-1, &status, WNOHANG); ended > 0) {
      --running;
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
  }
  EXPECT_EQ(torn_reads, 0);
  EXPECT_EQ(slurp(csv()), slurp(sidecar()));
  EXPECT_EQ(files_in(dir_.path()), (std::vector<std::string>{"acts.csv", "acts.csv-metadata.json"}));
}

TEST_F(CommitJournalTest, AWriterThatCannotHaveTheLockLeavesThePairWhole) {
  put(csv(), "old csv");
  put(sidecar(), "old sidecar");
  FolderLock reader;
  std::string reason;
  ASSERT_TRUE(reader.acquire(dir_.path(), FolderLock::Mode::shared, reason)) << reason;
  set_lock_wait(std::chrono::milliseconds(50));
  std::vector<FileReplacement> files = new_pair();
  EXPECT_FALSE(replace_files(files, reason));
  set_lock_wait(std::chrono::milliseconds(-1));
  EXPECT_NE(reason.find(dir_.path().string() + " cannot be locked"), std::string::npos) << reason;
  EXPECT_EQ(slurp(csv()), "old csv");
  EXPECT_EQ(slurp(sidecar()), "old sidecar");
}

// A replacement made from the version it read goes ahead only while the target is still that
// version: whatever another run did to it since, the target keeps what that run left and the
// temporaries stay the caller's, to be made again from the version there now.
TEST_F(CommitJournalTest, AReplacementOfAVersionReplacedSinceChangesNothing) {
  struct Case {
    const char* name;
    void (*meanwhile)(const std::filesystem::path& csv);
    const char* csv_after;
  } cases[] = {
      {"untouched", [](const std::filesystem::path&) {}, "new csv"},
      {"replaced by a rename",
       [](const std::filesystem::path& csv) {
         std::ofstream(csv.string() + ".other", std::ios::binary) << "other csv";
         std::filesystem::rename(csv.string() + ".other", csv);
       },
       "other csv"},
      {"rewritten in place",
       [](const std::filesystem::path& csv) { std::ofstream(csv, std::ios::binary) << "other, longer csv"; },
       "other, longer csv"},
      {"removed", [](const std::filesystem::path& csv) { std::filesystem::remove(csv); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(csv(), "old csv");
    put(sidecar(), "old sidecar");
    std::shared_ptr<const SharedFile> read = SharedFile::open(csv());
    ASSERT_NE(read, nullptr);
    c.meanwhile(csv());
    std::vector<FileReplacement> files = new_pair();
    files[0].made_from = read->identity();
    std::string reason;
    const ReplaceOutcome outcome = replace_as_one(files, reason);
    const bool untouched = std::string(c.name) == "untouched";
    EXPECT_EQ(outcome, untouched ? ReplaceOutcome::replaced : ReplaceOutcome::superseded);
    EXPECT_EQ(slurp(csv()), c.csv_after);
    EXPECT_EQ(slurp(sidecar()), untouched ? "new sidecar" : "old sidecar");
    if (untouched) continue;
    EXPECT_NE(reason.find(csv().string() + " was replaced by another run"), std::string::npos) << reason;
    for (const FileReplacement& f : files) {
      EXPECT_TRUE(std::filesystem::exists(f.temporary));
      std::filesystem::remove(f.temporary);
    }
  }
}

// A writer killed between its renames, then another writer's whole replacement: the dead
// writer's record is finished before the newer pair goes in, never over it.
TEST_F(CommitJournalTest, ARecordLeftBehindNeverRollsOverANewerPair) {
  put(csv(), "old csv");
  put(sidecar(), "old sidecar");
  replace_and_die(1);
  std::string reason;
  ASSERT_TRUE(replace_files(pair_of("newest csv", "newest sidecar"), reason)) << reason;
  EXPECT_TRUE(recover_folder(dir_.path()).empty());
  EXPECT_EQ(slurp(csv()), "newest csv");
  EXPECT_EQ(slurp(sidecar()), "newest sidecar");
  EXPECT_EQ(files_in(dir_.path()), (std::vector<std::string>{"acts.csv", "acts.csv-metadata.json"}));
}

// Files another user planted in a shared folder: a record naming its temporaries, which
// would rename them over our files. Runs only as root, the one user who can make files of
// another's; skipped otherwise.
TEST_F(CommitJournalTest, RecordsAndTemporariesOfAnotherUserAreLeftAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make files that another user owns";
  constexpr uid_t kOther = 65534;
  const pid_t dead = [] {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
  }();
  const std::string id = std::to_string(dead) + "-0123456789abcdef";
  struct Case {
    const char* name;
    std::string target;  // the file the record would replace
    uid_t record_owner;
    uid_t temporary_owner;
    uid_t target_owner;
  };
  const Case cases[] = {
      {"a record of another user", "victim.csv", kOther, kOther, 0},
      {"our record naming another user's temporary", "victim.csv", 0, kOther, 0},
      {"our record over another user's file", "victim.csv", 0, 0, kOther},
      {"our record over a file that is no data set's", ".profile", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path target = dir_.path() / c.target;
    const std::filesystem::path temporary = dir_.path() / ("." + c.target + "." + id + ".tmp");
    const std::filesystem::path record = dir_.path() / ("." + c.target + "." + id + ".commit");
    put(target, "precious");
    put(temporary, "planted");
    put(record, temporary.filename().string() + "\n");
    ASSERT_EQ(::chown(target.c_str(), c.target_owner, c.target_owner), 0);
    ASSERT_EQ(::chown(temporary.c_str(), c.temporary_owner, c.temporary_owner), 0);
    ASSERT_EQ(::chown(record.c_str(), c.record_owner, c.record_owner), 0);
    std::vector<std::string> warnings = recover_folder(dir_.path());
    EXPECT_EQ(slurp(target), "precious");
    EXPECT_TRUE(std::filesystem::exists(record));
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings[0].find(record.string()), std::string::npos) << warnings[0];
    // A dead process's temporary is removed only when it is ours.
    EXPECT_EQ(std::filesystem::exists(temporary), c.temporary_owner != 0);
    if (c.temporary_owner != 0) {
      EXPECT_NE(warnings.back().find(temporary.string()), std::string::npos) << warnings.back();
    }
    for (const std::string& name : files_in(dir_.path())) std::filesystem::remove(dir_.path() / name);
  }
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
    EXPECT_NE(reason.find(sidecar().string() + ": No such file or directory"), std::string::npos) << reason;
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

// A torn pair that recovery cannot finish, because the folder may not be changed: the reader
// says that a replacement was left unfinished, not only that the files disagree.
TEST_F(CommitJournalTest, AnUnfinishedReplacementInAFixedFolderIsNamed) {
  auto pair_for = [](const char* column) {
    DataSetMeta meta;
    meta.variables.push_back(Variable{});
    meta.variables[0].name = column;
    return std::pair{std::string(column) + "\n1\n", write_sidecar(meta, "acts.csv")};
  };
  const auto [old_csv, old_sidecar] = pair_for("a");
  put(csv(), old_csv);
  put(sidecar(), old_sidecar);
  const auto [new_csv, new_sidecar] = pair_for("b");
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    g_die_after = 1;
    set_replace_step_hook(die_at_step);
    std::string reason;
    replace_files(pair_of(new_csv, new_sidecar), reason);
    ::_exit(0);  // not reached
  }
  ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
  // Root may change a folder without write permission; an immutable one it may not.
  const bool as_root = ::geteuid() == 0;
  if (as_root ? !mark_immutable(dir_.path(), true) : ::chmod(dir_.path().c_str(), 0555) != 0) {
    GTEST_SKIP() << "the folder cannot be made unchangeable here";
  }
  std::vector<std::string> warnings = recover_folder(dir_.path());
  DataSetMeta meta;
  DataError error;
  const bool loaded = load_meta({csv(), sidecar(), "WORK.ACTS"}, meta, error);
  if (as_root) {
    mark_immutable(dir_.path(), false);
  } else {
    ::chmod(dir_.path().c_str(), 0755);
  }
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("cannot be completed in this folder"), std::string::npos) << warnings[0];
  EXPECT_FALSE(loaded);
  EXPECT_EQ(error.kind, ErrorKind::sidecar_mismatch);
  EXPECT_NE(error.detail.find("left unfinished"), std::string::npos) << error.detail;
  EXPECT_TRUE(recover_folder(dir_.path()).empty());  // once the folder may change again
  EXPECT_EQ(slurp(csv()), new_csv);
  EXPECT_EQ(slurp(sidecar()), new_sidecar);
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
            (std::vector<std::string>{"new csv", "new sidecar", "journal", "folder with the old csv in place",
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

// With every rename from the third on failing, the sidecar's rename failed after the CSV
// file's, the CSV file could not be given its previous version back, and the journal and the
// backups were removed all the same: the new CSV file beside the old sidecar, and nothing left
// to mend the pair from.
TEST_F(CommitJournalTest, AFailedGiveBackLeavesTheReplacementToRecovery) {
  put(csv(), "old csv");
  put(sidecar(), "old sidecar");
  std::vector<FileReplacement> files = new_pair();
  std::string reason;
  inject_fault({3, EIO, true, SysCall::rename});  // the journal's, the CSV file's, then none
  const ReplaceOutcome outcome = replace_as_one(files, reason);
  inject_fault({});
  EXPECT_EQ(outcome, ReplaceOutcome::left_unfinished);
  EXPECT_NE(reason.find(sidecar().string() + ": Input/output error"), std::string::npos) << reason;
  EXPECT_NE(reason.find("finished when the folder is next opened"), std::string::npos) << reason;
  EXPECT_TRUE(recover_folder(dir_.path()).empty());
  EXPECT_EQ(slurp(csv()), "new csv");
  EXPECT_EQ(slurp(sidecar()), "new sidecar");
  EXPECT_EQ(files_in(dir_.path()), (std::vector<std::string>{"acts.csv", "acts.csv-metadata.json"}));
}

// A folder whose listing failed during a commit threw out of the library and aborted the run;
// at the folder's opening it ended the run without naming the folder.
TEST_F(CommitJournalTest, AFolderThatCannotBeListedIsNamed) {
  put(csv(), "old csv");
  put(sidecar(), "old sidecar");
  std::vector<FileReplacement> files = new_pair();
  std::string reason;
  inject_fault({1, EIO, false, SysCall::list});
  EXPECT_FALSE(replace_files(files, reason));
  inject_fault({1, EIO, false, SysCall::list});
  const std::vector<std::string> warnings = recover_folder(dir_.path());
  inject_fault({});
  EXPECT_EQ(reason, dir_.path().string() + " cannot be listed: Input/output error");
  EXPECT_EQ(slurp(csv()), "old csv");
  EXPECT_EQ(slurp(sidecar()), "old sidecar");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find(dir_.path().string() + " cannot be listed"), std::string::npos) << warnings[0];
}

// Records planted in a shared folder: a pipe kept every reader of a torn pair waiting forever
// while it held the folder's lock (so every writer failed too), and a link to a device was
// read to the end of memory. Each is left with a warning, and read neither way; the checks run
// in a child process that an alarm ends, so that a wait cannot hang the tests.
TEST_F(CommitJournalTest, PlantedRecordsAreNeitherWaitedForNorReadWithoutEnd) {
  struct Case {
    const char* name;
    int (*plant)(const char* record);
  };
  const Case cases[] = {
      {"a pipe", [](const char* record) { return ::mkfifo(record, 0666); }},
      {"a link to a device", [](const char* record) { return ::symlink("/dev/zero", record); }},
      {"a file longer than any record",
       [](const char* record) {
         std::ofstream(record, std::ios::binary) << std::string(size_t{1} << 20, 'x');
         return 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : files_in(dir_.path())) std::filesystem::remove(dir_.path() / name);
    put(csv(), "b\n1\n");
    put(sidecar(), "a torn pair");
    const std::filesystem::path record = dir_.path() / ".acts.csv.12345-0123456789abcdef.commit";
    ASSERT_EQ(c.plant(record.c_str()), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::alarm(20);
      const bool named = !unfinished_replacement(csv()).empty();
      const std::vector<std::string> warnings = recover_folder(dir_.path());
      const bool warned = warnings.size() == 1 && warnings[0].find(record.string()) != std::string::npos;
      ::_exit(!named && warned ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

}  // namespace
}  // namespace qor::data
