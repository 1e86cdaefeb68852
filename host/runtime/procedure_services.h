// Step-end release of what the procedure services hand out.
#pragma once

#include <cstdint>

namespace qor::runtime {

// Releases the callback handles that `step` registered and did not release; returns how many.
int release_step_callbacks(int64_t step);

}  // namespace qor::runtime
