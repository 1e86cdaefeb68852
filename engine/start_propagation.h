// The forward pass of the key updates (UPDTSCHED) kept up from one time step to the next by
// retiming only what moved, in runs whose keys follow the latest finish E alone (key_update.h,
// rcs_keys_follow_latest_finish) and whose updates do not settle. The full forward pass sets the
// start of every unfinished activity to the maximum of its stored start and the bounds its
// predecessors' windows give over links not yet released, then retimes it; calendar steps and lag
// rules are exact functions of their inputs, and a retimed window retimes to itself. So where
// neither an activity's stored window nor any predecessor's window changed since the last pass,
// that pass would leave it as it is. This one starts from the activities whose stored windows the
// loop may have changed since (the loop's lists, and the activities placed or finished with their
// successors, whose starts a link's release raises) and retimes each in a fixed precedence order,
// each after every predecessor that moved; an activity whose window moved raises its successors'
// starts as the full pass would. The starts, windows and delay notes come out those of the full
// pass, bit for bit.
//
// Under SHOWFLOAT with progress keys may change while E stays (key_change_watch.h); the loop then
// runs the backward pass too (update_keys), from the same E. There a placed activity reads also
// successors over links its start released, which the backward pass may reach before or after
// it: the keys it takes depend on the order of the pass, so the loop runs the full forward pass
// first (project_in_full), whose order is that of the literal loop's update at the same step.
//
// E is the latest projected finish over the unfinished activities. Windows of unplaced activities
// only move later; E is kept as the maximum of the finishes reached while the activity reaching it
// (the attainer) is unfinished and keeps its finish; when it finishes or ends earlier, a full pass
// finds E again.
//
// The starts of activities not yet ready are read by E, by a link's release (through a maximum
// with the bound it gives), by the delay note and in the data sets of a run that ends with
// activities left; the keys read none. So a raise that leaves a successor not yet ready at or
// before its cap (start_caps.h) is not made: the successor keeps its record and window, and the
// raise is kept aside (`deferred_`) until a raise past the cap, a release or the loop's lists bring
// it into the pass, which then starts it from there. Nothing the pass leaves behind so can reach
// past its cap or past E, nor, until a delay has been noted, past its delay key; so an activity
// whose start the full pass would carry past its cap is retimed exactly as before, E comes out the
// same, and so does the note. settle() gives a run that ends with activities left the starts the
// last pass would have left without it.
//
// Invariants, between passes:
//  (1) every unfinished activity has a rank (`ranks_`), less than that of each successor over a
//      link not yet released: the position in the order a full pass processed it (links are only
//      ever released, and no activity is made, so the order stays one of precedence);
//  (2) `pushed_` holds the window each unfinished activity had at the end of the last pass, and
//      every unplaced successor over a link not yet released starts no earlier than the bound that
//      window gives, or holds a raise kept aside that does (it was raised there when the window
//      was set; stored starts never move back);
//  (3) `touched_` holds every activity placed or finished since the last pass;
//  (4) `latest_` is E of the last pass and `attainer_` an activity whose window reached it then;
//  (5) `order_` holds every unfinished activity, each after its successors over links not yet
//      released (finished ones may remain among them);
//  (6) `deferred_` holds, by activity, the greatest raise not made since its window was last set
//      (-DBL_MAX: none), at or before its cap (start_caps.h); every activity the full pass would
//      start later than it now stands holds one or lies behind one over links not yet released,
//      and would start at or before its cap.
//
// Called only on the module thread.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/key_update.h"
#include "engine/rank_queue.h"
#include "engine/start_caps.h"

namespace zep {

struct PrecedenceLink;
struct ProjectContext;
struct SchedulerState;

class StartPropagation {
 public:
  explicit StartPropagation(int32_t activity_count);

  // An activity placed or finished since the last pass.
  void touch(int32_t activity) { touched_.push_back(activity); }

  // At the end of a time step: brings every start to what the forward pass of a key update would
  // leave now (a full one the first time and when E cannot be vouched for), and E with them.
  void project(ProjectContext* context, SchedulerState* state);

  // The same by a full pass, whose order the backward pass then follows (update_keys): the order
  // the literal loop's key update takes at this time step.
  void project_in_full(ProjectContext* context, SchedulerState* state);

  // Whether E differs from that of the last key update (update_keys): the keys the loop reads
  // would change. True before the first.
  bool latest_moved() const { return !keyed_ || latest_ != keyed_latest_; }

  // E of the last pass.
  double latest() const { return latest_; }

  // The backward pass of a key update from the last pass's E: the keys of every unfinished
  // activity, successors first, and, when they are due, each one's cap as soon as it has its keys.
  void update_keys(ProjectContext* context, const SchedulerState* state);

  // In a run that ends with activities left: gives the unplaced ones not yet ready the starts and
  // windows they would have had if the last pass had left no raise aside, with the releases made
  // since on top (a release moves an activity to the greater of its start and the link's bound).
  void settle(ProjectContext* context);

 private:
  struct Window {
    double start;
    double finish;
    bool operator==(const Window&) const = default;
  };

  std::span<const int32_t> order(ProjectContext* context);
  void project_all(ProjectContext* context, SchedulerState* state);
  bool project_moved(ProjectContext* context, SchedulerState* state);
  void consider(ProjectContext* context, int32_t activity);
  void enqueue(int32_t activity);
  void raise(ProjectContext* context, const ProjectedWindow& window, const PrecedenceLink& link);
  void take_deferred(ProjectContext* context, int32_t activity);
  void drop_deferred();

  std::vector<int32_t> ranks_;    // by activity; 0: none
  std::vector<Window> pushed_;    // by activity
  std::vector<uint32_t> queued_;  // by activity: the pass it was queued in
  uint32_t pass_ = 0;
  bool sure_ = false;             // in a pass: E may be kept
  std::vector<int32_t> by_rank_;  // by rank: the activity
  RankQueue queue_;
  std::vector<int32_t> touched_;
  std::vector<int32_t> order_;
  size_t finished_in_order_ = 0;  // activities finished since order_ was last cleared of them, at most
  bool ranked_ = false;
  double latest_ = 0;
  int32_t attainer_ = 0;
  bool keyed_ = false;
  double keyed_latest_ = 0;
  StartCaps caps_;
  std::vector<double> deferred_;  // by activity
  size_t retimed_since_caps_ = 0;
};

}  // namespace zep
