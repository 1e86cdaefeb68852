// Implements the project document's requirement operations (see project_document.h): reading
// an activity's requirements again after one of its requirement values or its work changed in
// the task table, and gathering the amounts the table shows per resource.
//
// The activity's carried resource values are the requirement values as the user sees them; the
// requirement list is always rebuilt from them, exactly as the input builds it from DATA=, so
// that the list, its order and its durations never depend on the edits before.
//
// Uses only services reached through the service root. Called only on the module thread.
#include <cstring>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "input/carried_vars.h"
#include "input/combined_calendars.h"
#include "input/consumable_amounts.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/requirements.h"
#include "interactive/core/message_dialog.h"
#include "interactive/core/project_document.h"
#include "interactive/core/requirement_edits.h"
#include "interactive/core/zq_exit.h"
#include "qor/host_calls.h"

namespace zq {
namespace {

using zep::ActivityRecord;
using zep::ProjectContext;

constexpr int32_t kNoticeTitle = 17;
constexpr int32_t kNoWorkingTimeNotice = 57;
constexpr uint32_t kWorkBufferFlags = 0x3000;  // zero-filled, may fail

// The record in place: its carried values lie behind the fixed blocks. The requirement steps
// reach only the requirement and resource arrays, so the address stays valid through them.
ActivityRecord* record_of(ProjectContext* c, int32_t row) {
  ActivityRecord* record = zep::activity_at(c->activities, row, zep::RECORD_MODIFY);
  if (record == nullptr) zq_exit(c, zep::EXIT_INTERNAL);
  return record;
}

double* work_doubles(ProjectContext* c, int32_t count) {
  auto* values = static_cast<double*>(host_pool_allocate(c->work_pool, sizeof(double) * count, kWorkBufferFlags));
  if (values == nullptr) zq_exit(c, zep::EXIT_NO_MEMORY);
  return values;
}

// The carried value of resource variable i (1-based) inside an activity record; carried values
// are packed, so they are copied rather than addressed as doubles.
char* carried_amount_at(ProjectContext* c, ActivityRecord* record, int32_t i) {
  int32_t slot = c->carried_counts.carried_resource_slot + i - 1;
  return reinterpret_cast<char*>(record) + c->carried_layout[slot - 1].record_position;
}

double carried_amount(ProjectContext* c, ActivityRecord* record, int32_t i) {
  double value = 0;
  std::memcpy(&value, carried_amount_at(c, record, i), sizeof value);
  return value;
}

// Requirement durations are read in duration units; the scheduler works in time units.
void durations_to_time_units(ProjectContext* c, const ActivityRecord& a) {
  if (!c->req_schedules) return;
  for (int32_t n = a.ressched_block.requested; n > 0;) {
    zep::RequirementNode* node = zep::requirement_fetch(c, n, zep::RECORD_MODIFY);
    zep::RequirementSchedule* s = zep::requirement_schedule(node);
    if (!zep::is_missing(s->duration)) s->duration *= c->unit_length;
    n = node->next;
  }
}

// The activity's requirement list made again from `amounts` (one per resource) and its work.
void requirements_rebuild(ProjectContext* c, int32_t row, ActivityRecord* a, const double* amounts) {
  zep::ResourceSchedBlock& block = a->ressched_block;
  if (block.requirement_count != 0) {
    requirement_list_release(c, block.requested);
    block.requirement_count = 0;
    block.requested = block.allocated = -1;
  }
  if (c->obs_requirement_values == nullptr) c->obs_requirement_values = work_doubles(c, c->resource_count);
  std::memcpy(c->obs_requirement_values, amounts, sizeof(double) * c->resource_count);
  c->obs_work = block.work;
  a->effective_duration = zep::MISSING_VALUE;
  a->flags &= ~(zep::ACT_REQ_SCHEDULES | zep::ACT_HAS_SPANNING);
  zep::activity_read_requirements(c, a, row);
  durations_to_time_units(c, *a);
  activity_fix_durations(c, row, a);
  if (c->res_auxiliaries && block.requested > 0) zep::requirements_apply_auxiliary(c, a, true, nullptr);
  zep::requirements_to_usage_units(c, *a);
}

void amounts_of(ProjectContext* c, ActivityRecord* record, double* amounts) {
  for (int32_t i = 1; i <= c->resource_count; ++i) amounts[i - 1] = carried_amount(c, record, i);
}

void observation_slots_clear(ProjectContext* c) {
  c->obs_work = c->obs_actdelay = c->obs_minsegmtdur = c->obs_maxnsegmt = c->obs_actprty = zep::MISSING_VALUE;
}

// A change that leaves a combined calendar without working time is taken back: the saved
// values are read again and written back into the record.
int32_t requirements_refused(ProjectDocument* self, int32_t row, double* amounts) {
  ProjectContext* c = self->context;
  dialog_notice(ZQ_CATALOGUE, kNoticeTitle, kNoWorkingTimeNotice, nullptr, 0);
  amounts_of(c, self->saved_activity, amounts);
  ActivityRecord* a = record_of(c, row);
  a->ressched_block.work = self->saved_activity->ressched_block.work;
  requirements_rebuild(c, row, a, amounts);
  for (int32_t i = 1; i <= c->resource_count; ++i)
    std::memcpy(carried_amount_at(c, a, i), &amounts[i - 1], sizeof(double));
  zep::calendar_combine_for_activities(c);
  c->run_state = zep::RUN_DONE;
  observation_slots_clear(c);
  return 1;
}

}  // namespace

int32_t document_update_requirements(ProjectDocument* self, int32_t row) {
  document_network_settle(self);
  ProjectContext* c = self->context;
  if (c->resource_count <= 0) return 0;
  double* amounts = work_doubles(c, c->resource_count);
  ActivityRecord* a = record_of(c, row);
  amounts_of(c, a, amounts);
  requirements_rebuild(c, row, a, amounts);
  int32_t result = 0;
  if (c->options->rescalintersect) {
    zep::calendar_combine_for_activities(c);
    if (c->run_state == zep::RUN_RES_INFEASIBLE) result = requirements_refused(self, row, amounts);
  }
  observation_slots_clear(c);
  host_pool_free(c->work_pool, amounts, sizeof(double) * c->resource_count, 0);
  return result;
}

void document_restore_requirements(ProjectDocument* self, int32_t row) {
  ProjectContext* c = self->context;
  if (c->resource_count <= 0) return;
  ActivityRecord* a = record_of(c, row);
  requirement_list_release(c, a->ressched_block.allocated);
  a->ressched_block.allocated = -1;
  double* amounts = work_doubles(c, c->resource_count);
  amounts_of(c, a, amounts);
  requirements_rebuild(c, row, a, amounts);
  observation_slots_clear(c);
  host_pool_free(c->work_pool, amounts, sizeof(double) * c->resource_count, 0);
}

int32_t document_load_requirements(ProjectDocument* self, int32_t row) {
  ProjectContext* c = self->context;
  if (self->requirement_amounts == nullptr) self->requirement_amounts = work_doubles(c, c->resource_count + 1);
  for (int32_t i = 0; i <= c->resource_count; ++i) self->requirement_amounts[i] = zep::MISSING_VALUE;
  const ActivityRecord* a = record_of(c, row);
  int32_t n = a->ressched_block.allocated > 0 ? a->ressched_block.allocated : a->ressched_block.requested;
  while (n > 0) {
    const zep::RequirementNode* node = zep::requirement_fetch(c, n, zep::RECORD_READ);
    if (node->resource >= 0 && node->resource <= c->resource_count)
      self->requirement_amounts[node->resource] = node->amount;
    n = node->next;
  }
  return 0;
}

}  // namespace zq
