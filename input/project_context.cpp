// Implements the defaults of the project context (see project_context.h).
#include "input/project_context.h"

#include <cfloat>
#include <cstring>

#include "base/missing_value.h"
#include "input/run_options_edit.h"

namespace zep {
namespace {

// The run_state value the header lists as "started"; a fresh or reused context begins a run in
// this state.
constexpr int32_t kRunStateStarted = 99;
constexpr int32_t kDefaultVarNameLimit = 8;

// The calendar state starts empty, with a blank calendar-id variable name.
void calendar_defaults(CalendarContext* calendar) {
  *calendar = CalendarContext{};
  calendar->calid_name_length = 0;
  // Fixed texts are blank-padded rather than zero-terminated, so the zero fill of
  // CalendarContext{} alone would not give a blank name.
  std::memset(calendar->calid_name, BLANK, sizeof calendar->calid_name);
  calendar->mode = 0;
}

// Restated zeros: a context reused by the interactive procedure starts clean.
void clear_input_description(ProjectContext* context) {
  context->id_vars = nullptr;
  context->duration_vars = nullptr;
  context->tailnode_vars = nullptr;
  context->headnode_vars = nullptr;
  context->activity_vars = nullptr;
  context->successor_vars = nullptr;
  context->aligndate_vars = nullptr;
  context->aligntype_vars = nullptr;
  context->duration_var_count = 0;
  context->successor_var_count = 0;
  context->lag_var_count = 0;
  context->astart_var_count = 0;
  context->afinish_var_count = 0;
  context->remdur_var_count = 0;
  context->pctcomp_var_count = 0;
  context->date_literal_kind = 0;
  context->fbdate_literal_kind = 0;
  context->fractional_durations = 0;
  context->date_names_day = 0;
  context->node_form = 0;
  context->arc_form = 0;
  context->has_backward_lags = 0;
}

}  // namespace

void project_context_set_defaults(ProjectContext* context) {
  // TIMENOW stays missing until given, which is how the progress update knows to default it.
  context->timenow = MISSING_VALUE;
  context->nlagcal_value = MISSING_VALUE;
  // DBL_MAX means no bound, matching the cleared _set switches below.
  context->start_bound = DBL_MAX;
  context->finish_bound = DBL_MAX;
  context->start_bound_set = 0;
  context->finish_bound_set = 0;
  context->start_from_finish_bound = 0;
  // Remaining durations are multiplied by this, so 1.0 makes a duration unit one working interval;
  // a zero-filled 0 would collapse them.
  context->unit_length = 1.0;
  context->duration_interval_code = 0;
  context->tolerance = TIME_TOLERANCE;
  context->run_state = kRunStateStarted;
  context->var_name_limit = kDefaultVarNameLimit;
  std::memset(context->alagcal_value, BLANK, sizeof context->alagcal_value);
  calendar_defaults(&context->calendar);
  clear_input_description(context);
  // The options are read-only elsewhere; this accessor is the one route for writing them.
  RunOptions& options = run_options_edit(*context);
  options.date_given = 0;
  options.fbdate_given = 0;
}

// Returns the wrapped value by reference, so writes land in context.options itself.
RunOptions& run_options_edit(ProjectContext& context) { return context.options.value_; }

}  // namespace zep
