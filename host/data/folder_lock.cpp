// Implements the lock of a library folder (see folder_lock.h).
#include "host/data/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "host/data/system_calls.h"

namespace qor::data {
namespace {

constexpr std::chrono::milliseconds kStandardWait{10000};
constexpr std::chrono::milliseconds kPoll{5};

std::chrono::milliseconds g_wait{-1};

}  // namespace

FolderLock::~FolderLock() {
  if (fd_ >= 0) sys_close(fd_);  // closing the folder releases the lock
}

bool FolderLock::acquire(const std::filesystem::path& folder, Mode mode, std::string& reason) {
  int fd = sys_open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    reason = folder.string() + " cannot be opened to be locked: " + std::strerror(errno);
    return false;
  }
  const int operation = (mode == Mode::shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
  const auto deadline = std::chrono::steady_clock::now() + lock_wait();
  for (;;) {
    if (sys_flock(fd, operation) == 0) {
      fd_ = fd;
      return true;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    if (errno == EWOULDBLOCK && std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(kPoll);
  }
  const int error_number = errno;
  sys_close(fd);
  reason = folder.string() + " cannot be locked: " +
           (error_number == EWOULDBLOCK
                ? "it stayed locked by another for " + std::to_string(lock_wait().count()) +
                      " ms"
                : std::string(std::strerror(error_number)));
  return false;
}

std::chrono::milliseconds lock_wait() { return g_wait.count() >= 0 ? g_wait : kStandardWait; }

void set_lock_wait(std::chrono::milliseconds wait) { g_wait = wait; }

}  // namespace qor::data
