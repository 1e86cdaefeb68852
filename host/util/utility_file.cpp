// Implements utility files and the services of family 4 (see utility_file.h).
#include "host/util/utility_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "host/log/log.h"
#include "host/runtime/services.h"
#include "host/runtime/session.h"

namespace qor::util {
namespace {

constexpr int32_t kIoError = -2;
int64_t g_bytes_written = 0;

std::unordered_set<QorUtilFile*>& open_files() {
  static std::unordered_set<QorUtilFile*> files;
  return files;
}

std::string scratch_directory() {
  const char* dir = std::getenv("TMPDIR");
  return (dir != nullptr && *dir != '\0') ? dir : "/tmp";
}

// Creates a file that no other process can find: unlinked at once, removed at close.
int create_scratch_file() {
  std::string pattern = scratch_directory() + "/qor-utility-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd >= 0) unlink(name.data());
  return fd;
}

// Logs the first failure of a scratch file, naming where it lives and the system's reason;
// later failures of the same file say nothing new.
void report_failure(QorUtilFile* file, const char* what, const std::string& reason) {
  if (file->error != 0 || (file->quiet && std::strcmp(what, "written") == 0)) return;
  log::error("A scratch file in " + scratch_directory() + " could not be " + what + ": " + reason + ".");
}

int close_file(QorUtilFile* file) {
  int rc = close(file->descriptor) == 0 ? 0 : kIoError;
  open_files().erase(file);
  delete file;
  return rc;
}

}  // namespace

int release_step_utility_files(int64_t step) {
  std::vector<QorUtilFile*> left;
  for (QorUtilFile* file : open_files())
    if (file->owner_step == step) left.push_back(file);
  for (QorUtilFile* file : left) close_file(file);
  return static_cast<int>(left.size());
}

int open_utility_files() { return static_cast<int>(open_files().size()); }

int64_t utility_bytes_written() { return g_bytes_written; }

}  // namespace qor::util

namespace qor::svc {

int32_t host_util_open(QorUtilFile** handle, const QorUtilDescriptor* descriptor) {
  // Every utility file is private to its step, whatever the descriptor says; a cache's writer
  // goes on without it, so its failures to be made or written are not logged.
  if (handle == nullptr) return -1;
  *handle = nullptr;
  const bool quiet = descriptor != nullptr && descriptor->kind == QOR_UTIL_KIND_CACHE;
  int fd = util::create_scratch_file();
  if (fd < 0) {
    if (quiet) return util::kIoError;
    log::error("A scratch file could not be created in " + util::scratch_directory() + ": " + std::strerror(errno) +
               ".");
    return util::kIoError;
  }
  auto* file = new QorUtilFile;
  file->descriptor = fd;
  file->owner_step = runtime::session().step_id;
  file->quiet = quiet;
  util::open_files().insert(file);
  *handle = file;
  return 0;
}

int32_t host_util_read(QorUtilFile* file, int64_t offset, void* buffer, int64_t length) {
  if (file == nullptr || offset < 0 || length < 0) return -1;
  if (file->error != 0) return file->error;
  auto* out = static_cast<char*>(buffer);
  int64_t done = 0;
  while (done < length) {
    ssize_t n = pread(file->descriptor, out + done, static_cast<size_t>(length - done), offset + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {  // a short read means the data is not there
      util::report_failure(file, "read", n < 0 ? std::strerror(errno) : "the data is not there");
      return util::kIoError;
    }
    done += n;
  }
  return 0;
}

int32_t host_util_write(QorUtilFile* file, int64_t offset, const void* buffer, int64_t length) {
  if (file == nullptr || offset < 0 || length < 0) return -1;
  if (file->error != 0) return file->error;
  const auto* in = static_cast<const char*>(buffer);
  int64_t done = 0;
  while (done < length) {
    ssize_t n = pwrite(file->descriptor, in + done, static_cast<size_t>(length - done), offset + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      util::report_failure(file, "written", n < 0 ? std::strerror(errno) : "nothing could be written");
      file->error = util::kIoError;
      return file->error;
    }
    done += n;
  }
  util::g_bytes_written += length;
  return 0;
}

int32_t host_util_close(QorUtilFile* file, int32_t mode) {
  (void)mode;
  if (file == nullptr || util::open_files().count(file) == 0) return -1;
  return util::close_file(file);
}

}  // namespace qor::svc
