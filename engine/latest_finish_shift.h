// How far the latest finish E of the forward pass of a skipped key update lies past the one the
// keys were counted from (SchedulerState.keys_latest), in work, for runs whose key updates have
// settled (key_update.h) while splittable activities have delay limits and no finish bound holds
// E: a continuation's delay key is its LS key at the split plus the allowed delay, a date counted
// from its origin's LF key, which the last key update counted from its own E
// (continuation_keys.h).
//
// The keys shift with E alone there: each is E less an amount of work fixed by the network. The
// forward pass sets the start of every unfinished activity to the greatest of its stored start
// and the bounds its predecessors' windows give over links not yet released, so E is the greatest,
// over the unfinished activities, of the finish of the activity's own window (from its stored
// start, or the window it was placed in) plus the work of the longest chain of links after it;
// in the frame of the last update that ran, that is keys_latest plus the work from the activity's
// LS key to its own start, its term. The shift is the greatest term:
//  - a start raised by a link's release gives the successor no more than its predecessor's term
//    (the key of an activity not yet placed reads the links to its successors, all of them
//    unplaced, so its LF key lies that chain's work before keys_latest);
//  - placing an activity gives it the term of the start it is placed at; a candidate's stored
//    start is moved to each time the loop moves the candidates to, and those that stood among the
//    candidates then have their term from that time: the greatest is that of the least LS key
//    among them, kept in a heap;
//  - a continuation made at a split takes its origin's window after the segment and its keys less
//    the segment, so its term is its origin's; the keys of its own, given at the next update, are
//    never tighter than those, and only lower its term. Its origin's keys may be bound by a
//    start-to-start link that stays with the origin, so a start of its own later than its
//    origin's segment is measured against the LS key of its own even before it is given that;
//  - a continuation of an activity under way at TIMENOW keeps keys of its own window (its LS key
//    the actual start, its LF key its window's finish): its term is measured against its moving
//    part (below), and a split of it counts the delay key from its window's finish as the last
//    update retimed it, the start it is placed at;
//  - with progress out of sequence the updates may settle while records whose keys read a placed
//    successor are left (the fixed records, rcs_fixed_key_members): each such key is the smaller
//    of the latest finish less a fixed amount of work and a fixed date, and the check that let the
//    updates settle found the fixed date the smaller for every one of them (key_update.h). The
//    forward pass does not move a placed successor, so the chain of work it lays after such a
//    record runs through its successors not yet placed alone and ends keys_latest away from the
//    record's moving part (rcs_moving_keys_of: its keys from those successors' moving parts),
//    the LS key its term is measured against. Every other record not yet placed reads only
//    records not yet placed that are not fixed, so its moving part is its key. Such a record's LF
//    key stays where it is, the literal loop's too, so a split of it counts the delay key from it
//    unshifted; a continuation split off one holds that key until it is given its own, which is
//    again a fixed date where one of the successors it holds is placed or fixed (the check found
//    those dates below the moving parts), and moves with the latest finish otherwise.
// A term once reached stays within E: E never falls while activities are left (every one of them
// ends at or after the loop's time, which only moves on), so the shift is the greatest term seen
// since the updates settled, and it is exact when every term that rises is seen. The loop checks
// both where it runs a forward pass anyway: E never falls (latest_finish_rise.h), and E of a
// skipped update whose forward pass it runs lies the shift past keys_latest (check).
//
// Invariants:
//  (1) `greatest_` is the greatest term noted since start(); `at_update_` its value at the last
//      skipped update, the shift of that update's E;
//  (2) `least_ls_` is a heap, least LS key on top, holding an entry for every candidate that
//      joined since start() with the LS key it had when its entry was made; an entry stands for its
//      record while the record is not placed and holds the same continuation or activity
//      (`stamps_`); keys only rise, so an entry whose record's key rose is made again on top;
//  (3) `origin_keys_` marks the records of the continuations that still hold their origin's keys;
//      `latest_` is keys_latest, and `calendar_` that of the first activity, which the keys of a
//      run that settles share or count on alike (key_update.h);
//  (4) `fixed_` marks the records whose LF key is a fixed date (above); `moving_` holds, where
//      some record is fixed, the moving part of every record not yet placed at start(), NaN for a
//      record taken for something new since.
//
// Called only on the module thread.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/key_update.h"

namespace zep {

struct ActivityRecord;
struct CalendarDefinition;
struct ProjectContext;
struct SchedulerState;

// Whether a run whose key updates settle needs the shift: SPLITFLAG with delay limits (DELAY= or
// ACTDELAY=) and no finish bound.
bool rcs_delay_keys_need_shift(const ProjectContext* context);

// Whether the loop follows the shift in the run: under SPLITFLAG, which rcs_delay_keys_need_shift
// asks for (TIMENOWSPLT alone splits only activities under way at TIMENOW, once, before the
// loop's main phase). With progress at TIMENOW the updates settle only once the records with a
// successor placed before them are placed (key_update.h), and the continuations of activities
// under way are placed or keep the candidates' order (own_window_keys.h); the records placed
// before count towards E with windows that no longer move, within the E of the update the shift
// starts from. INDEPENDENTALLOC, under which a candidate holding part of its requirements does
// not move with the others, is turned off with splitting when the options are read.
bool rcs_latest_finish_shift_serves(const ProjectContext* context);

class LatestFinishShift {
 public:
  // At the key update after which the updates are skipped: its E is keys_latest, the shift 0, and
  // the candidates are those on the list; `found` the records with a successor placed before them
  // (rcs_out_of_sequence_left), from which the fixed records are taken.
  void start(ProjectContext* context, SchedulerState* state, std::span<const int32_t> found);

  // Record `record`, a candidate from now on: the term of its stored start.
  void candidate(ProjectContext* context, int32_t record);

  // Record `record` placed from `start` with LS key `ls_key`: the term of that start.
  void placed(ProjectContext* context, int32_t record, double ls_key, double start);

  // Record `record` freed by a merge or taken for a new continuation: what was noted of it stands
  // no longer.
  void renewed(int32_t record);

  // Continuation `record`, made while the updates are skipped, holds its origin's keys (and with
  // them whether its LF key is a fixed date) until it is given its own (own_keys).
  void origin_keys(int32_t record) { flag_of(record) = 1; }
  void own_keys(ProjectContext* context, int32_t record);

  // At a skipped key update whose candidates moved to `time` (DBL_MAX: none moved), after the
  // continuations made since took their keys: the shift of its E.
  void skipped_update(ProjectContext* context, double time);

  // Checks `latest`, E of the forward pass of the last skipped update where the loop ran it, against
  // the shift: they part only where a term was missed or wrong, which ends the run with message
  // (224, 349) and 9999.
  void check(ProjectContext* context, double latest) const;

  // The LF key of record `record`, `a`, as the last update, run or skipped, left it: its key in the
  // frame of the last update that ran, shifted by the last skipped update's shift on its
  // calendar; for a continuation of an activity under way at TIMENOW the finish of its own window.
  double key_at_last_update(ProjectContext* context, int32_t record, const ActivityRecord& a);

 private:
  struct Entry {
    double ls_key;
    int32_t record;
    uint32_t stamp;
  };

  // Whether `a` keeps keys of its own window (started, SHOWFLOAT off): a continuation of an
  // activity under way at TIMENOW.
  static bool keeps_own_window(const ProjectContext* context, const ActivityRecord& a);
  uint32_t stamp_of(int32_t record);
  uint8_t& flag_of(int32_t record);
  uint8_t& fixed_of(int32_t record);
  // Whether the LF key of `record` is a fixed date: its origin's for a continuation that holds its
  // origin's keys.
  bool fixed_lf_key(ProjectContext* context, int32_t record);
  // The LS key the term of `record` is measured from: its own `ls_key`, or its moving part where
  // it keeps keys of its own window, holds its origin's keys or has a fixed one.
  double ls_key_of(ProjectContext* context, int32_t record, double ls_key);
  double moving_ls_key(ProjectContext* context, int32_t record);
  void note(ProjectContext* context, double ls_key, double start, const CalendarDefinition* calendar);
  // The least LS key among the candidates that stand, and its calendar; false when none.
  bool least_candidate(ProjectContext* context, double* ls_key, const CalendarDefinition** calendar);

  double greatest_ = 0;
  double at_update_ = 0;
  double latest_ = 0;
  const CalendarDefinition* calendar_ = nullptr;  // the calendar E's work is counted on
  std::vector<Entry> least_ls_;
  std::vector<uint32_t> stamps_;
  std::vector<uint8_t> origin_keys_;
  std::vector<uint8_t> fixed_;
  std::vector<RecordKeys> moving_;
};

}  // namespace zep
