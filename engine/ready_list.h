// The ready list of the forward sweep: the activities whose predecessors are all released and
// that are eligible, visited sweep after sweep until each is released.
//
// The list is singly linked through ActivityRecord.pending_predecessors, which counts the
// unreleased predecessors until the count reaches 0 and from then on holds the next element of
// the list (0 = end). The sweep cursor lives in the context: ProjectContext.ready_next is the
// next element to visit, ProjectContext.ready_prev the element before it (0: the head).
//
// Invariants:
//  (1) an activity is on the list from the moment its count reaches 0 (and it is eligible)
//      until it is released; a released activity's field is 0;
//  (2) an insertion goes right after ready_prev and becomes ready_prev, so the sweep in progress
//      does not visit it: it is visited in the next sweep;
//  (3) ready_changed is set by every insertion and every release.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct ProjectContext;

// The functions taking `nodes` reach the activities as records or as compact pass nodes
// (engine/pass_nodes.h); the others work on the records.

// Pushes activity `index` at the head of the list; `node` is its node (a record in the window).
template <class Node>
void ready_list_push(ProjectContext* context, int32_t index, Node* node);

// Inserts activity `index` after ready_prev (or at the head) and makes it ready_prev.
template <class Nodes>
void ready_list_insert(const Nodes& nodes, int32_t index);
void ready_list_insert(ProjectContext* context, int32_t index);

// Takes out the element between ready_prev and ready_next: the one just visited.
template <class Nodes>
void ready_list_unlink(const Nodes& nodes);

}  // namespace zep
