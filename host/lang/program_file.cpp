// Implements the reading of a program's text (see program_file.h).
#include "host/lang/program_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/lang/program_runner.h"
#include "host/log/log.h"

namespace qor::lang {
namespace {

constexpr size_t kReadSize = 64 * 1024;

ProgramReadHook g_read_hook = nullptr;

ssize_t read_some(int fd, void* buffer, size_t size) {
  return g_read_hook != nullptr ? g_read_hook(fd, buffer, size) : ::read(fd, buffer, size);
}

std::string shown_name(const std::string& path) { return path == "-" ? "standard input" : path; }

// Appends everything `fd` holds to `text`; the errno of the failed read, or 0 at its end.
int read_to_end(int fd, std::string& text) {
  char buffer[kReadSize];
  for (;;) {
    ssize_t n = read_some(fd, buffer, sizeof buffer);
    if (n == 0) return 0;
    if (n > 0) {
      text.append(buffer, static_cast<size_t>(n));
    } else if (errno != EINTR) {
      return errno;
    }
  }
}

}  // namespace

bool read_program_file(const std::string& path, std::string& text, std::string& reason) {
  text.clear();
  int fd = path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  int error_number = fd < 0 ? errno : read_to_end(fd, text);
  if (fd > STDIN_FILENO) ::close(fd);
  if (error_number == 0) return true;
  text.clear();  // invariant (1): a part of the program is never run
  reason = std::strerror(error_number);
  return false;
}

int run_program_file(const std::string& path) {
  std::string text, reason;
  if (!read_program_file(path, text, reason)) {
    log::error("The program " + shown_name(path) + " cannot be read: " + reason + ".");
    return kProgramNotRun;
  }
  return run_program(text);
}

void set_program_read_hook(ProgramReadHook hook) { g_read_hook = hook; }

}  // namespace qor::lang
