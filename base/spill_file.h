// The utility (spill) file of a work container: a host utility file private to the step,
// deleted when closed. Windowed arrays and paged record stores open one on their first
// write-back.
//
// A spill file that cannot be created, written or read is an input/output failure of the
// machine (a full disk, a missing TMPDIR), not a fault of the procedure: the host logs the file
// and the system's reason, and the failure is noted here so that the run ends with 1020 even
// where the caller only sees a record it could not reach and would end with an internal error.
//
// Uses only services reached through the service root.
#pragma once

#include <cstdint>

#include "qor/abi.h"

namespace zep {

// Opens a new spill file with the work containers' descriptor ("UTILITY ", private kind).
// Returns 0 with *handle set, or the host's negative status with *handle null.
int32_t spill_file_open(QorUtilFile** handle);

// Opens a utility file for a copy the caller can do without (it can read the data again): the
// cache kind, whose failures to be made or written the host does not log and nothing here notes,
// so that the caller goes on without the file. Returns 0 with *handle set, or the host's
// negative status with *handle null.
int32_t cache_file_open(QorUtilFile** handle);

// host_util_write and host_util_read, noting a failure (see the file comment).
int32_t spill_file_write(QorUtilFile* file, int64_t offset, const void* buffer, int64_t length);
int32_t spill_file_read(QorUtilFile* file, int64_t offset, void* buffer, int64_t length);

// Whether a spill file failed since the module was loaded or the failure was last cleared; the
// procedure's start clears it.
bool spill_failure_noted();
void spill_failure_clear();

}  // namespace zep
