// Implements the data library's one way to the operating system's file calls: opening,
// reading, writing, flushing, renaming, linking, removing and closing files, listing folders
// and locking, so that a test can make any one of them fail and see what the library does then.
//
// Invariants:
//  (1) Every call behaves as the system call of its name, and sets errno as it does, unless an
//      injected fault falls on it: it then fails with the fault's error and does nothing
//      (sys_close still closes the descriptor, as the system does when its close fails).
//  (2) Calls of the injected fault's kind are counted from the last inject_fault(); the count
//      is exact across threads.
//
// May be called from any thread; inject_fault() only while no other thread makes these calls.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qor::data {

int sys_open(const char* path, int flags, mode_t mode = 0);
ssize_t sys_pread(int fd, void* buffer, size_t n, off_t offset);
ssize_t sys_write(int fd, const void* bytes, size_t n);
int sys_fsync(int fd);
int sys_rename(const char* from, const char* to);
int sys_link(const char* existing, const char* new_name);
int sys_unlink(const char* path);
int sys_close(int fd);
int sys_flock(int fd, int operation);

// The names in `folder` but "." and "..", in the order the system lists them. False with errno
// set, and `names` empty, when the folder cannot be listed to its end.
bool sys_list_folder(const std::filesystem::path& folder, std::vector<std::string>& names);

// Writes all `n` bytes at the descriptor's position, going on after short writes and
// interruptions. False with errno set (ENOSPC for a write that takes nothing) otherwise.
bool sys_write_all(int fd, const char* bytes, size_t n);

// Reads up to `n` bytes at `offset`, going on after short reads; gives the bytes read (fewer
// only at the end of the file), or -1 with errno set.
ssize_t sys_read_fully(int fd, char* out, size_t n, int64_t offset);

// The calls a fault may be limited to (sys_write_all and sys_read_fully make write and read
// calls).
enum class SysCall { any, open, read, write, fsync, rename, link, unlink, close, lock, list };

// For tests: the `nth_call` call from now of the kind `only` (any call through the functions
// above, by default) fails with `error_number`, and so does every later one of that kind when
// `persistent`; 0 makes no call fail.
struct InjectedFault {
  int64_t nth_call = 0;
  int error_number = 0;
  bool persistent = false;
  SysCall only = SysCall::any;
};
void inject_fault(const InjectedFault& fault);

// For tests: the calls made since the last inject_fault() of the kind it names, and whether
// its fault fell on one.
int64_t sys_calls_made();
bool injected_fault_met();

}  // namespace qor::data
