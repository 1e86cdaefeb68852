// Implements the check that the keys of continuations of activities under way at TIMENOW keep
// the candidates' order (see own_window_keys.h).
//
// Uses only services reached through the service root.
#include "engine/own_window_keys.h"

#include <cfloat>
#include <cmath>

#include "engine/latest_finish_shift.h"
#include "engine/scheduler_state.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/resource_statement.h"

namespace zep {
namespace {

// The order reads LS keys alone, or LS keys first and no LF key after them.
bool rules_read_fixed_keys(const ProjectContext* c) { return c->rule == RULE_LST && c->rule2 != RULE_LFT; }

// A split's delay key reads the continuation's LF key: the loop counts it from its window only
// where it follows the latest finish's shift (or no activity has a delay limit).
bool delay_keys_follow(const ProjectContext* c) {
  bool limits = c->delay_limit != DBL_MAX || c->actdelay_var_count > 0;
  return !limits || rcs_delay_keys_need_shift(c);
}

bool is_unplaced(const ActivityRecord& a) {
  return (a.flags & ACT_SEGMENT) == 0 && (a.rcs_state == RCS_UNPLACED || a.rcs_state == RCS_PARTLY_ALLOCATED);
}

}  // namespace

bool rcs_own_window_keys_stay_first(ProjectContext* context, const SchedulerState* state) {
  if (!rules_read_fixed_keys(context) || !delay_keys_follow(context) || context->options->showfloat) return false;
  double highest_fixed = -DBL_MAX;
  double lowest_moving = DBL_MAX;
  for (int32_t i = 1; i <= context->activity_record_count; ++i) {
    const ActivityRecord* a = activity_get(context, i, RECORD_READ);
    if (!is_unplaced(*a)) continue;
    double key = a->ressched_block.ls_key;
    if ((a->flags & ACT_STARTED) != 0) {
      highest_fixed = std::fmax(highest_fixed, key);
    } else {
      lowest_moving = std::fmin(lowest_moving, key);
    }
  }
  return highest_fixed < lowest_moving - state->tol;
}

}  // namespace zep
