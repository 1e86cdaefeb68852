// The host command: qor [--work DIR] [--log FILE] [--memsize SIZE] [--display none|headless|gtk]
//                       [--events FILE] PROGRAM|-
// Reads the program (from standard input for "-"), runs it and exits with its outcome:
// 0 every step succeeded, 1 a step or statement failed, 2 the program could not be run.
//
// The command reads and writes through C streams, not iostreams: a file that includes
// <iostream> makes every run construct the eight standard stream objects and their locale
// facets before main, a measurable part of the start of a short program.
#include <malloc.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/lang/program_file.h"
#include "host/lang/program_runner.h"
#include "host/log/log.h"
#include "host/runtime/session.h"

namespace {

constexpr const char* kUsage =
    "usage: qor [--work DIR] [--log FILE] [--memsize SIZE] [--display none|headless|gtk]\n"
    "           [--events FILE] PROGRAM|-\n";

int usage_error(const std::string& text) {
  std::fprintf(stderr, "qor: %s\n%s", text.c_str(), kUsage);
  return qor::lang::kProgramNotRun;
}

// Why `directory` cannot be the work directory, or empty when it can.
std::string work_directory_problem(const std::string& directory) {
  struct stat st;
  if (::stat(directory.c_str(), &st) == 0) {
    return S_ISDIR(st.st_mode) ? "" : "the work directory " + directory + " is not a directory";
  }
  if (errno == ENOENT) return "the work directory " + directory + " does not exist";
  return "the work directory " + directory + " cannot be read: " + std::strerror(errno);
}

// Blocks of this size and more are mapped on their own and given back to the system when freed.
// Left to itself, the allocator raises this threshold to the size of each mapped block freed (up
// to 32 MiB) and then keeps freed blocks below it in the heap and in each thread's arena, where
// they stay resident: the buffers of the data sets read and written on worker threads, for one.
// In a resource-constrained run of 10^6 activities that held about 23 MB at the peak
// (bench/rcs_width/RESULTS.md). Setting the threshold keeps it fixed.
constexpr int kMapThresholdBytes = 128 * 1024;

}  // namespace

int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, kMapThresholdBytes);
  // A file that reaches the process's size limit fails its write, which is reported and ends
  // the step, instead of killing qor with its outputs half made.
  std::signal(SIGXFSZ, SIG_IGN);
  qor::runtime::Session& session = qor::runtime::session();
  std::string program_path, log_path;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--work") {
      if (!value(&session.work_directory)) return usage_error("--work needs a directory");
      std::string problem = work_directory_problem(session.work_directory);
      if (!problem.empty()) return usage_error(problem);
    } else if (arg == "--log") {
      if (!value(&log_path)) return usage_error("--log needs a file");
    } else if (arg == "--memsize") {
      if (!value(&v) || !qor::runtime::parse_memory_size(v, &session.memory_size))
        return usage_error("--memsize needs a size such as 65536, 512K, 64M or 2G");
    } else if (arg == "--display") {
      if (!value(&session.display) ||
          (session.display != "none" && session.display != "headless" && session.display != "gtk"))
        return usage_error("--display takes none, headless or gtk");
    } else if (arg == "--events") {
      if (!value(&session.events_file)) return usage_error("--events needs a file");
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      return usage_error("unknown option " + arg);
    } else if (program_path.empty()) {
      program_path = arg;
    } else {
      return usage_error("only one program may be given");
    }
  }
  if (program_path.empty()) return usage_error("no program given");

  std::FILE* log_file = nullptr;
  if (!log_path.empty()) {
    log_file = std::fopen(log_path.c_str(), "w");
    if (log_file == nullptr) return usage_error("the log file " + log_path + " cannot be written");
    qor::log::set_sink(log_file);
  }
  int status = qor::lang::run_program_file(program_path);
  if (log_file != nullptr) {
    qor::log::set_sink(nullptr);
    std::fclose(log_file);
  }
  return status;
}
