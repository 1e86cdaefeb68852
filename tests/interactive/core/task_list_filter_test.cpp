// Tests the task list's filters: which rows each filter shows, the prompts of the start and
// linked-task filters and their refusals, outline levels with a project tree and the summary.
#include <gtest/gtest.h>

#include "interactive/core/window_base.h"
#include "tests/interactive/task_list_fixture.h"

namespace zq {
namespace {

using Rows = std::vector<int32_t>;

class TaskListFilterTest : public test::TaskListFixture {
 protected:
  // The prompt answers `text` (nullptr: cancelled).
  void answer(const char* text) {
    // The hook blanks the whole buffer before copying, so a reply is blank-padded rather than
    // NUL-terminated, and at most `size` bytes are copied; a null text copies nothing and reports
    // a length of 0.
    host.hooks.host_message_box = [text](int32_t, const char*, const char*, char* buffer, int32_t* length,
                                         int32_t size) {
      std::memset(buffer, ' ', static_cast<size_t>(size));
      *length = text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0;
      if (text != nullptr) std::memcpy(buffer, text, std::min<size_t>(std::strlen(text), static_cast<size_t>(size)));
      return 0;
    };
  }

  // The filter is applied only when `filter_command` returns 0, so a refused prompt leaves the
  // current filter and its rows in place; `chain(true)` then lists only the rows that are shown.
  Rows filtered(int32_t command) {
    if (ops()->filter_command(list, command) == 0) ops()->apply_filter(list);
    return chain(true);
  }

  // Tests compare this count before and after a call, so dialogs opened by earlier steps do not
  // matter.
  long notices() const { return calls_to("host_dialog_create"); }
};

TEST_F(TaskListFilterTest, EachFilterShowsItsTasks) {
  make(5);
  act(1).flags |= zep::ACT_FINISHED;
  act(2).late_finish = act(2).early_finish + 3;  // not critical
  act(3).duration = 0;
  act(4).late_finish = act(4).early_finish + 1;
  // The expectations follow from the setup: row 1 is the only finished task, row 3 the only one of
  // zero duration, and rows 2 and 4 the only ones whose late finish lies past their early finish.
  struct Case {
    int32_t command;
    Rows shown;
  } cases[] = {
      {7117, {1}}, {7119, {2, 3, 4, 5}}, {7118, {1, 3, 5}}, {7120, {3}}, {7116, {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(filtered(c.command), c.shown);
    // Applying a filter records its command in `list->filter`.
    EXPECT_EQ(list->filter, c.command);
  }
}

TEST_F(TaskListFilterTest, TheStartFilterReadsItsThresholdAndKeepsMissingStarts) {
  make(5);
  act(1).early_start = zep::MISSING_VALUE;
  answer("25");
  // Row 1's missing start does not drop it; of the fixture's rows, only row 2 is dropped by the
  // threshold of 25.
  EXPECT_EQ(filtered(7122), (Rows{1, 3, 4, 5}));
  EXPECT_EQ(list->start_threshold, 25.0);
}

TEST_F(TaskListFilterTest, RefusedPromptsLeaveTheFilterAlone) {
  make(3);
  // A known filter is set first, so each refused prompt below can be checked to leave 7117 in
  // place.
  filtered(7117);
  struct Case {
    const char* name;
    int32_t command;
    const char* reply;
    long notices;
  } cases[] = {
      {"start cancelled", 7122, nullptr, 0},
      {"start unreadable", 7122, "abc", 1},
      {"start missing", 7122, ".", 1},
      {"task cancelled", 7123, nullptr, 0},
      {"task unreadable", 7123, "x1", 1},
      {"task number too large", 7123, "4", 0},
      {"task number below 1", 7123, "0", 0},
      {"no such resource", 7121, "CREW", 1},
      {"resource name too long", 7121, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answer(c.reply);
    long before = notices();
    // A return of 1 is the refusal; `filtered()` would not apply a filter after it.
    EXPECT_EQ(ops()->filter_command(list, c.command), 1);
    EXPECT_EQ(notices() - before, c.notices);
    EXPECT_EQ(list->filter, 7117);
  }
  context_->time_unit_kind = 7;  // a unit the prompt has no informat for
  answer("25");
  // Even a readable reply is refused when the time unit has no informat.
  EXPECT_EQ(ops()->filter_command(list, 7122), 1);
}

TEST_F(TaskListFilterTest, ALinkedTaskShowsItselfAndItsDirectNeighboursEvenWhenHidden) {
  make(5);
  link(1, 2);
  link(2, 3);
  link(3, 4);
  link(4, 5);
  // The links are made before `init()`, so the list is set up with them.
  init();
  act(2).flags |= zep::ACT_FINISHED;
  filtered(7119);  // row 2 is hidden now
  answer("2");
  // Row 2 is shown although the earlier filter hid it, together with only its direct predecessor 1
  // and successor 3; rows 4 and 5, further along the chain, stay out.
  EXPECT_EQ(filtered(7123), (Rows{1, 2, 3}));
  EXPECT_EQ(list->linked_task, 2);
}

// The tree: 1 is the summary; 2 and 5 are level 1, 3 level 2 under 2, 4 level 3 under 3.
TEST_F(TaskListFilterTest, OutlineLevelsLimitTheTreeAndTheSummaryToggles) {
  make(5);
  adopt(1, 2);
  adopt(2, 3);
  adopt(3, 4);
  adopt(1, 5);
  document_.project_var_count = 1;
  document_.summary_activity = 1;
  init();
  struct Case {
    int32_t command;
    Rows shown;
  } cases[] = {{7054, {2, 5}},    {7055, {2, 3, 5}}, {7056, {2, 3, 4, 5}}, {7105, {1, 2, 3, 4, 5}},
               {7054, {1, 2, 5}}, {7105, {2, 5}},    {7053, {2, 3, 4, 5}}};
  // The cases run in order on one list, so the summary toggle carries over: 7054 first gives {2,
  // 5}, after 7105 it gives {1, 2, 5}, and a second 7105 takes row 1 away again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(filtered(c.command), c.shown);
  }
}

TEST_F(TaskListFilterTest, ALinkedTaskNumberCountsTheSummaryWithATree) {
  make(4);
  adopt(1, 2);
  adopt(1, 3);
  adopt(1, 4);
  link(2, 3);
  document_.project_var_count = 1;
  document_.summary_activity = 1;
  init();
  answer("1");  // the table shows row 2 as task 1
  // The summary, row 1, is not counted in the table's numbering, so task 1 is row 2; it shows with
  // its successor 3, while row 4 and the summary stay hidden.
  EXPECT_EQ(filtered(7123), (Rows{2, 3}));
}

TEST_F(TaskListFilterTest, FiltersAndColumnSetsCheckTheirMenuItems) {
  make(2);
  WindowBase window{};
  QorFrameRecord frame{};
  window.frame = &frame;
  // The menu hook is reached only through the list's window and its frame, so both are set.
  list->window = &window;
  std::vector<std::string> checked;
  host.hooks.host_menu_check = [&checked](QorFrameRecord*, int32_t item, int32_t on) {
    if (on != 0) checked.push_back(std::to_string(item));
    return 0;
  };
  filtered(7055);
  filtered(7118);
  // Each filter call checks two items: the first of each pair is the same for both calls, and only
  // the second changes with the filter.
  EXPECT_EQ(checked, (std::vector<std::string>{"2782", "1901", "2782", "1903"}));
  checked.clear();
  ops()->set_columns(list, 7047);
  EXPECT_EQ(checked, (std::vector<std::string>{"2719"}));
}

}  // namespace
}  // namespace zq
