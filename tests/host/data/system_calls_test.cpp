// Tests the data library under failing calls to the operating system: a replacement, a
// recovery and a read run again and again with the Nth call failing (once, or from then on;
// with EIO and with ENOSPC), for N = 1, 2, ... until a run meets no failure. After each run the
// call has ended with an error that says what went wrong, or has succeeded; once the folder
// is opened again, the data set is byte for byte its old pair or its new one and reads as
// such, and no temporary or record is left. A run that aborts ends the test program.
#include "host/data/system_calls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/data/commit_journal.h"
#include "host/data/data_set_reader.h"
#include "host/data/data_set_writer.h"
#include "tests/host/data/file_text.h"
#include "tests/host/data/temp_directory.h"

namespace qor::data {
namespace {

constexpr int kRows = 40;
constexpr int64_t kMostCalls = 500;  // far more than any of the runs below makes

// The bytes of a data set's two files.
struct Pair {
  std::string csv;
  std::string sidecar;
  bool operator==(const Pair&) const = default;
};

// A version of the data set: its files, and the values of its columns a and b, row by row.
struct Version {
  Pair files;
  std::vector<std::pair<double, double>> rows;
};

// One way of failing: the error, and whether every call after the Nth fails too.
struct FaultKind {
  const char* name;
  int error_number;
  bool persistent;
};

const FaultKind kFaultKinds[] = {
    {"one EIO", EIO, false},
    {"one ENOSPC", ENOSPC, false},
    {"EIO from then on", EIO, true},
    {"ENOSPC from then on", ENOSPC, true},
};

class SystemCallFaultTest : public ::testing::Test {
 protected:
  ~SystemCallFaultTest() override { inject_fault({}); }

  DataSetLocation location() const {
    return {dir_.path() / "acts.csv", dir_.path() / "acts.csv-metadata.json", "WORK.ACTS"};
  }

  Pair on_disk() const { return {slurp(location().csv), slurp(location().sidecar)}; }

  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  void empty_folder() const {
    for (const std::string& name : files()) std::filesystem::remove(dir_.path() / name);
  }

  // Writes and commits a version with numeric columns `names` whose row i holds first + i and
  // first + 1000 + i. False with `error` filled when any part of it fails.
  bool write_version(const std::vector<std::string>& names, double first, DataError& error) const {
    DataSetMeta meta;
    for (const std::string& name : names) meta.variables.push_back({name, VarType::numeric, 8, "", {}, {}});
    auto writer = DataSetWriter::create(location(), meta, {}, error);
    if (writer == nullptr) return false;
    for (int i = 0; i < kRows; ++i) {
      const double values[2] = {first + i, first + 1000 + i};
      if (!writer->write(reinterpret_cast<const char*>(values))) break;
    }
    const bool done = writer->error().ok() && writer->finish() && writer->commit();
    if (!done) error = writer->error();
    return done;
  }

  // The values of columns a and b, row by row, as a reader gives them; false with `error`.
  static bool read_version(const DataSetLocation& location, std::vector<std::pair<double, double>>& rows,
                           DataError& error) {
    rows.clear();
    StoredVersion version;
    if (!open_stored_version(location, version, error)) return false;
    auto reader = DataSetReader::open(location, version, {}, error, ParallelReadTuning{});
    if (reader == nullptr) return false;
    const size_t a = reader->layout().offsets[static_cast<size_t>(find_variable(reader->meta(), "a") - 1)];
    const size_t b = reader->layout().offsets[static_cast<size_t>(find_variable(reader->meta(), "b") - 1)];
    while (reader->next() == DataSetReader::ReadResult::row) {
      std::pair<double, double> row;
      std::memcpy(&row.first, reader->observation() + a, sizeof row.first);
      std::memcpy(&row.second, reader->observation() + b, sizeof row.second);
      rows.push_back(row);
    }
    error = reader->error();
    return error.ok() && reader->observation_count() == static_cast<int64_t>(rows.size());
  }

  // A version as write_version() leaves it in an empty folder: its bytes and its rows.
  Version version_of(const std::vector<std::string>& names, double first) {
    DataError error;
    EXPECT_TRUE(write_version(names, first, error)) << describe(error);
    Version version{on_disk(), {}};
    for (int i = 0; i < kRows; ++i) {
      const std::pair<double, double> in_order{first + i, first + 1000 + i};  // of the columns
      version.rows.push_back(names[0] == "a" ? in_order : std::make_pair(in_order.second, in_order.first));
    }
    empty_folder();
    return version;
  }

  void write_old_version(const Version& old_version) const {
    DataError error;
    ASSERT_TRUE(write_version({"a", "b"}, 0, error)) << describe(error);
    ASSERT_EQ(on_disk(), old_version.files);
  }

  // The data set, once the folder has been opened again, is whole: byte for byte `one` or
  // `other`, read as the rows of that version, with no other file beside it.
  void expect_whole_after_recovery(const Version& one, const Version& other) {
    recover_folder(dir_.path());
    const Pair pair = on_disk();
    ASSERT_TRUE(pair == one.files || pair == other.files) << pair.csv << "\n" << pair.sidecar;
    std::vector<std::pair<double, double>> rows;
    DataError error;
    EXPECT_TRUE(read_version(location(), rows, error)) << describe(error);
    EXPECT_EQ(rows, pair == one.files ? one.rows : other.rows);
    EXPECT_EQ(files(), (std::vector<std::string>{"acts.csv", "acts.csv-metadata.json"}));
  }

  // Runs `run` with the Nth call failing as `kind` says, for N from 1 until a run meets no
  // failure, after `prepare` has set the folder up without faults each time; `check` then
  // sees whether the run succeeded.
  template <typename Prepare, typename Run, typename Check>
  void for_every_failing_call(const FaultKind& kind, Prepare prepare, Run run, Check check) {
    for (int64_t n = 1; n <= kMostCalls; ++n) {
      SCOPED_TRACE("call " + std::to_string(n));
      empty_folder();
      prepare();
      DataError error;
      inject_fault({n, kind.error_number, kind.persistent, SysCall::any});
      const bool ok = run(error);
      const bool met = injected_fault_met();
      inject_fault({});
      EXPECT_TRUE(ok || !error.ok()) << "a failure that gives no reason";
      check(ok);
      if (!met) {
        EXPECT_TRUE(ok) << describe(error);
        return;
      }
      if (HasFatalFailure()) return;
    }
    ADD_FAILURE() << "more calls than expected";
  }

  TempDirectory dir_;
};

TEST_F(SystemCallFaultTest, AReplacementLeavesTheOldPairOrTheNew) {
  const Version old_version = version_of({"a", "b"}, 0);
  const Version new_version = version_of({"b", "a"}, 5000);
  for (const FaultKind& kind : kFaultKinds) {
    SCOPED_TRACE(kind.name);
    for_every_failing_call(
        kind, [&] { write_old_version(old_version); },
        [&](DataError& error) {
          return write_version({"b", "a"}, 5000, error);
        },
        [&](bool ok) {
          EXPECT_TRUE(!ok || on_disk() == new_version.files);
          expect_whole_after_recovery(old_version, new_version);
        });
  }
}

TEST_F(SystemCallFaultTest, ARecoveryFinishesTheReplacementLeftToIt) {
  const Version old_version = version_of({"a", "b"}, 0);
  const Version new_version = version_of({"b", "a"}, 5000);
  // The CSV file replaced, the sidecar not, and the CSV file not given back (every rename from
  // the third on failing): the journal is left to the recovery.
  auto leave_unfinished = [&] {
    write_old_version(old_version);
    DataError error;
    inject_fault({3, EIO, true, SysCall::rename});
    EXPECT_FALSE(write_version({"b", "a"}, 5000, error));
    inject_fault({});
    ASSERT_EQ(on_disk(), (Pair{new_version.files.csv, old_version.files.sidecar}));
  };
  for (const FaultKind& kind : kFaultKinds) {
    SCOPED_TRACE(kind.name);
    for_every_failing_call(
        kind, leave_unfinished,
        [&](DataError&) {
          recover_folder(dir_.path());
          return true;
        },
        [&](bool) { expect_whole_after_recovery(new_version, new_version); });
  }
}

TEST_F(SystemCallFaultTest, AReadGivesTheVersionOrSaysWhyItCannot) {
  const Version old_version = version_of({"a", "b"}, 0);
  for (const FaultKind& kind : kFaultKinds) {
    SCOPED_TRACE(kind.name);
    for_every_failing_call(
        kind, [&] { write_old_version(old_version); },
        [&](DataError& error) {
          std::vector<std::pair<double, double>> rows;
          const bool ok = read_version(location(), rows, error);
          EXPECT_TRUE(!ok || rows == old_version.rows);
          return ok;
        },
        [&](bool) {
          EXPECT_EQ(on_disk(), old_version.files);
          expect_whole_after_recovery(old_version, old_version);
        });
  }
}

}  // namespace
}  // namespace qor::data
