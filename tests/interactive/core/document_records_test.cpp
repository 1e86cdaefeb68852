// Tests that the window's records, cut to the blocks a plain project uses, give every window
// command that reaches an optional block the results that whole records give: the sorts, progress
// mode on and off, the baseline set from each schedule and switched on and off, a duration edit
// and its undo, the task information and the actual bars. The whole records come from the test
// switch of zep/work_storage.h.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "input/activity_record.h"
#include "input/project_context.h"
#include "interactive/core/document_records.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list.h"
#include "interactive/core/task_list_parts.h"
#include "interactive/views/gantt_bars.h"
#include "interactive/views/task_information_dialog.h"
#include "tests/interactive/core/zq_step_fixture.h"
#include "zep/work_storage.h"

namespace zq {
namespace {

using test::activity;

// Two chains from one start with ties between them, so that each sort gives its own order.
constexpr const char* kNetwork =
    "act,succ,dur\n"
    "A,B,3\n"
    "B,E,2\n"
    "C,D,3\n"
    "D,E,1\n"
    "F,,2\n"
    "E,,4\n";

// What the commands left, as text: any difference names the command that made it.
class Trace {
 public:
  void note(const std::string& what, double value) {
    lines_.push_back(what + "=" + (zep::is_missing(value) ? std::string(".") : std::to_string(value)));
  }
  void note(const std::string& what, const std::string& value) { lines_.push_back(what + "=" + value); }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

// Every record's dates, progress, baseline and flags, and the carried activity name behind the
// fixed blocks (a copy of more bytes than the records hold would overwrite it).
void note_records(Trace& trace, ProjectDocument* d, const std::string& step) {
  const zep::ProjectContext* c = d->context;
  for (int32_t i = 1; i <= d->activity_count; ++i) {
    const zep::ActivityRecord* a = activity(d, i);
    std::string at = step + "/" + std::to_string(i) + "/";
    trace.note(at + "duration", a->duration_given);
    trace.note(at + "early", a->early_start);
    trace.note(at + "late", a->late_finish);
    trace.note(at + "flags", static_cast<double>(a->flags));
    trace.note(at + "actual", a->progress_block.actual_start);
    trace.note(at + "remaining", a->progress_block.remaining_duration);
    trace.note(at + "baseline", a->baseline_block.baseline_start);
    trace.note(at + "baseline finish", a->baseline_block.baseline_finish);
    const char* name = reinterpret_cast<const char*>(a) + c->carried_counts.carried_activity_offset;
    trace.note(at + "name", std::string(name, 8));
  }
}

void note_order(Trace& trace, const TaskList* tasks, int32_t command) {
  std::string order;
  int32_t n = 0;
  for (int32_t r = tasks->first_row; r != 0 && n < tasks->row_count; r = tasks->rows[r].next, ++n)
    order += std::to_string(r) + " ";
  trace.note("sort " + std::to_string(command), order);
}

void note_task_information(Trace& trace, ProjectDocument* d, const TaskList* tasks) {
  ActivityFetch fetch = [d](int32_t i) -> const zep::ActivityRecord* { return activity(d, i); };
  for (int32_t row = 1; row <= d->activity_count; ++row) {
    TaskInfoContent content = task_info_content(tasks, row, fetch);
    std::string links;
    for (const std::string& s : content.predecessors) links += s;
    links += "|";
    for (const std::string& s : content.successors) links += s;
    trace.note("information/" + std::to_string(row), content.duration + " " + links);
  }
}

void note_actual_bars(Trace& trace, ProjectDocument* d, const std::string& step) {
  BarSwitches switches{true, false, true, d->resource_schedule != 0, d->date_line};
  for (int32_t i = 1; i <= d->activity_count; ++i) {
    BarDates bar = actualbar_update(*activity(d, i), switches);
    trace.note(step + "/bar/" + std::to_string(i), bar.start);
  }
}

void run_commands(Trace& trace, ProjectDocument* d) {
  ProjectDocumentClass* ops = document_ops(d);
  TaskList* tasks = nullptr;
  auto* prototype = prototype_of<TaskList>(d->class_record->registry, RegistryWord::task_list);
  ASSERT_EQ(clone_object(prototype, &tasks), 0);
  ASSERT_EQ(class_of<TaskListClass>(tasks)->init(tasks, d), 0);
  for (int32_t command : {7011, 7012, 7013, 7014, 7015, 7016, 7000}) {
    ASSERT_EQ(tasklist_sort(tasks, command), 0);
    note_order(trace, tasks, command);
  }
  note_task_information(trace, d, tasks);

  ASSERT_EQ(ops->enter_progress_mode(d), 0);
  d->date_line += 4;  // A and C started before the line
  ASSERT_EQ(ops->reschedule(d), 0);
  note_records(trace, d, "progress on");
  note_actual_bars(trace, d, "progress on");
  ASSERT_EQ(ops->leave_progress_mode(d), 0);
  ASSERT_EQ(ops->reschedule(d), 0);
  note_records(trace, d, "progress off");

  ASSERT_EQ(ops->baseline_on(d), 0);
  for (int32_t command : {7078, 7079, 7080}) {  // from the early, late and resource schedules
    ASSERT_EQ(ops->set_baseline(d, 1, command), 0);
    note_records(trace, d, "baseline " + std::to_string(command));
  }
  ASSERT_EQ(ops->baseline_off(d), 0);
  note_records(trace, d, "baseline off");

  std::memcpy(d->saved_activity, activity(d, 2), static_cast<size_t>(d->activity_record_size));
  d->edited_activity = 2;
  d->last_edit = LAST_EDIT_CHANGE_ACTIVITY;
  activity(d, 2)->duration_given = 7;
  ASSERT_EQ(ops->reschedule(d), 0);
  note_records(trace, d, "duration edit");
  d->context->run_state = zep::RUN_RES_INFEASIBLE;  // as a failed schedule leaves it
  ASSERT_EQ(ops->undo_last_edit(d), 0);
  ASSERT_EQ(ops->reschedule(d), 0);
  note_records(trace, d, "undo");
  for (int32_t command : {7015, 7016}) {
    ASSERT_EQ(tasklist_sort(tasks, command), 0);
    note_order(trace, tasks, command);
  }
  note_task_information(trace, d, tasks);
}

class DocumentRecordsTest : public test::ZqStep {
 protected:
  DocumentRecordsTest() { write_data("acts", kNetwork); }
  ~DocumentRecordsTest() override { zep::work_storage_whole_records = false; }

  // The trace of the commands on the network, with the record bytes the document held.
  Trace run_network(bool whole_records, int32_t* held_bytes) {
    zep::work_storage_whole_records = whole_records;
    Trace trace;
    EXPECT_EQ(run("data=acts out=sched date='01MAR2027'd nodisplay", {"activity act", "successor succ", "duration dur"},
                  [&](ProjectDocument* d) {
                    *held_bytes = document_held_bytes(d);
                    run_commands(trace, d);
                  }),
              zep::EXIT_OK);
    zep::work_storage_whole_records = false;
    return trace;
  }
};

TEST_F(DocumentRecordsTest, CutRecordsGiveTheResultsOfWholeRecords) {
  int32_t cut_bytes = 0;
  int32_t whole_bytes = 0;
  Trace cut = run_network(false, &cut_bytes);
  Trace whole = run_network(true, &whole_bytes);
  EXPECT_EQ(cut_bytes, zep::ACT_SPLIT_BLOCK);  // up to the baseline block's end
  EXPECT_EQ(whole_bytes, zep::ACTIVITY_RECORD_SIZE);
  ASSERT_FALSE(cut.lines().empty());
  EXPECT_EQ(cut.lines(), whole.lines());
}

}  // namespace
}  // namespace zq
