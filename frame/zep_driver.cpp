// Implements the batch procedure's phase driver. Each phase either ends the run through
// zep_exit itself or returns a status that is passed to zep_exit at once.
//
// Phases built so far: the procedure start (parser session and trace switches), the project
// context and its defaults, the statement binding, the time units and calendars, the work
// storage, and the network input with its checks. The scheduling phases that follow are not part of this build yet: a run whose
// statements bind ends with the internal-error code and says why, rather than pretending to
// have scheduled.
#include "frame/zep_driver.h"

#include "calendar/calendar_data.h"
#include "calendar/calendar_setup.h"
#include "calendar/holiday_finalise.h"
#include "calendar/holiday_reader.h"
#include "frame/exit_codes.h"
#include "frame/host_access.h"
#include "frame/procedure_start.h"
#include "frame/project_context.h"
#include "frame/statements_bind.h"
#include "frame/time_units.h"
#include "frame/work_storage.h"
#include "frame/zep_exit.h"
#include "input/network_checks.h"
#include "input/network_input.h"

namespace zep {
namespace {

// Passes a phase's nonzero status to the exit path.
void check(ProjectContext* context, int32_t status) {
  if (status != EXIT_OK) zep_exit(context, status);
}

ProjectContext* context_create() {
  auto* context = static_cast<ProjectContext*>(
      host_pool_allocate(qor_module_root->main_pool, sizeof(ProjectContext), QOR_ALLOC_CONTEXT));
  if (context == nullptr) {
    host_memory_report_failure(static_cast<int64_t>(sizeof(ProjectContext)));
    zep_end_without_context(EXIT_NO_MEMORY);
  }
  project_context_set_defaults(context);
  return context;
}

// Phases 5 to 9: the time units and the calendars, work shifts and holidays. The calendar
// context sees the unit kind of the moment before each step that depends on it.
void calendars_read(ProjectContext* context) {
  CalendarContext& calendar = context->calendar;
  time_unit_setup(context);
  calendar.unit_kind = context->interval_kind;
  check(context, calendar_setup(&calendar, context->data_ds));
  time_unit_reconcile(context);
  calendar.unit_kind = context->time_unit_kind;
  check(context, calendar_read_data(&calendar));
  if (calendar.holidata_ds != nullptr) check(context, holiday_read_data(&calendar));
}

// Phases 15 to 17: the units are final once the input is read; holidays follow them.
void calendars_finish(ProjectContext* context) {
  CalendarContext& calendar = context->calendar;
  time_unit_finalise(context);
  calendar.unit_kind = context->time_unit_kind;
  calendar.unit_length = context->unit_length;
  check(context, holiday_finalise(&calendar));
  context->multiple_calendars = (calendar.calendar_list != nullptr && calendar.calendar_count > 1) ? 1 : 0;
}

}  // namespace

void zep_entry() {
  procedure_start();
  ProjectContext* context = context_create();
  statements_bind(context);
  calendars_read(context);
  work_storage_create(context);
  network_read_input(context);
  network_finish_input(context);
  calendars_finish(context);
  host_log_diagnostic("ERROR: PROC ZEP cannot schedule yet: this build has no scheduling phases.");
  zep_exit(context, EXIT_INTERNAL);
}

}  // namespace zep
