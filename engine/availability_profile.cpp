// Implements the availability profiles of the scheduler (see availability_profile.h).
//
// Uses only services reached through the service root.
#include "engine/availability_profile.h"

#include <cfloat>
#include <cmath>

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "base/zep_exit.h"
#include "calendar/checked_calendar.h"
#include "engine/profile_marks.h"
#include "engine/requirement_windows.h"
#include "engine/scheduler_state.h"
#include "input/project_context.h"
#include "input/requirements.h"
#include "input/resource_records.h"

namespace zep {
namespace {

// Catalogue and message numbers that booking_fault passes to message_issue for the three booking
// errors below.
constexpr int32_t kCatalogue = 224;
constexpr int32_t kBookingBeforeCursor = 158;
constexpr int32_t kBookingWithoutSupplementary = 159;
constexpr int32_t kBookingBeyondSupplementary = 160;

// Returns a copy of the point, so a change to it is lost; writes go through avail_point_fetch with
// RECORD_MODIFY.
AvailabilityPoint point(ProjectContext* c, int32_t index) { return *avail_point_fetch(c, index, RECORD_READ); }

// A cursor of -1 stands before the first point, so the point after it is the list's head.
int32_t next_of(ProjectContext* c, int32_t cursor, int32_t head) { return cursor == -1 ? head : point(c, cursor).next; }

// Profiles that disagree with a booking in the main phase are an internal error; the
// interactive procedure abandons the scheduling run instead.
void booking_fault(ProjectContext* c, SchedulerState* s, int32_t number) {
  message_issue(kCatalogue, number);
  // In embedded mode the fault only marks the run; callers must check s->abandoned and stop, as
  // availability_commit does.
  if (c->options->embedded_mode) {
    c->run_state = RUN_STARTED;
    s->abandoned = 1;
    return;
  }
  zep_exit(c, EXIT_INTERNAL);
}

// The window of one requirement of the trial, or false when nothing of it is booked.
bool booking_window(ProjectContext* c, const SchedulerState* s, int32_t n, uint32_t flags, double* start,
                    double* finish) {
  const TrialGroup& t = s->trial;
  bool consumable = resource_is_consumable(flags);
  requirement_trial_window(c, s, n, start, finish);
  // A window of zero length (within tol) books nothing, except a consumable when the
  // milestoneresource option is set.
  if (*finish - *start <= s->tol && (!consumable || !c->options->milestoneresource)) return false;
  if (!consumable && t.trial_milestone) return false;
  // A use-at-finish requirement is skipped in a minimum segment and a use-at-start one in a
  // continuation.
  if ((flags & RES_USE_AT_FINISH) != 0 && (t.trial_flags & TRIAL_MIN_SEGMENT) != 0) return false;
  if ((flags & RES_USE_AT_START) != 0 && (t.trial_flags & ACT_CONTINUATION) != 0) return false;
  // An amount used at finish is booked from the finish on, so a replenishable one covers no step
  // and a consumable one lowers every point from the finish.
  if ((flags & RES_USE_AT_FINISH) != 0) *start = *finish;
  return true;
}

// The point at which a booking from `start` begins: the point in force there, split at `start`
// when it began earlier. Before the first point the level is 0, so a point of level 0 is put at
// the head (a fixed activity may be booked before the resource's first level).
int32_t booking_first_point(ProjectContext* c, SchedulerState* s, int32_t r, double start) {
  ResourceRecord record = *resource_fetch(c, r, RECORD_READ);
  int32_t cursor = record.primary_cursor;
  // A stored cursor after the start means the booking would begin in a part of the profile the
  // cursor has passed; after the fault the caller gets -1 and books nothing.
  if (cursor != -1 && point(c, cursor).date > start + s->tol) {
    booking_fault(c, s, kBookingBeforeCursor);
    return -1;
  }
  int32_t head = record.primary_head;
  // Walks local copies without recycling, so the stored head and cursor stay as they are.
  availability_advance_cursor(c, s->tol, &head, &cursor, start, false);
  if (cursor == -1) {
    int32_t first = availability_take_node(c, -1, record.primary_head, start, 0.0);
    resource_fetch(c, r, RECORD_MODIFY)->primary_head = first;
    return first;
  }
  AvailabilityPoint in_force = point(c, cursor);
  // Example: points at 0 (level 5) and 10 (level 3) with start 4 give a new point at 4 of level 5
  // between them; a start of 10 reuses the point at 10.
  if (in_force.date >= start - s->tol) return cursor;
  return availability_take_node(c, cursor, in_force.next, start, in_force.level);
}

// Makes sure a point starts at `finish`, searching from point `from`.
void split_at(ProjectContext* c, const SchedulerState* s, int32_t from, double finish) {
  int32_t p = from;
  // Finds the last point dated at or before finish (within tol), so a point that begins at finish
  // is found rather than split again.
  for (int32_t n = point(c, p).next; n != -1 && point(c, n).date <= finish + s->tol; n = point(c, n).next) p = n;
  AvailabilityPoint in_force = point(c, p);
  // The new point keeps the old level, so lowering the steps before it leaves the level from
  // finish on unchanged.
  if (in_force.date < finish - s->tol) availability_take_node(c, p, in_force.next, finish, in_force.level);
}

struct Booking {
  int32_t resource;
  double amount;  // negative when giving back
  double start;
  double finish;
  const CalendarDefinition* calendar;  // work time in the window is counted on it
  // Only the first deficit of a booking is examined, so one requirement reports at most one fault.
  bool deficit_seen;                   // a deficit was handled already for this requirement
};

void note_deficit(ProjectContext* c, SchedulerState* s, Booking* b, double level) {
  // Giving back (amount <= 0) never counts as a deficit, however low the level stays.
  if (b->deficit_seen || level >= -s->eps || b->amount <= 0) return;
  b->deficit_seen = true;
  // Records only the first resource found short in the trial.
  if (s->trial.supplementary_resource == 0) s->trial.supplementary_resource = b->resource;
  if (c->infeasdiagnostic) return;
  ResourceRecord record = *resource_fetch(c, b->resource, RECORD_READ);
  bool main_phase = s->phase == SCHED_PHASE_MAIN;
  if (record.supp_head == -1) {
    if (main_phase) booking_fault(c, s, kBookingWithoutSupplementary);
    s->overallocated = 1;
    return;
  }
  // A deficit is compared with the level of the supplementary head only. Example: level -3 against
  // a supplementary level of 2 exceeds it by 1.
  if (-level > point(c, record.supp_head).level + s->eps) {
    if (main_phase) booking_fault(c, s, kBookingBeyondSupplementary);
    s->overallocated = 1;
  }
}

void lower(ProjectContext* c, SchedulerState* s, Booking* b, int32_t p, double used) {
  AvailabilityPoint* at = avail_point_fetch(c, p, RECORD_MODIFY);
  // With a negative amount this raises the level, which is how a give-back restores the profile.
  at->level -= used;
  double level = at->level;
  note_deficit(c, s, b, level);
}

bool step_has_work(ProjectContext* c, const SchedulerState* s, const Booking& b, double from, double to) {
  // Without requirement schedules and without ignoreholunavail, every step in the window is
  // booked; otherwise only steps where the calendar counts work.
  if (!c->req_schedules && !c->options->ignoreholunavail) return true;
  return std::fabs(checked_work(c, from, to, b.calendar)) > s->eps;
}

void book_replenishable(ProjectContext* c, SchedulerState* s, Booking* b, int32_t first) {
  // Splitting at finish first gives the loop a point to stop at, so no step past the window is
  // lowered.
  split_at(c, s, first, b->finish);
  for (int32_t p = first; p != -1;) {
    AvailabilityPoint at = point(c, p);
    if (at.date >= b->finish - s->tol) break;
    double end = at.next == -1 ? b->finish : std::fmin(point(c, at.next).date, b->finish);
    if (step_has_work(c, s, *b, std::fmax(at.date, b->start), end)) lower(c, s, b, p, b->amount);
    p = at.next;
  }
}

// Consumption is permanent: every point from the consumption on is lowered.
void book_consumable(ProjectContext* c, SchedulerState* s, Booking* b, int32_t first, uint32_t flags) {
  // Spread consumption grows with the work done in the window; use at start or finish, or a
  // milestone, takes the whole amount at once.
  bool spread = (flags & RES_USE_AT_MASK) == 0 && !s->trial.trial_milestone;
  if (spread) split_at(c, s, first, b->finish);
  for (int32_t p = first; p != -1;) {
    AvailabilityPoint at = point(c, p);
    double used = b->amount;
    if (spread) {
      double end = at.next == -1 ? b->finish : std::fmin(point(c, at.next).date, b->finish);
      // Each step is lowered by what was consumed up to its end, and steps after finish by the
      // whole window's share. Example: amount 2, one unit of work per unit of time, window 0 to 3,
      // points at 0, 1, 2 and 3: lowered by 2, 4, 6 and 6.
      used = b->amount * checked_work(c, b->start, std::fmax(end, b->start), b->calendar);
    }
    lower(c, s, b, p, used);
    p = at.next;
  }
}

void book_requirement(ProjectContext* c, SchedulerState* s, int32_t n, const RequirementNode& q, bool give_back) {
  uint32_t flags = resource_fetch(c, q.resource, RECORD_READ)->flags;
  if (!resource_is_constrained(flags)) return;
  // Giving back books the negated amount over the same window.
  Booking b{q.resource, give_back ? -q.amount : q.amount, 0, 0, requirement_trial_calendar(c, s, q.resource), false};
  if (!booking_window(c, s, n, flags, &b.start, &b.finish)) return;
  int32_t first = booking_first_point(c, s, q.resource, b.start);
  if (first == -1) return;
  if (resource_is_consumable(flags)) {
    book_consumable(c, s, &b, first, flags);
  } else {
    book_replenishable(c, s, &b, first);
  }
  // A give-back sets s->rescan, as only it can raise a level.
  if (give_back) s->rescan = 1;
}

}  // namespace

int32_t availability_take_node(ProjectContext* context, int32_t after, int32_t next, double date, double level) {
  int32_t index = context->avail_free_list;
  AvailabilityPoint* p = nullptr;
  // Reuses the head of the free list when there is one; otherwise the array grows and the new
  // point's index is the array count after the append.
  if (index != -1) {
    p = avail_point_fetch(context, index, RECORD_MODIFY);
    context->avail_free_list = p->next;
  } else {
    p = static_cast<AvailabilityPoint*>(windowed_array_append(context->avail_points, RECORD_MODIFY));
    if (p == nullptr) zep_exit(context, EXIT_INTERNAL);
    index = windowed_array_count(context->avail_points);
  }
  *p = AvailabilityPoint{level, date, next};
  // Only the forward link is set; the caller must make `next` the following point, or record the
  // point as a head when `after` is -1.
  if (after != -1) avail_point_fetch(context, after, RECORD_MODIFY)->next = index;
  return index;
}

double availability_advance_cursor(ProjectContext* context, double tolerance, int32_t* head, int32_t* cursor,
                                   double time, bool recycle) {
  int32_t next = next_of(context, *cursor, *head);
  while (next != -1) {
    AvailabilityPoint ahead = point(context, next);
    if (ahead.date > time + tolerance) return ahead.date;
    // Frees only a point that is both cursor and head, so as the cursor advances the points behind
    // it go one at a time to the free list and the head follows.
    if (recycle && *cursor != -1 && *cursor == *head) {  // invariant (2)
      avail_point_fetch(context, *cursor, RECORD_MODIFY)->next = context->avail_free_list;
      context->avail_free_list = *cursor;
      *head = next;
    }
    *cursor = next;
    next = ahead.next;
  }
  return DBL_MAX;
}

double availability_level_at(ProjectContext* context, int32_t cursor) {
  return cursor == -1 ? 0.0 : point(context, cursor).level;
}

void availability_reset_cursors(ProjectContext* context) {
  for (int32_t r = 1; r <= context->resource_count; ++r) {
    ResourceRecord* record = resource_fetch(context, r, RECORD_MODIFY);
    record->primary_cursor = -1;
    // Unlike the primary cursor, the supplementary cursor starts on its head.
    record->supp_cursor = record->supp_head;
  }
}

void availability_rewind_cursors(ProjectContext* context, const SchedulerState* state, double time) {
  availability_reset_cursors(context);
  const ProfileMarks* marks = state->profile_marks;
  if (marks == nullptr) return;
  for (int32_t r = 1; r <= context->resource_count; ++r) {
    ResourceRecord* record = resource_fetch(context, r, RECORD_MODIFY);
    if (resource_is_constrained(record->flags)) record->primary_cursor = marks->walk_from(r, time, state->tol);
  }
}

void availability_move_to(ProjectContext* context, SchedulerState* state, double time) {
  // Recycling is allowed only when time cannot go back: not in the fixed phase, without backward
  // lags, without project variables.
  bool recycle = state->phase != SCHED_PHASE_FIXED && !context->has_backward_lags && context->project_var_count == 0;
  ProfileMarks* marks = state->profile_marks;
  for (int32_t r = 1; r <= context->resource_count; ++r) {
    ResourceRecord record = *resource_fetch(context, r, RECORD_READ);
    if (!resource_is_constrained(record.flags)) continue;
    // A cursor after `time` means time went back; the walk restarts from a marked point or from
    // before the first point.
    if (record.primary_cursor != -1 && point(context, record.primary_cursor).date > time + state->tol)  // went back
      record.primary_cursor = marks != nullptr ? marks->walk_from(r, time, state->tol) : -1;
    if (record.supp_cursor != -1 && point(context, record.supp_cursor).date > time + state->tol)
      record.supp_cursor = -1;
    int32_t head = record.primary_head;
    availability_advance_cursor(context, state->tol, &record.primary_head, &record.primary_cursor, time, recycle);
    // When the head moved, points were recycled, so the marks for this resource may name freed
    // points.
    if (marks != nullptr && record.primary_head != head) marks->forget(r);  // invariant (2): points recycled
    if (marks != nullptr && record.primary_cursor != -1 && !recycle)
      marks->note(r, record.primary_cursor, point(context, record.primary_cursor).date);
    availability_advance_cursor(context, state->tol, &record.supp_head, &record.supp_cursor, time, false);
    // The cursors were moved on a copy; head and both cursors are written back together.
    ResourceRecord* stored = resource_fetch(context, r, RECORD_MODIFY);
    stored->primary_head = record.primary_head;
    stored->primary_cursor = record.primary_cursor;
    stored->supp_cursor = record.supp_cursor;
  }
}

// Each list is scanned from the point after its cursor; a scan stops at the earliest date found so
// far, so later resources only look for earlier changes.
void availability_next_change(ProjectContext* context, SchedulerState* state) {
  double earliest = DBL_MAX;
  auto scan = [&](int32_t head, int32_t cursor) {
    double level = availability_level_at(context, cursor);
    for (int32_t p = next_of(context, cursor, head); p != -1;) {
      AvailabilityPoint at = point(context, p);
      if (at.date >= earliest) return;
      // Changes are measured against the level in force at the cursor, not against the previous
      // point.
      if (std::fabs(at.level - level) > state->eps) {
        earliest = at.date;
        return;
      }
      p = at.next;
    }
  };
  for (int32_t r = 1; r <= context->resource_count; ++r) {
    ResourceRecord record = *resource_fetch(context, r, RECORD_READ);
    if (!resource_is_constrained(record.flags)) continue;
    scan(record.primary_head, record.primary_cursor);
    scan(record.supp_head, record.supp_cursor);
  }
  state->next_change = earliest;
}

void availability_commit(ProjectContext* context, SchedulerState* state, bool give_back) {
  // The next index is read before booking, and the list ends at an index of 0 or less.
  for (int32_t n = state->trial.trial_requirements; n > 0;) {
    RequirementNode q = *requirement_fetch(context, n, RECORD_READ);
    int32_t at = n;
    n = q.next;
    if (context->req_schedules && !requirement_in_commit(context, state, at, give_back)) continue;
    book_requirement(context, state, at, q, give_back);
    // An abandoned run leaves the rest of the list unbooked.
    if (state->abandoned) return;
    if (context->req_schedules) requirement_window_booked(context, state, at, give_back);
  }
}

void availability_give_back_nodes(ProjectContext* context, SchedulerState* state, const int32_t* nodes, int32_t count) {
  // Unlike availability_commit, this neither filters through requirement_in_commit nor calls
  // requirement_window_booked.
  for (int32_t i = 0; i < count; ++i) {
    RequirementNode q = *requirement_fetch(context, nodes[i], RECORD_READ);
    book_requirement(context, state, nodes[i], q, true);
    if (state->abandoned) return;
  }
}

}  // namespace zep
