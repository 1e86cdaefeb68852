// Running summaries that hold resources brought up to the loop's time during one scan of the
// candidate index, without the trials of parked children that do it on the list.
//
// On the list, the first due child of a running summary in the scans' order fails its trial and
// extends the summary from its finish F to the loop's time T at its turn (holder_watch.h): the
// summary's own requirements are tested and booked over [F, T), and F becomes T. That window lies
// before T, and no trial at T reads or books anything before T (without backward lags), so the
// extensions of one scan meet only each other. When the levels over their windows carry all of
// them together, and amounts and levels are whole numbers (so that sums are exact), every test
// the list makes passes in any order and the bookings leave the same levels and points in any
// order: they are made together, one walk per resource.
//
// Where the scan would stop still depends on the order, so the extensions are made lazily, in the
// scans' order: before the scan goes on to a node, each pending summary whose first due child
// comes before that node is brought up to T; a summary above a node the scan tries is left to that
// trial, which extends it as on the list; at the end of the scan, the rest. A stop in the middle
// of the scan so leaves exactly the summaries whose first due child came before the stop
// extended. A batch its levels cannot carry (or with amounts or levels that are not whole) is not
// made: the first due children of its summaries are woken instead, and the scan tries them at
// their turns. So are those of summaries whose requirements are more than plain levels
// (consumables, supplementary levels, requirement schedules, work-time counting) or whose finish
// lies so close before T that the points the bookings set could depend on their order.
//
// Invariants:
//  (1) every pending summary is running, has a finish before T and a due parked child (its
//      `due` node); those from settled_ on in by_place_ are not extended yet;
//  (2) after next(), no unsettled summary's due node comes before the node returned.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/candidate_index.h"

namespace zep {

struct ProjectContext;
struct SchedulerState;

class HolderCatchUp {
 public:
  // At the start of a scan at the loop's time: takes the summaries that need extending.
  HolderCatchUp(ProjectContext* context, SchedulerState* state, CandidateIndex* index);

  // The next node the scan visits after `after` (0: from the start), as next_to_visit gives it,
  // once every summary whose first due child comes before it is brought up to the loop's time.
  int32_t next(int32_t after);

  // Before the trial of `activity`: the summaries above it are left to the trial.
  void before_trial(int32_t activity);

 private:
  struct Pending {
    int32_t holder;
    int32_t due;        // its first due parked child's node
    size_t needs_from;  // its needs are needs_[needs_from, needs_to)
    size_t needs_to;
    bool left_to_trial;
  };

  using Windows = std::vector<std::pair<int32_t, std::pair<double, double>>>;  // (resource, (finish, amount))

  bool plain_needs(int32_t holder);
  size_t settle_before(const CandidateIndex::ScanPlace& place);
  bool bring_up(const std::vector<size_t>& taken);
  bool batch_fits(const Windows& windows, bool book);

  ProjectContext* context_;
  SchedulerState* state_;
  CandidateIndex* index_;
  std::vector<Pending> pending_;                   // by holder
  std::vector<std::pair<int32_t, double>> needs_;  // (resource, amount) on constrained resources
  // pending_'s entries, each with the place of its due node; those from settled_ on are not
  // extended yet, and are in the order of those places once sorted_
  std::vector<std::pair<CandidateIndex::ScanPlace, size_t>> by_place_;
  size_t settled_ = 0;
  int32_t splits_ = 0;  // of the unsettled entries by a node's place, before they are sorted
  bool sorted_ = false;
};

}  // namespace zep
