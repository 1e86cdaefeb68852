// Implements the temporary files that stand beside a data set's files while a new version is
// written: their names, their safe creation, the lock their writer holds on them, and the
// removal of those left by dead processes.
//
// A temporary of target file `t` in folder `d` is `d/.<t>.<pid>-<16 hex digits>.tmp`, where
// pid is the process that created it and the digits are random.
//
// Invariants:
//  (1) A temporary is created new (O_CREAT|O_EXCL|O_NOFOLLOW): an existing file or a planted
//      symbolic link under its name is never opened, and its name cannot be guessed beforehand.
//  (2) target_of_temporary() gives back the target file name of every name made here, and an
//      empty string for every other name, so that only our own files are ever touched.
//  (3) A temporary is locked (flock) by its creator from its creation for as long as the
//      creator may need it (TemporaryHold), so that whether it is still in use is seen from
//      any process, host or container sharing the folder, without a guess from process ids.
//  (4) remove_dead_temporaries() removes only plain files of the running user's own that no
//      one holds locked, and of those only this process's own and those whose process no
//      longer runs here (a temporary of a running process that takes no lock, as earlier
//      versions did, is left); those of other users are left, with a warning.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qor::data {

// The parts of a temporary's name.
struct TemporaryName {
  std::string target;  // file name of the target, empty when the name is not a temporary
  pid_t owner = 0;     // the process that created it
};

// A fresh name for a temporary beside `target` ending in `extension`; the file may not exist.
std::filesystem::path temporary_name(const std::filesystem::path& target, const char* extension);

// Creates a new temporary beside `target` with `extension` (".tmp" for data, other extensions
// for records that are not removed as plain temporaries), opens it for writing and locks it
// (invariant 3; where locks are not to be had, it goes on without). Gives the descriptor,
// which holds the lock until it is closed, and sets `path`; -1 with errno set and `path`
// empty when no file could be created.
int create_temporary(const std::filesystem::path& target, const char* extension, std::filesystem::path& path);

// Parses a file name made by create_temporary() with `extension`, invariant (2).
TemporaryName parse_temporary(const std::string& file_name, const char* extension);

// True when process `pid` may still be running here (it exists, or cannot be signalled by us):
// what is known of a temporary's or a record's process where locks cannot tell.
bool process_is_running(pid_t pid);

// Keeps the lock of a temporary after its descriptor is closed (invariant 3): it holds a
// second descriptor of the same open file until it is released or destroyed.
class TemporaryHold {
 public:
  TemporaryHold() = default;
  TemporaryHold(const TemporaryHold&) = delete;
  TemporaryHold& operator=(const TemporaryHold&) = delete;
  ~TemporaryHold() { release(); }

  // Holds the lock that `fd` (from create_temporary) holds.
  void keep(int fd);
  void release();

 private:
  int fd_ = -1;
};

// Removes the ".tmp" temporaries in `folder` that no one uses, invariant (4), but those of
// the processes `kept_owners` (whose records of replacements still name them); adds to
// `warnings` one line for each temporary of another user's left alone.
void remove_dead_temporaries(const std::filesystem::path& folder, const std::vector<pid_t>& kept_owners,
                             std::vector<std::string>& warnings);

}  // namespace qor::data
