// The critical-path pass: early times forward in precedence order, late times backward in the
// reverse of the order in which the forward sweep released the activities, for the schedule and
// for the independent schedule kept beside it.
//
// It runs as the structural pass right after the network is read (plain arithmetic on durations
// and lags; its job is to show that the network can be ordered at all, and its times are the
// schedule of a project without dates) and as the time-constrained pass when the project has
// dates (calendars, lag calendars, alignment bounds, actual dates, TIMENOW).
//
// A pass runs over compact copies of the records when the run allows it (engine/pass_nodes.h)
// and over the records themselves otherwise; the steps are the same and so are the records
// afterwards.
//
// States of one pass:
//   SEEDED   -> SWEEPING  [set-up: ready list of the eligible activities without predecessors]
//   SWEEPING -> RELEASED  [forward sweep: every activity released once, pushed on the stack]
//   SWEEPING -> STUCK     [a sweep without change, or an empty list with activities left]
//   RELEASED -> DONE      [backward sweep: every activity popped once; counts restored]
//   RELEASED -> DONE      [a batch structural pass whose late times nothing reads before the
//                          time-constrained pass replaces them: the counts the set-up kept
//                          restored, the late times left as they were]
// A batch structural pass whose times nothing reads at all (no finish bound, anchor, project
// tree or requirement schedules) is only the question whether the network can be ordered: the
// order check (engine/network_order.h) answers it without the pass and leaves the records as
// they were; a network it cannot show ordered takes the pass, which reports the cycle.
// A stuck structural pass reports the cycle and ends the run (RUN_CYCLE, 1008); a stuck
// time-constrained pass returns with RUN_CYCLE and leaves the predecessor counts as they are.
//
// Invariants (of a pass that reaches DONE):
//  (1) every activity 1..activity_count was released once, pushed once and popped once (or
//      taken off the stack with the kept counts);
//  (2) every ActivityRecord.pending_predecessors holds its predecessor count again;
//  (3) project_finish and project_finish_independent are the largest early finishes, or the
//      finish bound (FBDATE=) in the time-constrained pass when one is set.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

namespace zep {

struct OrderCopies;
struct ProjectContext;

// Runs one pass over activities 1..activity_count from the early starts found in the records
// (the seeds: 0 for the structural pass, the date preparation's for the time-constrained one).
// Ends the run through zep_exit on a cycle in the structural pass (after naming it; RUN_CYCLE,
// 1008), on a calendar result that comes out missing ((224, 266), 1008), and when a record
// cannot be reached (9999). A time-constrained pass that cannot order the network returns with
// ProjectContext.run_state = RUN_CYCLE and without late times. A time-constrained pass whose
// project start was measured back from the finish bound (ProjectContext.start_from_finish_bound)
// moves that start to the latest one from which the project, on its calendars, finishes by the
// bound, and runs again from it when it moved.
// REQUIRES: the predecessor counts are those of the network; with the time-constrained pass,
// schedule_prepare_dates has run.
void schedule_critical_path_pass(ProjectContext* context, bool structural);

// The date preparation (schedule_prepare_dates, input/schedule_dates.h) and the time-constrained
// pass after it, as schedule_critical_path_pass(context, false) after the preparation; the
// pass's set-up gives the plain seeds that the preparation leaves to it, so that the records
// are gone over once for both. Ends the run as the two do.
// REQUIRES: the structural pass has run.
void schedule_time_constrained_pass(ProjectContext* context);

// Whether the structural pass of this run is only the order check: nothing reads its times.
bool structural_pass_only_orders(const ProjectContext* context);

// The structural pass, given the order check's copies already taken of every activity of the
// network as it stands (engine/network_order.h): a network they show ordered takes no pass; any
// other, or copies that do not answer, take it as schedule_critical_path_pass(context, true).
void schedule_structural_pass(ProjectContext* context, OrderCopies* copies);

// Whether the batch driver runs the time-constrained pass after the structural one: DATE= or
// FBDATE= is given, or ALIGNDATE, progress or START=/FINISH= variables exist.
bool time_constrained_pass_follows(const ProjectContext* context);

// After a time-constrained pass: when it could not order the network, names the cycle (cycle
// search, catalogue 573) and ends the run with 1008 and the reason CYCLE; otherwise returns.
void schedule_end_on_cycle(ProjectContext* context);

}  // namespace zep
