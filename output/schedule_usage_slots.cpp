// Implements the usage slots of OUT= (see schedule_usage_slots.h).
#include "output/schedule_usage_slots.h"

#include "base/missing_value.h"
#include "base/short_decimal.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/requirements.h"

namespace zep {

bool schedule_has_usage_slots(const ProjectContext* context) {
  // Either condition suffices for OUT= to carry usage slots.
  return context->res_alternates || context->res_auxiliaries;
}

void schedule_fill_usage(ProjectContext* context, int32_t head, bool skip) {
  double* usage = context->out_values.out_usage;
  if (usage == nullptr) return;
  // Reset on every row, so a resource this row does not require reads missing; element 0 is never
  // touched.
  for (int32_t r = 1; r <= context->resource_count; ++r) usage[r] = MISSING_VALUE;
  if (skip) return;
  // The walk stops at any index of 0 or below, so a head of -1 writes nothing.
  for (int32_t n = head; n > 0;) {
    const RequirementNode* q = requirement_fetch(context, n, RECORD_READ);
    // Resources outside 1 to resource_count are skipped; a later node on the same resource
    // overwrites an earlier one.
    if (q->resource >= 1 && q->resource <= context->resource_count)
      usage[q->resource] = short_decimal_of_product(q->amount);
    n = q->next;
  }
}

}  // namespace zep
