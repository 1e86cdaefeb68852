// The program's text is run only when it was read to its end: a read that fails, first or
// later, runs none of its statements and ends the run with status 2 and the system's reason.
#include "host/lang/program_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/lang/program_runner.h"
#include "host/log/log.h"

namespace qor::lang {
namespace {

int g_reads = 0;         // reads made through the hook so far
int g_failing_read = 0;  // the read (counted from 1) that fails with EIO

ssize_t failing_read(int fd, void* buffer, size_t size) {
  if (++g_reads == g_failing_read) {
    errno = EIO;
    return -1;
  }
  return ::read(fd, buffer, size);
}

std::string log_text(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  return text;
}

class ProgramFile : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() / ("qor-program-file-" + std::to_string(::getpid()) + ".qor");
    // Far longer than one read, so that a later read falls in its middle.
    std::ofstream out(path_);
    for (int i = 1; i <= 20000; ++i) out << "%put line " << i << ";\n";
    log_ = std::tmpfile();
    log::set_sink(log_);
  }
  void TearDown() override {
    set_program_read_hook(nullptr);
    log::set_sink(nullptr);
    std::fclose(log_);
    std::filesystem::remove(path_);
  }

  std::filesystem::path path_;
  std::FILE* log_ = nullptr;
};

TEST_F(ProgramFile, AFailedReadRunsNoStatement) {
  for (int failing : {1, 2, 3}) {
    SCOPED_TRACE("read " + std::to_string(failing) + " fails");
    g_reads = 0;
    g_failing_read = failing;
    set_program_read_hook(failing_read);
    std::string text, reason;
    EXPECT_FALSE(read_program_file(path_.string(), text, reason));
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(reason, "Input/output error");

    g_reads = 0;
    long errors_before = log::error_count();
    EXPECT_EQ(run_program_file(path_.string()), kProgramNotRun);
    EXPECT_EQ(log::error_count(), errors_before + 1);
    std::string log = log_text(log_);
    EXPECT_NE(log.find("ERROR: The program " + path_.string() + " cannot be read: Input/output error."),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("line 1"), std::string::npos) << log;
  }
}

TEST_F(ProgramFile, AWholeReadRunsEveryStatement) {
  std::string text, reason;
  ASSERT_TRUE(read_program_file(path_.string(), text, reason)) << reason;
  EXPECT_EQ(text.size(), std::filesystem::file_size(path_));
  EXPECT_EQ(run_program_file(path_.string()), kProgramOk);
  std::string log = log_text(log_);
  EXPECT_NE(log.find("line 1\n"), std::string::npos);
  EXPECT_NE(log.find("line 20000\n"), std::string::npos);
}

TEST_F(ProgramFile, WhatIsNotAReadableFileIsNamedWithTheReason) {
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {(path_.parent_path() / "no-such-program.qor").string(), "No such file or directory"},
      {path_.parent_path().string(), "Is a directory"},
  };
  for (const Case& c : cases) {
    std::string text, reason;
    EXPECT_FALSE(read_program_file(c.path, text, reason)) << c.path;
    EXPECT_EQ(reason, c.reason) << c.path;
  }
}

}  // namespace
}  // namespace qor::lang
