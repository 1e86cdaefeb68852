// Implements a file shared by the readers of one version (see shared_file.h).
#include "host/data/shared_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "host/data/system_calls.h"

namespace qor::data {
namespace {

// Packs device, inode, size and the status-change time into one value, the time in nanoseconds:
// tv_sec 2 with tv_nsec 5 gives 2000000005.
FileIdentity identity_from(const struct stat& st) {
  return {st.st_dev, st.st_ino, static_cast<int64_t>(st.st_size),
          static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

}  // namespace

bool identity_of(const std::filesystem::path& path, FileIdentity& identity) {
  struct stat st {};
  // lstat describes a symbolic link at the end of `path` itself, not the file it points to.
  if (::lstat(path.c_str(), &st) != 0) return false;
  identity = identity_from(st);
  return true;
}

SharedFile::SharedFile(int fd) : fd_(fd) {
  struct stat st {};
  // When fstat fails, identity_ keeps the default: its size of -1 matches no existing file.
  if (::fstat(fd_, &st) == 0) identity_ = identity_from(st);
}

std::shared_ptr<const SharedFile> SharedFile::open(const std::filesystem::path& path) {
  const int fd = sys_open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::make_shared<const SharedFile>(fd);
}

// Runs when the last shared_ptr holder goes, so the descriptor lives as long as invariant (1)
// needs.
SharedFile::~SharedFile() { sys_close(fd_); }

// sys_read_fully retries short and interrupted reads, so a short count means the end of the file.
ssize_t SharedFile::read_at(char* out, size_t n, int64_t offset) const { return sys_read_fully(fd_, out, n, offset); }

int64_t SharedFile::size() const {
  struct stat st {};
  // Asked of fstat on each call, so it sees the file as it is now, unlike identity().
  return ::fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

}  // namespace qor::data
