// Implements the lag rules of the scheduling passes (see lag_rules.h).
//
// Uses only services reached through the service root.
#include "engine/lag_rules.h"

#include <cfloat>
#include <cmath>

#include "calendar/checked_calendar.h"
#include "input/link_lags.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/requirement_steps.h"

namespace zep {
namespace {

// Any of these kind bits marks a lagged link; a link with LAG_PRESENT but none of them yields kind
// 0 below and is read as plain finish-to-start without lag.
constexpr int32_t kLagKinds = LAG_FS | LAG_SS | LAG_SF | LAG_FF;

// The kind of a link: 0 for a plain finish-to-start link without lag.
int32_t lag_kind(const PrecedenceLink& link) {
  // Without LAG_PRESENT any kind bits in lag_flags are ignored, so the link stays plain.
  if ((link.lag_flags & LAG_PRESENT) == 0) return 0;
  return link.lag_flags & kLagKinds;
}

// The caller maps this to -DBL_MAX forward or DBL_MAX backward, which any finite bound exceeds or
// undercuts, so the link drops out when bounds are combined.
bool bounds_nothing(int32_t kind, bool successor_is_summary) {
  return (kind & (LAG_SF | LAG_FF)) != 0 && successor_is_summary;
}

LinkEnd link_end(ProjectContext* context, int32_t index) {
  // The LinkEnd fields are copied out at once; the record pointer is not kept.
  return link_end_of(*activity_get(context, index, RECORD_READ));
}

// Moves x by the link's lag on the lag calendar; a zero lag leaves x where it is.
double lag_shift(ProjectContext* context, const PrecedenceLink& link, double x, bool forward, bool finish_semantics) {
  LagSpec spec = link_lag(context, link);
  double lag = spec.lag;
  // A lag within the tolerance returns x unchanged, so a zero lag never snaps x onto the lag
  // calendar.
  if (std::fabs(lag) <= context->tolerance) return x;
  double amount = forward ? lag : -lag;
  const CalendarDefinition* calendar = spec.calendar;
  // Finish semantics lands on the end of a work period, start semantics on the start of the next.
  // For example, with a lag of 2 on the backward side, amount is -2 and checked_add_start steps
  // two units back on the lag calendar.
  return finish_semantics ? checked_add_finish(context, x, amount, calendar)
                          : checked_add_start(context, x, amount, calendar);
}

// x plus the predecessor's duration, raised over its requirement schedules when it has them.
double after_predecessor(ProjectContext* context, double x, double duration, const CalendarDefinition* calendar,
                         bool finish_semantics, int32_t requirement_head) {
  double finish = finish_semantics ? checked_add_finish(context, x, duration, calendar)
                                   : checked_add_start(context, x, duration, calendar);
  // A requirement head of -1 means the predecessor has no requirement schedules, and the plain
  // calendar finish stands.
  if (requirement_head != -1) finish = requirements_backward_bound(context, x, finish, requirement_head);
  return finish;
}

}  // namespace

double structural_forward_bound(ProjectContext* context, const PrecedenceLink& link, double early_start,
                                double early_finish, const ActivityRecord& successor) {
  return structural_forward_bound(context, link, early_start, early_finish, link_end_of(successor));
}

double structural_forward_bound(ProjectContext* context, const PrecedenceLink& link, double early_start,
                                double early_finish, const LinkEnd& successor) {
  int32_t kind = lag_kind(link);
  // Plain links bound by the predecessor's early finish alone, without reading the lag.
  if (kind == 0) return early_finish;
  if (bounds_nothing(kind, successor.summary)) return -DBL_MAX;
  double lag = link_lag(context, link).lag;
  switch (kind) {
    case LAG_FS: return early_finish + lag;
    case LAG_SS: return early_start + lag;
    // SF: the successor may finish at the predecessor's start plus lag, so its start is that less
    // its own effective duration. For example, early start 5, lag 3 and effective duration 4 give
    // 4.
    case LAG_SF: return early_start + lag - successor.effective_duration;
    case LAG_FF: return early_finish + lag - successor.effective_duration;
    // A kind with more than one bit set matches no case and is treated as plain finish-to-start.
    default: return early_finish;
  }
}

double structural_backward_bound(ProjectContext* context, const PrecedenceLink& link, double effective_duration,
                                 double late_start, double late_finish, bool successor_is_summary) {
  int32_t kind = lag_kind(link);
  if (kind == 0) return late_start;
  if (bounds_nothing(kind, successor_is_summary)) return DBL_MAX;
  double lag = link_lag(context, link).lag;
  switch (kind) {
    case LAG_FS: return late_start - lag;
    // SS: the predecessor's start may be at most the successor's late start less the lag, and its
    // finish is that plus its own effective duration. For example, late start 20, lag 2 and
    // effective duration 5 give 23.
    case LAG_SS: return late_start + effective_duration - lag;
    // SF: the predecessor's start is at most the successor's late finish less the lag; adding the
    // predecessor's effective duration turns it into a finish.
    case LAG_SF: return late_finish + effective_duration - lag;
    case LAG_FF: return late_finish - lag;
    default: return late_start;
  }
}

double lag_forward_time(ProjectContext* context, double start, double finish, int32_t successor,
                        const PrecedenceLink& link, int32_t requirement_head) {
  // Plain links return before the successor's record is fetched.
  if (lag_kind(link) == 0) return finish;
  return lag_forward_time(context, start, finish, link_end(context, successor), link, requirement_head);
}

double lag_forward_time(ProjectContext* context, double start, double finish, const LinkEnd& s,
                        const PrecedenceLink& link, int32_t requirement_head) {
  int32_t kind = lag_kind(link);
  if (kind == 0) return finish;
  if (bounds_nothing(kind, s.summary)) return -DBL_MAX;
  switch (kind) {
    // Every forward shift uses finish semantics, SS included, so a lag ending at a break lands on
    // the end of work before it.
    case LAG_FS: return lag_shift(context, link, finish, true, true);
    case LAG_SS: return lag_shift(context, link, start, true, true);
    case LAG_SF:
    case LAG_FF: {
      double x = lag_shift(context, link, kind == LAG_SF ? start : finish, true, true);
      // The successor's own duration is stepped back on its own calendar to turn the finish bound
      // into a start.
      double bound = checked_add_finish(context, x, -s.duration, s.calendar);
      if (requirement_head != -1) bound = requirements_forward_bound(context, x, bound, requirement_head);
      return bound;
    }
    default: return finish;
  }
}

double lag_backward_time(ProjectContext* context, double duration, const CalendarDefinition* calendar,
                         double successor_start, double successor_finish, int32_t successor, const PrecedenceLink& link,
                         int32_t requirement_head) {
  // Same short-circuit as the forward rule: plain links need no successor record.
  if (lag_kind(link) == 0) return successor_start;
  return lag_backward_time(context, duration, calendar, successor_start, successor_finish, link_end(context, successor),
                           link, requirement_head);
}

double lag_backward_time(ProjectContext* context, double duration, const CalendarDefinition* calendar,
                         double successor_start, double successor_finish, const LinkEnd& s, const PrecedenceLink& link,
                         int32_t requirement_head) {
  int32_t kind = lag_kind(link);
  if (kind == 0) return successor_start;
  if (bounds_nothing(kind, s.summary)) return DBL_MAX;
  switch (kind) {
    case LAG_FS: return lag_shift(context, link, successor_start, false, false);
    case LAG_SS: {
      double x = lag_shift(context, link, successor_start, false, false);
      // x is the predecessor's latest start; adding its duration on its own calendar with start
      // semantics gives its latest finish.
      return after_predecessor(context, x, duration, calendar, false, requirement_head);
    }
    case LAG_SF:
    case LAG_FF: {
      // Adding zero with start semantics snaps the successor's finish forward to its calendar's
      // next work start before the lag is taken back.
      double x = checked_add_start(context, successor_finish, 0.0, s.calendar);
      x = lag_shift(context, link, x, false, false);
      // FF bounds the predecessor's finish directly; SF bounds its start, so the duration is
      // added.
      if (kind == LAG_FF) return x;
      return after_predecessor(context, x, duration, calendar, false, requirement_head);
    }
    default: return successor_start;
  }
}

double lag_free_float_bound(ProjectContext* context, int32_t predecessor, int32_t successor, const PrecedenceLink& link,
                            int32_t requirement_head) {
  const ActivityRecord* record = activity_get(context, successor, RECORD_READ);
  double early_start = record->early_start, early_finish = record->early_finish;
  // Reads the successor's early times, not its late times; otherwise this mirrors the SS, SF and
  // FF cases of lag_backward_time.
  LinkEnd s = link_end_of(*record);
  int32_t kind = lag_kind(link);
  if (kind == 0) return early_start;
  if (bounds_nothing(kind, s.summary)) return DBL_MAX;
  double x = 0.0;
  switch (kind) {
    case LAG_FS: return lag_shift(context, link, early_start, false, false);
    case LAG_SS: x = lag_shift(context, link, early_start, false, false); break;
    case LAG_SF:
    case LAG_FF:
      x = checked_add_start(context, early_finish, 0.0, s.calendar);
      x = lag_shift(context, link, x, false, false);
      if (kind == LAG_FF) return x;
      break;
    default: return early_start;
  }
  LinkEnd p = link_end(context, predecessor);
  // Unlike lag_backward_time, the predecessor's duration here is added with finish semantics. Its
  // link end is fetched only for SS and SF, which reach this point.
  return after_predecessor(context, x, p.duration, p.calendar, true, requirement_head);
}

}  // namespace zep
