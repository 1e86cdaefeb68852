// The post-input pass over a network just read: the structural flags and durations of every
// activity, the removal of links that a project tree cannot honour, the single root and the WBS
// codes of the project tree (input/project_tree.h), the structural critical-path pass (which
// names a precedence cycle and ends the run when there is one), and the closing of the name
// stores once no later step needs them.
//
// Invariants:
//  (1) afterwards every activity without predecessors has ACT_NO_PREDECESSORS, every one
//      without successors ACT_NO_SUCCESSORS, every summary ACT_SUMMARY and every child
//      ACT_HAS_PARENT (with a project tree);
//  (2) afterwards every non-summary activity has a duration (0 when none was given) and an
//      effective duration at least as large; its requirements include those implied on
//      auxiliary resources and, when requirements carry schedules, have settled duration kinds
//      (a summary's requirements have none: its span comes from its children);
//  (3) a start-to-finish or finish-to-finish link into a summary activity is taken out of both
//      its lists before the flags are set (batch mode), so that the flags and the predecessor
//      counts describe the network that is scheduled.
//
// Uses only services reached through the service root. Called once per run, on the module
// thread (the driver's network checks).
#pragma once

namespace zep {

struct OrderCopies;
struct ProjectContext;

// Runs the post-input pass. Ends the run through zep_exit on a precedence cycle (run state
// RUN_CYCLE, 1008) and when a record cannot be reached (9999).
// REQUIRES: network_read_input has run.
void network_finish_input(ProjectContext* context);

// Closes the name stores unless a later step names activities from them: the writers of a
// project tree or of the activities ADDALLACT adds, the progress update, the combined calendars
// and the resource-constrained schedule. Ends the run with 1020 when a store fails to close.
// The batch driver calls it once the dates of the time-constrained pass are checked, whose
// message names the activity with a date out of range.
// REQUIRES: network_finish_input has run.
void network_close_name_stores(ProjectContext* context);

// The auxiliary requirements, structural flags, durations, effective durations and requirement
// duration kinds of every activity, and the removal of the links of invariant (3), with their
// messages. Ends the run through zep_exit with 9999
// when a record cannot be reached, or with the status of a failed activity report. With reserved
// order-check copies (engine/network_order.h) it takes each activity's copy once classified.
void network_classify_activities(ProjectContext* context, OrderCopies* copies = nullptr);

}  // namespace zep
