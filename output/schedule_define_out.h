// Defines the schedule data set OUT= of the batch procedure: its type "SCHEDULE", its label
// (the unit of its times) and its variables in a fixed order that depends on the options, each
// bound to a value slot of the ProjectContext or carried from the current DATA= observation.
//
// Variables, in order, each only when its condition holds:
//   the PROJECT variable, PROJ_DUR, PROJ_LEV, WBS_CODE (WBSCODE);
//   the ACTIVITY variable (with ADDALLACT bound to ProjectContext.out_activity_name);
//   the SUCCESSOR variables; the LAG variables that pair with them (XFERVARS);
//   TAILNODE and HEADNODE (activity-on-arc); SEGMT_NO (SPLITFLAG or TIMENOWSPLT);
//   the DURATION variable (bound to ProjectContext.cur_duration); the WORK variable;
//   STATUS, A_DUR, PCT_COMP (progress; PCT_COMP only with ESTPCTCOMP);
//   the carried variables: calendar id, ID variables, ACTDELAY, the resource variables
//   (RESVARSOUT or XFERVARS) and, with XFERVARS, the progress, alignment and segment variables;
//   A_START, A_FINISH (progress); the schedule dates and floats; B_START, B_FINISH (baseline);
//   S_VAR, F_VAR (COMPARE=); the ordering variables (PROJECT); the finish-milestone flags
//   (SETFINISHMILESTONE).
// The "Usage of" variables of resource-specific rows belong to the resource input and are not
// defined here.
//
// The interactive procedure (RunOptions.embedded_mode) saves a project to be read back, one
// row per task and per link, so its OUT= differs: ADDALLACT is on; OBS_TYPE comes first; row
// numbers stand for tasks (PNTID in place of the PROJECT variable, ACTID of the ACTIVITY
// variable, SUCCID of the SUCCESSOR variables, defined even without SUCCESSOR variables since
// links drawn in the window need it); no LAG, TAILNODE or HEADNODE variables of DATA=; the WORK
// variable is bound to ProjectContext.obs_work; progress adds PCT_COMP and REM_DUR; and in place
// of the carried block come the calendar id (and the calendar's name when CALENDAR= has one),
// the names of the parent, the activity and the successor (with a carried activity key), the
// lag text, ALGNDATE, ALGNTYPE and the carried ID variables, each bound to a value buffer that
// the writers fill from the activity records. The lag text is as long as the longest LAG
// variable and the longest text the save writes (ProjectContext.out_lag_length), at least 16.
//
// Invariants:
//  (1) a DATA= variable is defined at most once: the structural variables are marked as they
//      are defined and the carried block skips marked ones;
//  (2) OUT= never gets two variables of one name: a DATA= variable named like a variable that
//      this OUT= computes (an ID variable E_START, an actual-start variable A_START) is not
//      carried, and message (224, 189) names it; the computed variable wins;
//  (3) the ordering variables are defined ES_ASC, ES_DESC, LS_ASC, LS_DESC, SS_ASC, SS_DESC,
//      while their slots (OutOrderValues) lie ES_ASC, LS_ASC, SS_ASC, ES_DESC, LS_DESC, SS_DESC:
//      each variable is bound to its slot by name, never by position;
//  (4) dates carry the run's date format; with ProjectContext.output_datetime that format
//      becomes DATETIME16. and the unit label DTSECOND before anything is defined.
//
// The definition handle is kept in ProjectContext.out_var_defs for the row writers.
// Uses only services reached through the service root. Called once per run, on the module
// thread, after the schedule is computed (the driver's schedule output).
#pragma once

namespace zep {

struct ProjectContext;

// Defines OUT= completely (host_out_define_end included). Ends the run through zep_exit: 1020
// when the host refuses a definition, 1016 when the work pool has no room for a buffer, 9999
// when the label text cannot be had.
// REQUIRES: DATA= and OUT= are open; the statements, time units and project tree are settled.
void schedule_define_out(ProjectContext* context);

// True when OUT= has the progress variables (STATUS, A_DUR, A_START, A_FINISH): progress
// variables exist or the run is in progress mode.
bool schedule_out_has_progress(const ProjectContext* context);

}  // namespace zep
