// Implements the stages of a run that both procedures share (see run_stages.h); the batch
// driver (zep_driver.cpp) says where each stands in a run.
#include "zep/run_stages.h"

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "base/zep_exit.h"
#include "calendar/calendar_data.h"
#include "calendar/calendar_setup.h"
#include "calendar/holiday_finalise.h"
#include "calendar/holiday_reader.h"
#include "input/combined_calendars.h"
#include "input/project_context.h"
#include "input/resource_data.h"
#include "input/resource_records.h"
#include "output/usage_data_set.h"
#include "output/usage_period_writer.h"
#include "output/usage_profiles.h"
#include "zep/time_units.h"

namespace zep {
namespace {

// Passes a stage's nonzero status to the exit path.
void check(ProjectContext* context, int32_t status) {
  if (status != EXIT_OK) zep_exit(context, status);
}

}  // namespace

ProjectContext* project_context_create() {
  auto* context = static_cast<ProjectContext*>(
      host_pool_allocate(qor_module_root->main_pool, sizeof(ProjectContext), QOR_ALLOC_CONTEXT));
  if (context == nullptr) {
    host_memory_report_failure(static_cast<int64_t>(sizeof(ProjectContext)));
    zep_end_without_context(EXIT_NO_MEMORY);
  }
  project_context_set_defaults(context);
  return context;
}

// Calendars: the time units and the calendars, work shifts and holidays. The calendar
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

// Resources: the resources and their availability, before the activities that require
// them are read.
void resources_read(ProjectContext* context) {
  if (context->resource_count > 0) resource_table_create(context);
  if (context->resin_ds != nullptr) resource_read_resourcein(context);
}
// Final calendars: the units are final once the input is read; holidays follow them, and with
// RESCALINTERSECT the combined calendars of activities and their resources.
void calendars_finish(ProjectContext* context) {
  CalendarContext& calendar = context->calendar;
  time_unit_finalise(context);
  calendar.unit_kind = context->time_unit_kind;
  calendar.unit_length = context->unit_length;
  check(context, holiday_finalise(&calendar));
  context->multiple_calendars = (calendar.calendar_list != nullptr && calendar.calendar_count > 1) ? 1 : 0;
  if (context->options->rescalintersect) calendar_combine_for_activities(context);
}
void usage_output(ProjectContext* context, UsageOutputState* usage) {
  if (!context->usage_output) return;
  usage_prepare_output(context, usage);
  usage_write_periods(context, usage);
  if (!context->options->appendusage) return;
  usage_collect_intervals(context, usage, USAGE_STAGE_SECOND_PASS);
  usage_prepare_output(context, usage);
  usage_write_periods(context, usage);
}

}  // namespace zep
