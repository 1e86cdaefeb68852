// Implements the check that the latest finish of the key updates never falls (see
// latest_finish_rise.h).
//
// Uses only services reached through the service root.
#include "engine/latest_finish_rise.h"

#include <cmath>

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "base/zep_exit.h"
#include "engine/scheduler_state.h"
#include "input/project_context.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;
constexpr int32_t kLatestFinishFell = 348;

}  // namespace

void LatestFinishRise::check(ProjectContext* context, const SchedulerState* state, double latest) {
  if (context->finish_bound_set || state->left == 0 || latest == -DBL_MAX) return;
  if (latest < last_ - state->tol) {
    message_issue(kCatalogue, kLatestFinishFell);
    zep_exit(context, EXIT_INTERNAL);
  }
  last_ = std::fmax(last_, latest);
}

}  // namespace zep
