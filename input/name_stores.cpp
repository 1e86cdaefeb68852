// Implements the name stores of the activity input (see name_stores.h).
//
// Uses only services reached through the service root.
#include "input/name_stores.h"

#include <cmath>
#include <limits>

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "base/paged_record_store.h"
#include "base/zep_exit.h"
#include "input/network_reader.h"
#include "input/project_context.h"
#include "input/record_access.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;
constexpr int32_t kNameStoreFull = 342;  // the store could not grow

constexpr int64_t kPoolSlack = 1024;
constexpr int64_t kPoolIncrement = 1024;
constexpr int32_t kOrdinaryPool = 2;
constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();

// n * m, held at the int64 maximum instead of wrapping.
int64_t times(int64_t n, int64_t m) {
  int64_t product = 0;
  return __builtin_mul_overflow(n, m, &product) ? std::numeric_limits<int64_t>::max() : product;
}

// Names expected: per observation the activity and its successors (two nodes in arc form).
int64_t expected_names(const ProjectContext* context) {
  int64_t per_observation = context->arc_form ? 2 : context->successor_var_count + 1LL;
  int64_t observations = context->observation_count > 0 ? context->observation_count : 0;
  int64_t names = times(per_observation, observations);
  return names < std::numeric_limits<int64_t>::max() ? names + 1 : names;
}

[[noreturn]] void out_of_memory(ProjectContext* context) {
  host_memory_report_failure(0);
  zep_exit(context, EXIT_NO_MEMORY);
}

uint8_t* key_buffer_allocate(ProjectContext* context, int32_t record_size) {
  auto* buffer = static_cast<uint8_t*>(
      host_pool_allocate(context->read_layout.name_pool, record_size, QOR_ALLOC_MAY_FAIL | QOR_ALLOC_ZERO));
  if (buffer == nullptr) out_of_memory(context);
  return buffer;
}

void store_create(ProjectContext* context, PagedRecordStore* store, int32_t records_per_page, int32_t record_size,
                  int32_t key_compare) {
  uint8_t* page_buffer = nullptr;
  MemoryPool* pool = context->read_layout.name_pool;
  int32_t rc =
      paged_store_init(store, &page_buffer, &pool, records_per_page, record_size, key_compare, NAME_KEY_OFFSET);
  if (rc == STORE_NO_MEMORY) out_of_memory(context);
  if (rc != 0) zep_exit(context, EXIT_INTERNAL);
}

// Every observation names one activity, so the activity-name store is sized for the
// observations that DATA= holds at once instead of growing its key table step by step. Only a
// count the data set reports is used (not the guess the run makes without one), and this is a
// saving only: when the table cannot be had now, the store grows as names come.
void activity_names_reserve(ProjectContext* context) {
  int64_t observations = -1;
  if (context->data_ds == nullptr || host_ds_attribute(context->data_ds, QOR_DS_ATTR_OBSERVATIONS, &observations) < 0 ||
      observations <= 0) {
    return;
  }
  paged_store_reserve(&context->activity_names, observations);
}

}  // namespace

int32_t name_store_records_per_page(const ProjectContext* context, int32_t record_size) {
  if (context->options->nnodes_limit > 0) return context->options->nnodes_limit;
  int64_t quarter = static_cast<int64_t>(std::floor(static_cast<double>(host_memory_free()) * 0.25)) - kPoolSlack;
  int64_t names = expected_names(context);
  int64_t records = times(names, record_size) < quarter ? names : quarter / record_size;
  if (records < 0) records = 0;
  int64_t page_limit = kLargest / record_size;  // a page's bytes must fit 32 bits
  return static_cast<int32_t>(records < page_limit ? records : page_limit);
}

void name_stores_create(ProjectContext* context) {
  ReadLayout& layout = context->read_layout;
  bool activities = context->activity_var_count > 0;
  int32_t sizing_record = context->arc_form ? layout.node_name_record_size : layout.activity_name_record_size;
  int32_t records_per_page = name_store_records_per_page(context, sizing_record);
  if (records_per_page <= 0) out_of_memory(context);
  layout.name_pool =
      host_pool_create(times(records_per_page, sizing_record) + kPoolSlack, kPoolIncrement, kOrdinaryPool);
  if (layout.name_pool == nullptr) out_of_memory(context);
  if (activities) {
    store_create(context, &context->activity_names, records_per_page, layout.activity_name_record_size,
                 layout.activity_key_compare);
    layout.activity_key_buffer = key_buffer_allocate(context, layout.activity_name_record_size);
    activity_names_reserve(context);
  }
  if (context->arc_form) {
    store_create(context, &context->node_names, records_per_page, layout.node_name_record_size,
                 layout.node_key_compare);
    layout.node_key_buffer = key_buffer_allocate(context, layout.node_name_record_size);
  }
}

int32_t network_lookup_name(NetworkReader* reader, PagedRecordStore* store, uint8_t* key_buffer, uint8_t** record) {
  int32_t rc = paged_store_insert_or_find(store, key_buffer, record);
  if (rc == 0 || rc == 1) {
    reader->name_added = rc == 1 ? 1 : 0;
    return 0;
  }
  reader->store_status = name_store_failure(rc);
  return reader->store_status;
}

int32_t name_store_failure(int32_t store_result) {
  if (store_result == STORE_NO_MEMORY) {
    message_issue(kCatalogue, kNameStoreFull);
    return EXIT_NO_MEMORY;
  }
  if (store_result == STORE_FILE_ERROR) {
    host_log_diagnostic("Utility file problem");
    return EXIT_IO;
  }
  return EXIT_INTERNAL;
}

}  // namespace zep
