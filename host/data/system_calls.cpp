// Implements the data library's calls to the operating system (see system_calls.h).
#include "host/data/system_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace qor::data {
namespace {

// Counts only the calls that pass the fault's kind filter.
std::atomic<int64_t> g_calls{0};
std::atomic<bool> g_met{false};
InjectedFault g_fault;  // set only while no call is made, invariant of inject_fault()

// Counts a call of kind `kind`; true (errno set to the fault's error) when the injected fault
// falls on it.
bool fault_falls(SysCall kind) {
  // Filtered before counting: with `only` set to write and nth_call 2, the second write fails
  // whatever other calls come between.
  if (g_fault.only != SysCall::any && g_fault.only != kind) return false;
  const int64_t call = g_calls.fetch_add(1, std::memory_order_relaxed) + 1;
  // A nth_call of 0 or less counts calls but never fails one.
  if (g_fault.nth_call <= 0) return false;
  // A persistent fault fails the nth matching call and every one after it.
  if (call != g_fault.nth_call && !(g_fault.persistent && call > g_fault.nth_call)) return false;
  g_met.store(true, std::memory_order_relaxed);
  errno = g_fault.error_number;
  return true;
}

}  // namespace

int sys_open(const char* path, int flags, mode_t mode) {
  if (fault_falls(SysCall::open)) return -1;
  return ::open(path, flags, mode);
}

ssize_t sys_pread(int fd, void* buffer, size_t n, off_t offset) {
  if (fault_falls(SysCall::read)) return -1;
  return ::pread(fd, buffer, n, offset);
}

ssize_t sys_write(int fd, const void* bytes, size_t n) {
  if (fault_falls(SysCall::write)) return -1;
  return ::write(fd, bytes, n);
}

int sys_fsync(int fd) {
  if (fault_falls(SysCall::fsync)) return -1;
  return ::fsync(fd);
}

int sys_rename(const char* from, const char* to) {
  if (fault_falls(SysCall::rename)) return -1;
  return ::rename(from, to);
}

int sys_link(const char* existing, const char* new_name) {
  if (fault_falls(SysCall::link)) return -1;
  return ::link(existing, new_name);
}

int sys_unlink(const char* path) {
  if (fault_falls(SysCall::unlink)) return -1;
  return ::unlink(path);
}

int sys_close(int fd) {
  const bool fails = fault_falls(SysCall::close);
  // The descriptor is closed even when the fault falls, so an injected close failure leaks
  // nothing.
  const int closed = ::close(fd);  // the descriptor is gone whatever close says
  if (!fails) return closed;
  errno = g_fault.error_number;
  return -1;
}

int sys_flock(int fd, int operation) {
  if (fault_falls(SysCall::lock)) return -1;
  return ::flock(fd, operation);
}

bool sys_list_folder(const std::filesystem::path& folder, std::vector<std::string>& names) {
  names.clear();
  if (fault_falls(SysCall::list)) return false;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  // Cleared so the end of the listing, where errno stays 0, can be told from a failure.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  const int error_number = errno;  // readdir gives null with errno set on a failed listing
  ::closedir(dir);
  if (error_number == 0) return true;
  // A failed listing gives no names rather than part of them.
  names.clear();
  errno = error_number;
  return false;
}

bool sys_write_all(int fd, const char* bytes, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t written = sys_write(fd, bytes + done, n - done);
    // An interrupted write is retried.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write of 0 bytes becomes ENOSPC so a false result always comes with errno set.
      if (written == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(written);
  }
  return true;
}

ssize_t sys_read_fully(int fd, char* out, size_t n, int64_t offset) {
  size_t got = 0;
  while (got < n) {
    const ssize_t r = sys_pread(fd, out + got, n - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    // End of file: gives the bytes read so far, fewer than n.
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return static_cast<ssize_t>(got);
}

void inject_fault(const InjectedFault& fault) {
  g_fault = fault;
  // The counts start again, so nth_call counts from this injection.
  g_calls.store(0);
  g_met.store(false);
}

int64_t sys_calls_made() { return g_calls.load(); }

bool injected_fault_met() { return g_met.load(); }

}  // namespace qor::data
