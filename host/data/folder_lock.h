// Implements the lock that keeps the processes of one library folder from seeing or making a
// torn data set: an advisory lock (flock) on the folder itself, held exclusively while a
// replacement or a recovery renames files there, and shared while a reader opens a data set's
// CSV file and sidecar.
//
// The lock is on the folder, not on one data set, so that no lock file has to be made (a
// folder may be read-only, and a planted file could not be trusted); it is held only for those
// short moments, never while a step writes or reads its rows.
//
// Invariants:
//  (1) While a FolderLock is held exclusively, no other process holding it renames a data
//      set's files in that folder: a commit record found then belongs to a process that died
//      during its replacement (commit_journal.h).
//  (2) A lock is never waited for longer than lock_wait(); not getting it is a failure with a
//      reason, never a silent go-ahead for a writer.
//  (3) Locks are not nested: a holder takes no other lock on the same folder, so a process
//      never waits for itself.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace qor::data {

class FolderLock {
 public:
  enum class Mode { shared, exclusive };

  FolderLock() = default;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

  // Takes the lock on `folder`, waiting at most lock_wait() for other holders. False with
  // `reason` (naming the folder and saying why) when the folder cannot be opened or the lock
  // is not had in time.
  bool acquire(const std::filesystem::path& folder, Mode mode, std::string& reason);

  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;  // the open folder, while the lock is held
};

// How long a lock is waited for: 10 seconds, or what set_lock_wait() chose.
std::chrono::milliseconds lock_wait();

// For tests: waits `wait` instead; a negative wait restores the standard one.
void set_lock_wait(std::chrono::milliseconds wait);

}  // namespace qor::data
