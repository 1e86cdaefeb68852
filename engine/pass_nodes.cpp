// Implements the compact node array of the critical-path pass (see pass_nodes.h).
//
// Uses only services reached through the service root.
#include "engine/pass_nodes.h"

#include <cstdint>
#include <new>

#include "base/windowed_array.h"
#include "qor/host_calls.h"

namespace zep {
namespace {

constexpr uint32_t kRecordOnly = ACT_REQ_SCHEDULES | ACT_HAS_SPANNING;
constexpr int32_t kLinkLoadsAhead = 32;

}  // namespace

// The compact array is worth its copy only while the records are in memory (a spilled array
// keeps the memory figure for its windows) and larger than the nodes: records that hold the base
// block alone are denser than the nodes, and the array beside them would more than double the
// memory the pass holds. A resource-constrained run keeps to the records as well: its passes are
// a small part of the run, while the array would be its peak (192 bytes per activity beside the
// records, the links and the requirements).
bool pass_nodes_possible(const ProjectContext* context) {
  const WindowedArray* records = context->activities;
  if (context->project_var_count > 0 || records == nullptr || (records->flags & WA_RESIDENT) == 0) return false;
  if (context->options->embedded_mode != 0 || context->resource_scheduling) return false;  // invariant (2)
  int32_t held = activity_held_bytes(records, context->activity_layout.carried_size);
  if (held <= static_cast<int32_t>(sizeof(PassNode))) return false;
  return records->count == context->activity_count;
}

namespace {

int64_t compact_bytes(const ProjectContext* context) {
  return (static_cast<int64_t>(context->activity_count) + 1) * static_cast<int64_t>(sizeof(PassNode)) +
         static_cast<int64_t>(alignof(PassNode));  // room to align the first node
}

void free_block(void* block) { host_pool_free(qor_module_root->main_pool, block, 0, 0); }

// A new block for the array when it fits in the memory the host reports as free.
void* allocate_block(const ProjectContext* context) {
  int64_t bytes = compact_bytes(context);
  if (bytes > host_memory_available(qor_module_root->procedure_pool)) return nullptr;
  void* block = host_pool_allocate(qor_module_root->main_pool, bytes, 0);
  // the gather writes every node: the pages come in one call instead of a fault each
  if (block != nullptr) host_memory_prepare(block, bytes);
  return block;
}

// The kept array, taken out of the context: null when there is none or it has another size
// (then it is freed).
void* take_kept_block(ProjectContext* context) {
  void* block = context->kept_pass_nodes;
  context->kept_pass_nodes = nullptr;
  if (block != nullptr && context->kept_pass_node_count != context->activity_count) {
    free_block(block);
    return nullptr;
  }
  return block;
}

PassNode* first_aligned_node(void* block) {
  auto address = reinterpret_cast<uintptr_t>(block);
  uintptr_t aligned = (address + alignof(PassNode) - 1) & ~static_cast<uintptr_t>(alignof(PassNode) - 1);
  return reinterpret_cast<PassNode*>(aligned);
}

// Whether the records hold the block at `block_offset` (record_access.h). A block they do not
// hold reads as zero in the node, as in a record that holds it for a feature not in use.
bool block_held(const ProjectContext* context, int32_t block_offset) {
  return activities_hold(context->activities, context->activity_layout.carried_size, block_offset);
}

bool progress_held(const ProjectContext* context) { return block_held(context, ACT_PROGRESS_BLOCK); }

void node_from_record(const ActivityRecord& r, bool align, bool progress, PassNode* n) {
  n->early_start = r.early_start;
  n->ind_early_start = r.ind_early_start;
  n->duration = r.duration;
  n->effective_duration = r.effective_duration;
  n->pending_predecessors = r.pending_predecessors;
  n->flags = r.flags;
  n->milestone_flags = r.milestone_flags;
  n->first_successor_link = r.first_successor_link;
  n->early_finish = r.early_finish;
  n->ind_early_finish = r.ind_early_finish;
  n->late_start = r.late_start;
  n->late_finish = r.late_finish;
  n->ind_late_start = r.ind_late_start;
  n->ind_late_finish = r.ind_late_finish;
  n->calendar = r.calendar;
  n->processed_link = r.processed_link;
  n->progress_block.actual_start = progress ? r.progress_block.actual_start : 0.0;
  n->progress_block.actual_finish = progress ? r.progress_block.actual_finish : 0.0;
  n->align_block.start_bound = align ? r.align_block.start_bound : 0.0;
  n->align_block.finish_bound = align ? r.align_block.finish_bound : 0.0;
}

// The fields the steps change; the others (durations, links, calendar, bounds) they only read.
void record_from_node(const PassNode& n, bool progress, ActivityRecord* r) {
  r->pending_predecessors = n.pending_predecessors;
  r->processed_link = n.processed_link;
  r->flags = n.flags;
  r->milestone_flags = n.milestone_flags;
  r->early_start = n.early_start;
  r->early_finish = n.early_finish;
  r->late_start = n.late_start;
  r->late_finish = n.late_finish;
  r->ind_early_start = n.ind_early_start;
  r->ind_early_finish = n.ind_early_finish;
  r->ind_late_start = n.ind_late_start;
  r->ind_late_finish = n.ind_late_finish;
  if (!progress) return;
  r->progress_block.actual_start = n.progress_block.actual_start;
  r->progress_block.actual_finish = n.progress_block.actual_finish;
}

// The node's own successor list (kHeldSuccessors links at most, else -1 for the list walk).
void hold_successors(ProjectContext* context, PassNode* n) {
  int32_t held = 0;
  for (int32_t l = n->first_successor_link; l != 0; ++held) {
    if (held == kHeldSuccessors) {
      n->held_successors = -1;
      return;
    }
    PrecedenceLink link = link_load(context, l);
    n->successors[held].successor = link.successor;
    n->successors[held].link = link.lag_flags == 0 ? 0 : l;
    l = link.next_successor_link;
  }
  n->held_successors = held;
}

// Fills the nodes' fields from the records. Returns false when a record needs the record way
// (invariant (2)); *same_lists turns false when a node's successor list starts elsewhere.
bool fill_from_records(ProjectContext* context, PassNode* nodes, bool reused, bool* same_lists) {
  if (!reused) new (&nodes[0]) PassNode{};
  bool align = block_held(context, ACT_ALIGN_BLOCK);
  bool progress = progress_held(context);
  for (int32_t i = 1; i <= context->activity_count; ++i) {
    const ActivityRecord* record = activity_get(context, i, RECORD_READ);
    if ((record->flags & kRecordOnly) != 0) return false;
    PassNode* node = reused ? &nodes[i] : new (&nodes[i]) PassNode;
    if (reused && node->first_successor_link != record->first_successor_link) *same_lists = false;
    node_from_record(*record, align, progress, node);
  }
  return true;
}

// The links of consecutive activities lie anywhere: their loads are started a few nodes ahead.
void hold_all_successors(ProjectContext* context, PassNode* nodes) {
  for (int32_t i = 1; i <= context->activity_count; ++i) {
    if (i + kLinkLoadsAhead <= context->activity_count) {
      prefetch_link(context, nodes[i + kLinkLoadsAhead].first_successor_link);
    }
    hold_successors(context, &nodes[i]);
  }
}

}  // namespace

PassNodeArray pass_nodes_gather(ProjectContext* context) {
  void* kept = take_kept_block(context);
  if (!pass_nodes_possible(context)) {
    if (kept != nullptr) free_block(kept);
    return PassNodeArray{nullptr, nullptr};
  }
  void* block = kept != nullptr ? kept : allocate_block(context);
  if (block == nullptr) return PassNodeArray{nullptr, nullptr};  // the record way needs no more memory
  PassNode* nodes = first_aligned_node(block);
  bool same_lists = kept != nullptr && context->kept_pass_link_count == windowed_array_count(context->links);
  if (!fill_from_records(context, nodes, kept != nullptr, &same_lists)) {
    free_block(block);
    return PassNodeArray{nullptr, nullptr};
  }
  if (!same_lists) hold_all_successors(context, nodes);
  return PassNodeArray{block, nodes};
}

void pass_nodes_write_back(ProjectContext* context, PassNodeArray array, bool keep) {
  bool progress = progress_held(context);
  for (int32_t i = 1; i <= context->activity_count; ++i) {
    record_from_node(array.nodes[i], progress, activity_get(context, i, RECORD_MODIFY));
  }
  if (!keep) {
    free_block(array.block);
    return;
  }
  pass_nodes_release_kept(context);
  context->kept_pass_nodes = array.block;
  context->kept_pass_node_count = context->activity_count;
  context->kept_pass_link_count = windowed_array_count(context->links);
}

void pass_nodes_release_kept(ProjectContext* context) {
  if (context->kept_pass_nodes == nullptr) return;
  free_block(context->kept_pass_nodes);
  context->kept_pass_nodes = nullptr;
}

}  // namespace zep
