// Implements the opening of a work container's spill file (see spill_file.h).
#include "base/spill_file.h"

#include <cstring>

#include "qor/host_calls.h"

namespace zep {
namespace {

bool g_spill_failed = false;

int32_t noted(int32_t rc) {
  if (rc != 0) g_spill_failed = true;
  return rc;
}

// The descriptor: blanks for the library and member names, the role "UTILITY ", the kind and
// version 1; every other byte 0.
QorUtilDescriptor spill_descriptor(uint32_t kind) {
  QorUtilDescriptor descriptor;
  std::memset(&descriptor, 0, sizeof descriptor);
  std::memset(descriptor.library, ' ', sizeof descriptor.library);
  descriptor.name_length = 0;
  std::memset(descriptor.member, ' ', sizeof descriptor.member);
  std::memcpy(descriptor.role, "UTILITY ", sizeof descriptor.role);
  descriptor.kind = kind;
  descriptor.version = 1;
  return descriptor;
}

}  // namespace

int32_t spill_file_open(QorUtilFile** handle) {
  QorUtilDescriptor descriptor = spill_descriptor(QOR_UTIL_KIND_PRIVATE);
  *handle = nullptr;
  int32_t rc = host_util_open(handle, &descriptor);
  if (rc != 0) *handle = nullptr;
  return noted(rc);
}

int32_t cache_file_open(QorUtilFile** handle) {
  QorUtilDescriptor descriptor = spill_descriptor(QOR_UTIL_KIND_CACHE);
  *handle = nullptr;
  int32_t rc = host_util_open(handle, &descriptor);
  if (rc != 0) *handle = nullptr;
  return rc;
}

int32_t spill_file_write(QorUtilFile* file, int64_t offset, const void* buffer, int64_t length) {
  return noted(host_util_write(file, offset, buffer, length));
}

int32_t spill_file_read(QorUtilFile* file, int64_t offset, void* buffer, int64_t length) {
  return noted(host_util_read(file, offset, buffer, length));
}

bool spill_failure_noted() { return g_spill_failed; }

void spill_failure_clear() { g_spill_failed = false; }

}  // namespace zep
