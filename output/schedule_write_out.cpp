// Implements the batch output loop of the schedule data set (see schedule_write_out.h).
#include "output/schedule_write_out.h"

#include <algorithm>
#include <cstring>

#include "base/cache_prefetch.h"
#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "base/zep_exit.h"
#include "engine/activity_floats.h"
#include "input/link_lags.h"
#include "input/observation_copies.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/work_memory.h"
#include "output/schedule_write_activity.h"
#include "output/schedule_write_activity_rcs.h"
#include "qor/host_calls.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;
constexpr int32_t kRereadCount = 320;  // DATA= gave another number of observations
// How far ahead of the writer the loads of a row start: its record first, then the successor
// links named in the record, then what the floats read of the successors named in the links,
// each stage reading only what the one before it loaded.
constexpr int64_t kRecordsAhead = 8;
constexpr int64_t kLinksAhead = 4;
constexpr int64_t kSuccessorsAhead = 2;

// The per-activity writer of a loop.
using RowWriter = void (*)(ProjectContext* context, const void* observation, int32_t activity);

void clear_row_slots(ProjectContext* c) {
  OutValues& v = c->out_values;
  v.out_a_start = v.out_a_finish = v.out_b_start = v.out_b_finish = MISSING_VALUE;
  std::memset(v.out_status, BLANK, sizeof v.out_status);
  std::memset(v.out_delay_r, BLANK, sizeof v.out_delay_r);
  std::memset(v.out_suppl_r, BLANK, sizeof v.out_suppl_r);
}

// DATA= is read again from its start. A rewind that fails is a failure of the file (the host has
// logged the system's reason), like a read that fails on either pass: it ends the run with 1020.
void rewind_input(ProjectContext* c) {
  if (host_ds_rewind(c->data_ds) >= 0) return;
  host_log_diagnostic("Problem with rewinding data set");
  zep_exit(c, EXIT_IO);
}

// True when an observation was read, false at the end of the data. A read error (logged by the
// host with its file, row and column) ends the run: OUT= is never cut short (invariant 1).
bool read_observation(ProjectContext* c) {
  int32_t status = host_ds_read(c->data_ds);
  if (status == QOR_DS_READ_OK) return true;
  if (status == QOR_DS_END_OF_DATA) return false;
  zep_exit(c, EXIT_IO);
}

// The activity that observation `observation` (1-based) described.
int32_t activity_of(ProjectContext* c, int64_t observation) {
  if (c->activity_index == nullptr) return static_cast<int32_t>(observation);
  const auto* entry = static_cast<const int32_t*>(
      windowed_array_get(c->activity_index, static_cast<int32_t>(observation - 1), WA_READ | WA_SEQUENTIAL));
  if (entry == nullptr) zep_exit(c, EXIT_INTERNAL);
  return *entry;
}

// The record of the activity that observation `observation` describes when it and its index
// entry lie in their windows, else null.
const ActivityRecord* row_record_in_window(const ProjectContext* c, int64_t observation) {
  int64_t activity = observation;
  if (c->activity_index != nullptr) {
    const uint8_t* entry = static_cast<const uint8_t*>(windowed_array_in_window(c->activity_index, observation - 1));
    if (entry == nullptr) return nullptr;
    activity = *reinterpret_cast<const int32_t*>(entry);
  }
  return static_cast<const ActivityRecord*>(windowed_array_in_window(c->activities, activity));
}

// The rows reach the records in observation order, which lies anywhere in the record array, and
// the floats follow each record's successor links to the successors' early starts: without these
// hints a row waits for each of those loads in turn. A hint never moves a window.

// The base block of a record: the times, durations, calendar and flags.
void prefetch_base_block(const ActivityRecord* record) {
  constexpr int64_t kBaseBlock = ACT_BASE_BLOCK_SIZE;
  const auto* bytes = reinterpret_cast<const uint8_t*>(record);
  for (int64_t offset = 0; offset < kBaseBlock; offset += 64) prefetch_line(bytes + offset);
  prefetch_line(bytes + kBaseBlock - 1);
}

// What every row reads of its record: the base block, and, in a run with resources, the
// requested requirement list that the floats look at.
void prefetch_row_record(const ProjectContext* c, int64_t observation) {
  const ActivityRecord* record = row_record_in_window(c, observation);
  if (record == nullptr) return;
  prefetch_base_block(record);
  if (c->resources_present) prefetch_line(&record->ressched_block.requested);
}

// Link `index` when it lies in the window; null for 0, which ends a list.
const PrecedenceLink* link_in_window(const ProjectContext* c, int32_t index) {
  if (index <= 0) return nullptr;
  return static_cast<const PrecedenceLink*>(windowed_array_in_window(c->links, index));
}

// The first successor link of the row's record (the links of one activity lie together).
void prefetch_row_links(const ProjectContext* c, int64_t observation) {
  const ActivityRecord* record = row_record_in_window(c, observation);
  if (record == nullptr) return;
  const PrecedenceLink* link = link_in_window(c, record->first_successor_link);
  if (link == nullptr) return;
  prefetch_line(link);
  prefetch_line(reinterpret_cast<const uint8_t*>(link + 1) - 1);
}

// What the floats read of the row's first few successors: the early start from the early-start
// table, or the record and the lag for a lagged link, whose lag rule reads the successor's times.
void prefetch_row_successors(const ProjectContext* c, int64_t observation) {
  constexpr int32_t kSuccessors = 8;
  const ActivityRecord* record = row_record_in_window(c, observation);
  if (record == nullptr || c->early_start_table == nullptr) return;
  const PrecedenceLink* link = link_in_window(c, record->first_successor_link);
  for (int32_t n = 0; n < kSuccessors && link != nullptr; ++n) {
    if (link->successor > 0 && link->successor <= c->activity_count) {
      const ActivityRecord* successor = nullptr;
      if ((link->lag_flags & LAG_PRESENT) != 0) {
        successor = static_cast<const ActivityRecord*>(windowed_array_in_window(c->activities, link->successor));
      }
      if (successor != nullptr) {
        prefetch_base_block(successor);
        prefetch_link_lag(c->link_lags, *link);
      } else {
        prefetch_line(c->early_start_table + link->successor);
      }
    }
    link = link_in_window(c, link->next_successor_link);
  }
}

void prefetch_rows_ahead(const ProjectContext* c, int64_t read, int64_t expected) {
  if (read + kRecordsAhead <= expected) prefetch_row_record(c, read + kRecordsAhead);
  if (read + kLinksAhead <= expected) prefetch_row_links(c, read + kLinksAhead);
  if (read + kSuccessorsAhead <= expected) prefetch_row_successors(c, read + kSuccessorsAhead);
}

// Written already, or a split segment, whose rows its activity writes.
bool written(ProjectContext* c, int32_t a) {
  const ActivityRecord* record = activity_at(c->activities, a, RECORD_READ);
  if (record == nullptr) zep_exit(c, EXIT_INTERNAL);
  return (record->flags & (ACT_OUTPUT_WRITTEN | ACT_SEGMENT | ACT_CONTINUATION)) != 0;
}

// ADDALLACT: a row for each activity that no observation described, its input values cleared.
void write_added_rows(ProjectContext* c, RowWriter writer, int32_t last) {
  int64_t length = 0;
  if (host_ds_attribute(c->data_ds, QOR_DS_ATTR_OBSERVATION_LENGTH, &length) < 0) zep_exit(c, EXIT_IO);
  void* buffer = work_allocate(c, length);
  for (int32_t a = 1; a <= last; ++a) {
    if (written(c, a)) continue;
    if (host_ds_clear_observation(c->data_ds, buffer) < 0) zep_exit(c, EXIT_INTERNAL);
    writer(c, buffer, a);
  }
  work_release(c, buffer);
}

// A row for each observation, from DATA= read again.
void write_rows_reread(ProjectContext* context, RowWriter writer, int64_t expected) {
  rewind_input(context);
  int64_t read = 0;
  while (read_observation(context)) {
    ++read;
    if (read > expected) continue;
    prefetch_rows_ahead(context, read, expected);
    writer(context, nullptr, activity_of(context, read));
  }
  if (read != expected) {
    message_issue(kCatalogue, kRereadCount, {msg_int(read), msg_int(expected)});
    zep_exit(context, EXIT_IO);
  }
}

// A row for each observation, from the copies the input kept: the same values without reading
// and decoding DATA= again.
void write_rows_from_copies(ProjectContext* context, RowWriter writer, int64_t expected) {
  for (int64_t read = 1; read <= expected; ++read) {
    const void* observation = observation_copies_next(context);
    if (observation == nullptr) zep_exit(context, EXIT_INTERNAL);  // they hold `expected` copies
    prefetch_rows_ahead(context, read, expected);
    writer(context, observation, activity_of(context, read));
  }
}

void write_rows(ProjectContext* context, RowWriter writer, int32_t last) {
  clear_row_slots(context);
  const int64_t expected = context->reader.observation_number;
  if (observation_copies_hold(context, expected)) {
    write_rows_from_copies(context, writer, expected);
  } else {
    write_rows_reread(context, writer, expected);
  }
  observation_copies_release(context);
  if (context->addallact) write_added_rows(context, writer, last);
}

// One free-float bound per activity, each unknown until the activity's first row works it out.
// Null when the work pool cannot spare the array (every row then works out its own).
double* free_float_bound_table_build(ProjectContext* c) {
  if (c->work_pool == nullptr) return nullptr;
  const int64_t bytes = (int64_t{c->activity_count} + 1) * int64_t{sizeof(double)};
  auto* table = static_cast<double*>(host_pool_allocate(c->work_pool, bytes, QOR_ALLOC_MAY_FAIL));
  if (table == nullptr) return nullptr;
  std::fill(table, table + c->activity_count + 1, kFreeFloatBoundUnknown);
  return table;
}

void free_table(ProjectContext* c, double* table) {
  if (table != nullptr) host_pool_free(c->work_pool, table, 0, 0);
}

}  // namespace

void schedule_write_out(ProjectContext* context) {
  early_start_table_set(context, context->activity_count);
  double* bounds = free_float_bound_table_build(context);
  context->free_float_bound_table = bounds;
  write_rows(context, &schedule_write_activity, context->activity_count);
  context->free_float_bound_table = nullptr;
  free_table(context, bounds);
  early_start_table_release(context);
}

void schedule_write_out_rcs(ProjectContext* context) {
  write_rows(context, &schedule_write_activity_rcs, context->activity_record_count);
}

}  // namespace zep
