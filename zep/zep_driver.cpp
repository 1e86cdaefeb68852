// Implements the batch procedure's driver. Each stage either ends the run through zep_exit
// itself or returns a status that is passed to zep_exit at once.
//
// The stages of a run, in order (the names the comments of other files use):
//   start                   procedure_start: the parser session and trace switches
//   project context         project_context_create: the run's record and its defaults
//   statement binding       statements_bind: data sets, variable lists, statement options
//   calendars               calendars_read: time units, calendar set-up, WORKDATA= and
//                           CALENDAR= (calendar data), HOLIDATA= (holiday reading)
//   work storage            work_storage_create: the work pool and the windowed arrays
//   resources               resources_read: the resource table, then RESOURCEIN=
//   network input           network_read_input: DATA= into activities, links, requirements
//   network checks          network_finish_input: structure, durations, classification; the
//                           name stores stay open until the dates of the time-constrained
//                           pass are checked (network_close_name_stores)
//   final calendars         calendars_finish: final time units, holiday finalising, combined
//                           calendars
//   time-constrained pass   time_constrained_pass: early and late schedules, cycles
//   resource-constrained    resource_constrained_pass: the resource-constrained schedule
//     pass
//   usage intervals         usage_collect_intervals, before and after the resource pass
//   project tree output     project_tree_output: levels and ordering values
//   schedule output         schedule_output: OUT=, the definitions of RESOURCESCHED= and
//                           RESOURCEOUT=, the schedule rows with their resource schedule rows
//   usage output            usage_output: the rows of RESOURCEOUT=
//   exit                    zep_exit: closes, the completion status, the end of the step
#include "zep/zep_driver.h"

#include <exception>
#include <new>

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "base/windowed_array.h"
#include "base/zep_exit.h"
#include "engine/critical_path_pass.h"
#include "engine/network_checks.h"
#include "engine/pass_nodes.h"
#include "engine/rcs_loop.h"
#include "engine/rcs_setup.h"
#include "input/network_input.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/project_tree.h"
#include "input/requirements.h"
#include "input/resource_records.h"
#include "input/run_options_edit.h"
#include "output/ressched_data_set.h"
#include "output/schedule_date_range.h"
#include "output/schedule_define_out.h"
#include "output/schedule_write_out.h"
#include "output/usage_data_set.h"
#include "output/usage_profiles.h"
#include "zep/procedure_start.h"
#include "zep/run_stages.h"
#include "zep/statements_bind.h"
#include "zep/work_storage.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;
constexpr int32_t kSystemRefusedMemory = 341;
constexpr int32_t kRunFailed = 343;

// Project tree output: the levels and ordering values of the project tree, read only by the
// writers.
void project_tree_output(ProjectContext* context) {
  if (context->project_var_count > 0) project_tree_finish(context, false);
}

// Schedule output: the schedule data set, the definitions of the resource schedule and usage
// data sets, and the schedule rows (with their resource schedule rows). The links are not
// needed after the rows.
void schedule_output(ProjectContext* context) {
  schedule_define_out(context);
  if (context->rsched_ds != nullptr) ressched_define(context);
  if (context->usage_output) usage_define_resourceout(context);
  if (context->resource_scheduling) {
    schedule_write_out_rcs(context);
  } else {
    schedule_write_out(context);
  }
  if (context->links != nullptr) {
    windowed_array_destroy(&context->links);
    context->reader.links = nullptr;
  }
  if (context->link_lags != nullptr) windowed_array_destroy(&context->link_lags);
}

// Statement binding to resources, on a fresh context.
void run_setup(ProjectContext* context) {
  statements_bind(context, run_options_edit(*context));
  calendars_read(context);
  work_storage_create(context);
  resources_read(context);
}

}  // namespace

ProjectContext* run_begin() {
  procedure_start();
  ProjectContext* context = project_context_create();
  run_setup(context);
  return context;
}

void time_constrained_pass(ProjectContext* context) {
  if (!time_constrained_pass_follows(context)) {
    pass_nodes_release_kept(context);  // the structural pass kept them for this pass alone
    return;
  }
  schedule_time_constrained_pass(context);
  schedule_end_on_cycle(context);
}

void resource_constrained_pass(ProjectContext* context) {
  if (!context->resource_scheduling) return;
  SchedulerState* state = rcs_create_state(context);
  rcs_run(context, state);
}

void run_from_input(ProjectContext* context) {
  UsageOutputState usage{};
  network_read_input(context);
  network_finish_input(context);
  calendars_finish(context);
  time_constrained_pass(context);
  schedule_dates_check(context, false);
  network_close_name_stores(context);
  if (context->usage_output) usage_collect_intervals(context, &usage, USAGE_STAGE_BEFORE_RCS);
  resource_constrained_pass(context);
  if (context->resource_scheduling) schedule_dates_check(context, true);
  usage_collect_intervals(context, &usage, USAGE_STAGE_AFTER_RCS);
  project_tree_output(context);
  schedule_output(context);
  usage_output(context, &usage);
  if (context->run_state == RUN_RES_INFEASIBLE) zep_exit(context, EXIT_UNKNOWN);
  context->run_state = RUN_DONE;
  zep_exit(context, EXIT_OK);
}

namespace {

void run_phases(ProjectContext* context) {
  run_setup(context);
  run_from_input(context);
}

}  // namespace

// Ends the run with `code` after an exception, with the context when it was made.
[[noreturn]] void end_after_exception(ProjectContext* context, int32_t code) {
  if (context == nullptr) zep_end_without_context(code);
  zep_exit(context, code);
}

// Memory the system refuses to a container of the module or of a host service ends the run like
// any other want of memory: with 1016, an ERROR line and the status published; any other
// exception ends it with 9999, its status published too, so that an earlier step's success is
// never left in _QXZEP_.
void zep_entry() {
  ProjectContext* context = nullptr;
  try {
    procedure_start();
    context = project_context_create();
    run_phases(context);
  } catch (const std::bad_alloc&) {
    message_issue(kCatalogue, kSystemRefusedMemory);
    end_after_exception(context, EXIT_NO_MEMORY);
  } catch (const std::exception& e) {
    message_issue(kCatalogue, kRunFailed, {msg_text(e.what())});
    end_after_exception(context, EXIT_INTERNAL);
  }
}

}  // namespace zep
