// The places where the scheduling passes and the date preparation meet the per-requirement
// schedules of an activity (ACT_REQ_SCHEDULES: requirements on their own resource calendars or
// with durations of their own) and its spanning requirements (ACT_HAS_SPANNING).
//
// Invariants:
//  (1) every step reads and changes the RequirementSchedule behind each node of the activity's
//      requested list, so it is called only when requirements carry schedules;
//  (2) a requirement's calendar is its resource's calendar, else the activity's; the lag rules
//      (forward and backward bounds) use the resource's calendar alone;
//  (3) a spanning requirement (no duration of its own) follows its activity's dates.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct ActivityRecord;
struct ProjectContext;

// Early times of the requirements of `activity` (a copy, updated): each requirement with a
// duration starts with the activity; when `may_extend`, the activity's early finish becomes at
// least each requirement's, otherwise a requirement that would end later is cut to end with it
// (message (224, 269) once per run, under SETFINISH=EARLY).
void requirements_early_times(ProjectContext* context, ActivityRecord* activity, bool structural, bool may_extend);

// Late times of the requirements of `activity` (a copy, updated): each requirement with a
// duration ends with the activity; when `may_lower`, the activity's late start becomes at most
// each requirement's, otherwise a requirement that would start earlier is pulled up to it.
void requirements_late_times(ProjectContext* context, ActivityRecord* activity, bool structural, bool may_lower);

// The spanning requirements of `activity` take its early and late times.
void requirements_span(ProjectContext* context, const ActivityRecord& activity);

// The smallest of `bound` and x less each requirement duration (finish semantics on the
// requirement's calendar), over the requirements of list `requirement_head`.
double requirements_forward_bound(ProjectContext* context, double x, double bound, int32_t requirement_head);

// The largest of `bound` and x plus each requirement duration (start semantics on the
// requirement's calendar), over the requirements of list `requirement_head`.
double requirements_backward_bound(ProjectContext* context, double x, double bound, int32_t requirement_head);

// The requirements of `activity` marked fixed take its duration; gives the longest of that
// duration and the durations of its requirements.
double requirements_take_duration(ProjectContext* context, const ActivityRecord& activity);

// Widens the alignment bounds of `activity` (a copy, updated) for its requirements: finish
// types lower the start bound to t' less each requirement duration, start types raise the
// finish bound to t plus each requirement duration.
void requirements_widen_alignment(ProjectContext* context, ActivityRecord* activity, double t, double t_exclusive);

// Fits the durations of the requirements of `activity` (a copy, updated) to its actual dates:
// a requirement that would end after the actual finish (or after TIMENOW when nothing remains)
// is shortened to it; an unfinished activity's actual finish becomes at least each
// requirement's planned end, taken after that shortening, so that a requirement cut at TIMENOW
// never carries the finish past TIMENOW.
void progress_fit_requirements(ProjectContext* context, ActivityRecord* activity);

}  // namespace zep
