// Tests the Gantt bars: the dates each kind shows and its pixel rectangle at the chart's scale,
// the anchors of link arrows, the drag zones, the kind of a drawn link, and the commits of a
// moved or stretched bar.
#include "interactive/views/gantt_bars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <functional>
#include <string>

#include "tests/interactive/views/gantt_fixture.h"

namespace zq {
namespace {

using test::call_log;
using Log = std::vector<std::string>;
constexpr double M = zep::MISSING_VALUE;

// The fixture's bar(start, finish) lays a bar out at y 20 and 12 pixels high, so a date d lands at
// x (d - 100) * 10.
class GanttBarsTest : public test::GanttFixture {};

// One row of the table holds the bar kind and what setup writes into a blank activity and the
// switches. It also holds the rectangle expected when the bar is visible.
struct DatesCase {
  const char* name;
  BarKind kind;
  std::function<void(zep::ActivityRecord&, BarSwitches&)> setup;
  bool visible;
  int32_t x, width, style;  // the rectangle at origin 100, 10 pixels a day, bars 12 high
};

TEST_F(GanttBarsTest, EachKindShowsItsDatesAsARectangleAtTheChartsScale) {
  // Worked with the scale above: early 105..108 gives x 50, width 30. A 9-pixel marker centred on
  // day 104 (x 40) starts at 35, and on day 107 (x 70) at 65. The resource bar 101..103 gives x
  // 10, width 20.
  const DatesCase cases[] = {
      {"early with float", BarKind::early,
       [](auto& a, auto&) { a.early_start = 105, a.early_finish = 108, a.late_finish = 110; }, true, 50, 30,
       STYLE_EARLY},
      {"early critical", BarKind::early,
       [](auto& a, auto&) { a.early_start = 105, a.early_finish = a.late_finish = 108; }, true, 50, 30,
       STYLE_EARLY_CRITICAL},
      {"early late", BarKind::early,
       [](auto& a, auto&) { a.early_start = 105, a.early_finish = 109, a.late_finish = 108; }, true, 50, 40,
       STYLE_EARLY_LATE},
      // a milestone is 0.8 bar heights wide (9 pixels) centred on its date
      {"early milestone", BarKind::early, [](auto& a, auto&) { a.early_start = a.early_finish = a.late_finish = 110; },
       true, 95, 9, STYLE_EARLY_CRITICAL},
      {"early without dates", BarKind::early, [](auto&, auto&) {}, false, 0, 0, STYLE_EARLY},
      {"actual started, unfinished: up to time-now", BarKind::actual,
       [](auto& a, auto& s) { a.progress_block.actual_start = 102, s.time_now = 106; }, true, 20, 40, STYLE_ACTUAL},
      {"actual finished", BarKind::actual,
       [](auto& a, auto& s) {
         // With an actual finish the bar ends there: 102..103 gives width 10, and time-now no
         // longer sets its end.
         a.progress_block.actual_start = 102, a.progress_block.actual_finish = 103, s.time_now = 106;
       },
       true, 20, 10, STYLE_ACTUAL},
      {"actual not started: marker at the early start", BarKind::actual, [](auto& a, auto&) { a.early_start = 104; },
       true, 35, 9, STYLE_ACTUAL},
      {"actual not started: marker at the constrained start", BarKind::actual,
       [](auto& a, auto& s) { a.early_start = 104, a.ressched_block.rcs_start = 107, s.resource_schedule = true; },
       true, 65, 9, STYLE_ACTUAL},
      {"actual hidden", BarKind::actual, [](auto& a, auto& s) { a.early_start = 104, s.show_actual = false; }, false, 0,
       0, STYLE_ACTUAL},
      {"resource", BarKind::resource,
       [](auto& a, auto&) { a.ressched_block.rcs_start = 101, a.ressched_block.rcs_finish = 103; }, true, 10, 20,
       STYLE_RESOURCE},
      {"resource of a split activity", BarKind::resource,
       [](auto& a, auto&) {
         // These are the same dates as the plain resource case, but the split flag hides the whole
         // bar.
         a.ressched_block.rcs_start = 101, a.ressched_block.rcs_finish = 103, a.flags = zep::ACT_SPLITTABLE;
       },
       false, 0, 0, STYLE_RESOURCE},
      {"resource without a finish", BarKind::resource, [](auto& a, auto&) { a.ressched_block.rcs_start = 101; }, false,
       0, 0, STYLE_RESOURCE},
      {"baseline", BarKind::baseline,
       [](auto& a, auto&) {
         // The block's first two values act as start and finish here: 100..112 gives x 0 and width
         // 120.
         a.baseline_block = {100, 112};
       },
       true, 0, 120, STYLE_BASELINE},
      {"baseline reversed", BarKind::baseline,
       [](auto& a, auto&) {
         // A finish before the start gives no bar.
         a.baseline_block = {112, 100};
       },
       false, 0, 0, STYLE_BASELINE},
      {"baseline hidden", BarKind::baseline,
       [](auto& a, auto& s) {
         a.baseline_block = {100, 112}, s.show_baseline = false;
       },
       false, 0, 0, STYLE_BASELINE},
  };
  for (const DatesCase& c : cases) {
    SCOPED_TRACE(c.name);
    zep::ActivityRecord a = blank_activity();
    // Every case starts from the same switches, and setup changes only the fields its case needs.
    BarSwitches s{true, true, true, false, M};
    c.setup(a, s);
    // Only the early bar's update takes no switches.
    BarDates d = c.kind == BarKind::early      ? earlybar_update(a)
                 : c.kind == BarKind::actual   ? actualbar_update(a, s)
                 : c.kind == BarKind::resource ? resourcebar_update(a, s)
                                               : baselinebar_update(a, s);
    EXPECT_EQ(d.visible, c.visible);
    EXPECT_EQ(d.style, c.style);
    // A hidden bar is checked for visibility and style only, and its rectangle is not compared.
    if (!c.visible) continue;
    GanttBar b = bar(d.start, d.finish);
    EXPECT_EQ(b.x, c.x);
    EXPECT_EQ(b.width, c.width);
    EXPECT_EQ(b.y, 20);
    EXPECT_EQ(b.height, 12);
    // Before any drag the drag rectangle equals the bar's own, which the commits treat as no
    // change.
    EXPECT_EQ(b.drag_x, b.x);
    EXPECT_EQ(b.drag_width, b.width);
  }
}

TEST_F(GanttBarsTest, TheLaneOffsetPlacesTheBarInsideTheStack) {
  GanttBar b{};
  b.start = 101;
  b.finish = 102;
  // The expected y of 64 is 40.5 plus 24 with the half pixel dropped.
  bar_set_geometry(&b, &view, 40.5, 24);
  EXPECT_EQ(b.y, 64);
}

TEST_F(GanttBarsTest, ASummaryAndANotStartedTaskCarryTheirMarks) {
  zep::ActivityRecord a = blank_activity();
  a.early_start = a.early_finish = 104;
  a.flags = zep::ACT_SUMMARY;
  // The summary flag alone sets the mark. The actual bar reports not_started until an actual start
  // is recorded.
  EXPECT_TRUE(earlybar_update(a).summary_mark);
  EXPECT_TRUE(actualbar_update(a, BarSwitches{true, false, false, false, 0}).not_started);
  a.progress_block.actual_start = 104;
  EXPECT_FALSE(actualbar_update(a, BarSwitches{true, false, false, false, 0}).not_started);
}

// Activity 1 split into elements 1 -> 4 -> 5 -> 6 with segment numbers 1, 2, 2, 3.
class SegmentTest : public GanttBarsTest {
 protected:
  void SetUp() override {
    GanttBarsTest::SetUp();
    // Seven blank records let record numbers 1, 4, 5 and 6 index the vector directly; records 0, 2
    // and 3 are not in the chain.
    chain_.assign(7, blank_activity());
    const int32_t next[] = {0, 4, 0, 0, 5, 6, 0};
    const int32_t number[] = {0, 1, 0, 0, 2, 2, 3};
    for (int32_t i = 0; i < 7; ++i) {
      chain_[i].split_block.last_segment = next[i];
      chain_[i].split_block.segment_no = number[i];
      // Element i runs from 100 + 2i to 101 + 2i, so element 4 starts at 108, element 5 ends at
      // 111 and element 6 starts at 112.
      chain_[i].ressched_block.rcs_start = 100 + 2 * i;
      chain_[i].ressched_block.rcs_finish = 101 + 2 * i;
    }
    // Only the head of the chain carries the split flag, and clearing it leaves no segments.
    chain_[1].flags = zep::ACT_SPLITTABLE;
  }
  ActivityFetch fetch() {
    // The fetch returns the address of chain_[i] itself, so changes made to chain_ later are seen
    // by every call.
    return [this](int32_t i) { return &chain_[static_cast<size_t>(i)]; };
  }
  std::vector<zep::ActivityRecord> chain_;
};

TEST_F(SegmentTest, ASegmentRunsFromItsFirstStartToItsLastFinish) {
  BarSwitches s{false, true, false, true, M};
  // There are three segments, numbered 1, 2 and 3 along the chain, with elements 4 and 5 sharing
  // number 2.
  EXPECT_EQ(segment_count(1, fetch(), 100), 3);
  BarDates second = segmentbar_update(1, 2, s, fetch());
  EXPECT_TRUE(second.visible);
  EXPECT_EQ(second.start, 108.0);   // element 4
  EXPECT_EQ(second.finish, 111.0);  // element 5
  EXPECT_EQ(segmentbar_update(1, 3, s, fetch()).start, 112.0);
  // A segment number past the last one gives an invisible bar.
  EXPECT_FALSE(segmentbar_update(1, 4, s, fetch()).visible);
  // With the resource switch off no segment shows, not even one that exists.
  s.show_resource = false;
  EXPECT_FALSE(segmentbar_update(1, 1, s, fetch()).visible);
}

TEST_F(SegmentTest, AnActivityThatIsNotSplitHasNoSegments) {
  chain_[1].flags = 0;
  EXPECT_EQ(segment_count(1, fetch(), 100), 0);
}

TEST_F(GanttBarsTest, AnchorsLieAboveOnAndBelowTheStack) {
  GanttBar b = bar(101, 105);  // y 20, height 12
  // Kinds 0 and 1 lie 0.3 and 0.1 bar heights above the top at 20. Kinds 2 to 5 lie a quarter, a
  // half, a half and three quarters down the bar. Kinds 6 and 7 lie 0.2 and 0.4 bar heights below
  // the stack's bottom at 20 + 36, and kind 8 gives 0.
  const double expected[] = {20 - 3.6, 20 - 1.2, 23, 26, 26, 29, 20 + 36 + 2.4, 20 + 36 + 4.8, 0.0};
  for (int32_t k = 0; k <= 8; ++k) EXPECT_DOUBLE_EQ(bar_anchor_y(&b, k, 20.0, 36), expected[k]) << "kind " << k;
}

// In both cases the resize zone reaches 10 pixels past the right end: to 40 on the 30-pixel bar
// and to 58 on the 50-pixel bar. The 12 is the bar height, and y 25 lies inside the bar's rows
// 20..32.
TEST_F(GanttBarsTest, TheResizeZoneStartsInsideOnlyAWideBar) {
  struct Case {
    double finish, px;
    BarZone zone;
  } cases[] = {
      {103, 30, BarZone::resize},  // narrow (30 < 36): the zone starts at the right end
      {103, 29, BarZone::body},   {103, 40, BarZone::resize}, {103, 41, BarZone::outside},
      {105, 48, BarZone::resize},  // wide (50): the zone starts 2 pixels inside
      {105, 47, BarZone::body},   {105, 58, BarZone::resize}, {105, -1, BarZone::outside},
  };
  for (const Case& c : cases) {
    GanttBar b = bar(100, c.finish);
    EXPECT_EQ(bar_zone(&b, 12, c.px, 25), c.zone) << c.finish << " " << c.px;
  }
  GanttBar b = bar(100, 105);
  // y 33 is one pixel below the bar's bottom at 32.
  EXPECT_EQ(bar_zone(&b, 12, 10, 33), BarZone::outside);  // below the bar
}

TEST_F(GanttBarsTest, TheEndsOfADrawnLinkGiveItsKind) {
  GanttBar from = bar(100, 110);  // x 0 .. 100
  GanttBar to = bar(120, 130);    // x 200 .. 300
  // A press left of x 25, the from bar's first quarter, counts as its start, and any other press
  // as its finish. A release right of x 275, the to bar's last quarter, counts as its finish, and
  // any other release as its start. Start-start gives 5, start-finish 9, finish-start 2 and
  // finish-finish 17; the points 25 and 275 themselves fall to finish and start.
  struct Case {
    double press, release;
    int32_t kind;
  } cases[] = {{10, 250, 5}, {10, 290, 9}, {50, 210, 2}, {50, 290, 17}, {25, 275, 2}, {24.9, 275.1, 9}};
  for (const Case& c : cases) EXPECT_EQ(drawn_link_kind(&from, c.press, &to, c.release), c.kind) << c.press;
}

TEST_F(GanttBarsTest, MovingAnEarlyBarPinsTheStartAndCommitsEditSixteen) {
  act(2).early_start = 104, act(2).early_finish = 107, act(2).duration_given = 3;
  GanttBar b = bar(104, 107);
  b.drag_x = b.x + 25;  // two and a half days: two whole days
  // The row the commit works on is marked pending first, and the commit resets it to 0.
  view.pending_changed_row = 2;
  EXPECT_EQ(earlybar_commit(&view, 2, &b), 0);
  const zep::ActivityRecord& a = act(2);
  EXPECT_EQ(a.align_block.align_type, zep::ALIGN_SGE);
  EXPECT_EQ(std::string(a.align_block.align_text, 3), "SGE");
  EXPECT_EQ(a.align_block.start_bound, 106.0);
  EXPECT_EQ(a.align_block.align_date, 106.0);
  EXPECT_EQ(a.align_block.finish_bound, DBL_MAX);
  EXPECT_EQ(document->edited_activity, 2);
  EXPECT_EQ(saved_.early_start, 104.0);  // the record before the edit, for undo
  EXPECT_TRUE(zep::is_missing(saved_.align_block.align_date));
  EXPECT_EQ(document->last_edit, LAST_EDIT_CHANGE_ACTIVITY);
  EXPECT_EQ(view.pending_changed_row, 0);
  EXPECT_EQ(call_log, (Log{"document:reschedule"}));
}

TEST_F(GanttBarsTest, MovingAFixedTaskKeepsItFixedAtTheNewStart) {
  act(1).early_start = 104, act(1).early_finish = 107, act(1).duration_given = 3;
  act(1).flags = zep::ACT_FIXED_ALIGNMENT;
  GanttBar b = bar(104, 107);
  // Moving -30 pixels is three days back, so the start becomes 101; with the 3-day duration the MS
  // target's finish bound is 104.
  b.drag_x = b.x - 30;
  view.pending_changed_row = 1;
  earlybar_commit(&view, 1, &b);
  EXPECT_EQ(act(1).align_block.align_type, zep::ALIGN_MS);
  EXPECT_EQ(std::string(act(1).align_block.align_text, 3), "MS ");
  EXPECT_EQ(act(1).align_block.start_bound, 101.0);
  EXPECT_EQ(act(1).align_block.finish_bound, 104.0);
}

TEST_F(GanttBarsTest, InProgressModeAMoveBeforeTimeNowRecordsAnActualStart) {
  document->progress = 1;
  // Time-now is day 110, so the moved task, 105..108, lies wholly before it.
  document->date_line = 110;
  act(1).early_start = 104, act(1).early_finish = 107, act(1).duration_given = 3;
  // The commit drops the not-before-time-now flag and adds the started flag, while the finished
  // flag stays.
  act(1).flags = zep::ACT_NOT_BEFORE_TIMENOW | zep::ACT_FINISHED;
  GanttBar b = bar(104, 107);
  // Moving +10 pixels is one day, so the actual start becomes 105 and no alignment target is
  // written.
  b.drag_x = b.x + 10;
  view.pending_changed_row = 1;
  earlybar_commit(&view, 1, &b);
  EXPECT_EQ(act(1).progress_block.actual_start, 105.0);
  EXPECT_EQ(act(1).flags, zep::ACT_STARTED | zep::ACT_FINISHED);  // finish 108 is before time-now
  EXPECT_EQ(act(1).align_block.align_type, 0);
}

TEST_F(GanttBarsTest, AMoveShorterThanAUnitChangesNoDatesButStillReschedules) {
  act(1).early_start = 104, act(1).early_finish = 107, act(1).duration_given = 3;
  GanttBar b = bar(104, 107);
  // A move of 9 pixels is 0.9 of a day, cut to 0 whole days, so no target is written; the commit
  // still records the edit and reschedules.
  b.drag_x = b.x + 9;
  view.pending_changed_row = 1;
  earlybar_commit(&view, 1, &b);
  EXPECT_EQ(act(1).align_block.align_type, 0);
  EXPECT_EQ(document->last_edit, LAST_EDIT_CHANGE_ACTIVITY);
  EXPECT_EQ(call_log, (Log{"document:reschedule"}));
}

TEST_F(GanttBarsTest, StretchingAnEarlyBarSetsTheDurationAndNeverBelowZero) {
  struct Case {
    int32_t drag_width;
    double duration;
  } cases[] = {{57, 5.0}, {10, 1.0}, {-40, 0.0}};
  // The record is reset on each pass because every commit rewrites it.
  for (const Case& c : cases) {
    act(1).early_start = 104, act(1).early_finish = 107, act(1).duration_given = 3;
    act(1).flags = zep::ACT_SUMMARY | zep::ACT_SPAN_AS_DURATION;  // a summary showing its span
    GanttBar b = bar(104, 107);
    // A width of 57 pixels is 5.7 days, cut to 5, and 10 pixels is 1 day. A width of -40 would be
    // -4 days and is held at 0. Each stretch also clears the span-as-duration flag.
    b.drag_width = c.drag_width;
    view.pending_changed_row = 1;
    earlybar_commit(&view, 1, &b);
    EXPECT_EQ(act(1).duration_given, c.duration) << c.drag_width;
    EXPECT_EQ(act(1).flags, zep::ACT_SUMMARY) << "the stretched duration is given";
  }
}

// In a chart of the months the run counts in, a bar stretched to two whole months from 31
// January lasts two months: the span of two average months (to 2 April) measured back by the
// month arithmetic would be 2 1/30. The early and the actual bar alike.
TEST_F(GanttBarsTest, StretchingABarInAMonthChartGivesWholeMonths) {
  constexpr double kThirtyFirstOfJanuary2027 = 24531.0 - 29;
  context_->calendar.interval_code = zep::INTERVAL_MONTH;
  view.interval = zep::INTERVAL_MONTH;
  // Each unit is an average month of 365/12 days.
  view.unit_factor = 365.0 / 12.0;
  view.origin_date = kThirtyFirstOfJanuary2027;
  // Both passes rewrite act(1)'s start, duration, flags and progress, so the second pass does not
  // inherit the first pass's commit.
  for (bool actual : {false, true}) {
    SCOPED_TRACE(actual ? "actual bar" : "early bar");
    act(1).early_start = kThirtyFirstOfJanuary2027, act(1).duration_given = 1;
    act(1).flags = 0;
    act(1).progress_block.actual_start = actual ? kThirtyFirstOfJanuary2027 : zep::MISSING_VALUE;
    act(1).progress_block.actual_finish = zep::MISSING_VALUE;
    document->progress = actual ? 1 : 0;
    // Time-now lies 400 days after the start, well past the stretched end.
    document->date_line = kThirtyFirstOfJanuary2027 + 400;
    GanttBar b = bar(kThirtyFirstOfJanuary2027, kThirtyFirstOfJanuary2027 + 28);
    b.drag_width = 20;  // two months at 10 pixels a month
    view.pending_changed_row = 1;
    // The confirm callback answers yes.
    if (actual)
      actualbar_commit(&view, 1, &b, [] { return true; });
    else
      earlybar_commit(&view, 1, &b);
    EXPECT_EQ(act(1).duration_given, 2.0);
  }
}

// A stretch gives the task a new duration: a target whose bounds count it (every type but SGE)
// is applied again, as the saved project read back applies it. The early bar, and the actual
// bar stretched to the task's end.
TEST_F(GanttBarsTest, StretchingABarAppliesATargetThatCountsTheDurationAgain) {
  struct Case {
    int32_t align_type;
    bool dated;
    bool applied;
  } cases[] = {{zep::ALIGN_FGE, true, true},
               {zep::ALIGN_MS, true, true},
               {zep::ALIGN_SGE, true, false},
               {zep::ALIGN_FGE, false, false}};
  for (bool actual : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(actual ? "actual bar, " : "early bar, ") + std::to_string(c.align_type) +
                   (c.dated ? " dated" : " without a date"));
      // The log is cleared on each case so the search below sees only this commit's calls.
      call_log.clear();
      document->progress = actual ? 1 : 0;
      document->date_line = 120;
      act(1).early_start = 102, act(1).duration_given = 3;
      act(1).flags = 0;
      act(1).progress_block.actual_start = actual ? 102.0 : zep::MISSING_VALUE;
      act(1).align_block.align_type = c.align_type;
      // An undated FGE target is not applied again, even though its type counts the duration.
      act(1).align_block.align_date = c.dated ? 110.0 : zep::MISSING_VALUE;
      GanttBar b = bar(102, 105);
      b.drag_width = 60;  // to day 108
      view.pending_changed_row = 1;
      if (actual)
        actualbar_commit(&view, 1, &b, [] { return true; });
      else
        earlybar_commit(&view, 1, &b);
      // A stretch of 60 pixels is 6 days from day 102, so the duration becomes 6 whatever the
      // target.
      EXPECT_EQ(act(1).duration_given, 6.0);
      const bool applied = std::find(call_log.begin(), call_log.end(), "document:apply_alignment 1") != call_log.end();
      EXPECT_EQ(applied, c.applied);
    }
  }
}

TEST_F(GanttBarsTest, AnUndraggedBarCommitsNothing) {
  // bar() leaves the drag rectangle equal to the bar, which the commit treats as no drag.
  GanttBar b = bar(104, 107);
  EXPECT_EQ(earlybar_commit(&view, 1, &b), 0);
  EXPECT_TRUE(call_log.empty());
  EXPECT_EQ(document->edited_activity, 0);
}

TEST_F(GanttBarsTest, StretchingAnActualBarPastTimeNowAsksFirst) {
  document->progress = 1;
  // Time-now at 106 is the bar's end, so stretching to 108 passes it and the confirm callback is
  // asked.
  document->date_line = 106;
  act(1).early_start = 102, act(1).duration_given = 3;
  act(1).progress_block.actual_start = 102;
  GanttBar b = bar(102, 106);
  b.drag_width = 60;  // to day 108
  view.pending_changed_row = 1;
  // Answering no leaves the actual finish missing and time-now at 106.
  actualbar_commit(&view, 1, &b, [] { return false; });
  EXPECT_TRUE(zep::is_missing(act(1).progress_block.actual_finish));  // No: unchanged
  EXPECT_EQ(document->date_line, 106.0);
  // The row is marked pending again so the second commit starts as the first did.
  view.pending_changed_row = 1;
  // Answering yes records the finish at 108 with a 6-day duration and nothing remaining, and moves
  // time-now to 108.
  actualbar_commit(&view, 1, &b, [] { return true; });
  EXPECT_EQ(act(1).progress_block.actual_finish, 108.0);
  EXPECT_EQ(act(1).duration_given, 6.0);
  EXPECT_EQ(act(1).progress_block.remaining_duration, 0.0);
  EXPECT_EQ(document->date_line, 108.0);
}

TEST_F(GanttBarsTest, MovingAnActualBarAfterTimeNowClearsTheProgress) {
  document->progress = 1;
  document->date_line = 106;
  act(1).early_start = 102, act(1).duration_given = 3;
  act(1).progress_block.actual_start = 102;
  act(1).flags = zep::ACT_STARTED;
  GanttBar b = bar(102, 106);
  // Moving +60 pixels is 6 days, and the new start 108 lies after time-now 106. The actual start
  // and the started flag are therefore cleared, and the start becomes a bound at 108.
  b.drag_x = b.x + 60;
  view.pending_changed_row = 1;
  actualbar_commit(&view, 1, &b, [] { return true; });
  EXPECT_TRUE(zep::is_missing(act(1).progress_block.actual_start));
  EXPECT_EQ(act(1).flags & zep::ACT_STARTED, 0u);
  EXPECT_EQ(act(1).align_block.start_bound, 108.0);
}

}  // namespace
}  // namespace zq
