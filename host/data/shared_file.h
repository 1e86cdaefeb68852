// Implements a file held open for reading by everyone who reads one version of it: the
// data-set reader's scanner, its worker threads and its counts all read through one
// descriptor, each at its own offset; and the identity of that version, which an update
// compares with the file under the name when it writes its result back.
//
// Invariants:
//  (1) The descriptor stays open, and so names the same file, as long as one holder lives:
//      a new version renamed over the file's name is never seen through it.
//  (2) Reads never move a shared position (pread), so no holder moves another's place.
//  (3) identity() is the file as it was opened: while a holder lives its inode cannot be
//      given to another file, so a name that shows the same identity names this version, unless
//      it was rewritten in place within the clock's resolution without a change of size.
//
// Holders share it through std::shared_ptr<const SharedFile>; reads may come from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include <sys/types.h>

namespace qor::data {

// What tells one version of a file from another: every replacement renames a new file in (a
// new inode), and a rewrite in place changes the time of change or the size. The default
// identity stands for no file.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  int64_t size = -1;
  int64_t changed_ns = 0;  // the time of the last change of the file's content or status

  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file that `path` names now (not following a symbolic link at its end);
// false with errno set when it cannot be known.
bool identity_of(const std::filesystem::path& path, FileIdentity& identity);

class SharedFile {
 public:
  // Opens `path` for reading. Null with errno set when it cannot be opened.
  static std::shared_ptr<const SharedFile> open(const std::filesystem::path& path);

  // Takes over the open descriptor `fd`, invariant (1), and notes its identity (3).
  explicit SharedFile(int fd);
  SharedFile(const SharedFile&) = delete;
  SharedFile& operator=(const SharedFile&) = delete;
  ~SharedFile();

  // Reads up to `n` bytes at `offset`; gives the bytes read (fewer only at the end of the
  // file), or -1 with errno set.
  ssize_t read_at(char* out, size_t n, int64_t offset) const;

  // The size of the file in bytes, or -1 when it cannot be known.
  int64_t size() const;

  // The file as it was when it was opened, invariant (3).
  const FileIdentity& identity() const { return identity_; }

 private:
  int fd_;
  FileIdentity identity_;
};

}  // namespace qor::data
