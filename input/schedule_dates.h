// Alignment and date preparation: the alignment dates and types (ALIGNDATE with ALIGNTYPE), the
// START=/FINISH= values and the progress values read per observation into an activity's
// AlignmentBlock and ProgressBlock, and their preparation before the time-constrained pass:
// the anchor options (DATE= with ALIGN= and the anchor activity), FBDATE=, alignment bounds on
// each activity's calendar, the progress update, the project start and the seeds of the early
// starts.
//
// Alignment types (AlignmentBlock.align_type) and their bounds, for an alignment date t on the
// activity's calendar and its duration d; t' is t as an exclusive finish when d exceeds the
// tolerance and the interval is not blank: a day names its last day of work (t + finish offset in
// a run in days, the next midnight for a date in a run in seconds), a datetime or time the instant
// the work ends by (t itself); otherwise t' is t.
//   SGE  start not before t      start bound := t snapped as a start
//   SEQ  start on t              start bound as SGE; finish bound := t + d as a finish
//   SLE  start not after t       finish bound := t + d as a finish (t as a start when d is 0)
//   FGE  finish not before t     start bound := t' - d as a start
//   FEQ  finish on t             start bound as FGE; finish bound := t' as a finish (the
//                                start bound when d is 0: a milestone finishes where it starts)
//   FLE  finish not after t      finish bound := t' as a finish
//   MS, MF                       as SEQ, FEQ, and the activity's dates are fixed
//
// Invariants:
//  (1) after input the AlignmentBlock holds the raw date and code, and the START=/FINISH=
//      values (if any) as its bounds; after schedule_prepare_dates it holds the bounds in the
//      run's unit and the type text, and the date in the run's unit as the instant it stands for
//      (a finish date that names a day of a run in seconds: the midnight after it), so that the
//      date read again as a datetime gives the same bounds;
//  (2) a finish that counts whole days (a date in a run in seconds, or the day of a datetime in
//      a run in days) is brought to the run's unit as the last instant of its day before the
//      finish offset makes it exclusive, so a finish never loses or gains part of a day;
//  (3) schedule_prepare_dates either sets ProjectContext.start_bound to a finite project start
//      and seeds every activity (or leaves the plain seeds of a run without alignment dates to
//      the pass's set-up, when the caller asks: activity_seed_plain), or ends the run with
//      (224, 79) and 1008.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct ActivityRecord;
struct ProjectContext;

// The alignment code (ALIGN_*) of an 8-byte ALIGNTYPE text: upper-cased, left-justified, its
// first three characters matched against "   ", SGE, SEQ, SLE, FGE, FEQ, FLE, "MS ", "MF ";
// ALIGN_INVALID when none matches. A blank text gives 0.
int32_t align_type_code(const char* text);

// The 3-character text of an alignment code (blanks for 0 and for codes without a text).
const char* align_type_text(int32_t code);

// Applies the alignment date and type, and the START= and FINISH= values, of the current
// observation to `activity`. The first observation that gives a value wins; a later one that
// differs is reported (224, 45). Per-observation warnings (45 to 48) are issued unless
// SUPPRESSOBSWARN and always mark that a warning condition occurred.
// REQUIRES: ALIGNDATE variables or START=/FINISH= are in use (the AlignmentBlock is set up).
void activity_read_alignment(ProjectContext* context, ActivityRecord* activity, int32_t observation);

// Applies the actual start, actual finish, remaining duration and percent complete of the current
// observation to `activity`'s ProgressBlock: a negative remaining duration (82), one too large
// for exact date arithmetic (50) or a percent outside 0..100 (83) is not stored; a remaining
// duration of 0 (95) or a percent of 100 (96) without dates is reported whatever
// SUPPRESSOBSWARN says. An AFINMILE of the observation other than 0 (ReadLayout.afinmile) marks
// the activity FINMILE_ACTUAL_DAY_END: a saved schedule wrote its actual dates as the day at
// whose end the finish milestone happened.
// REQUIRES: progress mode or interactive mode (the ProgressBlock is set up).
void activity_read_progress(ProjectContext* context, ActivityRecord* activity, int32_t observation);

// The exclusive finish that an alignment date `t` of a finish type, already in the run's unit,
// names for an activity that takes time: in a run in days the day after its last day of work
// (a part-day finish stays the instant, input/inclusive_finish.h), in a run in seconds or times
// the instant itself, by which the work ends. The window reads the dates it keeps this way, as
// schedule_prepare_dates read them.
double alignment_date_as_finish(const ProjectContext* context, double t);

// Who gives the activities their seeds: the date preparation itself, or the set-up of the pass
// that follows it directly, which reaches every record anyway.
enum class SeedsBy { PREPARATION, PASS };

// Prepares the dates of the time-constrained pass (see the file comment). With SeedsBy::PASS
// and no alignment dates, the seeds are left to the pass and the result is true: it must give
// every activity activity_seed_plain(record, ProjectContext.start_bound) before anything reads
// its early start or late finish. Ends the run with (224, 79) and 1008 when no project start can
// be found, with (224, 266) and 1008 when the calendar arithmetic fails, and with 9999 when a
// record cannot be reached.
// REQUIRES: the structural pass has run (the anchor's times and the project finish count from 0).
bool schedule_prepare_dates(ProjectContext* context, SeedsBy seeds = SeedsBy::PREPARATION);

// Gives every activity activity_seed_plain(record, ProjectContext.start_bound): the seeds that
// schedule_prepare_dates left to a pass which cannot give them in its set-up.
void schedule_seed_plain(ProjectContext* context);

// The seed of an activity in a run without alignment dates: the project start for an activity
// without predecessors, no start for the others, and no late finish.
void activity_seed_plain(ActivityRecord* activity, double start);

// Makes `start` the project start of a run whose start was measured back from its finish bound
// (ProjectContext.start_from_finish_bound): the activities without predecessors are seeded with
// it again, the others with no start, and every late finish is cleared, as for a new pass.
void schedule_move_project_start(ProjectContext* context, double start);

}  // namespace zep
