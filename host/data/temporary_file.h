// Implements the temporary files that stand beside a data set's files while a new version is
// written: their names, their safe creation, and the removal of those left by dead processes.
//
// A temporary of target file `t` in folder `d` is `d/.<t>.<pid>-<16 hex digits>.tmp`, where
// pid is the process that created it and the digits are random.
//
// Invariants:
//  (1) A temporary is created new (O_CREAT|O_EXCL|O_NOFOLLOW): an existing file or a planted
//      symbolic link under its name is never opened, and its name cannot be guessed beforehand.
//  (2) target_of_temporary() gives back the target file name of every name made here, and an
//      empty string for every other name, so that only our own files are ever touched.
//  (3) remove_dead_temporaries() removes only temporaries whose process no longer runs, and
//      only plain files of the running user's own; those of other users are left, with a
//      warning.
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
// for records that are not removed as plain temporaries) and opens it for writing. Gives the
// descriptor and sets `path`; -1 with errno set and `path` empty when no file could be created.
int create_temporary(const std::filesystem::path& target, const char* extension,
                     std::filesystem::path& path);

// Parses a file name made by create_temporary() with `extension`, invariant (2).
TemporaryName parse_temporary(const std::string& file_name, const char* extension);

// True when process `pid` may still be running (it exists, or cannot be signalled by us).
bool process_is_running(pid_t pid);

// Removes the ".tmp" temporaries in `folder` whose process no longer runs, invariant (3);
// adds to `warnings` one line for each such temporary left alone.
void remove_dead_temporaries(const std::filesystem::path& folder,
                             std::vector<std::string>& warnings);

}  // namespace qor::data
