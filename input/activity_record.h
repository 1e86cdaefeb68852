// The activity record (`ActivityRecord`: a base block and its optional blocks) and the
// precedence link (`PrecedenceLink`, with the `LagSpec` of a lagged link beside it), with their
// flag sets and codes.
//
// Invariants:
//  (1) both records are laid out by offset: an ActivityRecord is 504 bytes with the blocks at
//      160 (resource schedule), 288 (project tree), 312 (alignment), 344 (progress), 384
//      (baseline), 400 (split), 440 (WBS code) and the six order values at 456; a
//      PrecedenceLink is 24 bytes, its LagSpec (24 bytes) lying in the lag array at the link's
//      lag_slot (see input/link_lags.h). The static_asserts below keep them so.
//      The resource block comes first because the largest networks are resource-constrained
//      ones without a tree, alignments, progress or a baseline: their records end after it;
//  (2) a run's records hold the base block and the optional blocks up to the last one that its
//      features use, in the order of invariant (1) (the activity array's element size less the
//      carried values, see activities_hold in input/record_access.h): 160 bytes for a plain
//      network, 288 with resources, 504 with a project tree. In interactive mode they hold at
//      least the blocks up to the baseline block's end (400 bytes), which the window's progress
//      and baseline commands switch on after the load (see document_holds in
//      interactive/core/document_records.h). The blocks beyond are not stored: they belong to
//      the carried values or the next record in the array, so code reaches a block only when its
//      feature is in use, and copies a record with activity_load / activity_store
//      (input/pass_records.h), which copy the bytes it holds;
//  (3) index 0 of the activity and link arrays is reserved, so 0 means "none" in every list
//      field; in interactive mode the carried values follow the fixed part of the record;
//  (4) records live in windowed arrays: an element address is valid only until the next
//      access to the same array.
//
// Called only on the module thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/fixed_text.h"
#include "base/missing_value.h"

namespace zep {

struct CalendarDefinition;
struct NetworkReader;

// ---- ActivityRecord.flags (ACT_*) ----
inline constexpr uint32_t ACT_NO_PREDECESSORS = 0x1;
inline constexpr uint32_t ACT_NO_SUCCESSORS = 0x2;
inline constexpr uint32_t ACT_FIXED_ALIGNMENT = 0x8004;  // MS or MF: both bits set together
inline constexpr uint32_t ACT_NOT_BEFORE_TIMENOW = 0x8;
inline constexpr uint32_t ACT_STARTED = 0x10;
inline constexpr uint32_t ACT_FINISHED = 0x20;
inline constexpr uint32_t ACT_SPLITTABLE = 0x40;    // resource scheduler working flag
inline constexpr uint32_t ACT_CONTINUATION = 0x80;  // resource scheduler working flag
inline constexpr uint32_t ACT_OUTPUT_WRITTEN = 0x100;
inline constexpr uint32_t ACT_SEGMENT = 0x200;
inline constexpr uint32_t ACT_HAS_LAGS = 0x400;
inline constexpr uint32_t ACT_SUCCESSORS_RELEASED = 0x800;  // resource scheduler working flag
inline constexpr uint32_t ACT_REQ_SCHEDULES = 0x1000;
inline constexpr uint32_t ACT_SEEN_IN_INPUT = 0x2000;
inline constexpr uint32_t ACT_HAS_SPANNING = 0x4000;
inline constexpr uint32_t ACT_FINISH_DAY_END = 0x10000;
inline constexpr uint32_t ACT_SPLIT = 0x20000;
// Interactive schedules only: the summary's duration_given holds its span, put there for the
// views and the saved project; no duration was given for it.
inline constexpr uint32_t ACT_SPAN_AS_DURATION = 0x40000;
// Interactive schedules only: progress values the window derived rather than the planner gave
// (interactive/core/derived_progress.h); the engine neither sets nor reads them.
inline constexpr uint32_t ACT_FINISH_DERIVED = 0x80000;
inline constexpr uint32_t ACT_REMAINING_DERIVED = 0x100000;
inline constexpr uint32_t ACT_PERCENT_DERIVED = 0x200000;
inline constexpr uint32_t ACT_START_DERIVED = 0x400000;
inline constexpr uint32_t ACT_SUMMARY = 0x1000000;
inline constexpr uint32_t ACT_ELIGIBLE = 0x2000000;
inline constexpr uint32_t ACT_HAS_PARENT = 0x4000000;
inline constexpr uint32_t ACT_CHILDREN_DONE = 0x8000000;
inline constexpr uint32_t ACT_PASS_DONE = 0x10000000;
inline constexpr uint32_t ACT_FIXED_CHECKED = 0x20000000;

// ---- ActivityRecord.milestone_flags (FINMILE_*) ----
inline constexpr uint32_t FINMILE_EARLY = 1;
inline constexpr uint32_t FINMILE_ACTUAL = 2;
inline constexpr uint32_t FINMILE_RCS = 4;
inline constexpr uint32_t FINMILE_BASELINE = 8;
inline constexpr uint32_t FINMILE_LATE = 16;
// Read with an AFINMILE of 1 (a saved schedule, ReadLayout.afinmile): the actual dates of the
// zero-duration activity name the end of their day, where the finish milestone happened.
inline constexpr uint32_t FINMILE_ACTUAL_DAY_END = 32;

// ---- ActivityRecord.rcs_state (RCS_*) ----
inline constexpr uint8_t RCS_UNPLACED = 0;
inline constexpr uint8_t RCS_IN_PROGRESS = 1;
inline constexpr uint8_t RCS_FINISHED = 2;
inline constexpr uint8_t RCS_CHILDREN_PENDING = 3;
inline constexpr uint8_t RCS_PARTLY_ALLOCATED = 4;
inline constexpr uint8_t RCS_SUMMARY_PLACED = 5;

// ---- AlignmentBlock.align_type (ALIGN_*, bits; 0 = no alignment) ----
inline constexpr int32_t ALIGN_SGE = 1;
inline constexpr int32_t ALIGN_SEQ = 2;
inline constexpr int32_t ALIGN_SLE = 4;
inline constexpr int32_t ALIGN_FGE = 8;
inline constexpr int32_t ALIGN_FEQ = 16;
inline constexpr int32_t ALIGN_FLE = 32;
inline constexpr int32_t ALIGN_INVALID = 64;  // never stored: an unmatched text becomes SGE
inline constexpr int32_t ALIGN_MS = 128;
inline constexpr int32_t ALIGN_MF = 256;

// ---- PrecedenceLink.lag_flags (LAG_*) ----
inline constexpr int32_t LAG_PRESENT = 1;  // with exactly one of the four kinds
inline constexpr int32_t LAG_FS = 2;
inline constexpr int32_t LAG_SS = 4;
inline constexpr int32_t LAG_SF = 8;
inline constexpr int32_t LAG_FF = 16;
inline constexpr int32_t LAG_RELEASED = 0x20;  // released in the current scheduling pass

// ---- the optional blocks of an ActivityRecord ----

struct ProjectTreeBlock {
  int32_t parent;  // parent activity (0 = none)
  int32_t child_count;
  int32_t first_child;
  int32_t next_sibling;
  int32_t work_link;
  int32_t level;
};

struct AlignmentBlock {
  double start_bound;   // default -DBL_MAX
  double finish_bound;  // default DBL_MAX
  double align_date;    // default missing
  int32_t align_type;   // ALIGN_* code, default 0
  char align_text[3];   // default blanks
};

struct ProgressBlock {  // every field defaults to missing
  double actual_start;
  double actual_finish;
  double actual_duration;
  double remaining_duration;
  double percent_complete;
};

struct BaselineBlock {  // both default to missing
  double baseline_start;
  double baseline_finish;
};

struct ResourceSchedBlock {
  double priority_key;   // default DBL_MAX
  double allowed_delay;  // default DBL_MAX
  double work;           // default missing
  double delay_key;      // latest start allowed, default DBL_MAX
  double rcs_start;      // resource-constrained schedule
  double rcs_finish;
  double ls_key;
  double lf_key;
  double start_before_requirements;
  double free_float;
  double children_start;
  double first_try;     // default DBL_MAX
  int32_t list_link;    // scheduler lists, 0 = end
  int32_t requested;    // requested requirement list head, default -1
  int32_t allocated;    // allocated requirement list head, default -1
  int32_t usage_entry;  // active usage entry, default -1
  int32_t usage_flags;  // active usage intervals, default 0
  int32_t requirement_count;
  int32_t delay_resource;
  int32_t supplementary_resource;
};

struct SplitBlock {
  double duration_left;  // default missing
  double min_segment;    // default missing
  double segment_factor;
  int32_t origin;
  int32_t last_segment;
  int32_t splits_left;  // default -1 = no limit given
  int32_t segment_no;
};

struct WbsCodeBlock {
  char* text;
  int32_t length;
};

// The six ordering values, stored in this order.
struct OrderValues {
  double es_asc;
  double es_desc;
  double ls_asc;
  double ls_desc;
  double ss_asc;
  double ss_desc;
};

struct ActivityRecord {
  // ---- base block ----
  int32_t first_successor_link;    // head of the successor list (0 = none)
  int32_t pending_predecessors;    // predecessor count; ready-list link in the passes
  int32_t processed_link;          // processed-stack link of the critical-path pass
  int32_t first_predecessor_link;  // head of the predecessor list (0 = none)
  int32_t successor_count;
  double duration_given;      // as read (times INTPER=); missing until given
  double duration;            // working duration; missing until given
  double effective_duration;  // larger of duration and resource-driven durations
  double early_start;
  double early_finish;
  double late_start;
  double late_finish;      // DBL_MAX until the backward pass
  double ind_early_start;  // independent (unconstrained) schedule
  double ind_early_finish;
  double ind_late_start;
  double ind_late_finish;        // DBL_MAX until the backward pass
  CalendarDefinition* calendar;  // null when no calendar list exists
  IdValue calendar_id;           // number or 8 blank-padded characters
  char* calendar_name;           // display name (interactive mode only)
  uint32_t flags;                // ACT_*
  int32_t children_left;         // open children of a summary in the current pass
  int32_t calendar_index;        // 0 DEFAULT; -1 without a calendar list
  uint8_t rcs_state;             // RCS_*
  uint32_t milestone_flags;      // FINMILE_*
  // ---- optional blocks (the first starts on an 8-byte boundary) ----
  alignas(8) ResourceSchedBlock ressched_block;
  ProjectTreeBlock tree_block;
  AlignmentBlock align_block;
  ProgressBlock progress_block;
  BaselineBlock baseline_block;
  SplitBlock split_block;
  WbsCodeBlock wbs_block;
  OrderValues order_values;
};

struct LagSpec {
  double lag;                    // interval units
  CalendarDefinition* calendar;  // lag calendar
  int32_t calendar_index;
};

// A link's lag (value, calendar and calendar index) is read and changed only through
// input/link_lags.h: most links have none, so it lies in an array of its own.
struct PrecedenceLink {
  int32_t successor;              // successor activity
  int32_t next_successor_link;    // next link of the predecessor's successor list (0 = end)
  int32_t lag_flags;              // 0, or LAG_PRESENT with one of LAG_FS/SS/SF/FF
  int32_t predecessor;            // predecessor activity
  int32_t next_predecessor_link;  // next link of the successor's predecessor list (0 = end)
  int32_t lag_slot;               // the link's LagSpec in the lag array; 0: none (a zero lag)
};

// ---- layout (invariant (1)) ----
inline constexpr int32_t ACTIVITY_RECORD_SIZE = 504;
inline constexpr int32_t ACT_BASE_BLOCK_SIZE = 160;  // the base block, before the optional blocks
inline constexpr int32_t ACT_RESSCHED_BLOCK = 160;
inline constexpr int32_t ACT_TREE_BLOCK = 288;
inline constexpr int32_t ACT_ALIGN_BLOCK = 312;
inline constexpr int32_t ACT_PROGRESS_BLOCK = 344;
inline constexpr int32_t ACT_BASELINE_BLOCK = 384;
inline constexpr int32_t ACT_SPLIT_BLOCK = 400;
inline constexpr int32_t ACT_WBS_BLOCK = 440;
inline constexpr int32_t ACT_ORDER_VALUES = 456;
inline constexpr int32_t LINK_RECORD_SIZE = 24;
inline constexpr int32_t LINK_LAG_SIZE = 24;

static_assert(offsetof(ActivityRecord, duration_given) == 24);
static_assert(offsetof(ActivityRecord, calendar) == 112);
static_assert(offsetof(ActivityRecord, calendar_id) == 120);
static_assert(offsetof(ActivityRecord, flags) == 136);
static_assert(offsetof(ActivityRecord, milestone_flags) == 152);
static_assert(offsetof(ActivityRecord, tree_block) == ACT_TREE_BLOCK);
static_assert(offsetof(ActivityRecord, align_block) == ACT_ALIGN_BLOCK);
static_assert(offsetof(ActivityRecord, progress_block) == ACT_PROGRESS_BLOCK);
static_assert(offsetof(ActivityRecord, baseline_block) == ACT_BASELINE_BLOCK);
static_assert(offsetof(ActivityRecord, ressched_block) == ACT_RESSCHED_BLOCK);
static_assert(offsetof(ActivityRecord, split_block) == ACT_SPLIT_BLOCK);
static_assert(offsetof(ActivityRecord, wbs_block) == ACT_WBS_BLOCK);
static_assert(offsetof(ActivityRecord, order_values) == ACT_ORDER_VALUES);
static_assert(sizeof(ActivityRecord) == ACTIVITY_RECORD_SIZE);
static_assert(offsetof(PrecedenceLink, predecessor) == 12);
static_assert(sizeof(PrecedenceLink) == LINK_RECORD_SIZE);
static_assert(sizeof(LagSpec) == LINK_LAG_SIZE);

// Whether a duration was given for the activity (read from DURATION or typed by the user), as
// opposed to none at all or a summary's span kept in duration_given for the views.
inline bool duration_was_given(const ActivityRecord& activity) {
  return !is_missing(activity.duration_given) && (activity.flags & ACT_SPAN_AS_DURATION) == 0;
}

// Initialises an activity record just appended (zero-filled) to the activity array: the
// reader's `init_activity` slot, also used for split segments, the artificial root and the
// activities the interactive procedure creates. Sets ProjectContext.activity_count to the
// array's count (the new record's index); missing durations, open late finishes, the flags
// ACT_ELIGIBLE | ACT_CHILDREN_DONE, the DEFAULT calendar (or none), and copies of the block
// templates of the features in use.
void activity_record_init(NetworkReader* reader, ActivityRecord* activity);

// The reader's `repeated_activity` slot, for an observation whose activity (the reader's
// current activity) is already stored: when the stored duration and the observation's
// (ProjectContext.cur_duration) are both present and differ, the first one wins: the
// observation's duration becomes the stored one and message (224, 44) with the observation
// number is issued unless SUPPRESSOBSWARN. A segment row of a saved schedule (an observation
// with a SEGMT_NO value, ReadLayout.segment_no) takes the stored duration without the message:
// its own is that of one segment. A failed fetch of the record sets the reader's callback
// status to 9999.
void reader_repeated_activity(NetworkReader* reader);

}  // namespace zep
