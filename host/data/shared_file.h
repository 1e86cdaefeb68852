// Implements a file held open for reading by everyone who reads one version of it: the
// data-set reader's scanner, its worker threads and its counts all read through one
// descriptor, each at its own offset.
//
// Invariants:
//  (1) The descriptor stays open, and so names the same file, as long as one holder lives:
//      a new version renamed over the file's name is never seen through it.
//  (2) Reads never move a shared position (pread), so no holder moves another's place.
//
// Holders share it through std::shared_ptr<const SharedFile>; reads may come from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include <sys/types.h>

namespace qor::data {

class SharedFile {
 public:
  // Opens `path` for reading. Null with errno set when it cannot be opened.
  static std::shared_ptr<const SharedFile> open(const std::filesystem::path& path);

  // Takes over the open descriptor `fd`, invariant (1).
  explicit SharedFile(int fd) : fd_(fd) {}
  SharedFile(const SharedFile&) = delete;
  SharedFile& operator=(const SharedFile&) = delete;
  ~SharedFile();

  // Reads up to `n` bytes at `offset`; gives the bytes read (fewer only at the end of the
  // file), or -1 with errno set.
  ssize_t read_at(char* out, size_t n, int64_t offset) const;

  // The size of the file in bytes, or -1 when it cannot be known.
  int64_t size() const;

 private:
  int fd_;
};

}  // namespace qor::data
