// Implements the release of links and the parents' update (see link_release.h).
//
// Uses only services reached through the service root.
#include "engine/link_release.h"

#include <cfloat>
#include <cmath>

#include "base/exit_codes.h"
#include "base/zep_exit.h"
#include "engine/candidate_list.h"
#include "engine/lag_rules.h"
#include "engine/project_tree_steps.h"
#include "engine/resting_summaries.h"
#include "engine/scheduler_lists.h"
#include "engine/scheduler_state.h"
#include "engine/waiting_index.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/record_access.h"

namespace zep {
namespace {

// Mask of the four lag kinds; a lagged link with none of them set still counts as a finish-type
// link below.
constexpr int32_t kLagKinds = LAG_FS | LAG_SS | LAG_SF | LAG_FF;

// A summary still waiting on children counts as not placed, so its links can move it and make it
// ready.
bool is_unplaced(const ActivityRecord& a) { return a.rcs_state == RCS_UNPLACED || a.rcs_state == RCS_CHILDREN_PENDING; }

bool is_lagged(const PrecedenceLink& link) { return (link.lag_flags & LAG_PRESENT) != 0; }

bool is_finish_type(const PrecedenceLink& link) {
  // Unlagged links and FS or FF lags tie the successor to the predecessor's finish.
  return !is_lagged(link) || (link.lag_flags & (LAG_FS | LAG_FF)) != 0 || (link.lag_flags & kLagKinds) == 0;
}

// Every link releases when the predecessor finishes. Before that, only lagged links release: SS
// and SF ones always, other lagged links only from an activity that is neither a summary nor
// splittable. Unlagged links wait for the finish.
bool releases(const ActivityRecord& a, const PrecedenceLink& link, bool finished) {
  if (finished) return true;
  if (is_lagged(link) && (link.lag_flags & (LAG_SS | LAG_SF)) != 0) return true;
  return is_lagged(link) && (a.flags & (ACT_SUMMARY | ACT_SPLITTABLE)) == 0;
}

// Moves an unplaced successor to the start the link allows.
void move_successor(ProjectContext* c, SchedulerState* s, const ActivityRecord& a, const PrecedenceLink& link,
                    ActivityRecord* succ) {
  const ResourceSchedBlock& block = a.ressched_block;
  double bound = block.rcs_finish;
  // A lagged link bounds the successor through lag_forward_time from the placed window; an
  // unlagged one uses the finish alone.
  if (is_lagged(link)) bound = lag_forward_time(c, block.rcs_start, block.rcs_finish, link.successor, link, -1);
  // Without backward lags no start may fall before the loop's time.
  if (!c->has_backward_lags) bound = std::fmax(bound, s->now);
  double start = succ->ressched_block.rcs_start;
  bool milestone_successor = (succ->flags & ACT_SUMMARY) == 0 && duration_is_zero(c, succ->duration);
  // bound >= start means this link sets the milestone's start, so it decides the milestone's
  // finish mark: set when a nonzero-duration predecessor gives it over a finish-type link, or the
  // predecessor carries the mark itself, and cleared otherwise.
  if (c->options->setfinishmilestone && milestone_successor && bound >= start) {
    bool from_finish =
        (!duration_is_zero(c, a.duration) && is_finish_type(link)) || (a.milestone_flags & FINMILE_RCS) != 0;
    if (from_finish) {
      succ->milestone_flags |= FINMILE_RCS;
    } else {
      succ->milestone_flags &= ~FINMILE_RCS;
    }
  }
  // The start only rises: a stored start of 12 with a bound of 10 stays 12.
  rcs_retime(c, succ, std::fmax(start, bound));
  // A start pushed more than the tolerance past the delay key marks a delay limit as exceeded.
  if (succ->ressched_block.delay_key < succ->ressched_block.rcs_start - s->tol) s->delay_exceeded = 1;
}

void release_one(ProjectContext* c, SchedulerState* s, const ActivityRecord& a, const PrecedenceLink& link,
                 bool finished) {
  ActivityRecord succ = activity_load(c, link.successor);
  bool main_phase = s->phase == SCHED_PHASE_MAIN;
  // Successors are moved only in the main phase, and never once started, since their start is then
  // the actual one.
  if (main_phase && is_unplaced(succ) && (succ.flags & ACT_STARTED) == 0) move_successor(c, s, a, link, &succ);
  // Counted down in every phase, and stored back before the successor is routed or listed.
  succ.pending_predecessors -= 1;
  activity_store(c, link.successor, succ);
  // Ready only at the last pending predecessor in the main phase, and only if eligible and still
  // unplaced.
  bool ready = main_phase && succ.pending_predecessors == 0 && (succ.flags & ACT_ELIGIBLE) != 0 && is_unplaced(succ);
  if (!ready) return;
  // At a finish the successor is routed at once; links released at placement put it on the
  // released list instead.
  if (finished) {
    rcs_route_ready(c, s, link.successor);
  } else {
    list_push(c, &s->released, link.successor);
  }
}

void mark_released(ProjectContext* c, int32_t index) {
  PrecedenceLink* link = link_at(c->links, index, RECORD_MODIFY);
  // A link index that resolves to nothing ends the run.
  if (link == nullptr) zep_exit(c, EXIT_INTERNAL);
  link->lag_flags |= LAG_RELEASED;
}

// The finish that placed activity `a` gives its summaries (see rcs_update_parents); a summary's
// finish, built from such times, passes up unchanged.
double finish_for_parent(ProjectContext* c, const ActivityRecord& a) {
  return tree_finish_for_summary(c, a.ressched_block.rcs_start, a.ressched_block.rcs_finish, a.calendar);
}

}  // namespace

void rcs_release_links(ProjectContext* context, SchedulerState* state, int32_t activity, bool finished) {
  ActivityRecord a = activity_load(context, activity);
  bool summary = (a.flags & ACT_SUMMARY) != 0;
  // A summary neither started nor fixed starts no later than its earliest child, in the copy and
  // the record alike. This runs before the early return below, so it still happens after every
  // link has been released.
  if (summary && (a.flags & (ACT_STARTED | ACT_FIXED_ALIGNMENT)) == 0) {
    a.ressched_block.rcs_start = std::fmin(a.ressched_block.rcs_start, a.ressched_block.children_start);
    activity_get(context, activity, RECORD_MODIFY)->ressched_block.rcs_start = a.ressched_block.rcs_start;
    rcs_waiting_start_changed(context, state, activity);
  }
  // Once every link is released, later calls skip the walk.
  if ((a.flags & ACT_SUCCESSORS_RELEASED) != 0) return;
  bool all_released = true;
  for (int32_t l = a.first_successor_link; l != 0;) {
    PrecedenceLink link = link_load(context, l);
    // Links released earlier are skipped; all_released stays true only while every link has been
    // released, now or before.
    if ((link.lag_flags & LAG_RELEASED) == 0) {
      if (releases(a, link, finished)) {
        mark_released(context, l);
        release_one(context, state, a, link, finished);
      } else {
        all_released = false;
      }
    }
    // The next link is read from the copy loaded before mark_released changed the stored one.
    l = link.next_successor_link;
  }
  if (all_released) activity_get(context, activity, RECORD_MODIFY)->flags |= ACT_SUCCESSORS_RELEASED;
}

void rcs_update_parents(ProjectContext* context, SchedulerState* state, int32_t activity) {
  ActivityRecord child = activity_load(context, activity);
  if ((child.flags & ACT_SUMMARY) != 0) return;
  bool child_finished = child.rcs_state == RCS_FINISHED;
  bool milestone_trial = state->trial.trial_milestone != 0;
  bool main_phase = state->phase == SCHED_PHASE_MAIN;
  double child_start = child.ressched_block.rcs_start, child_finish = finish_for_parent(context, child);
  // Walks up the parents; each level's updated start, finish and finished state serve as the
  // child's values for the next.
  for (int32_t p = child.tree_block.parent; p != 0;) {
    ActivityRecord parent = activity_load(context, p);
    ResourceSchedBlock& block = parent.ressched_block;
    if (parent.rcs_state != RCS_FINISHED) {
      bool first_child = block.children_start == DBL_MAX;
      // In a milestone trial the first child, while children_start is still DBL_MAX, sets the
      // finish outright; otherwise the finish only rises. A finished parent's finish is left as it
      // is.
      block.rcs_finish = milestone_trial && first_child ? child_finish : std::fmax(block.rcs_finish, child_finish);
    }
    // Read before the update, so an open parent restarts from the earlier of this child's start
    // and the children seen before (12 and 10 give 10), ignoring its stored start; a placed one
    // only moves its start down.
    double children_start = block.children_start;
    block.children_start = std::fmin(block.children_start, child_start);
    if (main_phase && (parent.flags & (ACT_STARTED | ACT_FIXED_ALIGNMENT)) == 0) {
      bool open = parent.rcs_state == RCS_UNPLACED || parent.rcs_state == RCS_SUMMARY_PLACED;
      block.rcs_start = open ? std::fmin(child_start, children_start) : std::fmin(block.rcs_start, child_start);
    }
    if (child_finished) parent.children_left -= 1;
    bool runs = main_phase && (parent.flags & ACT_ELIGIBLE) != 0 && parent.pending_predecessors == 0;
    // With children left, the parent is in progress if it is eligible with no pending predecessors
    // in the main phase, and otherwise waits on its children; with none left it closes.
    if (parent.children_left != 0) {
      parent.rcs_state = runs ? RCS_IN_PROGRESS : RCS_CHILDREN_PENDING;
    } else {
      parent.rcs_state = RCS_FINISHED;
      block.rcs_finish = rcs_closed_finish(parent);
    }
    activity_store(context, p, parent);
    rcs_waiting_start_changed(context, state, p);
    if (parent.children_left == 0) rcs_summary_child_finished(context, state, p);
    child_finished = parent.rcs_state == RCS_FINISHED;
    child_start = block.rcs_start;
    child_finish = finish_for_parent(context, parent);
    p = parent.tree_block.parent;
  }
}

double rcs_closed_finish(const ActivityRecord& summary) {
  const ResourceSchedBlock& block = summary.ressched_block;
  // Fixed or finished summaries keep their finish; otherwise a finish below the earlier of the
  // start and the children's start is raised to it: finish 5, start 8, children start 7 gives 7.
  if ((summary.flags & (ACT_FIXED_ALIGNMENT | ACT_FINISHED)) != 0) return block.rcs_finish;
  return std::fmax(block.rcs_finish, std::fmin(block.rcs_start, block.children_start));
}

}  // namespace zep
