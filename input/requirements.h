// The resource requirements of the activities: the requirement store, the reading of each
// observation's resource part (priority, delay, splitting limits, one requirement per resource
// variable with a value), the requirements implied on auxiliary resources, the duration kinds
// the post-input pass settles, and the baseline dates of an observation.
//
// An activity's requested list starts at ResourceSchedBlock.requested and runs through
// RequirementNode.next to -1. With requirement schedules (ProjectContext.req_schedules) every
// node carries a RequirementSchedule behind its three fields (ProjectContext.req_block_offset)
// and the nodes are ProjectContext.req_node_size bytes.
//
// Invariants:
//  (1) a requested list is ordered by ascending resource priority (ResourceRecord.priority),
//      equal priorities by ascending resource index, and names each resource at most once;
//      auxiliary requirements are appended behind the requirements that imply them;
//  (2) ResourceSchedBlock.requirement_count is the length of the requested list;
//  (3) element 0 of the store is reserved and never on a list, so that a list head can be
//      tested against 0 as well as -1; free nodes are chained from ProjectContext.req_free_list
//      and reused before the store grows;
//  (4) the first value an observation gives for an activity's priority, delay, splitting limits,
//      requirement amounts and baseline dates stays; a different later value is reported.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zep {

struct ActivityRecord;
struct ProjectContext;

// RequirementSchedule.kind bits.
inline constexpr int32_t REQ_PLACED = 0x1;      // placed by an independent trial (scheduler)
inline constexpr int32_t REQ_BOOKED = 0x2;      // booked (scheduler)
inline constexpr int32_t REQ_FIXED = 0x40;      // lasts the activity's duration
inline constexpr int32_t REQ_DRIVEN = 0x80;     // lasts work / amount
inline constexpr int32_t REQ_SPANNING = 0x100;  // held over the activity's whole span

struct RequirementNode {
  double amount;     // amount of the resource, a rate per unit of duration
  int32_t resource;  // resource index
  int32_t next;      // next node of the list (or of the free list); -1 = end
};

// The schedule of one requirement, behind its node when requirements carry schedules.
struct RequirementSchedule {
  double duration;  // missing for a spanning requirement, or before it is known
  int32_t kind;     // REQ_* bits
  double early_start;
  double early_finish;
  double late_start;
  double late_finish;
  double rcs_start;  // the requirement's window in the resource-constrained schedule
  double rcs_finish;
  double ls_key;  // its priority keys in the resource-constrained schedule
  double lf_key;
};

struct ScheduledRequirement {
  RequirementNode node;
  RequirementSchedule schedule;
};

inline constexpr int32_t REQUIREMENT_NODE_SIZE = 16;
inline constexpr int32_t SCHEDULED_REQUIREMENT_SIZE = 96;
inline constexpr int32_t REQUIREMENT_BLOCK_OFFSET = 16;
static_assert(sizeof(RequirementNode) == REQUIREMENT_NODE_SIZE);
static_assert(sizeof(ScheduledRequirement) == SCHEDULED_REQUIREMENT_SIZE);
static_assert(offsetof(ScheduledRequirement, schedule) == REQUIREMENT_BLOCK_OFFSET);

// The schedule of a node. REQUIRES: requirements carry schedules.
inline RequirementSchedule* requirement_schedule(RequirementNode* node) {
  return &reinterpret_cast<ScheduledRequirement*>(node)->schedule;
}

// Node `index` of the store for reading or changing (RECORD_READ or RECORD_MODIFY); ends the run
// with 9999 when it cannot be reached. Valid until the next access to the store.
RequirementNode* requirement_fetch(ProjectContext* context, int32_t index, int32_t mode);

// Creates the requirement store: NRESREQ= nodes when given, else room for a quarter of the
// resources on every observation (at least NACTS= + 1), within a quarter of the memory the host
// says is available. Ends the run with 1016 when memory is short.
// REQUIRES: the resource input has settled ProjectContext.req_schedules.
void requirement_store_create(ProjectContext* context);

// Binds ACTPRTY, MAXNSEGMT, MINSEGMTDUR, ACTDELAY, the resource variables and WORK of DATA= to
// their observation slots, fills the resource-schedule and split templates of new activities,
// and starts the slots as missing. A binding failure ends the run with 1020.
// REQUIRES: the transfer list of the activity input exists and is still being bound.
void activity_input_bind_resource_vars(ProjectContext* context);

// Applies the resource part of observation `observation` to `activity` (invariants (1), (2),
// (4)). A negative WORK value (252), or one too large for exact date arithmetic itself (50) or
// in the duration it gives a requirement (51), is treated as missing. Warnings 252, 50, 51, 58,
// 89, 90, 91 and 92 belong to single observations: SUPPRESSOBSWARN keeps them from the log. A
// different amount on a repeated observation gives message 141, a different requirement duration
// message 221.
void activity_read_requirements(ProjectContext* context, ActivityRecord* activity, int32_t observation);

// Adds (`add`) or takes away the requirements that the activity's requirements imply on
// auxiliary resources: factor x amount, on the auxiliary's node when the activity has one (a
// node whose amount reaches 0 stays), else on a node appended to the list. `excluded`, when not
// null, is indexed by resource (1..resource_count); a nonzero entry leaves that auxiliary alone.
void requirements_apply_auxiliary(ProjectContext* context, ActivityRecord* activity, bool add, const uint8_t* excluded);

// Settles the duration kinds of a non-summary activity's requirements once its duration is
// known: fixed ones take it, spanning ones are marked, a resource-driven requirement on a
// spanning resource becomes spanning (message 230); sets ACT_REQ_SCHEDULES when a requirement
// must be scheduled on its own (`missing_duration_met`: a missing duration was met earlier in
// the pass) and ACT_HAS_SPANNING. REQUIRES: requirements carry schedules.
void requirements_settle_kinds(ProjectContext* context, ActivityRecord* activity, bool missing_duration_met);

// A summary activity's span comes from its children: its requirements lose their durations and
// resource-driven marks, and the activity its effective duration and ACT_REQ_SCHEDULES. Returns
// whether anything was cleared (message 70 then follows the pass).
// REQUIRES: requirements carry schedules.
bool requirements_summary_clear(ProjectContext* context, ActivityRecord* activity);

// Multiplies every known requirement duration by `factor` (the unit length).
void requirements_scale_durations(ProjectContext* context, double factor);

// Binds B_START and B_FINISH of DATA= to the baseline slots of the observation and fills the
// baseline template of new activities (both dates missing). A binding failure ends the run with
// 1020. REQUIRES: as for activity_input_bind_resource_vars.
void activity_input_bind_baseline_vars(ProjectContext* context);

// Takes the observation's baseline dates into the activity where it has none yet; a different
// later date gives message 196 with the observation number and "start" or "finish".
void activity_read_baseline(ProjectContext* context, ActivityRecord* activity, int32_t observation);

}  // namespace zep
