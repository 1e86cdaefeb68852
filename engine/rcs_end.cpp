// Implements the end of a scheduling loop that could not schedule every activity (see
// rcs_end_unschedulable in rcs_loop.h): stopped at STOPDATE, or without a further event. With
// UPDTUNSCHED the activities left get dates from the partial schedule.
//
// Uses only services reached through the service root.
#include <cfloat>

#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/host_access.h"
#include "base/zep_exit.h"
#include "engine/infeasibility_report.h"
#include "engine/key_update.h"
#include "engine/loop_time_text.h"
#include "engine/rcs_loop.h"
#include "engine/scheduler_state.h"
#include "input/activity_report.h"
#include "input/project_context.h"
#include "qor/host_calls.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;
constexpr int32_t kStoppedAt = 99;
constexpr int32_t kUnscheduledMissing = 155;
constexpr int32_t kStoppedAtStopdate = 179;
constexpr int32_t kStoppedMissing = 180;
constexpr int32_t kInfeasible = 181;
constexpr int32_t kUsageIncludesUnscheduled = 197;
constexpr int32_t kUsageExcludesUnscheduled = 198;
constexpr int32_t kInfeasibleAfter = 330;

// A time of the loop's end in message `message`: the stop date where STOPDATE= stopped it (the
// loop's own time is the first event at or after it, a date the planner never gave), or where the
// schedule found nothing more to do.
void report_time(ProjectContext* c, double now, int32_t message) {
  char text[kLoopTimeTextSize];
  int32_t length = loop_time_text(c, now, text);
  message_issue(kCatalogue, message, {msg_text_n(text, length)});
}

// A stop at a delay limit has a warning of its own that gives the reason: the latest start that
// the delay allows and the resource that was short. The note on the time from which nothing
// could be scheduled would only come before it and say less.
bool delay_stop_told(const ProjectContext* c, const SchedulerState* s) {
  return !s->stopped && s->delay_stop.activity != 0 && activity_nameable(c, s->delay_stop.activity);
}

}  // namespace

void rcs_end_unschedulable(ProjectContext* context, SchedulerState* state) {
  // The activities left keep "updated" dates under UPDTUNSCHED, else "the" dates they have: a
  // word either way, so that the sentence has no gap where a blank stood.
  const char* how = context->options->updtunsched ? "updated" : "the";
  if (state->stopped) {
    if (context->options->unschedmiss) {
      message_issue(kCatalogue, kStoppedMissing);
    } else {
      message_issue(kCatalogue, kStoppedAtStopdate, {msg_text(how)});
    }
  } else {
    if (context->options->unschedmiss) {
      message_issue(kCatalogue, kUnscheduledMissing);
    } else {
      message_issue(kCatalogue, kInfeasible, {msg_text(how)});
    }
    context->run_state = RUN_RES_INFEASIBLE;
  }
  const double end = state->stopped ? context->stopdate : state->now;
  if (end > -DBL_MAX && end < DBL_MAX && !delay_stop_told(context, state))
    report_time(context, end, state->stopped ? kStoppedAt : kInfeasibleAfter);
  if (!state->stopped && state->delay_stop.activity != 0) {
    rcs_report_delay_stop(context, state);
  } else if (!state->stopped) {
    rcs_report_stopping_resource(context, state);
  }
  if (context->usage_output)
    message_issue(kCatalogue, context->options->inclunsched ? kUsageIncludesUnscheduled : kUsageExcludesUnscheduled);
  if (context->options->updtunsched) {
    if (!state->counts_valid) rcs_restore_counts(context, state);
    rcs_update_keys(context, state);
  }
}

}  // namespace zep
