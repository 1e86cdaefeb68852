// Implements the work-storage set-up (see work_storage.h).
#include "zep/work_storage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "base/windowed_array.h"
#include "base/zep_exit.h"
#include "input/carried_vars.h"
#include "input/link_lags.h"
#include "input/project_context.h"
#include "input/run_arrays.h"
#include "qor/data_set.h"
#include "qor/host_calls.h"

namespace zep {
namespace {

constexpr int64_t kMaxElements = std::numeric_limits<int32_t>::max();
constexpr int64_t kUnknownObservationDefault = 300;
constexpr int64_t kWorkPoolInitial = 5120;
constexpr int64_t kWorkPoolIncrement = 1024;
constexpr int32_t kOrdinaryPool = 2;
constexpr int32_t kGrowthStepLimit = 100;
constexpr int32_t kIndexElementSize = 4;
constexpr int32_t kNodeTableElementSize = 8;
constexpr int64_t kSpillFloor = int64_t{2} << 20;  // see the NOTE in work_storage.h
constexpr int32_t kCatalogue = 224;
constexpr int32_t kSmallSpillFigure = 345;

// Products and sums of non-negative figures, held at the int64 maximum instead of wrapping.
int64_t times(int64_t a, int64_t b) {
  int64_t product = 0;
  return __builtin_mul_overflow(a, b, &product) ? std::numeric_limits<int64_t>::max() : product;
}
int64_t plus(int64_t a, int64_t b) {
  int64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<int64_t>::max() : sum;
}
int64_t at_most_max_elements(int64_t n) { return n < kMaxElements ? n : kMaxElements; }

// The host's observation count of a data set; -1 when unknown or without a data set.
int64_t observations_of(QorDataSet* data_set) {
  int64_t count = -1;
  if (data_set == nullptr || host_ds_attribute(data_set, QOR_DS_ATTR_OBSERVATIONS, &count) < 0) return -1;
  return count;
}

struct Memory {
  int64_t budget_40;  // floor(0.4 * M): the index and the node table
  int64_t budget_50;  // floor(0.5 * M): the activities
  int64_t figure;     // M
};

Memory memory_budgets() {
  int64_t m = host_memory_available(qor_module_root->procedure_pool);
  double available = m > 0 ? static_cast<double>(m) : 0.0;
  return {static_cast<int64_t>(std::floor(0.4 * available)), static_cast<int64_t>(std::floor(0.5 * available)),
          m > 0 ? m : 0};
}

// ---- the observation index (ACTIVITY variables) and the node table (arc form) ----

// Elements of a window over n observations: n itself when it fits the budget, else as many
// elements as the budget holds. 0 means no window is possible.
int64_t window_elements(int64_t n, int64_t bytes_for_n, int64_t budget, int32_t element_size) {
  if (bytes_for_n < budget) return n;
  return at_most_max_elements(budget / element_size);
}

int32_t create_activity_index(ProjectContext* context, int64_t n, const Memory& memory) {
  int64_t elements = context->nactid_size;
  if (elements <= 0) {
    elements = window_elements(n, times(n, kIndexElementSize), memory.budget_40, kIndexElementSize);
    if (elements < 1 || elements > kMaxElements) return EXIT_NO_MEMORY;
    context->nactid_size = static_cast<int32_t>(elements);
  }
  return run_array_create(context, &context->activity_index, elements, kIndexElementSize,
                          std::min<int64_t>(elements, kGrowthStepLimit));
}

int32_t create_node_table(ProjectContext* context, int64_t n, const Memory& memory) {
  int64_t elements = context->natable_size;
  int64_t budget = times(elements, kNodeTableElementSize);
  if (elements <= 0) {
    int64_t bytes_for_n = plus(times(n, kNodeTableElementSize), kNodeTableElementSize);  // n + 1
    elements = window_elements(n, bytes_for_n, memory.budget_40, kNodeTableElementSize);
    if (elements < 1 || elements > kMaxElements) return EXIT_NO_MEMORY;
    context->natable_size = static_cast<int32_t>(elements);
    budget = bytes_for_n < memory.budget_40 ? bytes_for_n : times(elements, kNodeTableElementSize);
  }
  int32_t rc = run_array_create(context, &context->node_table, budget / kNodeTableElementSize, kNodeTableElementSize,
                                std::min<int64_t>(elements, kGrowthStepLimit));
  if (rc != EXIT_OK) return rc;
  // element 0 is reserved
  return windowed_array_append(context->node_table, WA_READ | WA_MODIFY) == nullptr ? EXIT_INTERNAL : EXIT_OK;
}

// Expected number of activity records.
int64_t activity_estimate(const ProjectContext* context, int64_t n) {
  if (!context->arc_form) return plus(times(context->successor_var_count + 1LL, n), 1);
  int64_t e = plus(n, 1);
  if (context->options->splitflag || context->timenowsplt) {
    e = times(e, 2) <= kMaxElements ? times(e, 2) : plus(e, (e + 1) / 2);
  }
  return e;
}

// ---- record layouts ----

// The bytes of ActivityRecord that a run's records need by the features it uses: the base
// block, then each optional block up to the last one a feature in use reads.
int32_t feature_fixed_size(const ProjectContext* c) {
  bool ordered = c->esorder || c->lsorder || c->ssorder || c->wbscode;
  if (c->project_var_count > 0 || ordered) return ACTIVITY_RECORD_SIZE;
  if (c->splitting) return ACT_WBS_BLOCK;
  if (c->baseline_active) return ACT_SPLIT_BLOCK;
  if (c->progress_mode || c->progress_var_total > 0) return ACT_BASELINE_BLOCK;
  if (c->aligndate_var_count > 0 || c->aligntype_var_count > 0 || c->start_finish_vars != 0) return ACT_PROGRESS_BLOCK;
  if (c->resources_present) return ACT_TREE_BLOCK;
  return ACT_BASE_BLOCK_SIZE;
}

// The bytes of ActivityRecord that this run's records hold (activity_record.h, invariant (2)).
// The blocks lie in the order of invariant (1), so a plain network keeps 160 bytes of the 504
// and a run with resources 288. The interactive procedure switches progress and the baseline
// on and off after the load and sets alignments from the task list: its records always hold
// the blocks up to the baseline block's end. No window command brings in a later block: the
// resources (with their WORK values), splitting, the project tree and the ordering options are
// fixed by the procedure's statements.
int32_t activity_fixed_size(const ProjectContext* c) {
  if (work_storage_whole_records) return ACTIVITY_RECORD_SIZE;
  int32_t size = feature_fixed_size(c);
  if (c->options->embedded_mode != 0 && size < ACT_SPLIT_BLOCK) return ACT_SPLIT_BLOCK;
  return size;
}

void set_record_layouts(ProjectContext* context) {
  ActivityLayout& layout = context->activity_layout;
  layout.act_tree_block = ACT_TREE_BLOCK;
  layout.act_align_block = ACT_ALIGN_BLOCK;
  layout.act_progress_block = ACT_PROGRESS_BLOCK;
  layout.act_ressched_block = ACT_RESSCHED_BLOCK;
  layout.act_split_block = ACT_SPLIT_BLOCK;
  layout.act_baseline_block = ACT_BASELINE_BLOCK;
  layout.act_order_values = {static_cast<int32_t>(offsetof(ActivityRecord, order_values.es_asc)),
                             static_cast<int32_t>(offsetof(ActivityRecord, order_values.ls_asc)),
                             static_cast<int32_t>(offsetof(ActivityRecord, order_values.ss_asc)),
                             static_cast<int32_t>(offsetof(ActivityRecord, order_values.es_desc)),
                             static_cast<int32_t>(offsetof(ActivityRecord, order_values.ls_desc)),
                             static_cast<int32_t>(offsetof(ActivityRecord, order_values.ss_desc))};
  context->link_record_size = LINK_RECORD_SIZE;
  context->pred_list_layout = {1, static_cast<int32_t>(offsetof(ActivityRecord, first_predecessor_link)),
                               static_cast<int32_t>(offsetof(PrecedenceLink, predecessor))};
  context->resources_present = context->resource_count > 0 ? 1 : 0;
  context->splitting = (context->options->splitflag || context->timenowsplt) ? 1 : 0;
  context->activity_record_size = activity_fixed_size(context);
  if (context->options->embedded_mode != 0 && context->carried_var_count > 0) carried_vars_layout(context);
}

// ---- activities and links ----

int32_t create_activities(ProjectContext* context, int64_t estimate, const Memory& memory) {
  int64_t size = context->activity_record_size;
  int64_t records = context->nacts_limit;
  if (records <= 0) {
    bool estimate_fits = times(size, estimate) < memory.budget_50;
    records = estimate_fits ? estimate : at_most_max_elements(memory.budget_50 / size);
    if (records < 1 || records > kMaxElements) return EXIT_NO_MEMORY;
    context->nacts_limit = static_cast<int32_t>(records);
  }
  context->activity_count = -1;
  int32_t rc = run_array_create(context, &context->activities, records, context->activity_record_size, records);
  if (rc == EXIT_OK && !context->options->noutil && records < estimate && memory.figure < kSpillFloor)
    message_issue(kCatalogue, kSmallSpillFigure, {msg_int(memory.figure), msg_int(kSpillFloor)});
  return rc;
}

int64_t window_bytes(const WindowedArray* array) {
  return array != nullptr ? times(array->capacity, array->element_size) : 0;
}

// In node form each observation gives at most one link per SUCCESSOR variable. When the memory
// figure has cut the activity window below that many records, a link window of the activity
// window's size would spill although the links fit: it then takes the SUCCESSOR variables times
// the smaller of the observation count and the activity window, within a third of the memory
// that the activity and index windows leave (the rest is for the name stores and the work pool).
int64_t link_records_by_successors(const ProjectContext* context, int64_t n, int64_t records, const Memory& memory) {
  int64_t wanted = times(std::min(n, records), context->successor_var_count);
  if (wanted <= records) return records;
  int64_t left = memory.figure - window_bytes(context->activities) - window_bytes(context->activity_index);
  int64_t room = left > 0 ? left / 3 / (LINK_RECORD_SIZE + LINK_LAG_SIZE) : 0;
  int64_t sized = std::min(wanted, room);
  return sized > records ? at_most_max_elements(sized) : records;
}

// The activity window that the links are sized from: the records of the activity window, but
// when half the memory figure limits them, no more than 504-byte records would have been. The
// link window so keeps the share of the figure it has when the records hold every block; what
// smaller records leave of their half goes to the name stores and the work pool, which a small
// figure would otherwise starve.
int64_t activities_for_links(const ProjectContext* context, bool nacts_given, const Memory& memory) {
  int64_t nacts = context->nacts_limit;
  if (nacts_given) return nacts;
  return std::max<int64_t>(1, std::min<int64_t>(nacts, memory.budget_50 / ACTIVITY_RECORD_SIZE));
}

int32_t create_links(ProjectContext* context, int64_t n, bool nacts_given, const Memory& memory) {
  int64_t nacts = activities_for_links(context, nacts_given, memory);
  int64_t records = context->options->nadj_limit;
  if (records <= 0) {
    if (context->arc_form) {
      records = times(2, nacts);
    } else if (context->successor_var_count > 0) {
      records = nacts_given ? nacts : link_records_by_successors(context, n, nacts, memory);
    } else {
      records = context->options->splitflag ? nacts : 1;
    }
  }
  int32_t rc = run_array_create(context, &context->links, records, LINK_RECORD_SIZE, context->nacts_limit);
  // the lags take the window bytes that the lag block took inside the links
  if (rc == EXIT_OK) rc = link_lags_create(context, records, context->nacts_limit);
  return rc;
}

}  // namespace

bool work_storage_whole_records = false;

int32_t work_storage_setup(ProjectContext* context) {
  int64_t n = observations_of(context->data_ds);
  if (n <= 0) n = context->nacts_limit > kUnknownObservationDefault ? context->nacts_limit : kUnknownObservationDefault;
  context->observation_count = n;
  context->work_pool = host_pool_create(kWorkPoolInitial, kWorkPoolIncrement, kOrdinaryPool);
  if (context->work_pool == nullptr) {
    host_memory_report_failure(0);
    return EXIT_NO_MEMORY;
  }
  Memory memory = memory_budgets();
  int32_t rc = EXIT_OK;
  // Observations name their activities in both forms, several observations may describe one
  // activity and a parent may be created between two: the writers find each observation's
  // activity through the index, never by counting.
  if (context->activity_var_count > 0) rc = create_activity_index(context, n, memory);
  if (rc == EXIT_OK && context->arc_form) rc = create_node_table(context, n, memory);
  if (rc != EXIT_OK) return rc;
  set_record_layouts(context);
  bool nacts_given = context->nacts_limit > 0;
  rc = create_activities(context, activity_estimate(context, n), memory);
  if (rc == EXIT_OK) rc = create_links(context, n, nacts_given, memory);
  return rc;
}

void work_storage_create(ProjectContext* context) {
  int32_t rc = work_storage_setup(context);
  if (rc != EXIT_OK) zep_exit(context, rc);
}

}  // namespace zep
