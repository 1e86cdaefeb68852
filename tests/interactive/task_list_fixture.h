// A task list over a small hand-made project for the task list tests: n activities with the
// dates each test sets, links between them, an optional project tree, and a project context
// for the validators.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "base/missing_value.h"
#include "input/activity_record.h"
#include "input/project_context.h"
#include "interactive/core/column_record.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list.h"
#include "interactive/core/task_list_parts.h"
#include "interactive/core/view_base.h"
#include "tests/base/step_pools.h"

namespace zq::test {

class TaskListFixture : public zep::test::StepPools {
 protected:
  void SetUp() override {
    StepPools::SetUp();
    registry_.context = nullptr;
    ASSERT_EQ(register_root_object(&registry_), 0);
    ASSERT_EQ(register_task_list(&registry_), 0);
    context_ = std::make_unique<zep::ProjectContext>();
    document_.context = context_.get();
    document_.activity_record_size = sizeof(zep::ActivityRecord);
    document_.link_record_size = sizeof(zep::PrecedenceLink);
  }

  // n activities with distinct early starts 10, 20, ...; then the list made and initialised.
  void make(int32_t n) {
    activities_.assign(static_cast<size_t>(n + 1), zep::ActivityRecord{});
    for (int32_t i = 1; i <= n; ++i) {
      zep::ActivityRecord& a = act(i);
      a.early_start = 10.0 * i;
      a.late_start = a.early_start;
      a.early_finish = a.late_finish = a.early_start + 5;
      a.duration = a.duration_given = 5;
      a.progress_block = {zep::MISSING_VALUE, zep::MISSING_VALUE, zep::MISSING_VALUE, zep::MISSING_VALUE,
                          zep::MISSING_VALUE};
      a.baseline_block = {zep::MISSING_VALUE, zep::MISSING_VALUE};
      a.align_block.align_date = zep::MISSING_VALUE;
    }
    document_.activity_count = n;
    document_.activities = activities_.data();
    links_.assign(1, zep::PrecedenceLink{});
    document_.links = links_.data();
    init();
  }

  void init() {
    list = nullptr;
    ASSERT_EQ(clone_object(prototype_of<TaskList>(&registry_, RegistryWord::task_list), &list), 0);
    ASSERT_EQ(ops()->init(list, &document_), 0);
  }

  // Adds a link predecessor -> successor to both activities' lists (before init).
  void link(int32_t predecessor, int32_t successor) {
    zep::PrecedenceLink l{};
    l.predecessor = predecessor;
    l.successor = successor;
    int32_t index = static_cast<int32_t>(links_.size());
    l.next_successor_link = act(predecessor).first_successor_link;
    l.next_predecessor_link = act(successor).first_predecessor_link;
    act(predecessor).first_successor_link = index;
    act(successor).first_predecessor_link = index;
    links_.push_back(l);
    document_.links = links_.data();
    document_.link_count = index;
  }

  // Makes `child` the last child of `parent` at the parent's level + 1 (before init).
  void adopt(int32_t parent, int32_t child) {
    act(child).tree_block.parent = parent;
    act(child).tree_block.level = act(parent).tree_block.level + 1;
    int32_t* cell = &act(parent).tree_block.first_child;
    while (*cell != 0) cell = &act(*cell).tree_block.next_sibling;
    *cell = child;
    ++act(parent).tree_block.child_count;
  }

  zep::ActivityRecord& act(int32_t i) { return activities_[static_cast<size_t>(i)]; }
  TaskListClass* ops() { return class_of<TaskListClass>(list); }

  // The rows of the display chain, or only those shown.
  std::vector<int32_t> chain(bool shown_only = false) {
    std::vector<int32_t> rows;
    for (int32_t r = list->first_row; r != 0; r = list->rows[r].next)
      if (!shown_only || (list->rows[r].flags & ROW_HIDDEN) == 0) rows.push_back(r);
    return rows;
  }

  // The column called `name`.
  ColumnRecord* column(const char* name) {
    for (int32_t c = 1; c <= list->column_count; ++c)
      if (std::strncmp(list->columns[c].name, name, std::strlen(name)) == 0 &&
          list->columns[c].name[std::strlen(name)] == ' ')
        return &list->columns[c];
    return nullptr;
  }

  ClassRegistry registry_{};
  ProjectDocument document_{};
  std::unique_ptr<zep::ProjectContext> context_;
  std::vector<zep::ActivityRecord> activities_;
  std::vector<zep::PrecedenceLink> links_;
  TaskList* list = nullptr;
};

}  // namespace zq::test
