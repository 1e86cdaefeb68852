// Implements the exit path of a scheduling run (see zep_exit.h).
//
// Order of the exit: (1) close DATA=, HOLIDATA=, OUT= (finished first), RESOURCEOUT= (finished
// first), RESOURCEIN=, RESOURCESCHED= (finished first); CALENDAR= and WORKDATA= belong to the
// calendar set-up, which has closed them. (2) destroy the work arrays: availability points,
// resources, activities, links, requirements, then the other work arrays, the name stores and
// the pools of the run.
// (3) build and publish the status. (4) free the context. (5) end the procedure.
// Any failure in (1) or (2) makes a successful run end with 1020; the first failure does not
// stop the rest of the cleanup.
#include "base/zep_exit.h"

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "base/paged_record_store.h"
#include "base/spill_file.h"
#include "base/windowed_array.h"
#include "input/project_context.h"

namespace zep {
namespace {

constexpr char kStatusVariable[] = "_QXZEP_";
constexpr int32_t kCatalogue = 224;
constexpr int32_t kWantOfMemory = 340;

// A run that ends with 1016 says so in an ERROR line with what is left of the memory figure,
// whichever phase ran short (some only return the code).
void report_want_of_memory(int32_t code) {
  if (code != EXIT_NO_MEMORY) return;
  MemoryPool* pool = qor_module_root != nullptr ? qor_module_root->procedure_pool : nullptr;
  message_issue(kCatalogue, kWantOfMemory, {msg_int(host_memory_available(pool))});
}

// Closes one data set handle if it is open; an output is finished before it is closed.
// Returns false when the finish or the close failed.
bool close_data_set(QorDataSet*& handle, bool is_output) {
  if (handle == nullptr) return true;
  bool ok = true;
  if (is_output && host_ds_finish_output(handle) < 0) ok = false;
  if (host_ds_close(handle, 0) < 0) ok = false;
  handle = nullptr;
  return ok;
}

bool close_data_sets(ProjectContext* context) {
  bool ok = true;
  ok &= close_data_set(context->data_ds, false);
  ok &= close_data_set(context->calendar.holidata_ds, false);
  ok &= close_data_set(context->out_ds, true);
  ok &= close_data_set(context->resout_ds, true);
  ok &= close_data_set(context->resin_ds, false);
  ok &= close_data_set(context->rsched_ds, true);
  return ok;
}

bool destroy_array(WindowedArray*& array) {
  if (array == nullptr) return true;
  return windowed_array_destroy(&array) != EXIT_IO;
}

bool destroy_work_arrays(ProjectContext* context) {
  bool ok = true;
  ok &= destroy_array(context->avail_points);
  ok &= destroy_array(context->resources);
  ok &= destroy_array(context->activities);
  ok &= destroy_array(context->links);
  ok &= destroy_array(context->link_lags);
  ok &= destroy_array(context->requirements);
  ok &= destroy_array(context->activity_index);
  ok &= destroy_array(context->node_table);
  ok &= destroy_array(context->avail_snapshot);
  ok &= destroy_array(context->reader.node_lists);
  ok &= destroy_array(context->reader.node_entries);
  return ok;
}

// The name stores keep their pages in the name pool and may have a spill file of their own.
bool close_name_stores(ProjectContext* context) {
  bool ok = paged_store_close(&context->activity_names) != STORE_FILE_ERROR;
  ok &= paged_store_close(&context->node_names) != STORE_FILE_ERROR;
  return ok;
}

void destroy_pools(ProjectContext* context) {
  if (context->kept_pass_nodes != nullptr) {  // the critical-path pass nodes, in the main pool
    host_pool_free(qor_module_root->main_pool, context->kept_pass_nodes, 0, 0);
    context->kept_pass_nodes = nullptr;
  }
  if (context->work_pool != nullptr) {
    host_pool_destroy(context->work_pool);
    context->work_pool = nullptr;
    context->early_start_table = nullptr;  // they lived in that pool
    context->free_float_bound_table = nullptr;
  }
  if (context->calendar.pool != nullptr) {
    host_pool_destroy(context->calendar.pool);
    context->calendar.pool = nullptr;
    context->calendar.day_indexes = nullptr;  // they lived in that pool
    context->calendar.calendar_tables = nullptr;
  }
  if (context->read_layout.name_pool != nullptr) {
    host_pool_destroy(context->read_layout.name_pool);
    context->read_layout.name_pool = nullptr;
  }
}

}  // namespace

void completion_status_publish(const CompletionStatus& status) {
  QorMacroTable* table = host_macro_scope(owning_task_handle());
  host_macro_set(table, kStatusVariable, 7, status.text, status.used_length, 'F', 0);
}

void (*zep_embedded_exit)(ProjectContext* context, int32_t code) = nullptr;

namespace {

// A record out of reach after a spill file failed is that failure, not a fault of ours.
int32_t after_spill_failure(int32_t code) { return code == EXIT_INTERNAL && spill_failure_noted() ? EXIT_IO : code; }

}  // namespace

CompletionStatus zep_exit_publish(ProjectContext* context, int32_t code) {
  code = after_spill_failure(code);
  report_want_of_memory(code);
  bool cleanup_ok = close_data_sets(context);
  cleanup_ok &= destroy_work_arrays(context);
  cleanup_ok &= close_name_stores(context);
  destroy_pools(context);
  if (code == EXIT_OK && !cleanup_ok) code = EXIT_IO;
  CompletionStatus status = completion_status_build(code, context->run_state);
  completion_status_publish(status);
  return status;
}

void zep_exit(ProjectContext* context, int32_t code) {
  code = after_spill_failure(code);
  if (context->options->embedded_mode && zep_embedded_exit != nullptr) zep_embedded_exit(context, code);
  CompletionStatus status = zep_exit_publish(context, code);
  host_pool_free(qor_module_root->main_pool, context, 0, 4);
  host_procedure_end(status.code, 0);
}

void zep_end_without_context(int32_t code) {
  report_want_of_memory(code);
  CompletionStatus status = completion_status_build(code, RUN_STARTED);
  completion_status_publish(status);
  host_procedure_end(status.code, 0);
}

void fatal(ProjectContext* context, int32_t catalogue, int32_t number, std::initializer_list<QorMessageArg> args) {
  message_issue(catalogue, number, args);
  zep_exit(context, EXIT_BAD_DATA);
}

}  // namespace zep
