// The nodes of a critical-path pass: the activities as the pass steps see them, reached either
// as activity records through the activity array's window (RecordNodes) or as compact copies of
// the fields the steps use, held together in one array indexed like the records
// (CompactNodes).
//
// The pass steps are written once, as templates over the node access, so both ways follow the
// same rules. The compact way exists for speed: the steps reach other activities (successors,
// the ready list) in network order, all over an array of records of up to 504 bytes. A 192-byte node
// puts what the sweeps read and change of a successor in one cache line, holds its own
// successors (so plain links need not be loaded at all), and lets a sweep start loading the
// nodes it visits next while it works on the current one.
//
// Invariants:
//  (1) a compact array is filled from the records before the pass (pass_nodes_gather) and its
//      changes are written back after it (pass_nodes_write_back), before any other code reads
//      the records; PassNode holds every record field the steps read or change;
//  (2) the compact way is taken only without a project tree and without activities that have
//      requirement schedules or spanning requirements (their steps reach the whole record and
//      other arrays), only when the records are larger than the nodes (they hold optional
//      blocks beyond the base block, input/activity_record.h, invariant (2)), and only when the
//      array fits in the memory the host reports as free, and only in a batch run without
//      resource-constrained scheduling (there the array would be the run's peak); the
//      interactive procedure passes over its records, where the gather and the write-back cost
//      what the nodes save (its open and edits of 10^5 tasks take about 5 % less CPU without
//      them, bench/zq_window/RESULTS.md) and the window keeps no block of fresh pages; the
//      record way serves every other run (the records must also be in memory, not spilled);
//  (3) a node's held successors are its successor list, in list order, while the pass runs
//      (the pass changes no links);
//  (4) as for records, index 0 is reserved and 0 means "none" in every list field;
//  (5) a batch run's structural pass leaves its array in the context for the time-constrained
//      pass (ProjectContext.kept_pass_nodes), which refills every field from the records but
//      keeps the held successors when the links are those they were taken from: between the
//      two passes the batch phases rescale lag values but change no list, successor or lag kind.
//      Any other pass gathers afresh, and the kept array is freed by the next gather, by
//      pass_nodes_release_kept or at the exit.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>
#include <type_traits>

#include "base/cache_prefetch.h"
#include "base/windowed_array.h"
#include "input/activity_record.h"
#include "input/link_lags.h"
#include "input/pass_records.h"
#include "input/project_context.h"

namespace zep {

// Successor links a compact node holds itself: a plain link is all that the sweeps need of it
// without loading it.
inline constexpr int32_t kHeldSuccessors = 5;

// The fields of an activity record that the pass steps use, under the records' names, in
// cache lines by use: a node starts a line (the array is aligned so), and the first line holds
// all that a plain link (finish to start, no lag) reads and changes of its successor in either
// sweep.
struct alignas(64) PassNode {
  double early_start;
  double ind_early_start;
  double late_start;
  double ind_late_start;
  double duration;
  int32_t pending_predecessors;
  uint32_t flags;
  uint32_t milestone_flags;
  int32_t first_successor_link;
  int32_t processed_link;
  // the second line: what the node's own steps and lagged links read
  alignas(64) double effective_duration;
  double early_finish;
  double ind_early_finish;
  double late_finish;
  double ind_late_finish;
  const CalendarDefinition* calendar;
  struct {
    double actual_start;
    double actual_finish;
  } progress_block;
  // the third line: bounds that only aligned and fixed activities read, and the successors
  struct {
    double start_bound;
    double finish_bound;
  } align_block;
  int32_t held_successors;  // entries of `successors` in list order; -1: too many, walk the links
  struct {
    int32_t successor;
    int32_t link;  // 0 for a plain link (no lag flags), which the pass need not load
  } successors[kHeldSuccessors];
};
static_assert(sizeof(PassNode) == 192);

// Starts loading precedence link `index` when it lies in the links' window (a hint never moves
// the window).
inline void prefetch_link(const ProjectContext* context, int32_t index) {
  if (const void* link = windowed_array_in_window(context->links, index)) prefetch_line(link);
}

// Calls fn(link) for the links of the successor list that starts at `first`, in list order.
template <class Fn>
void for_each_listed_link(ProjectContext* context, int32_t first, Fn&& fn) {
  for (int32_t l = first; l != 0;) {
    PrecedenceLink link = link_load(context, l);
    l = link.next_successor_link;
    fn(link);
  }
}

// Activity records through the window: an address is valid until the next access.
struct RecordNodes {
  using Node = ActivityRecord;
  ProjectContext* context;
  ActivityRecord* at(int32_t index, int32_t mode) const { return activity_get(context, index, mode); }
  // Calls fn(link) for each successor link of `node`, in list order.
  template <class Fn>
  void for_each_link(const ActivityRecord& node, Fn&& fn) const {
    for_each_listed_link(context, node.first_successor_link, fn);
  }
  // Starts loading what the sweep reaches in the next steps, as CompactNodes does, but a record
  // holds no successors: its links are one more load away. So the hints run three deep along the
  // sweep's order (`next`, then the element after it and the one after that, through `order`):
  // the successors of `next` and the lags of its lagged links (its links were started one step
  // before), the links of the element after it (its record was started one step before) and the
  // record after that one.
  void prefetch_forward(int32_t next) const { prefetch_ahead(next, &ActivityRecord::pending_predecessors); }
  void prefetch_backward(int32_t next) const { prefetch_ahead(next, &ActivityRecord::processed_link); }
  // Hints for an activity that a sweep reaches several steps from now, known from another order
  // than the records' own: its record, and (once that is in) the links its successor list
  // mostly starts with.
  void prefetch_record_of(int32_t index) const {
    if (const ActivityRecord* record = resident(index)) prefetch_record(record);
  }
  void prefetch_links_of(int32_t index) const {
    const ActivityRecord* record = resident(index);
    if (record == nullptr) return;
    for (int32_t k = 0; k < kNearbyLinks && record->first_successor_link > k; ++k) {
      prefetch_link(context, record->first_successor_link - k);
    }
  }

 private:
  static constexpr int32_t kHintedLinks = 8;  // a longer successor list is left to the loads
  static constexpr int32_t kNearbyLinks = 3;

  const ActivityRecord* resident(int32_t index) const {
    return index > 0 ? static_cast<const ActivityRecord*>(windowed_array_in_window(context->activities, index))
                     : nullptr;
  }
  // The three lines a plain link reads and changes of its successor: a 160-byte record starts at
  // a line or in its middle, so it covers at most three lines from its first byte on.
  void prefetch_record(const ActivityRecord* record) const {
    const auto* bytes = reinterpret_cast<const char*>(record);
    prefetch_line(bytes);
    prefetch_line(bytes + 64);
    prefetch_line(bytes + 128);
  }
  void prefetch_successors(const ActivityRecord& record) const {
    int32_t l = record.first_successor_link;
    for (int32_t k = 0; k < kHintedLinks && l != 0; ++k) {
      const auto* link = static_cast<const PrecedenceLink*>(windowed_array_in_window(context->links, l));
      if (link == nullptr) return;
      if (const ActivityRecord* successor = resident(link->successor)) prefetch_record(successor);
      prefetch_link_lag(context->link_lags, *link);
      l = link->next_successor_link;
    }
  }
  void prefetch_ahead(int32_t next, int32_t ActivityRecord::*order) const {
    const ActivityRecord* first = resident(next);
    if (first == nullptr) return;
    prefetch_successors(*first);
    const ActivityRecord* second = resident(first->*order);
    if (second == nullptr) return;
    // the links of one activity mostly lie together, the list running down from its first link
    for (int32_t k = 0; k < kNearbyLinks && second->first_successor_link > k; ++k) {
      prefetch_link(context, second->first_successor_link - k);
    }
    if (const ActivityRecord* third = resident(second->*order)) prefetch_record(third);
  }
};

// The compact array: addresses stay valid for the whole pass.
struct CompactNodes {
  using Node = PassNode;
  ProjectContext* context;
  PassNode* nodes;  // elements 0..activity_count
  PassNode* at(int32_t index, int32_t) const { return nodes + index; }
  // Calls fn(link) for each successor link of `node`, in list order; a plain link held in the
  // node comes as a link with its successor and no lag, which is all it has.
  template <class Fn>
  void for_each_link(const PassNode& node, Fn&& fn) const {
    if (node.held_successors < 0) {
      for_each_listed_link(context, node.first_successor_link, fn);
      return;
    }
    for (int32_t k = 0; k < node.held_successors; ++k) {
      if (node.successors[k].link != 0) {
        fn(link_load(context, node.successors[k].link));
        continue;
      }
      PrecedenceLink plain{};
      plain.successor = node.successors[k].successor;
      fn(plain);
    }
  }
  // Starts loading what the sweep reaches after the current node, so that those loads overlap
  // with its work instead of waiting one after another: `next` is the node it visits next (the
  // ready list's next element, or the processed stack's), whose own node was prefetched one
  // step before; its successors (or its first link) and the node after it are prefetched now.
  void prefetch_forward(int32_t next) const { prefetch_after(next, nodes[next].pending_predecessors); }
  void prefetch_backward(int32_t next) const { prefetch_after(next, nodes[next].processed_link); }

 private:
  void prefetch_after(int32_t next, int32_t after_next) const {
    prefetch_line(nodes + after_next);  // all three lines: the sweep copies the whole node
    prefetch_line(&nodes[after_next].effective_duration);
    prefetch_line(&nodes[after_next].align_block);
    const PassNode& n = nodes[next];
    for (int32_t k = 0; k < n.held_successors; ++k) prefetch_line(nodes + n.successors[k].successor);
    if (n.held_successors < 0) prefetch_link(context, n.first_successor_link);
  }
};

template <class Node>
inline constexpr bool is_record_node = std::is_same_v<Node, ActivityRecord>;

// The requested requirement list of a node with requirement schedules, else -1 (compact nodes
// never have them, invariant (2)).
template <class Node>
int32_t requirement_head_of(const Node& node) {
  if constexpr (is_record_node<Node>) {
    return (node.flags & ACT_REQ_SCHEDULES) != 0 ? node.ressched_block.requested : -1;
  } else {
    return -1;
  }
}

// A compact array: nodes 0..activity_count, aligned to a cache line within the block.
struct PassNodeArray {
  void* block;  // as the pool gave it; null when there is no array
  PassNode* nodes;
};

// Whether the pass may take the compact way (invariant (2)); the record way serves it otherwise.
bool pass_nodes_possible(const ProjectContext* context);

// A compact array of activities 1..activity_count filled from their records, or one without a
// block when the record way must serve the run (invariant (2)). Takes the kept array when there
// is one (invariant (5)): it is reused when it has as many nodes, else freed.
PassNodeArray pass_nodes_gather(ProjectContext* context);

// Writes what a pass changes (times, counts, list links, flags, milestone flags, actual dates)
// back into the records; then keeps the array in the context when `keep` (invariant (5)), else
// frees it.
void pass_nodes_write_back(ProjectContext* context, PassNodeArray array, bool keep);

// Frees the kept array, if any: for a run in which no pass follows the structural one.
void pass_nodes_release_kept(ProjectContext* context);

}  // namespace zep
