// Implements the lag array of the precedence links (see link_lags.h).
//
// Uses only services reached through the service root.
#include "input/link_lags.h"

#include "base/exit_codes.h"
#include "base/windowed_array.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/run_arrays.h"

namespace zep {

LagSpec link_lag_outside_window(const ProjectContext* context, int32_t slot) {
  const auto* lag = static_cast<const LagSpec*>(
      context->link_lags != nullptr ? windowed_array_get(context->link_lags, slot, WA_READ) : nullptr);
  // the exit path releases the run's resources, so it takes the context as changeable
  if (lag == nullptr) record_unreachable(const_cast<ProjectContext*>(context));
  return *lag;
}

int32_t link_set_lag(ProjectContext* context, PrecedenceLink* link, const LagSpec& lag) {
  WindowedArray* lags = context->link_lags;
  if (lags == nullptr) return EXIT_INTERNAL;
  void* slot = nullptr;
  if (link->lag_slot == 0) {
    slot = windowed_array_append(lags, WA_READ | WA_MODIFY);
    if (slot != nullptr) link->lag_slot = windowed_array_count(lags);
  } else {
    slot = windowed_array_get(lags, link->lag_slot, WA_READ | WA_MODIFY);
  }
  if (slot == nullptr) return EXIT_INTERNAL;
  *static_cast<LagSpec*>(slot) = lag;
  return EXIT_OK;
}

int32_t link_lags_create(ProjectContext* context, int64_t elements, int64_t growth_step) {
  int32_t rc = run_array_create(context, &context->link_lags, elements, LINK_LAG_SIZE, growth_step);
  if (rc != EXIT_OK) return rc;
  if (windowed_array_append(context->link_lags, WA_READ | WA_MODIFY) == nullptr) return EXIT_INTERNAL;
  return EXIT_OK;
}

}  // namespace zep
