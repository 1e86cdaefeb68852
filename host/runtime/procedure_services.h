// Step-end release of what the procedure services hand out, and the lookup of callback handles.
#pragma once

#include <cstdint>

#include "qor/abi.h"

namespace qor::runtime {

// Releases the callback handles that `step` registered and did not release; returns how many.
int release_step_callbacks(int64_t step);

// The routine behind a live callback handle; null for a handle that was released or never made.
void* callback_routine(const QorCallbackHandle* handle);

}  // namespace qor::runtime
