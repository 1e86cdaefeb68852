// Implements the task list's filters: the filter and outline commands (with the prompts of the
// resource, start and linked-task filters) and their application to the rows, which shows or
// hides every row and checks the filter's menu items.
//
// Uses only services reached through the service root.
#include <cfloat>
#include <cstring>
#include <string>
#include <string_view>

#include "base/fixed_text.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "base/windowed_array.h"
#include "input/activity_record.h"
#include "input/project_context.h"
#include "input/requirements.h"
#include "input/resource_records.h"
#include "interactive/core/menu_items.h"
#include "interactive/core/message_dialog.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list_parts.h"
#include "interactive/core/window_base.h"

namespace zq {
namespace {

// Catalogue message numbers that dialog_notice takes as title and text.
constexpr int32_t NOTICE_TITLE = 17;
constexpr int32_t NOTICE_UNREADABLE = 33;
constexpr int32_t NOTICE_NO_RESOURCE = 34;
// Serves as both the prompt's answer size and the width of filter_resource.
constexpr int32_t RESOURCE_NAME_LENGTH = 32;
// At most 8 characters are read for a start value or a task number.
constexpr int32_t NUMBER_FIELD = 8;

// Filter and outline menu items, cleared before the filter's own are checked.
constexpr int32_t kFilterItems[] = {MENU_OUTLINE_ALL_LEVELS,   MENU_OUTLINE_LEVEL_1,   MENU_OUTLINE_LEVEL_2,
                                    MENU_OUTLINE_LEVEL_3,      MENU_PROJECT_SUMMARY,   MENU_FILTER_ALL_TASKS,
                                    MENU_FILTER_FINISHED,      MENU_FILTER_CRITICAL,   MENU_FILTER_STARTING,
                                    MENU_FILTER_NOT_FINISHED,  MENU_FILTER_MILESTONES, MENU_FILTER_LINKED,
                                    MENU_FILTER_USING_RESOURCE};

struct FilterItem {
  int32_t command;
  int32_t item;
};
// Maps each filter command to the menu item that tasklist_apply_filter checks. A filter not
// listed, such as 7116, checks MENU_FILTER_ALL_TASKS.
constexpr FilterItem kFilterChecks[] = {{7117, MENU_FILTER_FINISHED},       {7118, MENU_FILTER_CRITICAL},
                                        {7119, MENU_FILTER_NOT_FINISHED},   {7120, MENU_FILTER_MILESTONES},
                                        {7121, MENU_FILTER_USING_RESOURCE}, {7122, MENU_FILTER_STARTING},
                                        {7123, MENU_FILTER_LINKED}};

// Has no null check, so the list must have a document.
zep::ProjectContext* context_of(const TaskList* self) { return self->document->context; }

// Projects with project variables have a task tree, with outline levels and a summary activity.
bool has_tree(const TaskList* self) { return self->document->project_var_count > 0; }

void notice(int32_t text) { dialog_notice(ZQ_CATALOGUE, NOTICE_TITLE, text, nullptr, 0); }

// No menu is checked when the list has no window or no frame.
void menu_check(const TaskList* self, int32_t item, int32_t on) {
  if (self->window != nullptr && self->window->frame != nullptr) host_menu_check(self->window->frame, item, on);
}

// Asks for one line: its text without leading and trailing blanks, or false when cancelled,
// empty or longer than `size` characters.
bool prompt(const char* question, const char* title, int32_t size, std::string& answer) {
  std::string buffer(static_cast<size_t>(size), ' ');
  int32_t length = 0;
  // host_message_box fills the blank buffer and reports the answer length. A length of 0, or one
  // beyond the buffer, counts as no answer.
  host_message_box(3, question, title, buffer.data(), &length, size);
  if (length <= 0 || length > size) return false;
  size_t first = buffer.find_first_not_of(' ');
  // An all-blank answer is refused.
  if (first == std::string::npos || first >= static_cast<size_t>(length)) return false;
  // Trims within the returned length, so "  R1  " with length 6 gives "R1".
  size_t last = buffer.find_last_not_of(' ', static_cast<size_t>(length) - 1);
  answer = buffer.substr(first, last - first + 1);
  return true;
}

// The index of the resource called `name`, or 0.
int32_t find_resource(const TaskList* self, const char* name, int32_t length) {
  zep::ProjectContext* context = context_of(self);
  // Resources are numbered from 1, and an unreadable record ends the search with 0.
  for (int32_t i = 1; i <= context->resource_count; ++i) {
    const zep::ResourceRecord* r = zep::resource_at(context->resources, i, zep::WA_READ);
    if (r == nullptr) return 0;
    int32_t trimmed = zep::text_trimmed_length(r->name, r->name_length);
    // Matches when either the stored or the trimmed length equals the typed length and the trimmed
    // name compares equal. A name "CRANE" stored in 8 bytes matches "CRANE" typed.
    if ((r->name_length == length || trimmed == length) &&
        zep::text_compare_padded(r->name, trimmed, name, length, 0) == 0)
      return i;
  }
  return 0;
}

// Reads a number with `informat` (0: plain); false with the notice, which names `expected`,
// when it cannot be read.
bool read_number(const std::string& text, int32_t informat, std::string_view expected, double* value) {
  // A missing result also counts as unreadable, and the notice inserts `expected`.
  if (host_text_to_number(text.data(), static_cast<int64_t>(text.size()), 0, informat, value) != 0 ||
      zep::is_missing(*value)) {
    dialog_notice(ZQ_CATALOGUE, NOTICE_TITLE, NOTICE_UNREADABLE, expected.data(),
                  static_cast<int32_t>(expected.size()));
    return false;
  }
  return true;
}

int32_t resource_filter(TaskList* self) {
  std::string name;
  if (!prompt("Show tasks that use Resource:", "Using Resource", RESOURCE_NAME_LENGTH, name)) return 1;
  // The filter is set only for a resource that exists. A cancelled prompt or an unknown name
  // returns 1 and keeps the current filter.
  if (find_resource(self, name.data(), static_cast<int32_t>(name.size())) == 0) {
    notice(NOTICE_NO_RESOURCE);
    return 1;
  }
  // The name is kept as text and length, and tasklist_apply_filter looks it up again.
  self->filter_resource_length = static_cast<uint16_t>(name.size());
  zep::text_copy_padded(name.data(), static_cast<int32_t>(name.size()), self->filter_resource, RESOURCE_NAME_LENGTH);
  self->filter = 7121;
  return 0;
}

int32_t start_filter(TaskList* self) {
  const int32_t kind = context_of(self)->time_unit_kind;
  // Kind 0 asks for a number, 1 and 2 for a date, and 3 for a time. A negative kind gets the date
  // question but is refused by the next test, and kinds over 3 get no question.
  const char* question = kind == 0   ? "Show tasks that start on or after: (Number)"
                         : kind <= 2 ? "Show tasks that start on or after: (DATE format)"
                         : kind == 3 ? "Show tasks that start on or after: (TIME format)"
                                     : nullptr;
  if (question == nullptr || kind < 0) return 1;
  int32_t informat = 0;
  // Kind 0 keeps informat 0, which read_number reads as plain.
  if (kind != 0) host_format_lookup(zep::owning_task_handle(), kind == 3 ? "TIME" : "DATE", 4, 'I', 0, &informat);
  std::string text;
  double value = zep::MISSING_VALUE;
  const std::string_view expected = kind == 0   ? "a number"
                                    : kind <= 2 ? "a date such as 01MAR2027"
                                                : "a time such as 8:30";
  if (!prompt(question, "Date Range", NUMBER_FIELD, text) || !read_number(text, informat, expected, &value)) return 1;
  // filter_shows compares each task's early start with this value.
  self->start_threshold = value;
  self->filter = 7122;
  return 0;
}

int32_t linked_filter(TaskList* self) {
  std::string text;
  double value = zep::MISSING_VALUE;
  if (!prompt("Show tasks that are linked to Task numbered:", "Task Links", NUMBER_FIELD, text) ||
      !read_number(text, 0, "a task number", &value))
    return 1;
  // Out-of-range numbers are refused without a notice. A fraction is truncated, so 2.7 names task
  // 2.
  if (value < 1 || value > self->row_count) return 1;
  self->linked_task = static_cast<int32_t>(value);
  self->filter = 7123;
  return 0;
}

// True when one of the activity's requested requirements is for `resource`.
bool uses_resource(const TaskList* self, const zep::ActivityRecord* activity, int32_t resource) {
  zep::ProjectContext* context = context_of(self);
  // Requirement lists are linked by index: 0 ends a list, and an unreadable node gives false.
  for (int32_t n = activity->ressched_block.requested; n > 0;) {
    auto* node = static_cast<const zep::RequirementNode*>(windowed_array_get(context->requirements, n, zep::WA_READ));
    if (node == nullptr) return false;
    if (node->resource == resource) return true;
    n = node->next;
  }
  return false;
}

// Whether the filter shows the activity (before the level limit and the summary row).
bool filter_shows(const TaskList* self, const zep::ActivityRecord* a, int32_t resource) {
  switch (self->filter) {
    case 7117: return (a->flags & zep::ACT_FINISHED) != 0;
    case 7119: return (a->flags & zep::ACT_FINISHED) == 0;
    // Shows tasks whose early and late finish are equal.
    case 7118: return a->early_finish == a->late_finish;
    // Shows tasks with zero duration.
    case 7120: return a->duration == 0;
    case 7121: return uses_resource(self, a, resource);
    // Tasks with no early start stay shown.
    case 7122: return zep::is_missing(a->early_start) || a->early_start >= self->start_threshold;
    // Hides every row here; tasklist_apply_filter then calls show_linked for the linked task and
    // its neighbours.
    case 7123: return false;
    default: return true;
  }
}

// Outline commands 7054 to 7056 allow levels 1 to 3. 7053 and any other value allow every level.
int32_t level_limit(int32_t outline) {
  return outline == 7054 ? 1 : outline == 7055 ? 2 : outline == 7056 ? 3 : INT32_MAX;
}

// Without a tree, every row is within the limit.
bool within_level(const TaskList* self, int32_t activity, int32_t limit) {
  return !has_tree(self) || tasklist_activity(self, activity)->tree_block.level <= limit;
}

// Shows the linked task and every direct neighbour within the level limit.
void show_linked(TaskList* self, int32_t row, int32_t limit) {
  TaskListClass* ops = class_of<TaskListClass>(self);
  // The linked task is shown whatever its level.
  ops->set_row_shown(self, row, 1);
  const zep::ActivityRecord* activity = tasklist_activity(self, row);
  // Walks the successor links and then the predecessor links, each by its next index until 0.
  for (int32_t l = activity->first_successor_link; l > 0;) {
    const zep::PrecedenceLink* link = tasklist_link(self, l);
    int32_t other = link->successor, next = link->next_successor_link;
    // A neighbour beyond the level limit is set hidden, even if the first pass showed it.
    ops->set_row_shown(self, other, within_level(self, other, limit) ? 1 : 0);
    l = next;
  }
  for (int32_t l = tasklist_activity(self, row)->first_predecessor_link; l > 0;) {
    const zep::PrecedenceLink* link = tasklist_link(self, l);
    int32_t other = link->predecessor, next = link->next_predecessor_link;
    ops->set_row_shown(self, other, within_level(self, other, limit) ? 1 : 0);
    l = next;
  }
}

}  // namespace

void tasklist_filter_defaults(TaskList* self) {
  self->filter = FILTER_ALL_TASKS;
  self->outline_level = OUTLINE_ALL_LEVELS;
  self->show_summary = 0;
  self->linked_task = 0;
  // The lowest threshold, so a start filter never given a value hides no task with an early start.
  self->start_threshold = -DBL_MAX;
  self->filter_resource_length = 0;
  std::memset(self->filter_resource, ' ', sizeof self->filter_resource);
}

// Changes only the filter state; tasklist_apply_filter then shows the rows. The three prompting
// filters return 1 when the answer is cancelled or refused, leaving the filter unchanged. Other
// commands change nothing and return 0.
int32_t tasklist_filter_command(TaskList* self, int32_t command) {
  if (command == 7105) {
    // The summary toggle is ignored without a tree.
    if (has_tree(self)) self->show_summary = self->show_summary != 0 ? 0 : 1;
  } else if (command >= 7053 && command <= 7056) {
    self->outline_level = command;
  } else if (command >= 7116 && command <= 7120) {
    self->filter = command;
  } else if (command == 7121) {
    return resource_filter(self);
  } else if (command == 7122) {
    return start_filter(self);
  } else if (command == 7123) {
    return linked_filter(self);
  }
  return 0;
}

int32_t tasklist_apply_filter(TaskList* self) {
  int32_t resource = 0;
  if (self->filter == 7121) {
    // The resource is found again by name. If it no longer exists, a notice is shown and the rows
    // and menus stay as they were.
    resource = find_resource(self, self->filter_resource, self->filter_resource_length);
    if (resource == 0) {
      notice(NOTICE_NO_RESOURCE);
      return 0;
    }
  }
  // Clears every filter and outline item before checking the current ones.
  for (int32_t item : kFilterItems) menu_check(self, item, 0);
  const int32_t limit = level_limit(self->outline_level);
  menu_check(self,
             limit == 1   ? MENU_OUTLINE_LEVEL_1
             : limit == 2 ? MENU_OUTLINE_LEVEL_2
             : limit == 3 ? MENU_OUTLINE_LEVEL_3
                          : MENU_OUTLINE_ALL_LEVELS,
             1);
  // With a tree, the row number compared is one more than the number typed, so task 5 matches row
  // number 6.
  const int32_t linked_number = self->linked_task + (has_tree(self) ? 1 : 0);
  int32_t linked_row = 0;
  TaskListClass* ops = class_of<TaskListClass>(self);
  // Walks the rows in display order, from first_row through next until 0.
  for (int32_t r = self->first_row; r != 0; r = self->rows[r].next) {
    const zep::ActivityRecord* a = tasklist_activity(self, r);
    bool shown = within_level(self, r, limit) && filter_shows(self, a, resource);
    // The summary row ignores the filter and level limit; it is shown only when show_summary is
    // set.
    if (has_tree(self) && r == self->document->summary_activity) shown = self->show_summary != 0;
    ops->set_row_shown(self, r, shown ? 1 : 0);
    if (self->filter == 7123 && self->rows[r].number == linked_number) linked_row = r;
  }
  if (self->show_summary != 0) menu_check(self, MENU_PROJECT_SUMMARY, 1);
  // Runs after the pass so that the linked task and its neighbours override the hidden rows.
  // Nothing is shown when no row has the number.
  if (self->filter == 7123 && linked_row != 0) show_linked(self, linked_row, limit);
  int32_t item = MENU_FILTER_ALL_TASKS;
  for (const FilterItem& f : kFilterChecks)
    if (f.command == self->filter) item = f.item;
  menu_check(self, item, 1);
  self->dirty = 1;
  return 0;
}

}  // namespace zq
