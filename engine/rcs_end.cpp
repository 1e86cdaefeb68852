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

// The time the loop ended in message `message`: where STOPDATE= stopped it, or where the
// schedule found nothing more to do.
void report_time(ProjectContext* c, double now, int32_t message) {
  char text[kLoopTimeTextSize];
  int32_t length = loop_time_text(c, now, text);
  message_issue(kCatalogue, message, {msg_text_n(text, length)});
}

}  // namespace

void rcs_end_unschedulable(ProjectContext* context, SchedulerState* state) {
  const char* how = context->updtunsched ? "updated" : " ";
  if (state->stopped) {
    if (context->unschedmiss) {
      message_issue(kCatalogue, kStoppedMissing);
    } else {
      message_issue(kCatalogue, kStoppedAtStopdate, {msg_text(how)});
    }
  } else {
    if (context->unschedmiss) {
      message_issue(kCatalogue, kUnscheduledMissing);
    } else {
      message_issue(kCatalogue, kInfeasible, {msg_text(how)});
    }
    context->run_state = RUN_RES_INFEASIBLE;
  }
  if (state->now > -DBL_MAX && state->now < DBL_MAX)
    report_time(context, state->now, state->stopped ? kStoppedAt : kInfeasibleAfter);
  if (!state->stopped && state->delay_stop.activity != 0) {
    rcs_report_delay_stop(context, state);
  } else if (!state->stopped) {
    rcs_report_stopping_resource(context, state);
  }
  if (context->usage_output)
    message_issue(kCatalogue, context->inclunsched ? kUsageIncludesUnscheduled : kUsageExcludesUnscheduled);
  if (context->updtunsched) {
    if (!state->counts_valid) rcs_restore_counts(context, state);
    rcs_update_keys(context, state);
  }
}

}  // namespace zep
