// Implements the gathering of the resource usage profiles (see usage_profiles.h).
#include "output/usage_profiles.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/zep_exit.h"
#include "input/project_context.h"
#include "input/resource_records.h"
#include "input/run_arrays.h"
#include "input/work_memory.h"
#include "qor/host_calls.h"

namespace zep {
namespace {

constexpr int64_t kGrowthStepLimit = 100;

// The usage windows are sized last, from what the work areas, the resources and the scheduler
// left of the memory figure, and a small figure may leave nothing. They then keep this many
// elements (a few kilobytes) and spill like the work areas, instead of ending the run for want
// of memory: the rows come out the same, only more slowly.
constexpr int64_t kWindowFloor = 256;

// The window of an array of `wanted` elements: half of what is left of the figure, at least the
// floor (invariant 4 of usage_profiles.h).
int64_t usage_window(int64_t wanted, int32_t element_size) {
  return std::max(run_array_window(wanted, element_size, 0.5), std::min(wanted, kWindowFloor));
}

void check(ProjectContext* c, int32_t status) {
  if (status != EXIT_OK) zep_exit(c, status);
}

// The activity fields that a list of `kind` copies into its intervals.
void interval_sources(int32_t kind, int32_t* start_offset, int32_t* finish_offset) {
  if (kind == USAGE_EARLY) {
    *start_offset = static_cast<int32_t>(offsetof(ActivityRecord, early_start));
    *finish_offset = static_cast<int32_t>(offsetof(ActivityRecord, early_finish));
  } else if (kind == USAGE_LATE) {
    *start_offset = static_cast<int32_t>(offsetof(ActivityRecord, late_start));
    *finish_offset = static_cast<int32_t>(offsetof(ActivityRecord, late_finish));
  } else {
    *start_offset = ACT_RESSCHED_BLOCK + static_cast<int32_t>(offsetof(ResourceSchedBlock, rcs_start));
    *finish_offset = ACT_RESSCHED_BLOCK + static_cast<int32_t>(offsetof(ResourceSchedBlock, rcs_finish));
  }
}

// Fills `list` with the intervals of activity records 0..last in the schedule of its kind.
void list_build(ProjectContext* c, UsageIntervalList* list, int32_t last) {
  list->intervals = usage_array_create(c, std::max<int64_t>(c->nacts_limit, 1), USAGE_INTERVAL_SIZE);
  check(c, windowed_array_fill_field(list->intervals, last, nullptr, 0, 0));
  list->count = last;
  int32_t start_offset = 0;
  int32_t finish_offset = 0;
  interval_sources(list->kind, &start_offset, &finish_offset);
  const int32_t width = static_cast<int32_t>(sizeof(double));
  check(c, windowed_array_copy_field(c->activities, list->intervals, width, start_offset,
                                     static_cast<int32_t>(offsetof(UsageInterval, start)), last));
  check(c, windowed_array_copy_field(c->activities, list->intervals, width, finish_offset,
                                     static_cast<int32_t>(offsetof(UsageInterval, finish)), last));
}

UsageIntervalList* list_header(ProjectContext* c, int32_t kind) {
  auto* list = static_cast<UsageIntervalList*>(work_allocate(c, sizeof(UsageIntervalList)));
  list->kind = kind;
  return list;
}

// Stage 3: a list of the first pass is started afresh over the same records.
void list_restart(ProjectContext* c, UsageIntervalList* list, int32_t kind) {
  if (list == nullptr) return;
  int32_t last = list->count;
  if (list->intervals != nullptr) windowed_array_destroy(&list->intervals);
  *list = UsageIntervalList{};
  list->kind = kind;
  list_build(c, list, last);
}

void set_obs_type(ProjectContext* c, const char* text) {
  text_copy_padded(text, static_cast<int32_t>(std::strlen(text)), c->usage_obs_type, sizeof c->usage_obs_type);
}

void stage_before_rcs(ProjectContext* c, UsageOutputState* s) {
  *s = UsageOutputState{};
  s->active_head = -1;
  s->free_head = -1;
  if (c->options->ess_profile) s->early = list_header(c, USAGE_EARLY);
  if (c->options->lss_profile) s->late = list_header(c, USAGE_LATE);
  if (c->rcs_profile || c->avl_profile) s->rcs = list_header(c, USAGE_RCS);
  if (c->avl_profile || (c->rcs_profile && c->options->appendusage)) {
    if (c->avail_snapshot == nullptr) availability_snapshot(c);
    s->snapshot = c->avail_snapshot;
  }
  if (s->early != nullptr) list_build(c, s->early, c->activity_count);
  if (s->late != nullptr) list_build(c, s->late, c->activity_count);
}

void stage_after_rcs(ProjectContext* c, UsageOutputState* s) {
  if (s->rcs != nullptr) list_build(c, s->rcs, c->activity_record_count);
  s->rate_mode = s->cumulative_mode = s->amount_mode = 0;
  if (c->options->cumusage)
    s->cumulative_mode = 1;
  else if (c->options->appendusage || !c->options->intxrate)
    s->rate_mode = 1;
  else
    s->amount_mode = 1;
  if (c->options->appendusage) set_obs_type(c, "RES_RATE");
}

void stage_second_pass(ProjectContext* c, UsageOutputState* s) {
  s->rate_mode = s->cumulative_mode = 0;
  s->amount_mode = 1;
  set_obs_type(c, "RES_USED");
  list_restart(c, s->early, USAGE_EARLY);
  list_restart(c, s->late, USAGE_LATE);
  list_restart(c, s->rcs, USAGE_RCS);
  // Every record is cleared, not only those of the lists: a record left with a kind of the
  // first pass would take an entry it does not own.
  int32_t last = windowed_array_count(c->activities);
  if (last < 0) return;
  const int32_t zero = 0;
  check(c, windowed_array_fill_field(
               c->activities, last, &zero, static_cast<int32_t>(sizeof zero),
               ACT_RESSCHED_BLOCK + static_cast<int32_t>(offsetof(ResourceSchedBlock, usage_flags))));
}

}  // namespace

WindowedArray* usage_array_create(ProjectContext* context, int64_t elements, int32_t element_size) {
  int64_t window = usage_window(std::max<int64_t>(elements, 1), element_size);
  WindowedArray* array = nullptr;
  run_array_make(context, &array, window, element_size, std::min(window, kGrowthStepLimit));
  return array;
}

void availability_snapshot(ProjectContext* context) {
  WindowedArray* source = context->avail_points;
  int32_t n = windowed_array_count(source);
  if (n < 0) return;
  int64_t window = usage_window(static_cast<int64_t>(n) + 1, AVAILABILITY_POINT_SIZE);
  int64_t budget = window * AVAILABILITY_POINT_SIZE;
  check(context, windowed_array_create(&context->avail_snapshot, &budget, AVAILABILITY_POINT_SIZE));
  context->avail_snapshot->grow_in_memory = source->grow_in_memory;
  context->avail_snapshot->grow_increment = source->grow_increment;
  check(context, windowed_array_fill_field(context->avail_snapshot, n, nullptr, 0, 0));
  check(context, windowed_array_copy_field(source, context->avail_snapshot, AVAILABILITY_POINT_SIZE, 0, 0, n));
}

void usage_collect_intervals(ProjectContext* context, UsageOutputState* state, int32_t stage) {
  switch (stage) {
    case USAGE_STAGE_BEFORE_RCS: stage_before_rcs(context, state); break;
    case USAGE_STAGE_AFTER_RCS: stage_after_rcs(context, state); break;
    default: stage_second_pass(context, state); break;
  }
}

}  // namespace zep
