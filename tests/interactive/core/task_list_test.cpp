// Tests the task list's rows: the display chain under insert, remove, move and renumber,
// positions of shown rows, layout, sorting and showing rows with their arcs.
#include "interactive/core/task_list.h"

#include <gtest/gtest.h>

#include "tests/interactive/task_list_fixture.h"

namespace zq {
namespace {

using Rows = std::vector<int32_t>;

class TaskListTest : public test::TaskListFixture {};

TEST_F(TaskListTest, InitChainsTheRowsInIndexOrder) {
  make(4);
  EXPECT_EQ(chain(), (Rows{1, 2, 3, 4}));
  EXPECT_EQ(list->row_count, 4);
  // The sequence counter starts at the row count, so the next inserted row takes number 5.
  EXPECT_EQ(list->sequence_counter, 4);
  EXPECT_EQ(list->row_capacity, 14);
  EXPECT_EQ(list->filter, FILTER_ALL_TASKS);
  EXPECT_EQ(list->outline_level, OUTLINE_ALL_LEVELS);
  // A fresh list still needs a layout; `layout()` clears the flag, as the layout test checks.
  EXPECT_EQ(list->dirty, 1);
}

TEST_F(TaskListTest, InsertedRowsTakeTheNextNumberAtTheirPlace) {
  make(3);
  ASSERT_EQ(ops()->insert_row(list, 1, 4), 0);
  ASSERT_EQ(ops()->insert_row(list, 0, 5), 0);
  // A first argument of 1 puts row 4 right after row 1, and 0 puts row 5 at the end of the chain;
  // the numbers 4 and 5 come from the sequence counter.
  EXPECT_EQ(chain(), (Rows{1, 4, 2, 3, 5}));
  EXPECT_EQ(list->rows[4].number, 4);
  EXPECT_EQ(list->rows[5].number, 5);
  EXPECT_EQ(list->row_count, 5);
}

TEST_F(TaskListTest, InsertingTheRowAtTheCapacityGrowsTheTableFirst) {
  make(3);
  for (int32_t r = 4; r <= 13; ++r) ASSERT_EQ(ops()->insert_row(list, 0, r), 0);
  // The 3-row table reaches row 13 after ten inserts and ends with a capacity of 20.
  EXPECT_EQ(list->row_capacity, 20);
  EXPECT_EQ(chain().size(), 13u);
  EXPECT_EQ(list->rows[13].number, 13);
}

// A row index beyond the capacity (a gap in the inserted rows) once wrote past the row table.
TEST_F(TaskListTest, ARowBeyondTheCapacityStillFits) {
  make(2);
  ASSERT_EQ(ops()->insert_row(list, 0, 25), 0);
  // Rows are reached by their index, so the capacity has to exceed 25 and not just the row count
  // of 3.
  EXPECT_GT(list->row_capacity, 25);
  EXPECT_EQ(chain(), (Rows{1, 2, 25}));
}

TEST_F(TaskListTest, RemovingARowUnlinksItOnce) {
  make(4);
  ops()->remove_row(list, 1);
  ops()->remove_row(list, 3);
  EXPECT_EQ(chain(), (Rows{2, 4}));
  EXPECT_EQ(list->row_count, 2);
  // Removing a row that is already unlinked must not lower the count again.
  ops()->remove_row(list, 3);  // no longer in the chain: the count stays right
  EXPECT_EQ(list->row_count, 2);
}

TEST_F(TaskListTest, MovingTheRowAtFiveToTwoPutsItAtThree) {
  make(6);
  // The moves take positions, so layout runs first.
  ops()->layout(list);
  // Row 5, at position 5, goes right after the row at position 2 (row 2), which puts it at
  // position 3.
  ops()->move_row(list, 5, 2);
  EXPECT_EQ(chain(), (Rows{1, 2, 5, 3, 4, 6}));
  ops()->move_row(list, 1, 4);  // downwards: right after the row at position 4
  EXPECT_EQ(chain(), (Rows{2, 5, 3, 1, 4, 6}));
  ops()->renumber(list);
  // Renumbering follows the chain order: row 2, now first, gets number 1, and the counter ends at
  // 6.
  EXPECT_EQ(list->rows[2].number, 1);
  EXPECT_EQ(list->rows[6].number, 6);
  EXPECT_EQ(list->sequence_counter, 6);
}

TEST_F(TaskListTest, PositionsCountShownRowsOnly) {
  make(5);
  ops()->set_row_shown(list, 2, 0);
  ops()->layout(list);
  EXPECT_EQ(list->shown_count, 4);
  struct Case {
    int32_t position, row;
  } at[] = {{1, 1}, {2, 3}, {4, 5}, {9, 5}, {0, 0}, {-3, 0}};
  for (const Case& c : at) {
    SCOPED_TRACE(c.position);
    int32_t row = -1;
    ops()->row_at(list, c.position, &row);
    EXPECT_EQ(row, c.row);
  }
  int32_t position = -1;
  ops()->row_position(list, 4, &position);
  EXPECT_EQ(position, 3);
  ops()->row_position(list, 2, &position);
  EXPECT_EQ(position, 0);  // hidden
}

TEST_F(TaskListTest, LayoutPlacesShownRowsAndColumns) {
  make(3);
  list->bar_height = 12;
  list->text_height = 16;
  ops()->set_row_shown(list, 2, 0);
  ops()->layout(list);
  // With a bar height of 12 and a text height of 16, the expected row height is 26; row 3 sits one
  // row below row 1 because row 2 takes no space.
  EXPECT_EQ(list->row_height, 26);
  EXPECT_EQ(list->rows[1].y, 0);
  EXPECT_EQ(list->rows[3].y, 26);
  EXPECT_EQ(list->columns[list->first_column].x, 10);
  EXPECT_EQ(list->dirty, 0);
}

TEST_F(TaskListTest, SortsByStartAndBackByNumber) {
  make(5);
  act(1).early_start = 50;
  act(2).early_start = 20;
  act(3).early_start = 40;
  act(4).early_start = 10;
  act(5).early_start = 30;
  struct Case {
    int32_t command;
    Rows rows;
  } cases[] = {{7011, {4, 2, 5, 3, 1}}, {7012, {1, 3, 5, 2, 4}}, {7000, {1, 2, 3, 4, 5}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_EQ(ops()->sort(list, c.command), 0);
    EXPECT_EQ(chain(), c.rows);
  }
}

TEST_F(TaskListTest, LateAndResourceStartsSortToo) {
  make(3);
  act(1).late_start = 3;
  act(2).late_start = 1;
  act(3).late_start = 2;
  act(1).ressched_block.rcs_start = 1;
  act(2).ressched_block.rcs_start = 3;
  act(3).ressched_block.rcs_start = 2;
  ops()->sort(list, 7013);
  // 2, 3, 1 is the order of rising late starts (1, 2, 3); after 7015 the order 1, 3, 2 follows the
  // resource starts instead.
  EXPECT_EQ(chain(), (Rows{2, 3, 1}));
  ops()->sort(list, 7016);
  EXPECT_EQ(chain(), (Rows{2, 3, 1}));
  ops()->sort(list, 7015);
  EXPECT_EQ(chain(), (Rows{1, 3, 2}));
}

TEST_F(TaskListTest, MissingKeysCompareEqualToEverything) {
  make(2);
  act(1).early_start = zep::MISSING_VALUE;
  // The sort key is a byte offset into the activity record, which selects the early start here.
  list->sort_key = static_cast<int32_t>(offsetof(zep::ActivityRecord, early_start));
  EXPECT_EQ(tasklist_compare_rows(list, 1, 2), 0);
  EXPECT_EQ(tasklist_compare_rows(list, 2, 1), 0);
}

TEST_F(TaskListTest, HidingARowHidesItsArcsAndShowingShowsOnlyThoseWithAShownEnd) {
  make(3);
  link(1, 2);
  link(2, 3);
  init();
  ViewBase arcs[2]{};
  list->links[1].arc_view = &arcs[0];
  list->links[2].arc_view = &arcs[1];
  ops()->set_row_shown(list, 3, 0);
  // Hiding row 3 hides the arc of link 2 (2 to 3); hiding row 2 then hides the arc of link 1.
  EXPECT_EQ(arcs[1].visible, 0);
  ops()->set_row_shown(list, 2, 0);
  EXPECT_EQ(arcs[0].visible, 0);
  ops()->set_row_shown(list, 2, 1);
  EXPECT_EQ(arcs[0].visible, 1);  // row 1 is shown
  EXPECT_EQ(arcs[1].visible, 0);  // row 3 is still hidden
}

TEST_F(TaskListTest, UnfoldingKeepsFoldedSubtreesHidden) {
  make(4);
  adopt(1, 2);
  adopt(2, 3);
  adopt(1, 4);
  init();
  ops()->set_subtasks_shown(list, 1, 0);
  EXPECT_EQ(chain(true), (Rows{1}));
  list->rows[2].flags |= ROW_COLLAPSED;
  // Unfolding row 1 shows its children 2 and 4, but row 2's collapsed flag keeps row 3 hidden.
  ops()->set_subtasks_shown(list, 1, 1);
  EXPECT_EQ(chain(true), (Rows{1, 2, 4}));
}

TEST_F(TaskListTest, ALinkIsRemovedOnceAndTheTableGrowsForNewLinks) {
  make(2);
  link(1, 2);
  init();
  EXPECT_EQ(ops()->remove_link(list, 1), 0);
  // A second removal of the same link returns 1.
  EXPECT_EQ(ops()->remove_link(list, 1), 1);
  for (int i = 0; i < 12; ++i) ASSERT_EQ(ops()->add_link(list, 0), 0);
  // The removed link still counts, so 12 additions bring the count from 1 to 13.
  EXPECT_EQ(list->link_count, 13);
  EXPECT_GT(list->link_capacity, 13);
  EXPECT_EQ(list->links[1].removed, 1);  // kept across the growth
}

}  // namespace
}  // namespace zq
