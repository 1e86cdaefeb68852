// Implements the amounts on consumable resources in usage units (see consumable_amounts.h).
#include "input/consumable_amounts.h"

#include <cmath>

#include "input/project_context.h"
#include "input/record_access.h"
#include "input/requirements.h"
#include "input/resource_records.h"

namespace zep {

void requirements_to_usage_units(ProjectContext* c, const ActivityRecord& a) {
  double unit = c->usage_unit_length;
  // Nothing is divided unless consumables are in use and the unit exceeds the tolerance and
  // differs from 1 by more than it. With unit 8, an amount of 16 becomes 2.
  if (!c->consumable_usage || !(unit > c->tolerance) || std::fabs(unit - 1.0) <= c->tolerance) return;
  for (int32_t n = a.ressched_block.requested; n > 0;) {
    int32_t resource = requirement_fetch(c, n, RECORD_READ)->resource;
    bool consumable = resource_is_consumable(resource_fetch(c, resource, RECORD_READ)->flags);
    RequirementNode* node = requirement_fetch(c, n, RECORD_MODIFY);
    // Only nodes on consumable resources are divided; others are fetched but keep their amount.
    if (consumable) node->amount /= unit;
    n = node->next;
  }
}

}  // namespace zep
