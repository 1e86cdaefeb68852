// Implements the lock that keeps the processes of one library folder from seeing or making a
// torn data set: an advisory lock (flock) on the folder itself, held exclusively while a
// replacement or a recovery renames files there, and shared while a reader opens a data set's
// CSV file and sidecar.
//
// The lock is on the folder, not on one data set, so that no lock file has to be made (a
// folder may be read-only); it is held only for those short moments, never while a step
// writes or reads its rows. A file system that refuses a lock on a folder (a network file
// system emulates locks on files open for writing) has the folder's lock file
// `.qor-folder.lock` locked instead: opened for reading and writing, created the first time,
// its content never read. Where neither can be locked, this is said once for the folder and
// the library goes on without the lock.
//
// Who can block whom (host/data/README.md): whoever can open the folder (or its lock file)
// may hold its lock; a reader holds it shared for the opening of two files, a writer
// exclusively for its renames. A holder that keeps it makes writers fail their outputs after
// one wait, and readers read without it.
//
// Invariants:
//  (1) While a FolderLock is held exclusively, no other process holding it renames a data
//      set's files in that folder: a commit record found then belongs to a process that died
//      during its replacement (commit_journal.h).
//  (2) A lock is never waited for longer than lock_wait(); not getting it is a failure with a
//      reason, never a silent go-ahead for a writer.
//  (3) Locks are not nested: a holder takes no other lock on the same folder, so a process
//      never waits for itself.
//  (4) A process waits for one folder's lock in vain at most once: after that, a lock held by
//      another is not waited for again (the run already knows the folder is held).
//  (5) acquire() gives true without holding a lock (held() false) only where locks are not
//      supported, and that has been said.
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

  // Takes the lock on `folder`, waiting at most lock_wait() for other holders (invariant 4).
  // False with `reason` (naming the folder and saying why) when the folder cannot be opened or
  // the lock is not had in time; true without the lock where locks are not supported (5).
  bool acquire(const std::filesystem::path& folder, Mode mode, std::string& reason);

  bool held() const { return fd_ >= 0; }

 private:
  bool acquire_lock_file(const std::filesystem::path& folder, Mode mode, std::chrono::steady_clock::time_point deadline,
                         std::string& reason);

  int fd_ = -1;  // the open folder or lock file, while the lock is held
};

// How long a lock is waited for: 10 seconds, or what set_lock_wait() chose.
std::chrono::milliseconds lock_wait();

// For tests: waits `wait` instead; a negative wait restores the standard one.
void set_lock_wait(std::chrono::milliseconds wait);

// For tests: forgets the folders whose lock was waited for in vain (invariant 4).
void forget_vain_waits();

}  // namespace qor::data
