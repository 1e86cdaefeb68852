// The Task Information dialog: its content, the duration check and the apply path (see
// task_information_dialog.h for the invariants).
#include "interactive/views/task_information_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/missing_value.h"
#include "calendar/interval_code.h"
#include "input/activity_record.h"
#include "input/duration_limit.h"
#include "input/project_context.h"
#include "input/requirements.h"
#include "input/resource_records.h"
#include "interactive/core/column_record.h"
#include "interactive/core/engine_bridge.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list.h"
#include "interactive/views/dialog_texts.h"
#include "interactive/views/gantt_chart_view.h"

namespace zq {

namespace {

// Links are records of link_record_size bytes, so the byte offset is scaled by that size, not by
// the struct's size; the 64-bit product keeps a large index from overflowing.
const zep::PrecedenceLink* link_of(const ProjectDocument* d, int32_t index) {
  return reinterpret_cast<const zep::PrecedenceLink*>(reinterpret_cast<const char*>(d->links) +
                                                      static_cast<int64_t>(index) * d->link_record_size);
}

int32_t shown_number(const TaskList* tasks, int32_t row) {
  int32_t number = tasks->rows[row].number;
  // With a nonzero project_var_count the shown number is one less than the row's number; for
  // example, row number 8 shows as 7.
  return tasks->document->project_var_count != 0 ? number - 1 : number;
}

std::string right_aligned(int32_t number) {
  char buffer[32];
  // Pads on the left to TASK_NUMBER_WIDTH, and the substring keeps the last five characters, so 42
  // becomes three blanks then 42. Equal widths let a plain string sort put the numbers in
  // ascending order.
  std::snprintf(buffer, sizeof buffer, "%*d", TASK_NUMBER_WIDTH, number);
  std::string text = buffer;
  return text.substr(text.size() - TASK_NUMBER_WIDTH);
}

// The task numbers at the other end of the links of one list, rows of the task list only.
void collect_numbers(const TaskList* tasks, int32_t first_link, bool successors, std::vector<std::string>* out) {
  const ProjectDocument* d = tasks->document;
  // a list longer than the document's links has closed on itself: stop after one round
  int32_t steps = 0;
  for (int32_t l = first_link; l != 0 && steps <= d->link_count; ++steps) {
    const zep::PrecedenceLink* link = link_of(d, l);
    int32_t other = successors ? link->successor : link->predecessor;
    // Link ends outside 1..row_count are not listed.
    if (other >= 1 && other <= tasks->row_count) out->push_back(right_aligned(shown_number(tasks, other)));
    l = successors ? link->next_successor_link : link->next_predecessor_link;
  }
}

// The last element of a split task's segment chain.
const zep::ActivityRecord* last_segment(int32_t row, const ActivityFetch& fetch) {
  const zep::ActivityRecord* element = fetch(row);
  // Follows last_segment from the task's own record until it is 0 or points back to row, so a task
  // whose last_segment is 0 returns its own record.
  for (int32_t next = element->split_block.last_segment; next != 0 && next != row;
       next = element->split_block.last_segment)
    element = fetch(next);
  return element;
}

std::string calendar_text(const zep::ProjectContext& context, int32_t index) {
  const zep::CalendarTableEntry* entry =
      context.calendar_table != nullptr && index >= 0 ? &context.calendar_table[index] : nullptr;
  return calendar_listed_name(context.calendar, entry != nullptr ? entry->id : nullptr,
                              entry != nullptr ? entry->display_name : nullptr, index);
}

std::string resource_name(zep::ProjectContext* context, int32_t index) {
  const zep::ResourceRecord* resource = zep::resource_fetch(context, index, zep::RECORD_READ);
  // The stored length is clamped to between 0 and the field's size before the string is built.
  const auto length = static_cast<size_t>(std::clamp<int32_t>(resource->name_length, 0, sizeof resource->name));
  return std::string(resource->name, length);
}

// The task's requirements along its requested list, sorted by resource name.
void collect_requirements(const ProjectDocument* d, const zep::ActivityRecord* activity,
                          std::vector<TaskInfoRequirement>* out) {
  zep::ProjectContext* context = d->context;
  const int32_t count = activity->ressched_block.requirement_count;
  // The walk stops at a non-positive index or once requirement_count entries have been collected.
  for (int32_t index = activity->ressched_block.requested; index > 0 && static_cast<int32_t>(out->size()) < count;) {
    zep::RequirementNode* node = zep::requirement_fetch(context, index, zep::RECORD_READ);
    TaskInfoRequirement requirement;
    requirement.amount = node->amount;
    // Without requirement schedules work stays empty. With them, a requirement that is not
    // REQ_DRIVEN gets -1, which requirement_work_text shows as Fixed, and a driven one gets amount
    // times the schedule's duration, for example 2 × 5 = 10.
    if (context->req_schedules != 0) {
      const zep::RequirementSchedule* schedule = zep::requirement_schedule(node);
      requirement.work = (schedule->kind & zep::REQ_DRIVEN) != 0 ? node->amount * schedule->duration : -1.0;
    }
    const int32_t next = node->next;
    const int32_t resource = node->resource;
    // the node is valid only until the next access to a store: read it before the name
    requirement.name = resource_name(context, resource);
    out->push_back(std::move(requirement));
    index = next;
  }
  // std::string compares bytewise, so uppercase names sort before lowercase ones.
  std::sort(out->begin(), out->end(),
            [](const TaskInfoRequirement& a, const TaskInfoRequirement& b) { return a.name < b.name; });
}

// A whole-number duration column shows 2 decimals once a duration is fractional.
void widen_duration_column(TaskList* tasks, double duration) {
  if (tasks == nullptr || tasks->columns == nullptr || tasks->duration_column <= 0) return;
  ColumnRecord& column = tasks->columns[tasks->duration_column];
  // Only a column shown as whole numbers and without an explicit format is switched.
  if (column.integer_display == 0 || column.format_given != 0) return;
  // For example, 2.5 switches the column to 2 decimals, while 3.0, a missing value or a non-finite
  // value leaves it unchanged.
  if (zep::is_missing(duration) || !std::isfinite(duration) || duration == std::floor(duration)) return;
  column.integer_display = 0;
  column.decimals = 2;
}

}  // namespace

std::string duration_unit_text(int32_t code) {
  // Each plain interval code and its DT counterpart share one text, and the weekday and workday
  // codes all give Weekdays. Any other code gives an empty unit, which drops the unit item.
  switch (code) {
    case zep::INTERVAL_SECOND:
    case zep::INTERVAL_DTSECOND: return "Seconds";
    case zep::INTERVAL_MINUTE:
    case zep::INTERVAL_DTMINUTE: return "Minutes";
    case zep::INTERVAL_HOUR:
    case zep::INTERVAL_DTHOUR: return "Hours";
    case zep::INTERVAL_DAY:
    case zep::INTERVAL_DTDAY: return "Days";
    case zep::INTERVAL_WEEK:
    case zep::INTERVAL_DTWEEK: return "Weeks";
    case zep::INTERVAL_MONTH:
    case zep::INTERVAL_DTMONTH: return "Months";
    case zep::INTERVAL_QTR:
    case zep::INTERVAL_DTQTR: return "Quarters";
    case zep::INTERVAL_YEAR:
    case zep::INTERVAL_DTYEAR: return "Years";
    case zep::INTERVAL_WEEKDAY:
    case zep::INTERVAL_WORKDAY:
    case zep::INTERVAL_DTWRKDAY: return "Weekdays";
    default: return {};
  }
}

TaskInfoContent task_info_content(const TaskList* tasks, int32_t row, const ActivityFetch& fetch) {
  const ProjectDocument* d = tasks->document;
  const zep::ProjectContext& context = *d->context;
  const zep::ActivityRecord* activity = fetch(row);
  TaskInfoContent content;
  content.number = std::to_string(shown_number(tasks, row));
  // A missing given duration is shown as a single dot.
  content.duration = zep::is_missing(activity->duration_given) ? "." : whole_or_two_decimals(activity->duration_given);
  // A summary task's duration is editable only when the project option useprojdur is set.
  content.duration_editable = (activity->flags & zep::ACT_SUMMARY) == 0 || context.options->useprojdur != 0;
  int32_t length = static_cast<int32_t>(content.duration.size());
  // An editable entry is at least DURATION_ENTRY_MIN_WIDTH wide: 2.5 gives width 7, while a
  // read-only 2.5 gives width 3.
  content.duration_width = content.duration_editable ? std::max(length, DURATION_ENTRY_MIN_WIDTH) : length;
  content.unit = duration_unit_text(d->interval_option_code);
  content.has_calendar_row = project_has_calendars(context.calendar);
  if (content.has_calendar_row) content.calendar = calendar_text(context, activity->calendar_index);
  const int32_t first_predecessor = activity->first_predecessor_link;
  const int32_t first_successor = activity->first_successor_link;
  const bool split = (activity->flags & zep::ACT_SPLITTABLE) != 0;
  collect_numbers(tasks, first_predecessor, false, &content.predecessors);
  collect_numbers(tasks, first_successor, true, &content.successors);
  // For a split task, the successors linked to its last segment are added as well, unless the last
  // segment is the task's own record.
  if (split) {
    const zep::ActivityRecord* last = last_segment(row, fetch);
    if (last != fetch(row)) collect_numbers(tasks, last->first_successor_link, true, &content.successors);
  }
  // Sorting runs after all collection, so the task's and the last segment's successors end up in
  // one ascending list.
  std::sort(content.predecessors.begin(), content.predecessors.end());
  std::sort(content.successors.begin(), content.successors.end());
  content.has_resources = d->resource_count != 0;
  content.has_work = content.has_resources && context.req_schedules != 0;
  if (content.has_resources) collect_requirements(d, fetch(row), &content.resources);
  return content;
}

std::string requirement_amount_text(double amount) {
  // A missing or non-finite value shows as a dot; any other value gets two decimals, for example
  // 1.5 gives 1.50.
  if (zep::is_missing(amount) || !std::isfinite(amount)) return ".";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", amount);
  return buffer;
}

std::string requirement_work_text(double work) { return work < 0 ? "Fixed" : requirement_amount_text(work); }

std::optional<double> read_task_duration(std::string_view text) {
  std::optional<double> value = read_entry_number(text, false);
  // Refuses text that does not read as a number, a missing value, a negative value, or one beyond
  // the duration limit; 0 is accepted.
  if (!value || zep::is_missing(*value) || *value < 0.0 || zep::duration_beyond_limit(*value)) return std::nullopt;
  return value;
}

int32_t apply_task_duration(GanttView* view, int32_t row, double duration) {
  ProjectDocument* document = view->document;
  zep::ActivityRecord* activity = ganttview_activity(view, row);
  // Both the view and the document record the row being edited before anything in the task
  // changes.
  view->pending_changed_row = row;
  document->edited_activity = row;
  // The whole record, activity_record_size bytes, is copied before the duration is written, so the
  // saved copy holds the task's old values.
  if (document->saved_activity != nullptr)
    std::memcpy(static_cast<void*>(document->saved_activity), activity,
                static_cast<size_t>(document->activity_record_size));
  // Evaluated before the new duration is written, so it reflects the task's old duration.
  const bool took_time = document_task_takes_time(*document->context, *activity);
  activity->duration_given = duration;
  // ACT_SPAN_AS_DURATION is cleared whenever a duration is applied here.
  activity->flags &= ~zep::ACT_SPAN_AS_DURATION;
  widen_duration_column(view->task_list, duration);
  ProjectDocumentClass* ops = document_ops(document);
  // A nonzero result from the document's edit counts as refused, and the alignment step below is
  // then skipped.
  bool refused = ops->apply_activity_edit(document, row) != 0;
  // the edit may have moved the document's records: fetch the task again. A new duration moves
  // the bounds the alignment worked out from the old one (a task turned into a milestone or
  // back keeps its finish target on the instant it named).
  zep::ActivityRecord* edited = ganttview_activity(view, row);
  if (!refused && document_alignment_follows_duration(*edited)) {
    document_keep_target_instant(*document->context, *edited, took_time);
    refused = ops->apply_alignment(document, row) != 0;
  }
  if (refused) {
    // nothing is left pending for the chart's next commit
    view->pending_changed_row = 0;
    return 1;
  }
  // Returns 1 when the chart's commit fails and 0 when it succeeds.
  return ganttview_commit(view) != 0 ? 1 : 0;
}

}  // namespace zq
