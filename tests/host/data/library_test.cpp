// Tests data-set names and libraries: parsing names, finding files, generated names.
#include "host/data/library.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "host/data/temporary_file.h"
#include "tests/host/data/temp_directory.h"

namespace qor::data {
namespace {

TEST(DataSetSpec, ParsesTheThreeKindsOfNames) {
  struct Case {
    const char* text;
    DataSetName name;
    const char* options;
  };
  const Case cases[] = {
      {"acts", {"WORK", "ACTS", ""}, ""},
      {" proj.Acts (keep=a) ", {"PROJ", "ACTS", ""}, "keep=a"},
      {"work.x(obs=2)", {"WORK", "X", ""}, "obs=2"},
      {"'data/my plan.csv'", {"", "", "data/my plan.csv"}, ""},
      {"\"it's\"(drop=b)", {"", "", "it's"}, "drop=b"},
      {"'a''b'", {"", "", "a'b"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DataSetName name;
    std::string options;
    DataError e;
    ASSERT_TRUE(parse_data_set_spec(c.text, name, options, e)) << describe(e);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(options, c.options);
  }
}

TEST(DataSetSpec, RefusesMalformedNames) {
  for (const char* text : {"", "1acts", "toolongref.x", "a.b.c", "a b", "'open", "''", "a(x", "a x(keep=b)"}) {
    SCOPED_TRACE(text);
    DataSetName name;
    std::string options;
    DataError e;
    EXPECT_FALSE(parse_data_set_spec(text, name, options, e));
    EXPECT_EQ(e.kind, ErrorKind::bad_name);
  }
}

class LibraryTest : public ::testing::Test {
 protected:
  void touch(const std::filesystem::path& p) { std::ofstream(p) << "a\n"; }
  TempDirectory work_;
  TempDirectory other_;
};

TEST_F(LibraryTest, LocatesMembersInWorkAndAssignedLibraries) {
  DataLibrary lib(work_.path());
  DataError e;
  ASSERT_TRUE(lib.assign("proj", other_.path(), e));
  touch(work_.path() / "acts.csv");
  touch(other_.path() / "Tasks.csv");

  DataSetLocation loc;
  ASSERT_TRUE(lib.locate({"WORK", "ACTS", ""}, true, loc, e));
  EXPECT_EQ(loc.csv, work_.path() / "acts.csv");
  EXPECT_EQ(loc.sidecar, work_.path() / "acts.csv-metadata.json");
  EXPECT_EQ(loc.display, "WORK.ACTS");

  ASSERT_TRUE(lib.locate({"PROJ", "TASKS", ""}, true, loc, e));  // found whatever its case
  EXPECT_EQ(loc.csv, other_.path() / "Tasks.csv");
  ASSERT_TRUE(lib.locate({"PROJ", "TASKS", ""}, false, loc, e));  // replaced in place
  EXPECT_EQ(loc.csv, other_.path() / "Tasks.csv");

  ASSERT_TRUE(lib.locate({"WORK", "NEWONE", ""}, false, loc, e));
  EXPECT_EQ(loc.csv, work_.path() / "newone.csv");
}

TEST_F(LibraryTest, QuotedPathsGetTheirExtension) {
  DataLibrary lib(work_.path());
  DataError e;
  DataSetLocation loc;
  std::string base = (other_.path() / "plan").string();
  ASSERT_TRUE(lib.locate({"", "", base}, false, loc, e));
  EXPECT_EQ(loc.csv, base + ".csv");
  ASSERT_TRUE(lib.locate({"", "", base + ".CSV"}, false, loc, e));
  EXPECT_EQ(loc.csv, base + ".CSV");
}

TEST_F(LibraryTest, ErrorsForMissingThings) {
  DataLibrary lib(work_.path());
  DataSetLocation loc;
  DataError e;
  EXPECT_FALSE(lib.locate({"WORK", "NONE", ""}, true, loc, e));
  EXPECT_EQ(e.kind, ErrorKind::not_found);
  e = DataError{};
  EXPECT_FALSE(lib.locate({"NOLIB", "X", ""}, false, loc, e));
  EXPECT_EQ(e.kind, ErrorKind::unknown_library);
  e = DataError{};
  EXPECT_FALSE(lib.assign("x", work_.path() / "absent", e));
  EXPECT_EQ(e.kind, ErrorKind::file_open);
  e = DataError{};
  EXPECT_FALSE(lib.assign("waytoolong", work_.path(), e));
  EXPECT_EQ(e.kind, ErrorKind::bad_name);
}

TEST_F(LibraryTest, GeneratedNamesSkipExistingAndGivenOnes) {
  DataLibrary lib(work_.path());
  touch(work_.path() / "data2.csv");
  EXPECT_EQ(lib.new_output_name().member, "DATA1");
  EXPECT_EQ(lib.new_output_name().member, "DATA3");
  EXPECT_EQ(lib.new_output_name().member, "DATA4");
  EXPECT_FALSE(lib.last_created().has_value());
  lib.note_created({"WORK", "DATA3", ""});
  EXPECT_EQ(lib.last_created()->member, "DATA3");
}

TEST_F(LibraryTest, OpeningAFolderRemovesTheTemporariesOfKilledRuns) {
  TempDirectory quoted;
  // 999999999 is above any process id the system gives, so its process is not running.
  const std::string stale = ".acts.csv.999999999-0123456789abcdef.tmp";
  // A running process's, which holds no lock on it (the parent of this one).
  const std::string running = ".acts.csv." + std::to_string(::getppid()) + "-0123456789abcdef.tmp";
  std::vector<std::pair<std::filesystem::path, int>> held;  // being written, so locked
  for (const TempDirectory* d : {&work_, &other_, &quoted}) {
    for (const std::string& name : {stale, running, std::string("acts.csv")}) {
      std::ofstream(d->path() / name) << "x";
    }
    std::filesystem::path path;
    held.emplace_back(path, create_temporary(d->path() / "acts.csv", ".tmp", path));
    held.back().first = path;
  }
  DataLibrary library(work_.path());
  DataError e;
  ASSERT_TRUE(library.assign("other", other_.path(), e));
  DataSetLocation loc;
  ASSERT_TRUE(library.locate({"", "", (quoted.path() / "acts").string()}, true, loc, e));
  for (const TempDirectory* d : {&work_, &other_, &quoted}) {
    EXPECT_FALSE(std::filesystem::exists(d->path() / stale)) << d->path();
    EXPECT_TRUE(std::filesystem::exists(d->path() / running)) << d->path();
    EXPECT_TRUE(std::filesystem::exists(d->path() / "acts.csv")) << d->path();
  }
  for (const auto& [path, fd] : held) {
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    ::close(fd);
  }
}

}  // namespace
}  // namespace qor::data
