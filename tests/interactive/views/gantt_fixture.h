// A Gantt chart over a few hand-made activities for the chart, bar and arc tests: a view on a
// daily axis (origin day 100, 10 pixels a day, bars 12 pixels high) whose document records
// its link and lag operations in the window fixture's call log.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/missing_value.h"
#include "calendar/interval_code.h"
#include "input/activity_record.h"
#include "input/project_context.h"
#include "interactive/views/gantt_bars.h"
#include "interactive/views/gantt_chart_view.h"
#include "tests/base/step_pools.h"
#include "tests/interactive/window_fixture.h"

namespace zq::test {

struct RecordingLinks {
  static int32_t add_link(ProjectDocument*, int32_t p, int32_t s, int32_t kind) {
    return record("document:add_link " + std::to_string(p) + " " + std::to_string(s) + " " + std::to_string(kind));
  }
  static int32_t delete_link(ProjectDocument*, int32_t link) {
    return record("document:delete_link " + std::to_string(link));
  }
  static int32_t set_lag(ProjectDocument*, int32_t link, int32_t kind, double lag, int32_t calendar_index,
                         zep::CalendarDefinition*) {
    // std::to_string prints a double with six decimals, so a lag of 2.5 is logged as "2.500000".
    return record("document:set_lag " + std::to_string(link) + " " + std::to_string(kind) + " " + std::to_string(lag) +
                  " " + std::to_string(calendar_index));
  }
  static int32_t apply_activity_edit(ProjectDocument*, int32_t row) {
    return record("document:apply_activity_edit " + std::to_string(row));
  }
  static int32_t apply_alignment(ProjectDocument*, int32_t row) {
    return record("document:apply_alignment " + std::to_string(row));
  }
};

class GanttFixture : public zep::test::StepPools, public WindowFixture {
 protected:
  void SetUp() override {
    StepPools::SetUp();
    build(0);
    // From here on, the link, lag, activity-edit and alignment slots of the document class point
    // at RecordingLinks.
    document_class_.add_link = RecordingLinks::add_link;
    document_class_.delete_link = RecordingLinks::delete_link;
    document_class_.set_lag = RecordingLinks::set_lag;
    document_class_.apply_activity_edit = RecordingLinks::apply_activity_edit;
    document_class_.apply_alignment = RecordingLinks::apply_alignment;
    context_ = std::make_unique<zep::ProjectContext>();
    context_->calendar.interval_code = zep::INTERVAL_DAY;
    context_->unit_length = 1.0;
    // The document keeps only a raw pointer; context_ owns the context for the life of the
    // fixture.
    document->context = context_.get();
    document->activity_record_size = sizeof(zep::ActivityRecord);
    document->saved_activity = &saved_;
    document->date_line = zep::MISSING_VALUE;
    // Four blank records back the array, but the document counts three. act(3) still reaches the
    // fourth. The array must not be resized after this, or document->activities would dangle.
    activities_.assign(4, blank_activity());
    document->activities = activities_.data();
    document->activity_count = 3;
    view.document = document;
    view.window = window;
    view.interval = zep::INTERVAL_DAY;
    // At 10 pixels a day from origin day 100, a bar over days 100..105 spans x 0..50.
    view.origin_date = 100.0;
    view.pixels_per_unit = 10;
    view.unit_factor = 1.0;
    view.bar_height = 12;
    view.increment = 3;
  }

  static zep::ActivityRecord blank_activity() {
    // Every date and duration field starts missing, so a test gets a bar only from the fields it
    // sets. The alignment range spans ±1e300 with blank flags.
    zep::ActivityRecord a{};
    const double m = zep::MISSING_VALUE;
    a.early_start = a.early_finish = a.late_finish = a.duration_given = a.effective_duration = m;
    a.progress_block = {m, m, m, m, m};
    a.baseline_block = {m, m};
    a.ressched_block.rcs_start = a.ressched_block.rcs_finish = m;
    a.align_block = {-1.0e300, 1.0e300, m, 0, {' ', ' ', ' '}};
    return a;
  }

  // No bounds check is made; indices 0..3 are the only valid ones.
  zep::ActivityRecord& act(int32_t i) { return activities_[static_cast<size_t>(i)]; }

  // A bar of `kind` showing start..finish, laid out on a row whose stack starts at y 20.
  GanttBar bar(double start, double finish) {
    GanttBar b{};
    b.start = start;
    b.finish = finish;
    bar_set_geometry(&b, &view, 20.0, 0);
    return b;
  }

  GanttView view{};
  std::unique_ptr<zep::ProjectContext> context_;
  std::vector<zep::ActivityRecord> activities_;
  // The fixture owns the saved-activity record, so document->saved_activity stays valid for the
  // whole test.
  zep::ActivityRecord saved_{};
};

}  // namespace zq::test
