// Published project networks through the real `qor` command: for a sample of the PSPLIB
// single-mode instances (shared data beside the repository, not part of it) the schedule's
// project duration must equal the critical-path length that each instance file states
// (`MPM-Time`), every total float must be at least 0 and some activity must be critical.
//
// The instances are turned into an activity-on-node data set (numeric activity ids, one
// SUCCESSOR variable per successor column) and scheduled without dates, so times count from 0
// and the largest early finish is the project duration. The test is skipped when the shared
// data are not there.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Instance {
  std::map<int, std::vector<int>> successors;  // by job number
  std::map<int, int> durations;
  int critical_path = -1;  // MPM-Time
};

std::vector<int> numbers_in(const std::string& line) {
  std::vector<int> values;
  std::istringstream in(line);
  for (int v; in >> v;) values.push_back(v);
  return values;
}

// Reads the sections of an .sm file that the schedule needs.
Instance read_instance(const fs::path& file) {
  Instance instance;
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  auto section = [&](const std::string& title, size_t skip, auto&& take) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind(title, 0) != 0) continue;
      for (size_t k = i + skip; k < lines.size() && lines[k].rfind("*", 0) != 0; ++k) take(numbers_in(lines[k]));
      return;
    }
  };
  section("PROJECT INFORMATION", 2, [&](const std::vector<int>& v) {
    if (v.size() >= 6) instance.critical_path = v[5];
  });
  section("PRECEDENCE RELATIONS", 2, [&](const std::vector<int>& v) {
    if (v.size() >= 3) instance.successors[v[0]].assign(v.begin() + 3, v.end());
  });
  section("REQUESTS/DURATIONS", 3, [&](const std::vector<int>& v) {
    if (v.size() >= 3) instance.durations[v[0]] = v[2];
  });
  return instance;
}

// Every `step`-th instance file of a PSPLIB folder, in name order.
std::vector<fs::path> sample_of(const fs::path& folder, size_t step) {
  std::vector<fs::path> files;
  if (!fs::is_directory(folder)) return files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".sm") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<fs::path> sample;
  for (size_t i = 0; i < files.size(); i += step) sample.push_back(files[i]);
  return sample;
}

// The largest early finish and the smallest total float of the OUT= file, found by header name.
std::pair<double, double> finish_and_float(const fs::path& csv) {
  std::ifstream in(csv);
  std::string line;
  std::getline(in, line);
  std::vector<std::string> header;
  std::istringstream names(line);
  for (std::string name; std::getline(names, name, ',');) header.push_back(name);
  const auto column = [&](const std::string& name) {
    return std::find(header.begin(), header.end(), name) - header.begin();
  };
  const auto finish_at = column("E_FINISH");
  const auto float_at = column("T_FLOAT");
  double finish = -1;
  double least_float = 1e300;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::istringstream row(line);
    for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
    if (cells.size() != header.size()) return {-1, -1};
    finish = std::max(finish, std::stod(cells[finish_at]));
    least_float = std::min(least_float, std::stod(cells[float_at]));
  }
  return {finish, least_float};
}

// A scratch folder that goes away with the test, however it ends.
struct ScratchFolder {
  fs::path path = fs::temp_directory_path() / ("qor-psplib-" + std::to_string(::getpid()));
  ScratchFolder() { fs::create_directories(path); }
  ~ScratchFolder() { fs::remove_all(path); }
};

TEST(PsplibCriticalPath, ProjectDurationIsTheStatedCriticalPath) {
  const fs::path data = QOR_PSPLIB_DIR;
  if (!fs::is_directory(data)) GTEST_SKIP() << "no PSPLIB data at " << data;
  const ScratchFolder scratch;
  const fs::path& work = scratch.path;
  int checked = 0;
  for (const char* set : {"j30", "j60", "j90", "j120"}) {
    for (const fs::path& file : sample_of(data / set, 50)) {
      SCOPED_TRACE(file.string());
      const Instance instance = read_instance(file);
      ASSERT_GT(instance.critical_path, 0);
      size_t width = 1;
      for (const auto& [job, next] : instance.successors) width = std::max(width, next.size());

      std::ofstream net(work / "net.csv");
      net << "act,dur";
      for (size_t k = 0; k < width; ++k) net << ",s" << k;
      net << "\n";
      for (const auto& [job, next] : instance.successors) {
        net << job << "," << instance.durations.at(job);
        for (size_t k = 0; k < width; ++k) net << "," << (k < next.size() ? std::to_string(next[k]) : "");
        net << "\n";
      }
      net.close();
      std::ofstream program(work / "program.qor");
      program << "proc zep data=net out=sched; activity act; duration dur; successor";
      for (size_t k = 0; k < width; ++k) program << " s" << k;
      program << "; run;\n";
      program.close();

      const std::string command =
          "cd '" + work.string() + "' && '" + QOR_COMMAND + "' --work . program.qor > run.log 2>&1";
      const int raw = std::system(command.c_str());
      ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;
      const auto [finish, least_float] = finish_and_float(work / "sched.csv");
      EXPECT_EQ(finish, instance.critical_path);
      EXPECT_EQ(least_float, 0);
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
