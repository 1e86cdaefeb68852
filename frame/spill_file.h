// The utility (spill) file of a work container: a host utility file private to the step,
// deleted when closed. Windowed arrays and paged record stores open one on their first
// write-back.
//
// Uses only services reached through the service root.
#pragma once

#include <cstdint>

#include "qor/abi.h"

namespace zep {

// Opens a new spill file with the work containers' descriptor ("UTILITY ", private kind).
// Returns 0 with *handle set, or the host's negative status with *handle null.
int32_t spill_file_open(QorUtilFile** handle);

}  // namespace zep
