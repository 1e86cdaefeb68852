// The document's copies of tasks: a single task (its calendar, durations and id) as a subtask of
// a given parent, a supertask with all its subtasks, and the links among the copied tasks; and
// the change of a task's calendar, after which the progress derived on the old one is derived again.
//
// During one copy, a source task's ProjectTreeBlock.work_link names its copy (0: not copied);
// every schedule clears these marks. A link among copied tasks is made once, by whichever of
// its ends is copied second; links to tasks outside the copy are not copied.
#include <cstring>
#include <string>

#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/missing_value.h"
#include "calendar/calendar_lookup.h"
#include "input/carried_vars.h"
#include "input/link_lags.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "interactive/core/derived_progress.h"
#include "interactive/core/document_records.h"
#include "interactive/core/engine_bridge.h"
#include "interactive/core/project_document.h"
#include "interactive/core/zq_exit.h"

namespace zq {
namespace {

using zep::ActivityRecord;
using zep::PrecedenceLink;
using zep::ProjectContext;

constexpr int32_t kCalendarTypeCharacter = 2;

ActivityRecord* activity(ProjectDocument* self, int32_t index) {
  ActivityRecord* record = zep::activity_at(self->context->activities, index, zep::RECORD_MODIFY);
  if (record == nullptr) zq_exit(self->context, zep::EXIT_INTERNAL);
  return record;
}

PrecedenceLink link(ProjectDocument* self, int32_t index) {
  PrecedenceLink* record = zep::link_at(self->context->links, index, zep::RECORD_READ);
  if (record == nullptr) zq_exit(self->context, zep::EXIT_INTERNAL);
  return *record;
}

// The copy of a link, from `predecessor` to `successor`, with the original's type and lag.
void link_copy(ProjectDocument* self, const PrecedenceLink& original, int32_t predecessor, int32_t successor) {
  if (document_add_link(self, predecessor, successor, original.lag_flags & ~zep::LAG_PRESENT) != 0) return;
  const zep::LagSpec lag = zep::link_lag(self->context, original);
  document_set_lag(self, self->added_link, original.lag_flags & ~zep::LAG_PRESENT, lag.lag, lag.calendar_index,
                   lag.calendar);
}

// What a copy takes over from its source.
void record_copy(ProjectDocument* self, int32_t source, int32_t copy) {
  ProjectContext* c = self->context;
  ActivityRecord from;
  document_record_load(self, activity(self, source), &from);
  ActivityRecord* to = activity(self, copy);
  to->calendar = from.calendar;
  to->calendar_id = from.calendar_id;
  to->calendar_index = from.calendar_index;
  to->calendar_name = from.calendar_name;
  to->duration_given = from.duration_given;
  to->flags = (to->flags & ~zep::ACT_SPAN_AS_DURATION) | (from.flags & zep::ACT_SPAN_AS_DURATION);
  to->duration = from.duration;
  to->effective_duration = from.effective_duration;
  int32_t slot = c->carried_counts.carried_activity_slot;
  if (slot <= 0) return;
  int32_t offset = c->carried_counts.carried_activity_offset;
  int32_t length = c->carried_layout[slot - 1].length;
  std::string id(reinterpret_cast<const char*>(activity(self, source)) + offset, static_cast<size_t>(length));
  std::memcpy(reinterpret_cast<char*>(activity(self, copy)) + offset, id.data(), id.size());
}

}  // namespace

int32_t document_copy_single_activity(ProjectDocument* self, int32_t row, int32_t* new_row, int32_t parent) {
  document_network_settle(self);
  document_insert_activity(self, parent, 1);
  *new_row = self->inserted_activity;
  record_copy(self, row, *new_row);
  activity(self, row)->tree_block.work_link = *new_row;
  return document_copy_links(self, row);
}

int32_t document_copy_activity(ProjectDocument* self, int32_t row, int32_t* new_row, int32_t parent) {
  document_network_settle(self);
  *new_row = 0;
  if (row != self->summary_activity) document_copy_single_activity(self, row, new_row, parent);
  for (int32_t child = activity(self, row)->tree_block.first_child; child != 0;
       child = activity(self, child)->tree_block.next_sibling) {
    int32_t copy = 0;
    if ((activity(self, child)->flags & zep::ACT_SUMMARY) != 0) {
      document_copy_activity(self, child, &copy, *new_row);
    } else {
      document_copy_single_activity(self, child, &copy, *new_row);
    }
  }
  return 0;
}

int32_t document_copy_links(ProjectDocument* self, int32_t row) {
  int32_t copy = activity(self, row)->tree_block.work_link;
  for (int32_t l = activity(self, row)->first_successor_link; l != 0;) {
    PrecedenceLink original = link(self, l);
    int32_t other = activity(self, original.successor)->tree_block.work_link;
    if (other != 0) link_copy(self, original, copy, other);
    l = original.next_successor_link;
  }
  for (int32_t l = activity(self, row)->first_predecessor_link; l != 0;) {
    PrecedenceLink original = link(self, l);
    int32_t other = activity(self, original.predecessor)->tree_block.work_link;
    if (other != 0) link_copy(self, original, other, copy);
    l = original.next_predecessor_link;
  }
  return 0;
}

// The combined calendars of resource calendars are not part of this build (resources are
// refused at load), so a calendar change cannot leave a calendar without working time.
int32_t document_set_activity_calendar(ProjectDocument* self, int32_t row) {
  ProjectContext* c = self->context;
  zep::CalendarContext& calendars = c->calendar;
  int32_t index = -1;
  zep::CalendarDefinition* definition =
      zep::calendar_lookup(&calendars, {zep::CalendarIdSource::UNNAMED, 0, nullptr}, &index);
  ActivityRecord* a = activity(self, row);
  // The progress the window derived on the old calendar (a finish at the start plus the
  // duration, the work left, and the starts of the tasks that follow) is derived again; the
  // progress the planner gave stays.
  if (self->progress && (a->calendar != definition || a->calendar_index != index)) {
    derived_progress_drop(c);
    a = activity(self, row);
  }
  a->calendar = definition;
  a->calendar_index = index;
  if (index >= 0 && c->calendar_table != nullptr) {
    const zep::CalendarTableEntry& entry = c->calendar_table[index];
    a->calendar_name = const_cast<char*>(entry.display_name);
    bool id_absent = calendars.id_type == kCalendarTypeCharacter
                         ? zep::text_trimmed_length(a->calendar_id.text, sizeof a->calendar_id.text) == 0
                         : zep::is_missing(a->calendar_id.number);
    bool default_without_id = index == 0 && id_absent;  // DEFAULT keeps an absent id absent
    if (!default_without_id) a->calendar_id = *entry.id;
  }
  if (calendars.id_type == kCalendarTypeCharacter) {
    std::memset(calendars.lookup_text, ' ', sizeof calendars.lookup_text);
  } else {
    calendars.lookup_number = zep::MISSING_VALUE;
  }
  return 0;
}

}  // namespace zq
