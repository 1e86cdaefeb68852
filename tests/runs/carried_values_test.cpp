// The values OUT= carries over from DATA= come from the copies of the observations that the input
// kept, in memory for a small input and through a utility file, block after block, for a large
// one. Through the real `qor` command, one run over activities whose copies fill several blocks
// must give, row for row, what runs over slices of the same activities give, whose copies never
// leave memory (the 150 run cases check those against the rows DATA= read again gave). The
// activities are independent and equally long, so a slice schedules each of them as the whole
// run does. The carried variables hold numbers (fractions, negative, large, missing), texts
// with commas, quotes and accented letters, blank texts and long texts. Where no scratch file
// can be made, the rows come from DATA= read again, the same.
//
// Runs in a fresh temporary folder that is removed after.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/runs/qor_command.h"

namespace qor::test {
namespace {

namespace fs = std::filesystem;

constexpr int kActivities = 2400;  // about 450 bytes an observation: 5 blocks of copies
constexpr int kSlice = 400;        // fewer than a block holds

std::string csv_quoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// Row k of the data (without its line end).
std::string data_row(int k) {
  static const std::vector<std::string> labels = {
      "plain", "with, a comma", "with \"quotes\", and a comma", "accented: é, à, ü, ñ, 日本", "", "trailing blanks   "};
  static const std::vector<std::string> amounts = {"1.25", "-3.5", "", "1000000000000000", "0.1", "42"};
  char act[16];
  std::snprintf(act, sizeof act, "A%04d", k);
  std::string note;
  for (int i = 0; i < 1 + k % 37; ++i) note += "word" + std::to_string(i * k % 97) + (i % 5 == 4 ? ", " : " ");
  const std::string& label = labels[static_cast<size_t>(k) % labels.size()];
  return std::string(act) + ",2," + csv_quoted(label) + "," + amounts[static_cast<size_t>(k) % amounts.size()] + "," +
         csv_quoted(note);
}

void write_data(const fs::path& file, int first, int count) {
  std::ofstream out(file, std::ios::binary);
  out << "act,dur,label,amount,note\n";
  for (int k = first; k < first + count; ++k) out << data_row(k) << "\n";
}

// The rows of OUT= (header first) of a run over `count` activities from `first`; `environment`
// goes before the command (a TMPDIR, say). The run must succeed with no error in its log.
std::vector<std::string> schedule_rows(const fs::path& work, int first, int count,
                                       const std::string& environment = "") {
  fs::create_directories(work);
  write_data(work / "net.csv", first, count);
  std::ofstream(work / "run.qor") << "proc zep data=net out=sched date='04JAN2027'd;\n"
                                     "  activity act; duration dur; id label amount note;\nrun;\n";
  auto [status, output] =
      run_command("cd '" + work.string() + "' && " + environment + " '" + QOR_COMMAND + "' --work . run.qor 2>&1");
  EXPECT_EQ(status, 0) << output;
  EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
  return lines_of(read_file(work / "sched.csv"));
}

TEST(CarriedValues, CopiesThroughAFileGiveTheRowsOfCopiesInMemory) {
  const fs::path work = fs::temp_directory_path() / ("qor-carried-" + std::to_string(::getpid()));
  fs::remove_all(work);
  const std::vector<std::string> whole = schedule_rows(work / "whole", 0, kActivities);
  ASSERT_EQ(whole.size(), static_cast<size_t>(kActivities) + 1);
  for (int first : {0, kActivities / 2 - kSlice / 2, kActivities - kSlice}) {
    SCOPED_TRACE(first);
    const std::vector<std::string> slice = schedule_rows(work / ("slice" + std::to_string(first)), first, kSlice);
    ASSERT_EQ(slice.size(), static_cast<size_t>(kSlice) + 1);
    EXPECT_EQ(slice[0], whole[0]);
    for (int k = 0; k < kSlice; ++k)
      ASSERT_EQ(slice[static_cast<size_t>(k) + 1], whole[static_cast<size_t>(first + k) + 1]);
  }
  EXPECT_NE(whole[2].find(",\"with, a comma\",-3.5,"), std::string::npos);  // the texts came through
  fs::remove_all(work);
}

// The copies are a cache: where no scratch file can be made for them (TMPDIR names no folder),
// the run gives them up without a word and reads DATA= again for the rows, which come out the
// same.
TEST(CarriedValues, WithoutRoomForTheCopiesTheRowsReadDataAgain) {
  const fs::path work = fs::temp_directory_path() / ("qor-carried-notmp-" + std::to_string(::getpid()));
  fs::remove_all(work);
  const std::vector<std::string> with_file = schedule_rows(work / "file", 0, kActivities);
  const std::vector<std::string> without =
      schedule_rows(work / "none", 0, kActivities, "TMPDIR='" + (work / "no such folder").string() + "'");
  ASSERT_EQ(with_file.size(), static_cast<size_t>(kActivities) + 1);
  EXPECT_EQ(without, with_file);
  fs::remove_all(work);
}

}  // namespace
}  // namespace qor::test
