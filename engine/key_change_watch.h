// Under SHOWFLOAT with progress, whether a key update from the latest finish of the last one
// would change keys that the records not yet placed read, for the loops that count the keys again
// only when they would (key_update.h, rcs_keys_follow_latest_finish: the kept-up forward pass of
// start_propagation.h and rcs_update_keys_unless_latest_stays).
//
// Under SHOWFLOAT every record not yet finished, placed or not, takes its keys from its
// successors' keys and the latest finish (key_update.cpp, set_keys), and a finished one keeps
// those of its own window (rcs_loop.cpp, finish). The backward pass sets each record after its
// successors over links not yet released, but a placed record reads also successors over links
// its start released, which the pass may reach after it: such a record keeps keys counted from
// what those successors had before the pass. So a pass from the same latest finish changes keys
// where, and only where, a record's keys differ from what its successors' keys as they stand give
// it (in any order of the pass: where none differs, each record reads the same values): a placed
// record whose successor's keys moved after it in the last pass, or a predecessor of a record
// that finished with an own window other than the keys it held. Between passes no other key
// moves, and a record not yet placed comes after all its successors in the pass.
//
// Such a change reaches the keys of a record not yet placed only along predecessor links through
// records placed and not finished: a finished record keeps its keys, and one not yet placed is
// read itself. Predecessors of a placed record that are not yet placed exist only with progress
// out of sequence (a record is placed once its links are released), so the walks stay among the
// few tasks under way at TIMENOW and the records placed after them. The placed records are
// checked at each update (keys_stay); a finish is noted when a direct predecessor of the finished
// record is not yet placed. Where no record not yet placed reads a record whose keys would
// change, the keys the loop reads stay as a pass would leave them, now and at every later update
// (links are fixed and records are only ever placed, so such a record finds no new reader; its
// stale keys reach none), and the next pass that runs counts every key again.
//
// Invariant: `finish_moved_` is set when, since the last clear(), a record finished whose own
// window differs from the keys it held and which has a predecessor not yet placed.
//
// Called only on the module thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zep {

struct ActivityRecord;
struct ProjectContext;
struct SchedulerState;

// Whether the loop must watch the keys so: SHOWFLOAT with progress.
bool keys_change_without_latest(const ProjectContext* context);

class KeyChangeWatch {
 public:
  explicit KeyChangeWatch(int32_t activity_count) : seen_(static_cast<size_t>(activity_count) + 1, 0) {}

  // A record finishes: `before` is its record with the keys it held, not yet those of its own
  // window.
  void finishing(ProjectContext* context, const ActivityRecord& before);

  // Whether a key update from the latest finish `latest`, that of the last update, would leave
  // every key that a record not yet placed reads.
  bool keys_stay(ProjectContext* context, const SchedulerState* state, double latest);

  // A key update has counted every key again.
  void clear() { finish_moved_ = false; }

 private:
  bool read_by_unplaced(ProjectContext* context, int32_t activity);

  std::vector<uint32_t> seen_;  // by record: the walk that last reached it
  uint32_t walk_ = 0;
  std::vector<int32_t> todo_;
  bool finish_moved_ = false;
};

}  // namespace zep
