// Implements the requirements of split segments (see segment_requirements.h).
//
// Uses only services reached through the service root.
#include "engine/segment_requirements.h"

#include <cmath>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "base/windowed_array.h"
#include "base/zep_exit.h"
#include "calendar/calendar_arithmetic.h"
#include "calendar/checked_calendar.h"
#include "engine/requirement_windows.h"
#include "engine/scheduler_state.h"
#include "input/activity_record.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/requirements.h"

namespace zep {
namespace {

constexpr int32_t kKindBits = REQ_FIXED | REQ_DRIVEN | REQ_SPANNING;

ScheduledRequirement load(ProjectContext* c, int32_t n) {
  RequirementNode* node = requirement_fetch(c, n, RECORD_READ);
  return ScheduledRequirement{*node, *requirement_schedule(node)};
}

void store(ProjectContext* c, int32_t n, const ScheduledRequirement& q) {
  RequirementNode* node = requirement_fetch(c, n, RECORD_MODIFY);
  *node = q.node;
  *requirement_schedule(node) = q.schedule;
}

// Appends `q` to the store and to the chain ending at *tail (head at *head).
void append(ProjectContext* c, const ScheduledRequirement& q, int32_t* head, int32_t* tail) {
  auto* node = static_cast<RequirementNode*>(windowed_array_append(c->requirements, RECORD_MODIFY));
  if (node == nullptr) zep_exit(c, EXIT_INTERNAL);
  *node = q.node;
  *requirement_schedule(node) = q.schedule;
  int32_t index = windowed_array_count(c->requirements);
  if (*tail == -1) {
    *head = index;
  } else {
    requirement_fetch(c, *tail, RECORD_MODIFY)->next = index;
  }
  *tail = index;
}

// A started activity under SETFINISH=EARLY keeps its finish: its requirements may not run on
// past the continuation's own duration.
bool may_extend(const ProjectContext* c, const ActivityRecord& a) {
  bool open = (a.flags & ACT_STARTED) != 0 && (a.flags & ACT_FINISHED) == 0 && (a.flags & ACT_SUMMARY) == 0;
  return !(c->options->setfinish == 2 && open);
}

// The continuation's copy of requirement `q`: the same resource, amount, kind and critical-path
// times, no window yet.
ScheduledRequirement fresh_copy(const ScheduledRequirement& q) {
  ScheduledRequirement made = q;
  made.node.next = -1;
  made.schedule.kind = q.schedule.kind & kKindBits;
  made.schedule.duration = made.schedule.rcs_start = made.schedule.rcs_finish = MISSING_VALUE;
  made.schedule.ls_key = made.schedule.lf_key = MISSING_VALUE;
  return made;
}

// Gives the continuation's requirement `made` its duration `d` and its window from the
// continuation's S on calendar `k`, and widens the continuation around it.
void place_in_continuation(ProjectContext* c, ActivityRecord* n, ScheduledRequirement* made, double d,
                           const CalendarDefinition* k) {
  ResourceSchedBlock& b = n->ressched_block;
  RequirementSchedule& s = made->schedule;
  s.duration = d;
  s.rcs_start = checked_add_start(c, b.rcs_start, 0, k);
  s.rcs_finish = checked_add_finish(c, s.rcs_start, d, k);
  b.rcs_finish = std::fmax(b.rcs_finish, s.rcs_finish);
  s.lf_key = checked_add_finish(c, b.lf_key, 0, k);
  s.ls_key = checked_add_start(c, b.lf_key, -d, k);
  b.ls_key = std::fmin(b.ls_key, s.ls_key);
}

// The part of requirement `q` that the trial placed before the continuation: its
// window cut to the segment as set up (alternates may have stretched the trial beyond it), and
// the work in that part on the requirement's calendar.
struct Share {
  double start;
  double finish;
  double work;
};

Share segment_share(ProjectContext* c, const SchedulerState* s, const ScheduledRequirement& q) {
  const TrialGroup& t = s->trial;
  const CalendarDefinition* k = requirement_trial_calendar(c, s, q.node.resource);
  Share part{std::fmax(t.trial_start, q.schedule.rcs_start), 0.0, 0.0};
  part.finish = std::fmax(part.start, std::fmin(t.segment_finish, q.schedule.rcs_finish));
  // work measured across a holiday is a sum of parts, brought back to whole seconds
  double work = checked_work(c, part.start, part.finish, k);
  part.work = std::fmax(0.0, calendar_whole_work(c->calendar.interval_code, work, k));
  return part;
}

// Extends the node on the same resource in the list at `head` (when it has a duration) by a part
// that ends at `finish` and holds `work` on calendar `k`, added in whole seconds of work as the
// split counted it (calendar_whole_work); `booked` carries the booked mark over.
void extend_same_resource(ProjectContext* c, int32_t head, int32_t resource, double finish, double work,
                          const CalendarDefinition* k, int32_t booked) {
  for (int32_t o = head; o > 0;) {
    ScheduledRequirement whole = load(c, o);
    int32_t at = o;
    o = whole.node.next;
    if (whole.node.resource != resource || is_missing(whole.schedule.duration)) continue;
    whole.schedule.rcs_finish = std::fmax(whole.schedule.rcs_finish, finish);
    whole.schedule.duration = calendar_whole_work(c->calendar.interval_code, whole.schedule.duration + work, k);
    whole.schedule.kind |= booked;
    store(c, at, whole);
    return;
  }
}

}  // namespace

void rcs_segment_requirements(ProjectContext* context, SchedulerState* state, ActivityRecord* segment,
                              int32_t requested) {
  bool extend = may_extend(context, *segment);
  segment->flags &= ~(ACT_STARTED | ACT_FINISHED);
  double longest = segment->effective_duration;
  int32_t head = -1, tail = -1, count = 0;
  for (int32_t n = requested; n > 0;) {
    ScheduledRequirement q = load(context, n);
    int32_t at = n;
    n = q.node.next;
    ScheduledRequirement made = fresh_copy(q);
    if (!is_missing(q.schedule.duration)) {
      const CalendarDefinition* k = requirement_trial_calendar(context, state, q.node.resource);
      Share part = segment_share(context, state, q);
      double d = calendar_whole_work(context->calendar.interval_code, q.schedule.duration - part.work, k);
      if (!extend) d = std::fmin(d, segment->duration);
      q.schedule.rcs_start = part.start;
      q.schedule.rcs_finish = part.finish;
      q.schedule.duration = part.work;
      store(context, at, q);
      if (d < state->eps) continue;
      longest = std::fmax(longest, d);
      place_in_continuation(context, segment, &made, d, k);
    }
    append(context, made, &head, &tail);
    count += 1;
  }
  segment->ressched_block.requested = head;
  segment->ressched_block.requirement_count = count;
  segment->effective_duration = longest;
}

void segment_requirements_merge(ProjectContext* context, SchedulerState* state, const ActivityRecord& origin,
                                int32_t requested) {
  if ((origin.flags & ACT_REQ_SCHEDULES) == 0) return;
  const ResourceSchedBlock& block = origin.ressched_block;
  int32_t held = block.allocated > 0 ? block.allocated : block.requested;
  for (int32_t p = state->trial.trial_requirements; p > 0;) {
    ScheduledRequirement part = load(context, p);
    int32_t at_part = p;
    p = part.node.next;
    if (is_missing(part.schedule.duration)) continue;  // held over the origin's window anyway
    double row_start = 0.0, row_finish = 0.0;
    requirement_trial_window(context, state, at_part, &row_start, &row_finish);
    const CalendarDefinition* k = requirement_trial_calendar(context, state, part.node.resource);
    double booked = std::fmax(0.0, checked_work(context, row_start, row_finish, k));
    extend_same_resource(context, held, part.node.resource, row_finish, booked, k, part.schedule.kind & REQ_BOOKED);
  }
  if (block.allocated <= 0 || requested == state->trial.trial_requirements) return;
  for (int32_t n = requested; n > 0;) {
    ScheduledRequirement q = load(context, n);
    n = q.node.next;
    if (is_missing(q.schedule.duration)) continue;
    Share part = segment_share(context, state, q);
    const CalendarDefinition* k = requirement_trial_calendar(context, state, q.node.resource);
    extend_same_resource(context, block.requested, q.node.resource, part.finish, part.work, k, 0);
  }
}

}  // namespace zep
