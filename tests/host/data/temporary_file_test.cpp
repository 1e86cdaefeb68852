// Tests the temporaries beside a data set's files: names that cannot be guessed and read back,
// creation that never follows a planted link, and the removal of those of dead processes.
#include "host/data/temporary_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "tests/host/data/temp_directory.h"

namespace qor::data {
namespace {

// The id of a process that has ended (and been waited for).
pid_t dead_process() {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

TEST(TemporaryFileTest, NamesReadBackAndOthersAreNotOurs) {
  std::filesystem::path made = temporary_name("/lib/acts.csv", ".tmp");
  TemporaryName parsed = parse_temporary(made.filename().string(), ".tmp");
  EXPECT_EQ(parsed.target, "acts.csv");
  EXPECT_EQ(parsed.owner, ::getpid());
  EXPECT_EQ(parse_temporary(made.filename().string(), ".commit").target, "");

  struct Case {
    const char* name;
    const char* target;  // empty: not a temporary
    pid_t owner;
  };
  const Case cases[] = {
      {".acts.csv.123-0123456789abcdef.tmp", "acts.csv", 123},
      {".a.b.csv-metadata.json.7-ffffffffffffffff.tmp", "a.b.csv-metadata.json", 7},
      {"acts.csv.123-0123456789abcdef.tmp", "", 0},   // not hidden
      {".acts.csv.123-0123456789abcdef", "", 0},      // no extension
      {".acts.csv.123-0123456789abcde.tmp", "", 0},   // 15 digits
      {".acts.csv.123-0123456789abcdeg.tmp", "", 0},  // not hex
      {".acts.csv.12x-0123456789abcdef.tmp", "", 0},  // not a process id
      {".acts.csv.-0123456789abcdef.tmp", "", 0},     // no process id
      {"..123-0123456789abcdef.tmp", "", 0},          // no target
      {".acts.csv.123-1.tmp", "", 0},                 // an old-style counter
      {".tmp", "", 0},
      {"acts.csv", "", 0},
  };
  for (const Case& c : cases) {
    TemporaryName name = parse_temporary(c.name, ".tmp");
    EXPECT_EQ(name.target, c.target) << c.name;
    if (*c.target != '\0') {
      EXPECT_EQ(name.owner, c.owner) << c.name;
    }
  }
}

TEST(TemporaryFileTest, NamesCannotBeGuessed) {
  std::set<std::string> names;
  for (int i = 0; i < 1000; ++i) names.insert(temporary_name("/lib/acts.csv", ".tmp").string());
  EXPECT_EQ(names.size(), 1000u);
}

TEST(TemporaryFileTest, CreatesANewFileOnly) {
  TempDirectory dir;
  std::filesystem::path path;
  int fd = create_temporary(dir.path() / "acts.csv", ".tmp", path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_EQ(path.parent_path(), dir.path());
  EXPECT_TRUE(std::filesystem::is_regular_file(path));

  std::filesystem::path missing;
  EXPECT_LT(create_temporary(dir.path() / "no" / "acts.csv", ".tmp", missing), 0);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_TRUE(missing.empty());
}

TEST(TemporaryFileTest, RemovesOnlyTheTemporariesNoOneUses) {
  TempDirectory dir;
  const pid_t dead = dead_process();
  const std::string dead_name = ".acts.csv." + std::to_string(dead) + "-0123456789abcdef.tmp";
  const std::string dead_journal = ".acts.csv." + std::to_string(dead) + "-0123456789abcdef.commit";
  // A temporary of this process that it no longer holds, as a replacement left it.
  const std::string mine_unheld = temporary_name(dir.path() / "acts.csv", ".tmp").filename().string();
  // A temporary of a running process that takes no lock on it (parent of this one).
  const std::string running = ".acts.csv." + std::to_string(::getppid()) + "-0123456789abcdef.tmp";
  for (const std::string& name :
       {dead_name, dead_journal, mine_unheld, running, std::string(".other.tmp"), std::string("acts.csv")}) {
    std::ofstream(dir.path() / name) << "x";
  }
  // A temporary being written, whatever process id its name holds: a writer in another
  // process-id space (a container sharing the folder) names a process that does not run here.
  std::filesystem::path held;
  const int fd = create_temporary(dir.path() / "acts.csv", ".tmp", held);
  ASSERT_GE(fd, 0);
  const std::filesystem::path held_as_another = dir.path() / dead_name;
  ASSERT_EQ(::rename(held.c_str(), (dir.path() / ("x" + dead_name)).c_str()), 0);
  std::vector<std::string> warnings;
  remove_dead_temporaries(dir.path(), {}, warnings);
  EXPECT_TRUE(warnings.empty());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / dead_name));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / mine_unheld));
  for (const std::string& name : {dead_journal, running, std::string(".other.tmp"), std::string("acts.csv")}) {
    EXPECT_TRUE(std::filesystem::exists(dir.path() / name)) << name;
  }
  // Now under the name of a process that has ended, while still held.
  ASSERT_EQ(::rename((dir.path() / ("x" + dead_name)).c_str(), held_as_another.c_str()), 0);
  remove_dead_temporaries(dir.path(), {}, warnings);
  EXPECT_TRUE(std::filesystem::exists(held_as_another));
  ::close(fd);
  remove_dead_temporaries(dir.path(), {}, warnings);
  EXPECT_FALSE(std::filesystem::exists(held_as_another));
  EXPECT_TRUE(warnings.empty());
}

}  // namespace
}  // namespace qor::data
