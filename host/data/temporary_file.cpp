// Implements the temporary files beside a data set's files (see temporary_file.h).
#include "host/data/temporary_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>

#include "host/data/system_calls.h"

namespace qor::data {
namespace {

constexpr int kHexDigits = 16;
constexpr int kCreateAttempts = 16;  // each with new random digits; a clash is already unlikely

// Drawn from the system's source of randomness for every name, so that the names seen in a
// folder tell nothing about the next one.
std::string random_hex() {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::random_device device;
  uint64_t bits = (uint64_t{device()} << 32) ^ device();
  std::string text(kHexDigits, '0');
  for (char& c : text) {
    c = kDigits[bits & 15];
    bits >>= 4;
  }
  return text;
}

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Locks a temporary just created, invariant (3). False (the file removed and closed) when a
// recovery took it for unused before the lock was had and removed it: a new one is needed.
bool lock_while_named(int fd) {
  if (sys_flock(fd, LOCK_EX) != 0) return true;  // no locks here: nothing to wait for either
  struct stat st;
  if (::fstat(fd, &st) != 0 || st.st_nlink > 0) return true;
  sys_close(fd);
  return false;
}

enum class LockState { unlocked, locked, unknown };

// Whether another holds the lock of the open file `fd`; unlocked leaves it locked by us.
LockState lock_state(int fd) {
  if (fd < 0) return LockState::unknown;
  if (sys_flock(fd, LOCK_EX | LOCK_NB) == 0) return LockState::unlocked;
  return errno == EWOULDBLOCK ? LockState::locked : LockState::unknown;
}

// Removes the temporary `path` of process `owner` when no one uses it, invariant (4). It is
// removed while locked, so that its creator, waiting for the lock, sees it gone. Where locks
// are not to be had, only the process id can tell, and only that of a process that has ended.
void remove_if_unused(const std::filesystem::path& path, pid_t owner, std::vector<std::string>& warnings) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  const int fd = sys_open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  const LockState state = lock_state(fd);
  const bool own = owner == ::getpid();
  const bool unused = state == LockState::unlocked ? own || !process_is_running(owner)
                                                   : state == LockState::unknown && !own && !process_is_running(owner);
  if (unused && st.st_uid != ::geteuid()) {
    warnings.push_back("The temporary " + path.string() +
                       " of a process that has ended belongs to another user; it is left.");
  } else if (unused && fd >= 0) {
    sys_unlink(path.c_str());  // another process may be removing it at the same moment
  }
  if (fd >= 0) sys_close(fd);
}

}  // namespace

std::filesystem::path temporary_name(const std::filesystem::path& target, const char* extension) {
  std::string name(1, '.');  // appended to: GCC 12 warns falsely at -O3 about a prefix
  name += target.filename().string() + "." + std::to_string(::getpid()) + "-" + random_hex() + extension;
  return target.parent_path() / name;
}

int create_temporary(const std::filesystem::path& target, const char* extension, std::filesystem::path& path) {
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    path = temporary_name(target, extension);
    int fd = sys_open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 && lock_while_named(fd)) return fd;
    if (fd < 0 && errno != EEXIST) break;
  }
  path.clear();  // the name tried last may be another's file: it must not be removed as ours
  return -1;
}

TemporaryName parse_temporary(const std::string& file_name, const char* extension) {
  // "." target "." pid "-" hex extension
  const std::string end = extension;
  if (file_name.size() < 1 + end.size() || file_name[0] != '.' || !ends_with(file_name, end)) {
    return {};
  }
  const std::string stem = file_name.substr(1, file_name.size() - 1 - end.size());
  const size_t dash = stem.rfind('-');
  const size_t dot = stem.rfind('.', dash);
  if (dash == std::string::npos || dot == std::string::npos || dot == 0 || stem.size() - dash - 1 != kHexDigits ||
      dash - dot - 1 == 0 || dash - dot - 1 > 9) {
    return {};
  }
  for (size_t i = dash + 1; i < stem.size(); ++i) {
    if (!is_hex(stem[i])) return {};
  }
  pid_t pid = 0;
  for (size_t i = dot + 1; i < dash; ++i) {
    if (stem[i] < '0' || stem[i] > '9') return {};
    pid = pid * 10 + (stem[i] - '0');
  }
  return {stem.substr(0, dot), pid};
}

bool process_is_running(pid_t pid) {
  if (pid <= 0) return true;  // not a process we could have been: leave its files alone
  return ::kill(pid, 0) == 0 || errno != ESRCH;
}

void TemporaryHold::keep(int fd) {
  release();
  // a second descriptor of the open file keeps its lock; not passed on to programs run later
  fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

void TemporaryHold::release() {
  if (fd_ >= 0) sys_close(fd_);
  fd_ = -1;
}

void remove_dead_temporaries(const std::filesystem::path& folder, const std::vector<pid_t>& kept_owners,
                             std::vector<std::string>& warnings) {
  std::vector<std::string> names;
  if (!sys_list_folder(folder, names)) {
    warnings.push_back("Temporaries left in " + folder.string() +
                       " are not looked for: it cannot be listed: " + std::strerror(errno) + ".");
    return;
  }
  for (const std::string& file_name : names) {
    TemporaryName name = parse_temporary(file_name, ".tmp");
    if (name.target.empty() || std::find(kept_owners.begin(), kept_owners.end(), name.owner) != kept_owners.end()) {
      continue;
    }
    remove_if_unused(folder / file_name, name.owner, warnings);
  }
}

}  // namespace qor::data
