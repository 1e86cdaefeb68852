// Helpers of the tests that run the real `qor` command: running a shell command with its
// output, and reading files and logs the way a user reads them.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qor::test {

inline std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines of `text`, trailing blanks removed.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    line.erase(line.find_last_not_of(" \t\r") + 1);
    lines.push_back(line);
  }
  return lines;
}

// Runs a shell command; its exit status and everything it printed.
inline std::pair<int, std::string> run_command(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, output};
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  int raw = pclose(pipe);
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, output};
}

// Every expected line appears in the log, in the order given.
inline void expect_log_lines(const std::string& log, const std::vector<std::string>& expected) {
  std::vector<std::string> got = lines_of(log);
  auto at = got.begin();
  for (const std::string& line : expected) {
    at = std::find(at, got.end(), line);
    if (at == got.end()) {
      ADD_FAILURE() << "log line missing (or out of order): " << line;
      return;
    }
    ++at;
  }
}

}  // namespace qor::test
