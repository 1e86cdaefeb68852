// The requirement-schedule steps of this build (see requirement_steps.h): no requirement
// carries a schedule yet, so reaching one of them means an activity claims schedules that no
// input gave it. The run ends with 9999 rather than schedule it without them.
//
// Uses only services reached through the service root.
#include "engine/requirement_steps.h"

#include "frame/exit_codes.h"
#include "frame/project_context.h"
#include "frame/zep_exit.h"
#include "qor/host_calls.h"

namespace zep {
namespace {

[[noreturn]] void not_in_this_build(ProjectContext* context) {
  host_log_diagnostic("ERROR: PROC ZEP cannot schedule requirements on their own calendars in this build.");
  zep_exit(context, EXIT_INTERNAL);
}

}  // namespace

void requirements_early_times(ProjectContext* context, ActivityRecord*, bool, bool) {
  not_in_this_build(context);
}

void requirements_late_times(ProjectContext* context, ActivityRecord*, bool, bool) {
  not_in_this_build(context);
}

void requirements_span(ProjectContext* context, const ActivityRecord&) { not_in_this_build(context); }

double requirements_forward_bound(ProjectContext* context, double, double, int32_t) {
  not_in_this_build(context);
}

double requirements_backward_bound(ProjectContext* context, double, double, int32_t) {
  not_in_this_build(context);
}

void requirements_take_duration(ProjectContext* context, const ActivityRecord&) {
  not_in_this_build(context);
}

void requirements_widen_alignment(ProjectContext* context, ActivityRecord*, double, double) {
  not_in_this_build(context);
}

void progress_fit_requirements(ProjectContext* context, ActivityRecord*) { not_in_this_build(context); }

}  // namespace zep
