// The project tree of a run with PROJECT variables: its single root, the WBS codes, the levels
// and the ordering values (ES_ASC ... SS_DESC) that the schedule data set writes.
//
// The tree lives in the ProjectTreeBlock of each activity: parent, child count, first child and
// next sibling (a child list starts with the most recently linked child, so it runs in reverse
// order of first appearance), a work link and the level. Every walk is depth-first from
// ProjectContext.tree_root with a stack threaded through the work links.
//
// Invariants:
//  (1) after project_tree_finish (after input) the tree has one root: the only activity
//      without a parent, or an activity added for the purpose (ProjectContext.root_added), which
//      is then the last activity and has every former top-level activity as its child;
//  (2) a WBS code is its parent's code, ".", and the activity's sibling number (0 for the child
//      read first) written with as many digits as the parent's child count has; the root's code
//      is "0"; ProjectContext.wbs_code_length is the longest code;
//  (3) every walk leaves every work link 0;
//  (4) the ordering values number the activities 0, 1, 2, ... in the order of a depth-first walk
//      whose siblings are visited by ascending (or descending) time key.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct ProjectContext;

// One child to be ordered: its time key (a missing time is DBL_MAX) and its index.
struct SortPair {
  double time;
  int32_t activity;
};

// After input (after_input true; the post-input pass, once the activities are classified):
// gives the tree a single root (invariant 1) and, with WBSCODE, makes the WBS codes; when the
// work pool has no room for them, message (224, 225) and WBSCODE goes off.
// After scheduling (after_input false; the batch driver before the output): numbers the levels
// (ProjectContext.max_project_level is the deepest) and, with ESORDER, LSORDER or SSORDER, the
// ordering values; when the work pool has no room for the sort, message (224, 224) and the three
// options and DESCENDING go off.
// Ends the run through zep_exit with 9999 when a record cannot be reached or the sort fails.
// REQUIRES: a PROJECT variable exists; ACT_HAS_PARENT is set on every activity with a parent.
void project_tree_finish(ProjectContext* context, bool after_input);

// Numbers all activities depth-first from the root (invariant 4) by the time key, a double at
// byte `time_position` of each ActivityRecord, and writes each number as a double at byte
// `order_position`. Ties run in ascending index order when ascending, descending otherwise.
// Grows the sort room from the procedure pool when the tree has more children per parent than
// it holds (none: 1016). Ends the run with 9999 when a record cannot be reached or the sort fails.
void project_tree_order(ProjectContext* context, int32_t time_position, int32_t order_position, bool ascending);

// The order of two SortPairs for host_sort_array: time ascending, then index ascending; -1, 0
// or 1.
int32_t sort_pair_compare(const void* a, const void* b);

}  // namespace zep
