// The engine bridge: the thin layer through which the interactive procedure drives the engine on
// its one ProjectContext. It creates the context, loads the project (the interactive parse and
// the engine's input phases in embedded mode), runs one scheduling pass whenever the project
// document asks, defines the output at the end and ends the run through zq_exit; two calendar
// routines turn bar lengths into working time and back on an activity's own calendar.
//
// None of the routines returns a status: a failure inside them ends the procedure through
// zq_exit. The project document is the only caller of the load, schedule, output and end
// routines. Uses only services reached through the service root. Module thread only.
#pragma once

#include <cstdint>

#include "qor/grammar.h"

namespace zep {
struct ActivityRecord;
union IdValue;
struct ProjectContext;

// One entry of the calendar-id table, by calendar index (0 is DEFAULT): the calendar's id key
// and its display-name text (null when the calendar has none).
struct CalendarTableEntry {
  const IdValue* id;
  const char* display_name;
};
}  // namespace zep

namespace zq {

// A zero-filled context from the main pool holding its defaults, in *context. A context that
// cannot be had ends the procedure with 1016 (memory-failure report first).
void engine_context_create(zep::ProjectContext** context);

// The interactive grammar's descriptor, ready for this step's parse (one per load).
GrammarDescriptor* zq_grammar_descriptor_create();

// The input phases: parse and bind the statements, calendars and holidays, the carried
// variables, work storage, the calendar-id table, the resources and RESOURCEIN=, the network
// and its checks, and the date preparation when the project is dated; with resource scheduling
// a copy of the availability read, from which every pass starts. No scheduling pass runs here.
void engine_load(zep::ProjectContext* context);

// One scheduling pass over the current records: the progress update in progress mode, the
// availability as read at load, the time-constrained critical-path pass, the
// resource-constrained pass when the run schedules resources, and the project-tree levels. The
// caller reads ProjectContext.run_state (RUN_CYCLE after a cycle, and the pass then stops;
// RUN_RES_INFEASIBLE, or RUN_STARTED when the scheduler abandoned the pass).
void engine_schedule(zep::ProjectContext* context);

// Defines the schedule data set (its rows are written by the caller), RESOURCESCHED= and
// RESOURCEOUT= when asked for.
void engine_prepare_output(zep::ProjectContext* context);

// The end of the output: the availability as read at load, the usage profiles of the schedule
// in the records, the link array released (nothing after the rows needs it), and the rows of
// RESOURCEOUT= (a second pass of amounts with APPENDUSAGE).
void engine_write_resource_output(zep::ProjectContext* context);

// The normal end: closes the project attribute data set, then zq_exit with 1012 after an
// infeasible resource schedule, else with 0 (run state 0). Never returns.
[[noreturn]] void engine_finish(zep::ProjectContext* context);

// Working time from `from` to `to` on the activity's calendar, in duration units; for an
// activity whose fixed-duration requirements are scheduled on resource calendars of their own,
// the largest working time on those calendars instead (when it is greater than 0).
double engine_work_between(zep::ProjectContext* context, const zep::ActivityRecord* activity, double from, double to);

// The same working time in interval units, before its division into duration units.
double engine_interval_work_between(zep::ProjectContext* context, const zep::ActivityRecord* activity, double from,
                                    double to);

// `units`, an amount of duration units the window worked out by subtraction, sum or quotient of
// working times, in whole seconds of work on the activity's calendar as the batch procedure
// writes its amounts (engine/work_in_units.h): 2.9 stays 2.9, not 2.8999999999999999; an
// amount that is not within the tolerance of whole seconds is kept.
double engine_whole_units(const zep::ProjectContext* context, const zep::ActivityRecord* activity, double units);

// `instant` plus `duration` (duration units) on the activity's calendar, with finish semantics.
double engine_add_duration(zep::ProjectContext* context, const zep::ActivityRecord* activity, double instant,
                           double duration);

}  // namespace zq
