// The Task Information dialog of a Gantt row (command 7134): what it shows of one task (its
// number, duration and unit, calendar, and the numbers of its predecessors and successors),
// the check of the one value it edits, the duration, and the edit that an accepted duration
// makes through the chart. The dialog's window class is in task_information_window.h.
//
// Invariants:
//  (1) the dialog itself changes nothing in the project; only apply_task_duration writes, and
//      only after OK with a changed, accepted duration;
//  (2) an accepted duration is present, not negative and below the duration limit
//      (input/duration_limit.h); anything else, and a duration typed longer than the entry's
//      40-byte buffer (never read cut), is refused with notice 443/17/33, which names that
//      range, and the dialog stays open;
//  (3) shown task numbers are the rows' numbers, less 1 with a project tree (whose root row is
//      hidden); the lists hold only rows of the task list, in ascending order.
//
// Called only on the module thread; the dialog is modal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interactive/views/gantt_bars.h"

namespace zq {

struct GanttView;
struct TaskList;

// Notice of a refused duration (catalogue 443, title 17).
inline constexpr int32_t NOTICE_BAD_DURATION = 33;
inline constexpr int32_t TASK_NUMBER_WIDTH = 5;
inline constexpr int32_t DURATION_ENTRY_MIN_WIDTH = 7;

// One resource requirement of the task.
struct TaskInfoRequirement {
  std::string name;            // the resource's name
  double amount = 0;           // the amount required
  std::optional<double> work;  // none without requirement schedules; negative when fixed
};

struct TaskInfoContent {
  std::string number;
  std::string duration;
  bool duration_editable = true;  // false for a summary task without USEPROJDUR
  int32_t duration_width = 0;     // columns of the duration item
  std::string unit;               // empty: no unit item
  bool has_calendar_row = false;
  std::string calendar;
  std::vector<std::string> predecessors;  // task numbers right-aligned in 5 characters
  std::vector<std::string> successors;
  bool has_resources = false;                  // the project has resources: a third list
  bool has_work = false;                       // requirements carry schedules: a work item
  std::vector<TaskInfoRequirement> resources;  // by name
};

// The text of an amount or a work in the dialog: 2 decimals, and "Fixed" for a work that the
// requirement does not drive (negative).
std::string requirement_amount_text(double amount);
std::string requirement_work_text(double work);

// The unit text of an interval code, or empty for a code outside the table.
std::string duration_unit_text(int32_t interval_code);

// What the dialog shows of the task of `row`. `fetch` reaches the segments of a split task.
TaskInfoContent task_info_content(const TaskList* tasks, int32_t row, const ActivityFetch& fetch);

// The duration typed into the dialog when it is acceptable (invariant (2)).
std::optional<double> read_task_duration(std::string_view text);

// Writes the accepted duration into the task of `row` (saved for undo first), shows the task
// table's whole-number duration column with 2 decimals when the duration is fractional, has
// the document apply the edit (and the alignment of FLE, FEQ and MF tasks) and commits it
// through the chart (last-edit code 16, reschedule). 1 when the document refused.
int32_t apply_task_duration(GanttView* view, int32_t row, double duration);

// Command 7134 on the row view of `row`: clones the dialog's prototype, builds it for the row,
// runs it and applies a changed, accepted duration (task_information_window.cpp). 0 when an
// open table edit was refused, else 1.
int32_t task_information_command(GanttView* view, int32_t row);

}  // namespace zq
