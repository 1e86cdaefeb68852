// The candidate list of a run whose order and trials allow it, kept as ordered trees instead of
// a linked list: one tree of the candidates that every scan visits, and per resource one tree of
// the candidates parked on it (candidate_parking.h), each node holding the smallest amount of
// its subtree, so that a scan finds the next candidate that may fit without passing the others.
// A parked candidate is not moved to the next event with the others: it remembers the moves it
// missed, and takes the last of them when it is visited again.
//
// The order is (first key, second key or 0 without a second rule, continuation first, later
// insertion first). It is the order the list's walk gives as long as no two keys that can meet
// differ by the tolerance or less without being equal, which candidate_index_open checks over
// every activity before it chooses the index, and, in a run that splits, admit_keys over every
// continuation segment made while the loop runs (key_spacing.h).
//
// REORDER takes every candidate that ties with the one before it out and inserts it again at the
// front of its tie group, except behind a continuation: on the list, kept in key order, that
// reverses every group of equal keys but the continuations (which the list keeps first among
// equal keys, in their order). The index does it for all groups at once by reading the groups of
// other candidates the other way (reverse_ties): the trees keep their order, a scan visits such
// a group from its other end, and a node inserted while the groups are read reversed gets a
// number below every other, so that it still comes first in its group.
//
// Moving a parked candidate late is exact because a move retimes to the first work time at or
// after the event (rcs_retime), which only a later move can change: after moves to v1, ...,
// vk the start is that of the move to the latest of them alone. So a parked candidate's start is
// either the one it parked with (no move since) or the first work time of its calendar at or
// after the latest move; the earliest start among them is kept per calendar. A move before the
// latest one (start-to-start lags release successors between two events) leaves those alone,
// and retimes at once the candidates parked since the latest move whose start it passes
// (move_parked_back), as the list retimes every candidate. A candidate parked with a start
// after the last move (its first window's start, candidate_parking.h) keeps it until a move
// passes it: the moves retime only a start before them. A candidate that holds some of its
// requirements keeps its start, and the windows of those still open move to the first work time
// after the event in the same way (it parks only when they run on its own calendar).
//
// In a run where summary tasks hold resources of their own (summary_holdings.h) the parked
// children are also watched per summary above them (holder_watch.h), so that a scan can find,
// for a running summary that a failed child trial would extend to the loop's time, the first due
// child whose trial does it on the list (holder_catch_up.h).
//
// A candidate that holds part of its requirements keeps its start, which the list's scans give
// as its earliest start after a failed trial (or when they pass it), and a move the first work
// time of its open windows: the index keeps the held starts apart (`held_`) for the first, and
// such a node in its calendar group for the second. Its gate tells only at a scan whose time is
// where its windows start: when the loop's time goes back before the last move (or before the
// time it parked at), every such node is put back among those visited (wake_held_behind).
//
// Where a skipped key update gives continuations keys of their own (continuation_keys.h), the
// candidates are sorted again as the list's walk sorts them (rcs_reorder_candidates) without
// leaving the index when each continuation that moves goes to later keys, not past another's old
// ones (sort_again): the walk leaves it in its place, now behind the candidates after it whose
// keys lie below its new ones, and inserts each of those again first among its equal keys, in
// their order, which turns their tie groups round (the continuations' too). Only those nodes and
// the continuations move: each is unparked, caught up, and put back first of its group.
//
// A candidate that places its requirements one by one (INDEPENDENTALLOC) parks on each of them:
// its node goes into the first one's tree and a shadow node, with the same keys, into each
// other's, so that a scan finds it as soon as any of them may fit; the scan gets the node itself
// and the shadows go when the node leaves its tree.
//
// Invariants:
//  (1) every candidate is in exactly one tree: the visited tree (resource 0) or the tree of the
//      resource it is parked on; its shadows, only while it is parked, each in the tree of another
//      resource;
//  (2) each tree is a binary search tree in the order above and a heap in the nodes'
//      priorities; a node's `least` is the smallest `amount` in its subtree (the visited tree's
//      amounts are -DBL_MAX, which every gate passes), its `least_delay_key` the smallest
//      delay key, its `least_visit_key` the smallest visit key (a node's delay key, or for a
//      parked node the earlier time at which it asked to be visited again, candidate_parking.h);
//  (3) a parked node with `moves_seen` below `moves_` missed moves; its activity's start is not
//      yet retimed to `last_move_` (catch_up does it);
//  (4) `parked_since_move_` holds (start, node) of the parked nodes that missed no move, and each
//      calendar group counts its parked nodes, those that missed no move, and the start the
//      others have once caught up; a node parked with a start after the last move is in no
//      group but in `ahead_` until a move passes its start, which a move to a time at or before
//      it leaves alone (as on the list), and then joins its group as one that missed the move;
//  (5) `held_` holds (start, node) of every parked node whose activity holds part of its
//      requirements, and `held_windows_` is at least the time where each one's windows start.
//  (6) with key spacing kept, `node_of_` gives the node of every candidate's activity (0 for an
//      activity that is not one).
//
// Called only on the module thread.
#pragma once

#include <cfloat>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/holder_watch.h"
#include "engine/key_spacing.h"
#include "engine/refill_watch.h"

namespace zep {

struct CalendarDefinition;
struct ProjectContext;
struct SchedulerState;

class CandidateIndex {
 public:
  explicit CandidateIndex(int32_t resource_count);

  bool empty() const { return count_ == 0; }

  // Keeps the keys of the records, for a run that splits (key_spacing.h).
  void keep_spacing(std::unique_ptr<KeySpacing> spacing) { spacing_ = std::move(spacing); }

  // Gives the keys it keeps to the index that takes its place (null when it keeps none).
  std::unique_ptr<KeySpacing> take_spacing() { return std::move(spacing_); }

  // Whether a continuation segment's keys keep the order exact (taken in when they do); true
  // when no spacing is kept.
  bool admit_keys(double first, double second) { return spacing_ == nullptr || spacing_->admit({first, second}); }

  // Takes activity `activity` in as a candidate to visit, with its keys and its delay key (the
  // latest start before its trials may end the run, DBL_MAX none).
  void insert(int32_t activity, double first, double second, bool continuation, const CalendarDefinition* calendar,
              double delay_key);

  // The smallest delay key among the candidates, DBL_MAX without any.
  double least_delay_key() const;

  // Watches the parked children of holding summaries from now on (the run has some; REORDER
  // does not reverse the ties then).
  void watch_holders();
  bool watches_holders() const { return holders_ != nullptr; }

  // Watches parked node `node` under the summaries `holders` above its activity.
  void watch(int32_t node, const std::vector<int32_t>& holders) {
    if (holders_ != nullptr) holders_->watch(node, holders);
  }

  // For every summary with watched (parked) children that `wanted` names, in ascending record
  // number, its first parked child in the scans' order that is due at the loop's time (each one
  // passed caught up), when there is one: (summary, node).
  std::vector<std::pair<int32_t, int32_t>> due_under_holders(ProjectContext* context, const SchedulerState* state,
                                                             const std::function<bool(int32_t)>& wanted);

  // Unparks the parked children under `holder` in order up to and with the first one due at the
  // loop's time, so that the scan tries that one at its turn.
  void wake_under(ProjectContext* context, const SchedulerState* state, int32_t holder);

  // The place of a node in the scans' order while no tie group is read reversed (REORDER is
  // off): places compare as the nodes do, and stay valid while the node is in the index.
  struct ScanPlace {
    double first;
    double second;
    bool plain;       // not a continuation: after the continuations of its keys
    int64_t reverse;  // minus the node's number: a later insertion comes first
    bool operator<(const ScanPlace& y) const {
      if (first != y.first) return first < y.first;
      if (second != y.second) return second < y.second;
      if (plain != y.plain) return !plain;
      return reverse < y.reverse;
    }
  };
  ScanPlace scan_place(int32_t node) const {
    const Node& n = nodes_[static_cast<size_t>(node)];
    return ScanPlace{n.first, n.second, !n.continuation, -n.number};
  }

  // REORDER's pass over the candidates: every tie group is visited the other way from now on.
  void reverse_ties() { ties_reversed_ = !ties_reversed_; }

  // The new keys of a continuation that may be a candidate.
  struct NewKeys {
    int32_t activity;
    double first;
    double second;
  };

  // The candidates sorted again as the list's walk sorts them (rcs_reorder_candidates, with
  // REORDER when `reorder`) after the keys of the continuations in `changed` changed, those that
  // are candidates moving each to later keys, apart from the others' and not past another's old
  // keys; false, and no node moved, when they do not (or when their keys come too close to
  // others', key_spacing.h).
  bool sort_again(ProjectContext* context, const std::vector<NewKeys>& changed, bool reorder);

  // The next node after node `after` (0: from the start) that a scan at the loop's time must
  // visit: any node of the visited tree, or a parked one whose amount may fit its resource's
  // gate level or whose delay key the loop's time has reached; 0 when there is none.
  int32_t next_to_visit(ProjectContext* context, const SchedulerState* state, int32_t after);

  // The next node of the visited tree after node `after` (0: from the start), passing every parked
  // node; 0 when there is none.
  int32_t next_visited(int32_t after) const { return next_in(roots_[0], after, Gate{0.0, 0.0, -DBL_MAX}); }

  int32_t activity_of(int32_t node) const { return nodes_[static_cast<size_t>(node)].activity; }
  bool parked(int32_t node) const { return nodes_[static_cast<size_t>(node)].resource != 0; }

  // The requirements of the candidates on consumables, for the next refill (refill_watch.h):
  // the callers that add and remove candidates keep it.
  RefillWatch* refills() { return &refills_; }

  // Gives a node's activity the start of the moves it missed (invariant (3)).
  void catch_up(ProjectContext* context, int32_t node);

  // Parks a node (whose activity starts at `start`, caught up) on a requirement, to be visited
  // again once the loop's time reaches `visit_by` or its delay key, whatever the levels.
  void park(int32_t node, int32_t resource, double amount, double start, double visit_by);

  // The same for a node whose activity holds part of its requirements and keeps its start
  // `start`; the windows of the others start at `windows` (the loop's time).
  void park_held(int32_t node, int32_t resource, double amount, double start, double windows, double visit_by);

  // Puts every parked node whose activity holds part of its requirements back among those
  // visited when the loop's time `now` lies before where its windows start (invariant (5)).
  void wake_held_behind(ProjectContext* context, double now);

  // Parks a node whose activity starts at `start`, after the last move, on a requirement, to be
  // visited again once the loop's time reaches `visit_by` or its delay key, whatever the levels:
  // it keeps that start until a move passes it.
  void park_ahead(int32_t node, int32_t resource, double amount, double start, double visit_by);

  // Parks a parked node on one more requirement too (a shadow in that resource's tree).
  void park_also(int32_t node, int32_t resource, double amount);

  // Puts a node back among those visited, caught up first.
  void unpark(ProjectContext* context, int32_t node);

  // Takes a node out: its activity leaves the candidates. The node still compares in the order
  // (as `after` of next_to_visit) until release gives it back.
  void remove(int32_t node);
  void release(int32_t node) { free_.push_back(node); }

  // Calls visit(activity) for every visited node, in order.
  template <typename Visit>
  void for_each_visited(Visit visit) const {
    walk(roots_[0], visit);
  }

  // The move of every parked node to `time` (when later), done for all at once; gives the
  // earliest time a parked node may be tried after it: its start, or for one that holds part of
  // its requirements where its windows now start. REQUIRES: time >= last_move().
  double move_parked(ProjectContext* context, double time);

  // The move of the parked nodes to `time`, before the last move: those parked since the last
  // move, and those ahead of it, whose start it passes are retimed at once; gives what
  // move_parked gives. REQUIRES: time < last_move().
  double move_parked_back(ProjectContext* context, double time);

  // The latest move so far, -DBL_MAX before the first.
  double last_move() const { return last_move_; }

  // The earliest start among the parked nodes, DBL_MAX without any: a scan's view, in which a
  // node that holds part of its requirements counts with the start it keeps.
  double parked_earliest() const;

  // Every candidate in order, each parked one caught up.
  std::vector<int32_t> all_in_order(ProjectContext* context);

 private:
  struct Node {
    double first;
    double second;
    int64_t number;
    double amount;  // on `resource` when parked; -DBL_MAX when visited
    double least;   // smallest amount in the subtree
    double delay_key;
    double least_delay_key;  // smallest delay key in the subtree
    double visit_key;        // the delay key, or the earlier time the parked node gave to be visited
    double least_visit_key;  // smallest visit key in the subtree
    const CalendarDefinition* calendar;
    int32_t activity;
    int32_t resource;  // 0 visited
    int32_t left;
    int32_t right;
    uint32_t priority;
    int32_t group;  // calendar group, when parked and not ahead
    bool ahead;     // parked with a start after the last move, in ahead_ instead of a group
    bool held;      // its activity holds part of its requirements: in held_ too
    std::multimap<double, int32_t>::iterator held_at;     // valid while held
    std::multimap<double, int32_t>::iterator ahead_at;    // valid while ahead
    int64_t moves_seen;                                   // `moves` when parked
    std::multimap<double, int32_t>::iterator since_move;  // valid while moves_seen == moves_
    int32_t shadow_of;                                    // the node a shadow stands for, 0 for a node of its own
    int32_t shadows;  // the first shadow of a node, the next one of a shadow; 0 none
    bool continuation;
  };
  struct Group {
    const CalendarDefinition* calendar;
    int64_t parked;  // parked nodes of the calendar
    int64_t recent;  // of them parked since the last move; the others missed it
    double start;    // the start of those that missed it: first work time at or after the last move
  };

  // What a scan's next node must pass: its amount may fit `gate`, or its visit key is `due` or
  // earlier.
  struct Gate {
    double eps;
    double gate;
    double due;
    bool wanted(double amount, double visit_key) const;
  };

  static bool group_before(const Node& x, const Node& y);
  static bool same_group(const Node& x, const Node& y);
  bool before(const Node& x, const Node& y) const;                                  // the trees' order
  bool visits_before(const Node& x, const Node& y) const;                           // the scans' order
  bool reversed(const Node& n) const { return ties_reversed_ && !n.continuation; }  // n's group read backward
  void update(int32_t t);
  void split(int32_t t, int32_t key, int32_t* low, int32_t* high);
  int32_t merge(int32_t low, int32_t high);
  int32_t tree_insert(int32_t t, int32_t x);
  int32_t tree_erase(int32_t t, int32_t x);
  template <typename Past>
  int32_t first_where(int32_t t, const Past& past, const Gate& g) const;
  template <typename Within>
  int32_t last_where(int32_t t, const Within& within, const Gate& g) const;
  int32_t next_in(int32_t t, int32_t after, const Gate& g) const;
  void take_out(int32_t node);
  void drop_shadows(int32_t node);
  int32_t next_of_all(int32_t after) const;  // the next node of any tree in the scans' order
  // Whether the nodes of one tie group that a moving continuation passes (`group`, in the scans'
  // order, sort_again) must be put back in the walk's turned order, which neither their places
  // nor REORDER's turn gives them. They are the whole group but for the continuations of the
  // moving one's old keys, where those in front of it stay behind them; one alone keeps its
  // place, and REORDER turns the groups of the others itself.
  bool turns(const Node& moving, const std::vector<int32_t>& group, bool reorder) const;
  // Takes a node out, caught up, and puts it back among those visited with keys `keys`, first
  // of its tie group in the scans' order.
  void put_first(ProjectContext* context, int32_t node, const KeyPair& keys);
  int32_t new_node();
  void put_in(int32_t node, int32_t resource, double amount);
  // Parks a node on a requirement with its visit key; one parked on it already stays in place.
  void set_parking(int32_t node, int32_t resource, double amount, double visit_by);
  void refresh_path(int32_t t, int32_t x);  // the subtree sums from tree t down to node x
  bool recent(const Node& n) const { return n.moves_seen == moves_; }
  bool due_now(ProjectContext* context, const SchedulerState* state, int32_t node) const;  // its start has come
  void leave_group(int32_t node);
  int32_t group_of(const CalendarDefinition* calendar);
  double moved_earliest() const;  // parked_earliest without the starts held_ keeps
  double move_now(ProjectContext* context, int32_t node, double time);  // one node: its earliest try
  template <typename Visit>
  void walk(int32_t t, Visit& visit) const {
    for (; t != 0; t = nodes_[static_cast<size_t>(t)].right) {
      walk(nodes_[static_cast<size_t>(t)].left, visit);
      visit(nodes_[static_cast<size_t>(t)].activity);
    }
  }

  std::unique_ptr<KeySpacing> spacing_;
  std::unique_ptr<HolderWatch> holders_;
  RefillWatch refills_;
  std::vector<Node> nodes_;  // [0] is the empty tree
  std::vector<int32_t> free_;
  std::vector<int32_t> node_of_;       // [activity] its node, 0 none; kept only with spacing_ (sort_again)
  std::vector<int32_t> roots_;         // [resource], 0 the visited tree
  std::vector<int32_t> busy_;          // resources with parked nodes
  std::vector<int32_t> busy_place_;    // [resource] its place in busy_ + 1, 0 none
  std::vector<int32_t> parked_count_;  // [resource]
  std::vector<Group> groups_;
  std::unordered_map<const CalendarDefinition*, int32_t> group_index_;
  std::multimap<double, int32_t> parked_since_move_;
  std::multimap<double, int32_t> ahead_;  // (start, node) of the parked nodes no move has reached
  std::multimap<double, int32_t> held_;   // (kept start, node) of the parked nodes holding part
  double held_windows_ = -DBL_MAX;
  int64_t admitted_ = 0;
  int64_t lowest_ = 0;  // the number of the last node inserted while ties are reversed
  bool ties_reversed_ = false;
  int64_t moves_ = 0;
  double last_move_ = -DBL_MAX;
  int64_t count_ = 0;
  uint32_t random_ = 0x9E3779B9u;
};

// The index for this run's main phase, or null when the run keeps the linked list: options
// that reorder the candidates by new keys or walk them at every event (key updates only until
// they are settled, SchedulerState.keys_settled), summary tasks with resources of their own
// where the holder watch is not known to be exact (see candidate_index_open), fall-backs that
// make a failed trial uncertain, or keys too close to order exactly. Candidates already on the list stay there
// (rcs_candidates_to_index moves them).
// Backward lags may place activities before the loop's time, but the loop's time and its moves
// still only grow; a move that went back would end the index (rcs_move_candidates).
std::unique_ptr<CandidateIndex> candidate_index_open(ProjectContext* context, const SchedulerState* state);

}  // namespace zep
