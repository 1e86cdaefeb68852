// Implements the lock of a library folder (see folder_lock.h).
#include "host/data/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "host/data/system_calls.h"
#include "host/log/log.h"

namespace qor::data {
namespace {

constexpr std::chrono::milliseconds kStandardWait{10000};
constexpr std::chrono::milliseconds kPoll{5};
constexpr char kLockFile[] = ".qor-folder.lock";

std::chrono::milliseconds g_wait{-1};

// The folders of this process whose lock was once waited for in vain (invariant 4), and
// those where locks were found not to be supported (said once).
struct FolderMemory {
  std::mutex mutex;
  std::set<std::string> waited_in_vain;
  std::set<std::string> without_locks;
};

FolderMemory& memory() {
  static FolderMemory m;
  return m;
}

bool remembered(std::set<std::string> FolderMemory::*which, const std::filesystem::path& folder) {
  std::lock_guard<std::mutex> guard(memory().mutex);
  return (memory().*which).count(folder.lexically_normal().string()) != 0;
}

// Remembers `folder` in `which`; true when it was not there yet.
bool remember(std::set<std::string> FolderMemory::*which, const std::filesystem::path& folder) {
  std::lock_guard<std::mutex> guard(memory().mutex);
  return (memory().*which).insert(folder.lexically_normal().string()).second;
}

// The errors of a file system that does not lock (a network file system may refuse a lock on
// a folder, which it can only emulate on a file open for writing).
bool locks_unsupported(int error_number) {
  return error_number == ENOLCK || error_number == EOPNOTSUPP || error_number == ENOTSUP || error_number == EBADF ||
         error_number == EINVAL || error_number == ENOSYS;
}

// Takes the lock on the open `fd`, trying until `deadline`; -1 with errno set otherwise.
int take(int fd, FolderLock::Mode mode, std::chrono::steady_clock::time_point deadline) {
  const int operation = (mode == FolderLock::Mode::shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
  for (;;) {
    if (sys_flock(fd, operation) == 0) return 0;
    if (errno != EWOULDBLOCK && errno != EINTR) return -1;
    if (errno == EWOULDBLOCK && std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(kPoll);
  }
}

// Opens the lock file of `folder` for reading and writing, creating it the first time. Its
// content is never read; what is not a plain file under its name is not used. -1 otherwise.
int open_lock_file(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / kLockFile;
  int fd = sys_open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
  sys_close(fd);
  errno = EINVAL;
  return -1;
}

// Why `folder` is not had; `waited` says whether this attempt waited for it (invariant 4).
std::string busy_reason(const std::filesystem::path& folder, int error_number, bool waited) {
  const std::string wait = std::to_string(lock_wait().count()) + " ms";
  if (error_number != EWOULDBLOCK) return folder.string() + " cannot be locked: " + std::strerror(error_number);
  if (waited) return folder.string() + " cannot be locked: it stayed locked by another for " + wait;
  return folder.string() + " cannot be locked: it is held by another, as it was for " + wait + " earlier in this run";
}

}  // namespace

FolderLock::~FolderLock() {
  if (fd_ >= 0) sys_close(fd_);  // closing the folder or lock file releases the lock
}

bool FolderLock::acquire(const std::filesystem::path& folder, Mode mode, std::string& reason) {
  int fd = sys_open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    reason = folder.string() + " cannot be opened to be locked: " + std::strerror(errno);
    return false;
  }
  const bool wait = !remembered(&FolderMemory::waited_in_vain, folder);
  const auto deadline = std::chrono::steady_clock::now() + (wait ? lock_wait() : std::chrono::milliseconds(0));
  if (take(fd, mode, deadline) == 0) {
    fd_ = fd;
    return true;
  }
  const int error_number = errno;
  sys_close(fd);
  if (locks_unsupported(error_number)) return acquire_lock_file(folder, mode, deadline, reason);
  if (error_number == EWOULDBLOCK) remember(&FolderMemory::waited_in_vain, folder);
  reason = busy_reason(folder, error_number, wait);
  return false;
}

bool FolderLock::acquire_lock_file(const std::filesystem::path& folder, Mode mode,
                                   std::chrono::steady_clock::time_point deadline, std::string& reason) {
  const int fd = open_lock_file(folder);
  if (fd >= 0 && take(fd, mode, deadline) == 0) {
    fd_ = fd;
    return true;
  }
  const int error_number = errno;
  if (fd >= 0) sys_close(fd);
  if (fd >= 0 && !locks_unsupported(error_number)) {
    const bool waited = remember(&FolderMemory::waited_in_vain, folder) || error_number != EWOULDBLOCK;
    reason = busy_reason(folder, error_number, waited);
    return false;
  }
  if (remember(&FolderMemory::without_locks, folder)) {
    log::warning("The folder " + folder.string() + " cannot be locked (" + std::strerror(error_number) +
                 "): its data sets are read and replaced there without a lock, so no two runs may "
                 "replace one of them at the same time.");
  }
  return true;
}

std::chrono::milliseconds lock_wait() { return g_wait.count() >= 0 ? g_wait : kStandardWait; }

void set_lock_wait(std::chrono::milliseconds wait) { g_wait = wait; }

void forget_vain_waits() {
  std::lock_guard<std::mutex> guard(memory().mutex);
  memory().waited_in_vain.clear();
}

}  // namespace qor::data
