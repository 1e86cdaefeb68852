// Implements the scheduler's list links and record steps (see scheduler_lists.h).
//
// Uses only services reached through the service root.
#include "engine/scheduler_lists.h"

#include <cmath>

#include "base/missing_value.h"
#include "calendar/checked_calendar.h"
#include "engine/requirement_windows.h"
#include "engine/scheduler_state.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/resource_statement.h"

namespace zep {

// Lists are threaded through each record's list_link, with 0 ending a list.
int32_t list_next(ProjectContext* context, int32_t activity) {
  return activity_get(context, activity, RECORD_READ)->ressched_block.list_link;
}

void list_set_next(ProjectContext* context, int32_t activity, int32_t next) {
  activity_get(context, activity, RECORD_MODIFY)->ressched_block.list_link = next;
}

// Overwrites the activity's old link, so the activity must be on no other list.
void list_push(ProjectContext* context, int32_t* head, int32_t activity) {
  list_set_next(context, activity, *head);
  *head = activity;
}

// Clears the activity's own link so that it ends no list. `previous` must be its real predecessor,
// or the list is cut.
void list_unlink(ProjectContext* context, int32_t* head, int32_t previous, int32_t activity) {
  int32_t next = list_next(context, activity);
  if (previous == 0) {
    *head = next;
  } else {
    list_set_next(context, previous, next);
  }
  list_set_next(context, activity, 0);
}

void list_link_after(ProjectContext* context, int32_t* head, int32_t previous, int32_t activity) {
  // The old successor is read before any link is overwritten.
  int32_t next = previous == 0 ? *head : list_next(context, previous);
  list_set_next(context, activity, next);
  if (previous == 0) {
    *head = activity;
  } else {
    list_set_next(context, previous, activity);
  }
}

// The walk stops at the first element the activity goes before. With the list (5,8),(5,10),
// inserting (5,8) goes ahead of the existing (5,8), while inserting (5,9) lands between (5,8) and
// (5,10).
void list_insert_by_dates(ProjectContext* context, int32_t* head, int32_t activity) {
  const ResourceSchedBlock block = activity_get(context, activity, RECORD_READ)->ressched_block;
  int32_t previous = 0;
  for (int32_t e = *head; e != 0; e = list_next(context, e)) {
    const ResourceSchedBlock& other = activity_get(context, e, RECORD_READ)->ressched_block;
    bool goes_before = block.rcs_start < other.rcs_start ||
                       (block.rcs_start == other.rcs_start && block.rcs_finish <= other.rcs_finish);
    if (goes_before) break;
    previous = e;
  }
  list_link_after(context, head, previous, activity);
}

// A missing duration counts as zero, and the tolerance bound is inclusive.
bool duration_is_zero(const ProjectContext* context, double duration) {
  return is_missing(duration) || std::fabs(duration) <= context->tolerance;
}

bool rcs_started_finish_milestone(const ProjectContext* context, const ActivityRecord& activity) {
  // The option and the zero duration are checked first. Then the activity must be started, carry
  // FINMILE_EARLY, and have its resource-constrained S within tolerance of its early start.
  if (!context->options->setfinishmilestone || !duration_is_zero(context, activity.duration)) return false;
  const bool started = (activity.flags & ACT_STARTED) != 0;
  const bool early_milestone = (activity.milestone_flags & FINMILE_EARLY) != 0;
  return started && early_milestone &&
         std::fabs(activity.ressched_block.rcs_start - activity.early_start) <= context->tolerance;
}

void rcs_retime(ProjectContext* context, ActivityRecord* activity, double start) {
  ResourceSchedBlock& block = activity->ressched_block;
  const CalendarDefinition* w = activity->calendar;
  bool milestone = context->options->setfinishmilestone && (activity->milestone_flags & FINMILE_RCS) != 0;
  // The milestone treatment is dropped, and FINMILE_RCS cleared on the record, when the activity
  // is started or has a fixed alignment. It is also dropped when an alignment bound at or after
  // `start`, or TIMENOW for a not-before-TIMENOW activity, moves the start. Either of those times
  // then becomes the start as given.
  if (milestone) {
    if ((activity->flags & (ACT_STARTED | ACT_FIXED_ALIGNMENT)) != 0) {
      milestone = false;
    } else if (context->aligndate_var_count > 0 && activity->align_block.start_bound >= start) {
      start = activity->align_block.start_bound;
      milestone = false;
    } else if ((activity->flags & ACT_NOT_BEFORE_TIMENOW) != 0 && context->timenow >= start) {
      start = context->timenow;
      milestone = false;
    }
    if (!milestone) activity->milestone_flags &= ~FINMILE_RCS;
  }
  // A milestone takes finish semantics, adding zero work as a finish, and is kept no earlier than
  // `start` by fmax. Every other activity is snapped forward with start semantics.
  block.rcs_start =
      milestone ? std::fmax(start, checked_add_finish(context, start, 0, w)) : checked_add_start(context, start, 0, w);
  // A summary's F is left as it was.
  if ((activity->flags & ACT_SUMMARY) != 0) return;
  block.rcs_finish = duration_is_zero(context, activity->duration)
                         ? block.rcs_start
                         : checked_add_finish(context, block.rcs_start, activity->duration, w);
  // Requirement windows of its own may push F later than the duration alone.
  if (context->req_schedules) requirement_windows_follow(context, activity);
}

double priority_key(const ProjectContext* context, const ActivityRecord& activity, bool second) {
  const ResourceSchedBlock& block = activity.ressched_block;
  switch (second ? context->rule2 : context->rule) {
    case RULE_LST: return block.ls_key;
    case RULE_LFT: return block.lf_key;
    case RULE_SHORTDUR: return activity.duration;
    case RULE_ACTPRTY:
    case RULE_RESPRTY: return block.priority_key;
    case RULE_DELAYLST: return block.delay_key;
    // An unknown rule gives every activity the key 0, so all tie.
    default: return 0.0;
  }
}

}  // namespace zep
