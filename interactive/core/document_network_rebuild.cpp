// Implements the removal of what a resource-constrained pass appended to the network (see
// project_document.h): the segment records of split activities and the links that tie them to
// their activities.
//
// When the scheduler splits activity A at segment S, it moves A's successor links to S (their
// predecessor becomes S), keeps A's start-type lag links on A, and puts a new link A -> S first
// on A's list; with a project tree S becomes A's next sibling under A's parent. The rebuild
// undoes exactly this, segment by segment along A's chain, so that A has its own links and tree
// place again; then both arrays are cut back to the document's activities and links. A split
// task whose requirements carry schedules of their own had them cut to its first segment's work
// by the pass: its requirement list is read again from its values, so the next pass schedules
// the whole work again.
//
// Invariants afterwards: the activity array holds elements 0..ProjectDocument.activity_count and
// the link array 0..ProjectDocument.link_count; every link of an activity's successor list names
// that activity as its predecessor; the predecessor counts are those of the lists.
//
// Uses only services reached through the service root. Called only on the module thread.
#include <algorithm>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "base/windowed_array.h"
#include "input/activity_record.h"
#include "input/precedence_links.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "interactive/core/document_records.h"
#include "interactive/core/document_windows.h"
#include "interactive/core/project_document.h"
#include "interactive/core/zq_exit.h"

namespace zq {
namespace {

using zep::ActivityRecord;
using zep::PrecedenceLink;
using zep::ProjectContext;

// Records are copied in and out: an element address is valid only until the next access. The
// copies take the bytes the records hold (document_records.h).
ActivityRecord activity_load(const ProjectDocument* self, int32_t index) {
  ProjectContext* c = self->context;
  const ActivityRecord* record = zep::activity_at(c->activities, index, zep::RECORD_READ);
  if (record == nullptr) zq_exit(c, zep::EXIT_INTERNAL);
  ActivityRecord copy;
  document_record_load(self, record, &copy);
  return copy;
}

void activity_store(const ProjectDocument* self, int32_t index, const ActivityRecord& record) {
  ProjectContext* c = self->context;
  ActivityRecord* target = zep::activity_at(c->activities, index, zep::RECORD_MODIFY);
  if (target == nullptr) zq_exit(c, zep::EXIT_INTERNAL);
  document_record_store(self, record, target);
}

PrecedenceLink* link_modify(ProjectContext* c, int32_t index) {
  PrecedenceLink* link = zep::link_at(c->links, index, zep::RECORD_MODIFY);
  if (link == nullptr) zq_exit(c, zep::EXIT_INTERNAL);
  return link;
}

// The last link of the successor list that starts at `head` (0 for an empty list).
int32_t last_link(ProjectContext* c, int32_t head) {
  int32_t last = 0;
  for (int32_t l = head; l != 0; l = link_modify(c, l)->next_successor_link) last = l;
  return last;
}

// The activity's list without its first link (the one to the segment): the segment's list,
// then the rest of the activity's own.
void links_take_back(ProjectContext* c, ActivityRecord* a, const ActivityRecord& segment) {
  int32_t rest = a->first_successor_link != 0 ? link_modify(c, a->first_successor_link)->next_successor_link : 0;
  if (segment.first_successor_link == 0) {
    a->first_successor_link = rest;
    return;
  }
  link_modify(c, last_link(c, segment.first_successor_link))->next_successor_link = rest;
  a->first_successor_link = segment.first_successor_link;
}

// The segment was placed right after the activity under the activity's parent.
void tree_take_back(const ProjectDocument* self, ActivityRecord* a, const ActivityRecord& segment) {
  int32_t parent = segment.tree_block.parent;
  if (parent > 0) {
    ActivityRecord p = activity_load(self, parent);
    p.tree_block.child_count -= 1;
    activity_store(self, parent, p);
  }
  a->tree_block.next_sibling = segment.tree_block.next_sibling;
}

// Every link of the list names the activity as its predecessor; the count follows the list.
void links_own(ProjectContext* c, int32_t index, ActivityRecord* a) {
  int32_t count = 0;
  for (int32_t l = a->first_successor_link; l != 0; ++count) {
    PrecedenceLink* link = link_modify(c, l);
    link->predecessor = index;
    l = link->next_successor_link;
  }
  a->successor_count = count;
}

void segments_take_back(ProjectDocument* self, int32_t index) {
  ProjectContext* c = self->context;
  ActivityRecord a = activity_load(self, index);
  if (a.split_block.last_segment <= self->activity_count) return;
  bool tree = c->project_var_count > 0;
  for (int32_t s = a.split_block.last_segment; s > self->activity_count;) {
    ActivityRecord segment = activity_load(self, s);
    links_take_back(c, &a, segment);
    if (tree) tree_take_back(self, &a, segment);
    s = segment.split_block.last_segment;
  }
  links_own(c, index, &a);
  activity_store(self, index, a);
}

// The split state of a record as the input leaves it: the activity is whole again, so no writer
// may take it for a split one.
void split_state_reset(ProjectContext* c, ActivityRecord* a) {
  a->pending_predecessors = 0;
  a->flags &= ~zep::ACT_SPLIT;
  zep::SplitBlock& split = a->split_block;
  split.duration_left = zep::MISSING_VALUE;
  split.origin = split.last_segment = split.segment_no = 0;
  if (c->maxnsegmt_var_count == 0) split.splits_left = -1;
  if (c->minsegmtdur_var_count == 0) split.min_segment = zep::MISSING_VALUE;
}

void check(ProjectContext* c, int32_t status) {
  if (status != zep::EXIT_OK) zq_exit(c, status);
}

// Replaces *array by a new array with its capacity and growth holding its elements 0..last.
void array_cut(ProjectContext* c, zep::WindowedArray** array, int32_t last) {
  zep::WindowedArray* old = *array;
  zep::WindowedArray* cut = nullptr;
  int64_t budget = static_cast<int64_t>(old->capacity) * old->element_size;
  check(c, zep::windowed_array_create(&cut, &budget, old->element_size));
  cut->grow_in_memory = old->grow_in_memory;
  cut->grow_increment = old->grow_increment;
  check(c, zep::windowed_array_fill_field(cut, last, nullptr, 0, 0));
  check(c, zep::windowed_array_copy_field(old, cut, old->element_size, 0, 0, last));
  check(c, zep::windowed_array_destroy(&old));
  *array = cut;
}

}  // namespace

void document_rebuild_network(ProjectDocument* self) {
  ProjectContext* c = self->context;
  const int32_t n = self->activity_count;
  for (int32_t i = 1; i <= n; ++i) segments_take_back(self, i);
  for (int32_t i = 1; i <= n; ++i) {
    ActivityRecord a = activity_load(self, i);
    bool split = (a.flags & zep::ACT_SPLIT) != 0 || a.split_block.last_segment > 0;
    bool cut = split && c->req_schedules && (a.flags & zep::ACT_REQ_SCHEDULES) != 0;
    split_state_reset(c, &a);
    activity_store(self, i, a);
    if (cut) document_restore_requirements(self, i);  // the split cut its requirements to a segment
  }
  document_windows_call(self, &WindowClass::hide_segment_bars);
  array_cut(c, &c->activities, n);
  c->reader.activities = c->activities;
  c->activity_count = c->activity_record_count = n;
  if (c->links != nullptr) {
    array_cut(c, &c->links, self->link_count);
    c->reader.links = c->links;
  }
  self->activities = zep::activity_at(c->activities, 0, zep::RECORD_READ);
  self->activities_again = self->activities;
  self->links = c->links != nullptr ? zep::link_at(c->links, 0, zep::RECORD_READ) : nullptr;
  self->links_again = self->links;
  check(c, zep::network_count_predecessors(&c->reader));
}

void document_network_settle(ProjectDocument* self) {
  ProjectContext* c = self->context;
  if (self->segments_present || zep::windowed_array_count(c->activities) > self->activity_count ||
      c->activity_count > self->activity_count)
    document_rebuild_network(self);
  self->segments_present = 0;
}

}  // namespace zq
