// The waiting list (SchedulerState.waiting: ready activities whose start is later than the
// loop's time) with what lets the loop use it without walking it: a link back from every element
// and the tail, so that an element leaves it and one is appended at once, and a heap of the
// elements' starts, so that the loop takes out the elements due at its time without passing the
// others. The list itself stays as it is, in the order the walk of the literal loop would see.
//
// The elements due are taken out in the list's order: every element gets a place number, lower
// for those pushed at the front and higher for those appended, so that the list is in ascending
// order of places. A start that changes while its activity waits (a summary's, moved by its
// children) is given to the index again (rcs_waiting_start_changed); heap entries whose start is
// no longer the activity's, or whose activity left the list, are dropped when they come up.
//
// Invariants:
//  (1) `previous_` and `tail_` describe SchedulerState.waiting exactly, and the list is in
//      ascending order of `place_`;
//  (2) every element has a heap entry with its current start.
//
// Used only when the starts of waiting activities change only as noted (no key updates) and
// outside the literal loop (RunOptions.rcs_literal_loop). Called only on the module thread.
#pragma once

#include <cstdint>
#include <queue>
#include <vector>

namespace zep {

struct ProjectContext;
struct SchedulerState;

class WaitingIndex {
 public:
  // For `records` activity records; more may be made while the loop runs.
  explicit WaitingIndex(int32_t records) { grow(records); }

  // Puts `activity` first, or last, on the waiting list.
  void push_front(ProjectContext* context, SchedulerState* state, int32_t activity);
  void append(ProjectContext* context, SchedulerState* state, int32_t activity);

  // Notes the new start of `activity` when it waits.
  void start_changed(ProjectContext* context, int32_t activity);

  // Takes every activity whose start is at `due` or earlier off the list and gives them in the
  // list's order; SchedulerState.earliest_waiting becomes the earliest start of those left.
  std::vector<int32_t> take_due(ProjectContext* context, SchedulerState* state, double due);

 private:
  struct Entry {
    double start;
    int64_t place;
    int32_t activity;
  };
  struct Later {
    bool operator()(const Entry& x, const Entry& y) const { return x.start > y.start; }
  };

  void grow(int32_t activity);
  void enter(ProjectContext* context, int32_t activity, int64_t place);
  void unlink(ProjectContext* context, SchedulerState* state, int32_t activity);
  bool current(ProjectContext* context, const Entry& e) const;

  std::priority_queue<Entry, std::vector<Entry>, Later> heap_;
  std::vector<int32_t> previous_;  // [activity] the element before it, 0 for the first
  std::vector<int64_t> place_;     // [activity] its place number while on the list
  std::vector<uint8_t> waiting_;   // [activity] on the list
  int32_t tail_ = 0;
  int64_t front_ = 0;
  int64_t back_ = 0;
};

// Notes a waiting activity's new start with the loop's WaitingIndex, when it keeps one.
void rcs_waiting_start_changed(ProjectContext* context, SchedulerState* state, int32_t activity);

}  // namespace zep
