// Priority keys recomputed from the partial resource-constrained schedule (UPDTSCHED with the
// LST or LFT rule, at every time step; UPDTUNSCHED, once when the loop cannot go on).
//
// A forward pass over the activities not yet finished, in precedence order, moves the start of
// every unplaced activity to what its predecessors' current windows allow; a backward pass then
// sets each one's LS and LF keys like the late times of the critical-path pass, from the keys of
// its successors and the latest finish of the partial schedule (or the finish bound). An activity
// under way out of sequence (progress: a predecessor over a link not yet released has not
// finished) comes in the forward pass after those predecessors, so that the backward pass gives
// it its keys before they read them.
//
// Invariants:
//  (1) the forward pass borrows ActivityRecord.pending_predecessors as its stack link and counts
//      down the links not yet released (to unplaced successors, and to running ones that wait
//      for their predecessors); the key update gives the counts back before it returns
//      (to the records its forward pass reached, as rcs_restore_counts would), since finishing an
//      activity releases its links on those counts;
//  (2) finished activities keep their keys (their own windows).
//
// After the first update, later ones change nothing but the keys' values when every key comes
// out as (latest finish) - (a fixed amount of the activity) in exact arithmetic, counted in real
// time where every step is a plain addition, or in work days on one calendar whose days are
// whole work days or days off (weekends and holidays) when every step is a whole number of them,
// or in seconds of work on one calendar when part-day durations make the interval count them:
// then the candidates' order, all the keys are read for, stays as it is
// (rcs_keys_only_shift). With a finish bound the latest finish never moves at all. The forward
// pass then only raises the starts of activities not yet ready, which their links' release
// raises at least as far, so the loop skips those updates (SchedulerState.keys_settled). Where a
// run may stop in the middle of its next time step (a delay limit reached) the loop still runs
// the skipped update's forward pass (rcs_project_starts): the starts it leaves are what the data
// sets show of the activities left, and it notes a candidate moved past its delay limit. Where
// the updates do not settle but the keys follow the latest finish alone, the loop keeps the
// forward pass up by retiming only what moved (start_propagation.h) and runs the backward pass
// (rcs_keys_of over the order of that pass) only when the latest finish moved.
//
// Without a project tree only: UPDTSCHED and UPDTUNSCHED are off in a run with one, whether
// given on the RESOURCE statement or implied by V5COMPATIBLE.
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zep {

struct ActivityRecord;
struct PrecedenceLink;
struct ProjectContext;
struct SchedulerState;

// Recomputes the keys (see the file comment). An inconsistent remaining network is an internal
// error: message (224, 154) or (224, 156) and 9999.
void rcs_update_keys(ProjectContext* context, SchedulerState* state);

// A key update in a run of rcs_keys_follow_latest_finish whose updates may settle, after one that
// counted the keys from the latest finish `keyed_latest`. Where the forward pass finds that latest
// finish again every key would come out as it stands, and the backward pass only gives the counts
// back, as the kept-up forward pass skips it (start_propagation.h).
void rcs_update_keys_unless_latest_stays(ProjectContext* context, SchedulerState* state, double keyed_latest);

// Whether a key update after the first can only move every key by the same amount: no
// requirement schedules, alignments, alternates or finish milestones; with splitting (SPLITFLAG:
// a continuation made while the updates are skipped takes its keys at the next skipped one,
// continuation_keys.h; TIMENOWSPLT splits only before the loop's main phase) no splittable
// activity with a delay limit unless a finish bound holds the frame or the loop follows it (its
// continuation's delay key is a date counted from the frame at the split, latest_finish_shift.h);
// and either a finish bound (the latest
// finish never moves) or durations and lags of whole or half units where every step is a plain
// addition, or all counted on one calendar, in whole days the day index serves
// (calendar_day_index.h) or in an interval that counts work in seconds (part-day durations), so
// that each key is the latest finish less an amount of work fixed by the network. Delay limits
// are allowed: keys do not read them (see the file comment for the starts). On such a calendar
// the LF keys of milestones (start times) and of longer activities (finish times) can swap places
// across a day off, so the LFT rule with both kinds keeps the updates. With progress the updates
// settle only once the activities that read keys of their own windows are placed
// (rcs_keys_of_own_finish_left, rcs_out_of_sequence_left), or their keys keep the order for good
// (rcs_fixed_keys_stay_first, own_window_keys.h); never under SHOWFLOAT with progress, where a
// finish moves keys the loop reads. False in the literal loop (RunOptions.rcs_literal_loop).
bool rcs_keys_only_shift(ProjectContext* context, const SchedulerState* state);

// Whether a continuation of an activity under way at TIMENOW (progress with SPLITFLAG or
// TIMENOWSPLT, SHOWFLOAT off) is not yet placed: its keys are those of its own window, which move
// with its start and not with the latest finish, so the updates may settle only once none is
// left, or once their LS keys, which alone the rules may then read, keep the order for good
// (rcs_fixed_keys_stay_first, own_window_keys.h). New ones are made only by the start of such an
// activity or continuation.
bool rcs_keys_of_own_finish_left(ProjectContext* context);

// The records not yet placed with a successor placed before them (progress out of sequence: an
// activity under way at TIMENOW, or finished before it, whose predecessor has not started). Once
// such a successor has finished (SHOWFLOAT off: at once) its keys are its own window, fixed
// dates, and the keys an update gives its predecessors do not move with the latest finish alone.
// Found before the loop's main phase; empty without progress or with a finish bound.
std::vector<int32_t> rcs_out_of_sequence(ProjectContext* context);

// Whether one of `found` (rcs_out_of_sequence), or a continuation split off one of them since (it
// holds their links after the split), is still not placed: the updates may settle only once none
// is. Drops from `found` those placed since: once a record is placed the loop reads its keys no
// more, nor do the keys of a record not yet placed read them (its predecessors were placed
// before it).
bool rcs_out_of_sequence_left(ProjectContext* context, std::vector<int32_t>* found);

// Whether the updates may settle, just after a key update, while records whose keys do not follow
// the latest finish are left: some of `found` (rcs_out_of_sequence_left), the continuations split
// off such records (which hold their links), their predecessors not yet placed, and the rests of
// the activities under way at TIMENOW (rcs_keys_of_own_finish_left). The key an update gives one
// of the first kind is the smaller of the latest finish less a fixed amount of work and a fixed
// date their placed successors give it; a rest's LS key is its actual start; every other activity
// not yet placed has the first kind alone. A later latest finish (it never falls: windows only
// move later, and an activity finishes at the loop's time, at or before every unfinished window's
// end) moves the first kind up alike and leaves a fixed date there. So the order stays when every
// key of those records is already its fixed date, which an update from a far later latest finish
// shows by leaving it where it is, and all of them lie strictly below the key of every other
// activity not yet placed under the first rule (LST or LFT; ties apart, since a tie with a key
// that moves comes undone). A rest's LF key moves with its start, so with rests left the first
// rule must be LST and the second not LFT, and a rest may have a delay limit (its rest's delay key
// is counted from that LF key) only where the loop follows the latest finish's shift
// (`delay_keys_shift`), which counts it from the rest's window as the last update left it.
// Where the run splits, a record of the first kind that splits while the updates are skipped
// gives its rests keys from the links they keep (all but the start-to-start and start-to-finish
// lags): where one of those reaches a placed or fixed record, the LF key they give must be a fixed
// date below every key that moves; otherwise the rests' keys follow the latest finish alone and
// must lie above every fixed key. A placed successor whose continuation may still merge into it
// would move the LF key it gives (its window grows), so no finish-to-finish or start-to-finish
// lag of a fixed record may read one. Where the loop follows the shift for the delay keys
// (`delay_keys_shift`, latest_finish_shift.h), it takes these records from
// rcs_fixed_key_members: their LF keys (and those of the rests the fixed-date kind gives) stay
// unshifted, and their terms are measured against their moving part. Runs a forward pass and a
// backward pass of its own and gives the keys and counts back as the update left them.
struct FixedKeysCheck {
  bool stay_first;  // the order stays for good: the updates may settle
  // Every key of those records is already its fixed date, in a run that neither splits nor shows
  // floats: at every later update they still are (see rcs_fixed_keys_first).
  bool fixed_for_good;
};
FixedKeysCheck rcs_fixed_keys_stay_first(ProjectContext* context, SchedulerState* state, std::span<const int32_t> found,
                                         bool delay_keys_shift);

// Whether, just after a key update, the keys of the records rcs_fixed_keys_stay_first takes as
// fixed (from `found`, rcs_out_of_sequence_left) lie strictly below, under the first rule, the key
// of every other record not yet placed, read from the update's keys alone. Asked only once a
// check after an earlier update found them fixed for good; it then answers as that check would.
// Such a key is the smaller of a fixed date and the latest finish less a fixed amount of work, and
// the update showed the fixed date the smaller; the latest finish never falls, so every later
// update leaves it. Nothing else that key reads changes in a run that neither splits nor shows
// floats: the windows of the placed records stay, no record not yet placed gains a placed
// successor (its links are released only when it starts), and the records only leave the set as
// they are placed. So the keys those records have are their fixed dates still, and only the
// order remains to be seen.
bool rcs_fixed_keys_first(ProjectContext* context, const SchedulerState* state, std::span<const int32_t> found);

// Whether the keys the loop reads follow nothing but the latest finish, whatever the calendars,
// durations and lags, so that an update that leaves it where it was changes none of them
// (start_propagation.h, rcs_update_keys_unless_latest_stays): no splitting, requirement
// schedules, alignments, alternates or finish milestones (SPLITFLAG or TIMENOWSPLT count as
// splitting). With progress out of sequence the keys that the tasks under way at TIMENOW bound
// are fixed dates besides: a key reads its successors' keys, the latest finish and, for a task
// under way, its own window (its actual start, at which it was placed, and its finish), which it
// keeps when it finishes (rcs_loop.cpp); the loop makes no record, and one placed since the last
// update reads the same successors. Under SHOWFLOAT with progress a task under way takes its keys
// from its successors until it finishes and its own window then, and so does every placed task:
// such a finish, and a placed task reading successors the backward pass reaches after it, change
// keys that records not yet placed may read while the latest finish stays, so the loop counts the
// keys again then too (key_change_watch.h). False in the literal loop.
bool rcs_keys_follow_latest_finish(ProjectContext* context, const SchedulerState* state);

// With the key updates settled, gives continuation segment `segment`, not yet placed, the keys a
// key update would give it in the frame of the last one that ran: from its successors' keys and
// the latest finish that update counted from (SchedulerState.keys_latest). See
// continuation_keys.h for when.
void rcs_key_continuation(ProjectContext* context, const SchedulerState* state, int32_t segment);

// An LS and an LF key.
struct RecordKeys {
  double ls;
  double lf;
};

// The keys of the moving part of record `record`: those a key update from the latest finish
// `latest` would give it, counted as for a record not yet started (whatever its progress), were it
// bounded only by its successors not yet placed, over the keys `moving` holds for them (indexed by
// record; where `moving` is empty, their keys as they stand). A placed successor's window no
// longer moves, so it bounds the key by a fixed date; the rest is the chain of work that the
// forward pass lays after the record, which ends `latest` away (latest_finish_shift.h).
RecordKeys rcs_moving_keys_of(ProjectContext* context, double latest, int32_t record,
                              std::span<const RecordKeys> moving);

// rcs_moving_keys_of for every record not yet placed (NaN for the others), just after a key update
// that counted its keys from the latest finish `latest`, each from those of its successors. Runs
// a forward pass (rcs_project_all_starts) for the order.
std::vector<RecordKeys> rcs_moving_keys(ProjectContext* context, SchedulerState* state, double latest);

// The records rcs_fixed_keys_stay_first takes as having keys that do not follow the latest finish,
// from `found` (rcs_out_of_sequence_left): 1 at their indexes.
std::vector<char> rcs_fixed_key_members(ProjectContext* context, std::span<const int32_t> found);

// The LF key a key update's forward pass and set_keys give `a`, started and not yet placed, from
// its stored start: the finish of its window.
double rcs_own_window_lf_key(ProjectContext* context, const ActivityRecord& a);

// The forward pass of a key update alone, as a skipped update would have run it: the starts of
// the activities not yet ready rise to what their predecessors' current windows allow, and a
// delay past a limit is noted; the keys stay. `indexed` are the candidates the candidate index
// holds (each caught up to the last move), which are not on the list. Gives the counts back and
// the latest finish of the pass.
double rcs_project_starts(ProjectContext* context, SchedulerState* state, std::span<const int32_t> indexed);

// The forward pass of a key update alone, over every unfinished activity, with the counts given
// back: gives the latest finish and fills `order` with the activities in the reverse of the
// order the pass processed them (each after its successors over links not yet released).
double rcs_project_all_starts(ProjectContext* context, SchedulerState* state, std::vector<int32_t>* order);

// The window the forward pass gives one activity and the head of its successor links.
struct ProjectedWindow {
  double start;
  double finish;
  int32_t first_successor_link;
};

// The forward pass's step on one unfinished activity, for a pass that visits only the activities
// whose windows can move: its window retimed from its stored start, which its predecessors have
// raised, and a delay past its limit noted (SchedulerState.delay_exceeded).
ProjectedWindow rcs_project_window(ProjectContext* context, SchedulerState* state, int32_t activity);

// The earliest start `link`, not yet released, gives its successor from its predecessor's window
// (start, finish): the lag's rule, or the finish of a plain link.
double rcs_successor_bound(ProjectContext* context, double start, double finish, const PrecedenceLink& link);

// Whether the forward pass moves the successor of `link`: the link is not released and the
// successor not placed.
bool rcs_link_moves_successor(ProjectContext* context, const PrecedenceLink& link);

// The forward pass's move of a successor behind the window of its predecessor over `link`,
// without the predecessor counts: raises the stored start of an unplaced successor over a link
// not yet released to the bound the link gives. True when the start rose.
bool rcs_raise_successor(ProjectContext* context, const ProjectedWindow& window, const PrecedenceLink& link);

// The step of the backward pass of a key update from the latest finish `latest` of its forward
// pass on one activity, for a pass over an order of rcs_project_all_starts (each activity after
// its unfinished successors; activities finished since left in or out): sets its keys from its
// successors', unless it has finished.
void rcs_keys_of(ProjectContext* context, double latest, int32_t activity);

// Whether the step of the backward pass from the latest finish `latest` (rcs_keys_of) would give
// `activity` the keys it has, read from its successors' keys as they stand: compared exactly.
bool rcs_keys_hold(ProjectContext* context, double latest, int32_t activity);

// Whether the candidates on the list keep their order in a candidate index: it puts
// continuations first among equal keys (candidate_index.h), as the list does for those inserted
// while their keys were equal, but the list keeps the order keys had before they met, and a key
// update can make a continuation's key meet others' (the rests of the activities under way at
// TIMENOW take their actual start).
bool rcs_candidates_in_index_order(ProjectContext* context, const SchedulerState* state);

// Gives every unfinished record back the count of its predecessors whose links are not yet
// released, after a key update borrowed the counts; sets SchedulerState.counts_valid.
void rcs_restore_counts(ProjectContext* context, SchedulerState* state);

}  // namespace zep
