// Tests of the work-storage set-up against the fake host: window sizes from the size options,
// the observation count and the memory figure; the record layouts; growth with NOUTIL; the
// failures that end a run with 1016; and identical contents whatever the memory figure.
#include "zep/work_storage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "base/exit_codes.h"
#include "base/windowed_array.h"
#include "base/zep_exit.h"
#include "input/project_context.h"
#include "input/run_options_edit.h"
#include "qor/data_set.h"
#include "tests/base/step_pools.h"

namespace zep {
namespace {

constexpr int64_t kPlenty = int64_t{1} << 30;

class WorkStorageTest : public test::StepPools {
 protected:
  void SetUp() override {
    StepPools::SetUp();
    host.hooks.host_memory_available = [this](MemoryPool*) { return memory; };
    host.hooks.host_ds_attribute = [this](QorDataSet*, int32_t code, void* value) {
      if (code != QOR_DS_ATTR_OBSERVATIONS) return -1;
      *static_cast<int64_t*>(value) = observations;
      return 0;
    };
    context = std::make_unique<ProjectContext>();
    project_context_set_defaults(context.get());
  }
  void TearDown() override {
    for (WindowedArray** array :
         {&context->activity_index, &context->node_table, &context->activities, &context->links, &context->link_lags}) {
      if (*array != nullptr) windowed_array_destroy(array);
    }
    if (context->work_pool != nullptr) host_pool_destroy(context->work_pool);
    StepPools::TearDown();
  }

  void node_form(int32_t successors) {
    context->node_form = 1;
    context->activity_var_count = 1;
    context->successor_var_count = successors;
  }

  // Runs the set-up on a DATA= whose observation count the host gives as n.
  int32_t setup(int64_t n) {
    observations = n;
    context->data_ds = reinterpret_cast<QorDataSet*>(&observations);
    return work_storage_setup(context.get());
  }

  int64_t memory = kPlenty;
  int64_t observations = -1;
  std::unique_ptr<ProjectContext> context;
};

// 1000 observations, two SUCCESSOR variables, no size options.
TEST_F(WorkStorageTest, NodeFormSizesFromTheObservationCount) {
  node_form(2);
  ASSERT_EQ(setup(1000), EXIT_OK);
  EXPECT_EQ(context->observation_count, 1000);
  EXPECT_NE(context->work_pool, nullptr);
  EXPECT_EQ(context->activity_index->capacity, 1000);
  EXPECT_EQ(context->activity_index->element_size, 4);
  EXPECT_EQ(context->nactid_size, 1000);
  EXPECT_EQ(context->activities->capacity, 3001);
  EXPECT_EQ(context->nacts_limit, 3001);
  EXPECT_EQ(context->activity_count, -1);
  EXPECT_EQ(context->links->capacity, 3001);
  EXPECT_EQ(context->links->element_size, 24);
  EXPECT_EQ(context->link_lags->capacity, 3001);  // the window bytes the lag block took in the links
  EXPECT_EQ(context->node_table, nullptr);
}

TEST_F(WorkStorageTest, SizeTable) {
  struct Case {
    const char* name;
    int64_t observations;
    int64_t memory;
    int32_t nacts_limit;  // NACTS= + 1, 0 when not given
    int32_t nadj_limit;
    int32_t successors;
    int64_t expected_observations;
    int32_t activities;
    int32_t links;
    int32_t index;
  };
  const Case cases[] = {
      {"NACTS=50 holds 51 records per window", 1000, kPlenty, 51, 0, 1, 1000, 51, 51, 1000},
      {"unknown count: 300", -1, kPlenty, 0, 0, 0, 300, 301, 1, 300},
      {"count 0 with NACTS=499: 500", 0, kPlenty, 500, 0, 1, 500, 500, 500, 500},
      {"NADJ= sizes the links", 100, kPlenty, 0, 7, 1, 100, 201, 7, 100},
      {"activities limited by half the memory, links by the successors per activity", 1000, 100000, 0, 0, 2, 1000, 99,
       198, 1000},
      {"links by the successors per observation when the activities are cut", 1000, 1200000, 0, 0, 3, 1000, 1190, 3000,
       1000},
      {"links within a third of the memory left", 1000, 60000, 0, 0, 5, 1000, 59, 182, 1000},
      {"index limited by 40 % of the memory", 100000, 100000, 0, 0, 0, 100000, 99, 1, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    memory = c.memory;
    node_form(c.successors);
    context->project_var_count = 1;  // whole records of 504 bytes, as the sizes above assume
    context->nacts_limit = c.nacts_limit;
    zep::run_options_edit(*context).nadj_limit = c.nadj_limit;
    ASSERT_EQ(setup(c.observations), EXIT_OK);
    EXPECT_EQ(context->observation_count, c.expected_observations);
    EXPECT_EQ(context->activities->capacity, c.activities);
    EXPECT_EQ(context->links->capacity, c.links);
    EXPECT_EQ(context->link_lags->capacity, c.links);
    EXPECT_EQ(context->activity_index->capacity, c.index);
  }
}

// Below 2M of memory figure the windows of a spilling run are too small for wide networks: a
// NOTE names the floor, but only when the activities spill and may spill.
TEST_F(WorkStorageTest, SpillingBelowTheFloorIsNoted) {
  struct Case {
    const char* name;
    int64_t memory;
    int64_t observations;
    bool noutil;
    bool noted;
  };
  const Case cases[] = {
      {"spills at 1M", 1 << 20, 100000, false, true},
      {"spills at 2M", 2 << 20, 100000, false, false},
      {"fits at 1M", 1 << 20, 300, false, false},
      {"grows in memory at 1M", 1 << 20, 100000, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    memory = c.memory;
    node_form(1);
    zep::run_options_edit(*context).noutil = c.noutil ? 1 : 0;
    host.messages.clear();
    ASSERT_EQ(setup(c.observations), EXIT_OK);
    EXPECT_EQ(host.has_message(224, 345), c.noted);
  }
}

TEST_F(WorkStorageTest, ArcFormWithSplittingDoublesTheEstimate) {
  context->arc_form = 1;
  zep::run_options_edit(*context).splitflag = 1;
  ASSERT_EQ(setup(1000), EXIT_OK);
  EXPECT_EQ(context->activity_index, nullptr);
  EXPECT_EQ(context->node_table->capacity, 1001);
  EXPECT_EQ(context->node_table->count, 0);  // element 0 reserved
  EXPECT_EQ(context->natable_size, 1000);
  EXPECT_EQ(context->nacts_limit, 2002);
  EXPECT_EQ(context->links->capacity, 4004);
  EXPECT_EQ(context->splitting, 1);
}

// With activity names an arc-form observation may describe a known activity, and a parent may
// be created between two observations: the rows need the observation-to-activity index.
TEST_F(WorkStorageTest, ArcFormWithActivityNamesIndexesObservations) {
  context->arc_form = 1;
  context->activity_var_count = 1;
  ASSERT_EQ(setup(1000), EXIT_OK);
  ASSERT_NE(context->activity_index, nullptr);
  EXPECT_EQ(context->activity_index->capacity, 1000);
  EXPECT_EQ(context->node_table->capacity, 1001);
}

TEST_F(WorkStorageTest, RecordLayouts) {
  node_form(1);
  context->resource_count = 2;
  ASSERT_EQ(setup(10), EXIT_OK);
  EXPECT_EQ(context->activity_record_size, 288);
  const ActivityLayout& layout = context->activity_layout;
  EXPECT_EQ(layout.act_ressched_block, 160);
  EXPECT_EQ(layout.act_tree_block, 288);
  EXPECT_EQ(layout.act_align_block, 312);
  EXPECT_EQ(layout.act_progress_block, 344);
  EXPECT_EQ(layout.act_baseline_block, 384);
  EXPECT_EQ(layout.act_split_block, 400);
  // places listed ES, LS, SS ascending, then descending; stored ES_ASC, ES_DESC, LS_ASC, ...
  EXPECT_EQ(layout.act_order_values.es_asc, 456);
  EXPECT_EQ(layout.act_order_values.es_desc, 464);
  EXPECT_EQ(layout.act_order_values.ls_asc, 472);
  EXPECT_EQ(layout.act_order_values.ls_desc, 480);
  EXPECT_EQ(layout.act_order_values.ss_asc, 488);
  EXPECT_EQ(layout.act_order_values.ss_desc, 496);
  EXPECT_EQ(context->link_record_size, 24);
  ASSERT_NE(context->link_lags, nullptr);
  EXPECT_EQ(context->link_lags->element_size, 24);
  EXPECT_EQ(windowed_array_count(context->link_lags), 0);  // the reserved slot 0
  EXPECT_EQ(context->pred_list_layout.keep_predecessor_lists, 1);
  EXPECT_EQ(context->pred_list_layout.predecessor_list_field, 12);
  EXPECT_EQ(context->pred_list_layout.link_predecessor_field, 12);
  EXPECT_EQ(context->resources_present, 1);
  EXPECT_EQ(context->splitting, 0);
}

// A record holds the blocks up to the last one that a feature in use reads; the array's
// elements are that long, so a block beyond them would be the next record's bytes.
TEST_F(WorkStorageTest, RecordsHoldTheBlocksOfTheFeaturesInUse) {
  struct Case {
    const char* name;
    void (*features)(ProjectContext*);
    int32_t record_size;
  };
  const Case cases[] = {
      {"plain network", [](ProjectContext*) {}, 160},
      {"alignment dates", [](ProjectContext* c) { c->aligndate_var_count = 1; }, 344},
      {"alignment types alone", [](ProjectContext* c) { c->aligntype_var_count = 1; }, 344},
      {"START= and FINISH=", [](ProjectContext* c) { c->start_finish_vars = 2; }, 344},
      {"progress variables", [](ProjectContext* c) { c->progress_var_total = 1; }, 384},
      {"progress mode", [](ProjectContext* c) { c->progress_mode = 1; }, 384},
      {"baseline", [](ProjectContext* c) { c->baseline_active = 1; }, 400},
      {"resources", [](ProjectContext* c) { c->resource_count = 1; }, 288},
      {"splitting", [](ProjectContext* c) { zep::run_options_edit(*c).splitflag = 1; }, 440},
      {"TIMENOWSPLT", [](ProjectContext* c) { c->timenowsplt = 1; }, 440},
      {"project tree", [](ProjectContext* c) { c->project_var_count = 1; }, 504},
      {"ordering values", [](ProjectContext* c) { c->esorder = 1; }, 504},
      {"WBS codes", [](ProjectContext* c) { c->wbscode = 1; }, 504},
      {"interactive procedure", [](ProjectContext* c) { zep::run_options_edit(*c).embedded_mode = 1; }, 400},
      {"interactive with progress",
       [](ProjectContext* c) { zep::run_options_edit(*c).embedded_mode = c->progress_mode = 1; }, 400},
      {"interactive with resources",
       [](ProjectContext* c) {
         zep::run_options_edit(*c).embedded_mode = 1;
         c->resource_count = 1;
       },
       400},
      {"interactive with splitting",
       [](ProjectContext* c) {
         zep::run_options_edit(*c).embedded_mode = 1;
         zep::run_options_edit(*c).splitflag = 1;
       },
       440},
      {"interactive with a project tree",
       [](ProjectContext* c) {
         zep::run_options_edit(*c).embedded_mode = 1;
         c->project_var_count = 1;
       },
       504},
      {"alignment and resources", [](ProjectContext* c) { c->aligndate_var_count = c->resource_count = 1; }, 344},
      {"progress and resources", [](ProjectContext* c) { c->progress_mode = c->resource_count = 1; }, 384},
      {"baseline and resources", [](ProjectContext* c) { c->baseline_active = c->resource_count = 1; }, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    node_form(1);
    c.features(context.get());
    ASSERT_EQ(setup(10), EXIT_OK);
    EXPECT_EQ(context->activity_record_size, c.record_size);
    EXPECT_EQ(context->activities->element_size, c.record_size);
  }
}

TEST_F(WorkStorageTest, NoutilArraysGrowInsteadOfSpilling) {
  node_form(1);
  context->nacts_limit = 5;
  zep::run_options_edit(*context).noutil = 1;
  ASSERT_EQ(setup(4), EXIT_OK);
  EXPECT_EQ(context->activities->grow_in_memory, 1);
  EXPECT_EQ(context->activities->grow_increment, 5);
  EXPECT_EQ(context->activity_index->grow_increment, 4);
  for (int i = 0; i < 40; ++i) ASSERT_NE(windowed_array_append(context->activities, WA_READ | WA_MODIFY), nullptr);
  EXPECT_EQ(calls_to("host_util_open"), 0);
}

TEST_F(WorkStorageTest, FailuresGive1016) {
  struct Case {
    const char* name;
    int64_t observations;
    int64_t memory;
    bool arc_form;
    bool pool_fails;
  };
  const Case cases[] = {
      {"too little memory for one index element", 1000, 8, false, false},
      {"too little memory for one activity", 1000, 1000, true, false},
      {"no work pool", 10, kPlenty, false, true},
      // (s + 1) x n + 1 used to wrap: more activities than an index can count
      {"observation count beyond 32 bits", int64_t{1} << 40, int64_t{1} << 62, false, false},
      {"arc-form estimate beyond 32 bits", int64_t{3} << 30, int64_t{1} << 62, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    memory = c.memory;
    if (c.arc_form) {
      context->arc_form = 1;
      context->natable_size = 10;
    } else {
      node_form(2);
    }
    context->project_var_count = 1;  // whole records of 504 bytes, as the memory figures assume
    if (c.pool_fails) host.hooks.host_pool_create = [](int64_t, int64_t, int32_t) -> MemoryPool* { return nullptr; };
    EXPECT_EQ(setup(c.observations), EXIT_NO_MEMORY);
    host.hooks.host_pool_create = nullptr;
  }
}

// The contents of the arrays must not depend on the memory figure: a small figure only makes
// the windows smaller and the spill files busier.
TEST_F(WorkStorageTest, ContentsDoNotDependOnTheMemoryFigure) {
  auto fill_and_read = [this](int64_t figure) {
    TearDown();
    SetUp();
    memory = figure;
    node_form(1);
    context->project_var_count = 1;  // whole records: the order values lie in the last block
    EXPECT_EQ(setup(2000), EXIT_OK);
    std::vector<uint8_t> contents;
    for (int32_t i = 0; i <= 2500; ++i) {
      auto* record = static_cast<ActivityRecord*>(windowed_array_append(context->activities, WA_READ | WA_MODIFY));
      EXPECT_NE(record, nullptr);
      if (record == nullptr) return contents;
      record->duration = i * 0.5;
      record->successor_count = i % 7;
      record->order_values.ss_desc = -i;
    }
    for (int32_t i = 2500; i >= 0; i -= 3) {  // backwards: every window moves
      auto* record = static_cast<uint8_t*>(windowed_array_get(context->activities, i, WA_READ));
      EXPECT_NE(record, nullptr);
      if (record == nullptr) return contents;
      contents.insert(contents.end(), record, record + ACTIVITY_RECORD_SIZE);
    }
    return contents;
  };
  std::vector<uint8_t> roomy = fill_and_read(kPlenty);
  EXPECT_EQ(calls_to("host_util_open"), 0);
  std::vector<uint8_t> tight = fill_and_read(20000);  // a window of 19 records
  EXPECT_GT(calls_to("host_util_write"), 100);
  EXPECT_EQ(roomy, tight);
}

// work_storage_create ends the run through the exit path when the set-up fails.
void create_with_little_memory() {
  auto* context = static_cast<ProjectContext*>(
      host_pool_allocate(qor_module_root->main_pool, sizeof(ProjectContext), QOR_ALLOC_CONTEXT));
  project_context_set_defaults(context);
  context->node_form = 1;
  context->activity_var_count = 1;
  work_storage_create(context);  // no DATA=: sized for 300 observations
  zep_exit(context, EXIT_OK);
}

TEST(WorkStorageCreate, EndsTheRunWith1016) {
  qor::test::FakeHost host;
  host.hooks.host_memory_available = [](MemoryPool*) { return int64_t{8}; };
  EXPECT_EQ(host.run(&create_with_little_memory), EXIT_NO_MEMORY);
  EXPECT_EQ(host.macro("_QXZEP_"), "STATUS=ERROR_EXIT REASON=MEMORY_ERROR ");
}

}  // namespace
}  // namespace zep
