// Implements the windowed arrays of a run (see run_arrays.h).
#include "input/run_arrays.h"

#include <algorithm>
#include <cmath>

#include "qor/host_calls.h"

#include "base/exit_codes.h"
#include "base/zep_exit.h"
#include "input/project_context.h"

namespace zep {

// Takes the smallest of `wanted`, the floored share of available pool memory divided by the
// element size, and the count whose bytes an int32 holds; e.g. 1,000,000 bytes available, share
// 0.25, 40-byte elements and wanted 10000 give 250000 / 40 = 6250.
int64_t run_array_window(int64_t wanted, int32_t element_size, double memory_share) {
  int64_t available = host_memory_available(qor_module_root->procedure_pool);
  // A negative availability counts as zero, so the share is never negative.
  auto share = static_cast<int64_t>(std::floor(memory_share * static_cast<double>(std::max<int64_t>(available, 0))));
  int64_t window = std::min<int64_t>({wanted, share / element_size, INT32_MAX / element_size});
  // Only a negative `wanted` can make the minimum negative; it then comes back as 0.
  return std::max<int64_t>(window, 0);
}

int32_t run_array_create(ProjectContext* context, WindowedArray** array, int64_t elements, int32_t element_size,
                         int64_t growth_step) {
  if (elements < 1) {  // invariant (1)
    host_memory_report_failure(element_size);
    return EXIT_NO_MEMORY;
  }
  // The byte count is formed in 64 bits and handed to the creator by address.
  int64_t budget = elements * element_size;
  int32_t rc = windowed_array_create(array, &budget, element_size);
  if (rc != EXIT_OK) return rc == EXIT_BAD_DATA ? EXIT_NO_MEMORY : rc;  // an empty budget: no window
  if (context->options->noutil) {                                       // invariant (2)
    (*array)->grow_in_memory = 1;
    (*array)->grow_increment = static_cast<int32_t>(std::clamp<int64_t>(growth_step, 1, INT32_MAX));
  }
  return EXIT_OK;
}

void run_array_make(ProjectContext* context, WindowedArray** array, int64_t elements, int32_t element_size,
                    int64_t growth_step) {
  int32_t rc = run_array_create(context, array, elements, element_size, growth_step);
  // Any status other than EXIT_OK ends the run with that same status.
  if (rc != EXIT_OK) zep_exit(context, rc);
}

}  // namespace zep
