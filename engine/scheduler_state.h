// The state of one resource-constrained scheduling run (`SchedulerState`) and the vocabulary
// that the set-up, the loop, the availability test and the activity start share: the phases,
// the priority keys of the scheduling rules and the trial of one activity.
//
// The activity states (RCS_*), the scheduler's activity flags (ACT_SPLITTABLE,
// ACT_CONTINUATION, ACT_SUCCESSORS_RELEASED), the link flag LAG_RELEASED and the scheduler
// fields of ResourceSchedBlock and SplitBlock live with the records in input/activity_record.h;
// the requirement kind bits REQ_PLACED and REQ_BOOKED in input/requirements.h.
//
// Invariants:
//  (1) every list of the state links activities through ResourceSchedBlock.list_link (0 = end)
//      and an activity is on at most one of them; free_segments is chained the same way and
//      free_links through PrecedenceLink.next_successor_link;
//  (2) `left` counts the activity records not yet finished: it starts at the record count,
//      grows by one for each continuation segment made and falls by one for each finish;
//  (3) DBL_MAX in a time field means "no such event";
//  (4) `trial` describes the activity being tried from rcs_trial_setup until the next trial;
//      `saved` holds a copy of it while the holdings of summary activities are tried;
//  (5) the per-resource rows (alternate_rows, window_rows, excluded) are indexed 0..resources
//      and exist only when the run needs them (RESID variables, requirement schedules,
//      auxiliary resources); otherwise they are null.
//
// Phases (SchedulerState.phase), each entered by rcs_run in this order:
//   SCHED_PHASE_FIXED       activities with fixed dates are booked without a test
//   SCHED_PHASE_IN_PROGRESS activities in progress at TIMENOW are booked without a test
//   SCHED_PHASE_MAIN        the event loop
//
// The state is allocated zero-filled from the run's work pool by rcs_create_state and lives
// until the exit path releases that pool. Called only on the module thread.
#pragma once

#include <cstdint>

#include "engine/reported_pairs.h"

namespace zep {

class CandidateIndex;
class ContinuationKeys;
class KeyChangeWatch;
class RestingSummaries;
class WaitingIndex;
class ProfileMarks;
class SpanningHolds;
class StartPropagation;
struct CalendarDefinition;
struct HolidayEntry;

// ---- SchedulerState.phase ----
inline constexpr uint8_t SCHED_PHASE_FIXED = 1;
inline constexpr uint8_t SCHED_PHASE_IN_PROGRESS = 2;
inline constexpr uint8_t SCHED_PHASE_MAIN = 3;

// Added to TrialGroup.trial_flags when the trial places only a minimum segment: a bit no
// activity flag uses, so that such a trial is not taken for one of a continuation (ACT_CONTINUATION),
// which passes by what is drawn at the start, nor a continuation's for a minimum segment, which
// passes by what is drawn at the finish.
inline constexpr uint32_t TRIAL_MIN_SEGMENT = 0x40000000;

// Equality of amounts and levels.
inline constexpr double SCHED_EPS = 1e-9;

// The trial group: the activity being tried at one time. The save area copies all of it.
struct TrialGroup {
  double trial_start;  // window of the trial
  double trial_finish;
  double segment_finish;                     // finish of the window as set up, before alternates stretched it
  double trial_duration;                     // work placed by the trial, interval units
  double trial_delay_key;                    // latest start allowed (DBL_MAX none)
  double trial_rate;                         // rate factor of a resource-driven alternate; missing = none
  const HolidayEntry* trial_holidays;        // the activity calendar's holidays, or null
  const CalendarDefinition* trial_calendar;  // the activity's calendar, or null
  int32_t trial_requirements;                // requirement list tried (requested or allocated), -1 none
  int32_t delaying_resource;                 // resource that kept the trial from fitting (0 none)
  int32_t supplementary_resource;            // resource whose supplementary level was drawn on (0 none)
  int32_t requirements_open;                 // requirements still to allocate
  int32_t constrained_requirements;          // constrained requirements fitted by this trial
  uint32_t trial_flags;                      // copy of the activity's flags (+ TRIAL_MIN_SEGMENT)
  uint8_t trial_state;                       // copy of the activity's rcs_state
  uint8_t past_delay_limit;                  // the trial time is at or after the delay key
  uint8_t trial_milestone;                   // effective duration zero
  uint8_t used_alternates;                   // some requirement asked for its alternates
  uint8_t supplementary_now;                 // supplementary levels may be drawn on in this test
  uint8_t supplementary_allowed;             // ... in this trial at all
  uint8_t independent_trial;                 // requirements are placed one by one (INDEPENDENTALLOC)
};

// The requirement under test.
struct CheckGroup {
  double window_start;
  double window_finish;
  const HolidayEntry* window_holidays;
  const CalendarDefinition* window_calendar;
  int32_t check_resource;  // resource index
  double check_amount;     // amount per unit of work
  uint32_t check_flags;    // the resource's RES_* flags
};

// One row of SchedulerState.alternate_rows: what the current trial takes from one resource.
struct AlternateRow {
  double needed;      // amount needed from the resource in the trial
  double taken;       // amount already taken from it
  double last_taken;  // amount taken by the last alternate step
  double duration;    // duration of the requirement placed on it
  uint8_t is_short;   // the resource's own requirement did not fit
  uint32_t kind;      // REQ_DRIVEN, REQ_SPANNING
};

// One row of SchedulerState.window_rows: the window of one resource's requirement in the trial.
struct WindowRow {
  double window_start;
  double window_finish;
  const HolidayEntry* holidays;
  const CalendarDefinition* calendar;  // the resource's calendar, else the activity's
};

// What stopped the loop when a trial past its delay limit did not fit (rcs_note_delay_stop).
struct DelayStop {
  int32_t activity;  // the activity tried (0: the loop did not stop at a delay limit)
  int32_t resource;  // the resource that kept it from fitting (0 when none was named)
  double amount;     // what the activity asks of that resource
};

struct SchedulerState {
  // ---- time and lists ----
  double now;                           // current time of the loop
  int32_t left;                         // records not yet finished (invariant (2))
  int32_t running;                      // placed, unfinished activities (pushed at the head)
  int32_t waiting;                      // ready, start later than now (appended at the tail)
  int32_t candidates;                   // due activities in priority order (empty while candidate_index is used)
  int32_t in_progress_list;             // in progress at TIMENOW, ascending (S, F); the in-progress phase
  int32_t fixed_list;                   // fixed dates, ascending (S, F); the fixed phase
  int32_t overdue;                      // ready, start before now (pushed at the head)
  int32_t released;                     // released by a predecessor's start (pushed at the head)
  int32_t free_segments;                // records freed by merged segments
  int32_t free_links;                   // links freed by merged segments
  CandidateIndex* candidate_index;      // holds the candidates instead of `candidates` when not null
  RestingSummaries* resting_summaries;  // running summaries off the running list, when not null
  WaitingIndex* waiting_index;          // keeps the waiting list in order for the loop, when not null
  ProfileMarks* profile_marks;          // where cursors sent back in time walk from, when not null
  SpanningHolds* spanning_holds;        // the waiting holders of spanning resources, when not null
  StartPropagation* start_propagation;  // told of each activity placed or finished, when not null
  ContinuationKeys* continuation_keys;  // told of each continuation made while the key updates are
                                        // skipped, when not null
  KeyChangeWatch* key_changes;          // told of each activity finishing, before it takes keys of
                                        // its own window, when not null
  // the last walk of the candidates' parking through a resource calendar (candidate_parking.cpp),
  // which many candidates ask for at the same time: `working_calendar` may stop working from
  // `working_until` on, seen from `working_from` (null: none yet)
  const CalendarDefinition* working_calendar;
  double working_from;
  double working_until;
  // ---- tolerances and event times (invariant (3)) ----
  double eps;                 // SCHED_EPS
  double tol;                 // time tolerance: finish_offset x 1.053671212772351e-5
  double next_start;          // min(earliest_waiting, earliest_candidate)
  double earliest_finish;     // among running activities
  double earliest_waiting;    // in the waiting list
  double earliest_candidate;  // among the candidates
  double in_progress_from;    // earliest start in the in-progress list
  double fixed_from;          // earliest start in the fixed list
  double delay_limit;         // earliest delay key among the candidates
  double next_change;         // next level change of a constrained resource
  double refill_time;         // earliest time a consumable suffices for a candidate
  // ---- alternates ----
  double alt_fraction;                   // smallest spread level over the window of a short consumable
  double alt_min_rate;                   // smallest part one alternate may cover (RES_MULTALT)
  uint8_t alt_rate_limited;              // alternates may be combined
  uint8_t* excluded;                     // per resource: short, so its auxiliaries are not needed in this trial
  ReportedPairs two_durations_reported;  // (activity, alternate) pairs given message (224, 231)
  // ---- the trial ----
  int32_t trial_activity;  // the activity being tried
  TrialGroup trial;
  CheckGroup check;
  TrialGroup saved;              // save area while summary holdings are tried
  AlternateRow* alternate_rows;  // per resource, with RESID variables
  WindowRow* window_rows;        // per resource, with requirement schedules
  // ---- switches ----
  uint8_t stop;             // the loop must end (infeasible or stopped)
  uint8_t counts_valid;     // predecessor counts are those of the network
  uint8_t phase;            // SCHED_PHASE_*
  uint8_t overallocated;    // a fixed or in-progress activity exceeded availability
  uint8_t delay_exceeded;   // some activity starts after its delay key
  uint8_t update_keys;      // UPDTSCHED with LST or LFT
  uint8_t keys_settled;     // a key update has run, and later ones would only shift every key
                            // alike (rcs_keys_only_shift): they are skipped
  double keys_latest;       // the latest finish (or finish bound) the last key update counted from
  uint8_t reorder;          // REORDER
  uint8_t stopped;          // the loop ended at STOPDATE
  uint8_t summaries_hold;   // summary activities hold resources of their own
  uint8_t outside_summary;  // the trial activity is not a child of a holding summary
  uint8_t rescan;           // resources were given back: scan the candidates again
  uint8_t abandoned;        // interactive mode: a booking found the profiles inconsistent
                            // (run state 99); the run returns at once
  DelayStop delay_stop;     // the first stop at a delay limit
};

}  // namespace zep
