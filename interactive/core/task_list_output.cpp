// Implements the task list's writing of the schedule data set when the project is saved (after
// the document has defined OUT= in interactive mode): one SCHEDULE row per task in the task
// table's display order, then one LOGIC row per link in link order, then (with WORK variables)
// one WORK row per work-driven requirement in display order, so that a later run reads the
// edited project back.
//
// Rows name tasks by their row numbers: ACTID is the row's number, SUCCID the successor row's
// and PNTID the parent row's; with a project tree every number is one less, so that the
// project summary is 0. Hidden rows (a filter, a folded outline) are written like shown ones:
// a save never loses a task because of what the window shows.
//
// Invariants:
//  (1) a SCHEDULE row is filled by the engine's per-activity row writer, which owns every slot
//      of the task; this file sets only the row kind and the keys;
//  (2) a LOGIC row carries no task values: every per-task slot is missing or blank, carried
//      variables included, and only the keys, the predecessor's duration and the lag are set;
//      both keys name tasks of the table, also when the last schedule split the predecessor
//      and its link starts at a segment record;
//  (3) a WORK row is a LOGIC row without successor and duration that names one requirement:
//      its resource variable holds the amount and WORK the work (duration x amount in
//      duration units); every other resource variable stays missing;
//  (4) the DATA= observation buffer is cleared once per save: no row writer changes it, they
//      only read the values of DATA= variables from it, so every row sees it cleared.
//
// LOGIC rows, one per link, are most of a large project's rows: what is the same for all of
// them (the cleared slots, the blank parent name, the calendar ids of the lags) is set once,
// and a row sets only its keys, the predecessor's duration and the lag text.
//
// Uses only services reached through the service root. Called once per save on the module
// thread.
#include <algorithm>
#include <cstring>
#include <vector>

#include "base/cache_prefetch.h"
#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/missing_value.h"
#include "base/windowed_array.h"
#include "engine/activity_floats.h"
#include "input/carried_vars.h"
#include "input/link_lags.h"
#include "input/project_context.h"
#include "input/project_tree.h"
#include "input/record_access.h"
#include "input/requirements.h"
#include "input/work_memory.h"
#include "interactive/core/engine_bridge.h"
#include "interactive/core/project_document.h"
#include "interactive/core/saved_lag_text.h"
#include "interactive/core/shared_task_names.h"
#include "interactive/core/task_list.h"
#include "interactive/core/task_list_parts.h"
#include "interactive/core/zq_exit.h"
#include "output/schedule_row.h"
#include "output/schedule_write_activity.h"
#include "output/schedule_write_activity_rcs.h"
#include "qor/host_calls.h"

namespace zq {
namespace {

constexpr char kScheduleRow[] = "SCHEDULE";
constexpr char kLogicRow[] = "LOGIC";
constexpr char kWorkRow[] = "WORK";

void set_text(char* slot, size_t length, const char* text) {
  std::memset(slot, zep::BLANK, length);
  std::memcpy(slot, text, std::min(length, std::strlen(text)));
}

void blank(char* slot, int32_t length) {
  if (slot != nullptr && length > 0) std::memset(slot, zep::BLANK, static_cast<size_t>(length));
}

void set_missing(double* slots, size_t count) { std::fill(slots, slots + count, zep::MISSING_VALUE); }

bool has_tree(const zep::ProjectContext* c) { return c->project_var_count > 0; }

// The key of row `row` in OUT=: its number, one less with a project tree.
double row_key(const TaskList* self, int32_t row) {
  int32_t number = self->rows[row].number;
  return has_tree(self->document->context) ? number - 1 : number;
}

int32_t carried_key_length(const zep::ProjectContext* c) {
  int32_t slot = c->carried_counts.carried_activity_slot;
  return slot > 0 ? c->carried_layout[slot - 1].length : 0;
}

// The name slots of OUT= may be longer than the key, to hold the project summary's whole name.
int32_t key_name_length(const zep::ProjectContext* c) { return zep::schedule_key_name_length(c); }

// A cleared DATA= observation buffer (a work-pool buffer: no memory ends the run with 1016),
// invariant (4).
void* observation_buffer(zep::ProjectContext* c) {
  int64_t length = 0;
  if (host_ds_attribute(c->data_ds, QOR_DS_ATTR_OBSERVATION_LENGTH, &length) < 0) zq_exit(c, zep::EXIT_IO);
  void* buffer = zep::work_allocate(c, length);
  if (host_ds_clear_observation(c->data_ds, buffer) < 0) zq_exit(c, zep::EXIT_INTERNAL);
  return buffer;
}

// Set when a row of the saved project could not be written (the host logged why); the rows
// after it go to the same failed output, which refuses them without another message.
bool g_row_failed = false;

void append_row(zep::ProjectContext* c, const void* buffer) {
  auto* definition = static_cast<QorTransfer*>(c->out_var_defs);
  if (host_ds_transfer_out(definition, buffer) < 0 || host_ds_append(c->out_ds) < 0) g_row_failed = true;
}

void clear_milestone_flags(zep::ProjectContext* c) {
  if (!c->options->setfinishmilestone) return;
  zep::OutMilestoneFlags& m = c->out_milestone_flags;
  m.efinmile = m.lfinmile = m.sfinmile = m.afinmile = zep::MISSING_VALUE;
}

// ---- SCHEDULE rows ----

void prepare_schedule_rows(zep::ProjectContext* c) {
  set_text(c->out_obs_type, sizeof c->out_obs_type, kScheduleRow);
  blank(c->out_lag, c->out_lag_length);
  c->out_pct_comp = c->out_rem_dur = zep::MISSING_VALUE;
  set_missing(c->out_values3.slots, std::size(c->out_values3.slots));
  blank(c->out_values.out_successor_name, key_name_length(c));
  clear_milestone_flags(c);
}

// The id of the task's calendar, so that the saved row names it: the input keeps only the
// calendar itself. DEFAULT keeps an absent id absent, as a calendar edit does.
void settle_calendar_id(const zep::ProjectContext* c, zep::ActivityRecord* a) {
  if (c->calendar_table == nullptr || a->calendar_index <= 0 || a->calendar_index >= c->calendar.calendar_count) return;
  const zep::IdValue* id = c->calendar_table[a->calendar_index].id;
  bool absent = c->calendar.id_type == QOR_VAR_NUMERIC
                    ? zep::is_missing(a->calendar_id.number)
                    : zep::text_trimmed_length(a->calendar_id.text, sizeof a->calendar_id.text) == 0;
  if (absent && id != nullptr) a->calendar_id = *id;
}

void write_schedule_rows(TaskList* self, void* buffer) {
  zep::ProjectContext* c = self->document->context;
  prepare_schedule_rows(c);
  // The floats read every successor's early start: from one table instead of the records. A
  // link names only the document's tasks, which the table covers.
  if (!c->resource_scheduling) zep::early_start_table_set(c, self->document->activity_count);
  for (int32_t row = self->first_row, n = 0; row != 0 && n < self->row_count; row = self->rows[row].next, ++n) {
    c->out_actid.number = row_key(self, row);
    c->out_succid.number = zep::MISSING_VALUE;
    zep::ActivityRecord* task = tasklist_activity(self, row);
    settle_calendar_id(c, task);
    int32_t parent = task->tree_block.parent;
    c->out_pntid.number = parent > 0 ? self->rows[parent].number - 1 : zep::MISSING_VALUE;
    if (c->resource_scheduling) {
      zep::schedule_write_activity_rcs(c, buffer, row);
    } else {
      zep::schedule_write_activity(c, buffer, row);
    }
  }
  zep::early_start_table_release(c);
}

// ---- LOGIC rows ----

// Invariant (2): every per-task slot missing or blank.
void clear_task_slots(zep::ProjectContext* c) {
  zep::OutValues& v = c->out_values;
  double* numbers[] = {&c->cur_duration, &c->out_proj_dur, &v.out_a_dur,
                       &v.out_e_start,   &v.out_l_start,   &v.out_e_finish,
                       &v.out_l_finish,  &v.out_ie_start,  &v.out_il_start,
                       &v.out_ie_finish, &v.out_il_finish, &v.out_a_start,
                       &v.out_a_finish,  &v.out_b_start,   &v.out_b_finish,
                       &v.out_s_var,     &v.out_f_var,     &v.out_f_float,
                       &v.out_t_float,   &v.out_r_delay,   &c->out_values2.out_proj_lev,
                       &c->out_pct_comp, &c->out_rem_dur,  &c->out_algndate,
                       &c->obs_work,     &c->out_s_start,  &c->out_s_finish,
                       &c->out_segmt_no};
  for (double* slot : numbers) *slot = zep::MISSING_VALUE;
  zep::OutOrderValues& o = c->out_values2.out_order_values;
  o.es_asc = o.ls_asc = o.ss_asc = o.es_desc = o.ls_desc = o.ss_desc = zep::MISSING_VALUE;
  set_missing(c->out_values3.slots, std::size(c->out_values3.slots));
  if (c->calendar.id_type == QOR_VAR_NUMERIC)
    v.out_calendar_id.number = zep::MISSING_VALUE;
  else
    blank(v.out_calendar_id.text, sizeof v.out_calendar_id.text);
  int32_t key_length = key_name_length(c);
  blank(v.out_activity_name, key_length);
  blank(v.out_parent_name, key_length);
  blank(c->out_algntype, sizeof c->out_algntype);
  blank(v.out_status, sizeof v.out_status);
  blank(v.out_delay_r, sizeof v.out_delay_r);
  blank(v.out_suppl_r, sizeof v.out_suppl_r);
  if (c->wbscode) blank(c->out_wbs_code, std::max(c->wbs_code_length, 1));
  blank(v.out_calendar_name, c->calendar.calname_length);
  clear_milestone_flags(c);
}

// Every carried variable missing or blank: the values of a fresh record.
void clear_carried_values(zep::ProjectContext* c) {
  auto* record = static_cast<zep::ActivityRecord*>(zep::work_allocate(c, c->activity_record_size));
  zep::carried_vars_clear(&c->reader, record);
  zep::schedule_copy_transfer_values(c, record);
  zep::work_release(c, record);
}

void prepare_logic_rows(zep::ProjectContext* c) {
  clear_carried_values(c);
  clear_task_slots(c);
  set_text(c->out_obs_type, sizeof c->out_obs_type, kLogicRow);
  c->out_pntid.number = zep::MISSING_VALUE;
}

// The task an end of a link belongs to. After a resource-constrained pass that split a task, its
// successor links start at its last segment, a record beyond the document's tasks; each segment
// names the element it continues, and the chain ends at the task.
int32_t task_of(const TaskList* self, int32_t index) {
  zep::ProjectContext* c = self->document->context;
  const int32_t tasks = self->document->activity_count;
  for (int32_t steps = zep::windowed_array_count(c->activities); index > tasks; --steps) {
    const zep::ActivityRecord* segment = zep::activity_at(c->activities, index, zep::RECORD_READ);
    if (segment == nullptr || steps <= 0) zq_exit(c, zep::EXIT_INTERNAL);
    index = segment->split_block.origin;
  }
  if (index <= 0) zq_exit(c, zep::EXIT_INTERNAL);
  return index;
}

// The key name slots of both ends of a link, when the tasks have a carried key: each record
// holds its key value behind its fixed blocks; the slots are as long, or longer when they hold
// the project summary's whole name (the rest blank). The parent name stays blank from
// prepare_logic_rows.
struct LinkKeyNames {
  char* predecessor;
  char* successor;
  size_t length;
  size_t slot_length;
  int32_t offset;
};

LinkKeyNames link_key_names(const zep::ProjectContext* c) {
  if (c->carried_counts.carried_activity_slot <= 0) return {};
  return {c->out_values.out_activity_name, c->out_values.out_successor_name, static_cast<size_t>(carried_key_length(c)),
          static_cast<size_t>(key_name_length(c)), c->carried_counts.carried_activity_offset};
}

void copy_key_name(const TaskList* self, const LinkKeyNames& names, char* slot, int32_t task) {
  if (slot == nullptr) return;
  zep::ProjectContext* c = self->document->context;
  if (task == c->tree_root && c->summary_name != nullptr) {
    zep::schedule_copy_key_name(c, task, slot);
    return;
  }
  std::memcpy(slot, reinterpret_cast<const char*>(tasklist_activity(self, task)) + names.offset, names.length);
  blank(slot + names.length, static_cast<int32_t>(names.slot_length - names.length));
}

void write_lag_text(zep::ProjectContext* c, const SavedLagCalendars& calendars, const zep::PrecedenceLink& link) {
  SavedLagText lag = saved_lag_text_held(calendars, c, link, zep::link_lag(c, link));
  // The document sized the slot for the longest lag text of its links.
  if (lag.length > c->out_lag_length) zq_exit(c, zep::EXIT_INTERNAL);
  std::memcpy(c->out_lag, lag.text, static_cast<size_t>(lag.length));
  blank(c->out_lag + lag.length, c->out_lag_length - lag.length);
}

void write_logic_row(TaskList* self, const LinkKeyNames& names, const SavedLagCalendars& calendars,
                     const zep::PrecedenceLink& link, void* buffer) {
  zep::ProjectContext* c = self->document->context;
  const int32_t from = task_of(self, link.predecessor);
  const int32_t to = task_of(self, link.successor);
  c->out_actid.number = row_key(self, from);
  c->out_succid.number = row_key(self, to);
  copy_key_name(self, names, names.predecessor, from);
  copy_key_name(self, names, names.successor, to);
  const zep::ActivityRecord* predecessor = tasklist_activity(self, from);
  c->cur_duration = zep::duration_written(c, predecessor->duration_given);
  c->out_proj_dur = (predecessor->flags & zep::ACT_SUMMARY) != 0 ? predecessor->duration_given : zep::MISSING_VALUE;
  write_lag_text(c, calendars, link);
  append_row(c, buffer);
}

// Links follow their predecessors, whose records come one after another, but name successors
// anywhere in the task table: a row would wait for the successor's record and row entry in
// turn. The hints start those loads this many links ahead.
constexpr int32_t kSuccessorHintDistance = 8;

void prefetch_successor(const TaskList* self, const LinkKeyNames& names, int32_t l) {
  if (l > self->link_count) return;
  const int32_t successor = tasklist_link(self, l)->successor;
  if (successor <= 0 || successor > self->document->activity_count) return;  // a segment: task_of finds its task
  zep::prefetch_line(&self->rows[successor]);
  zep::prefetch_line(reinterpret_cast<const char*>(tasklist_activity(self, successor)) + names.offset);
}

void write_logic_rows(TaskList* self, void* buffer) {
  zep::ProjectContext* c = self->document->context;
  prepare_logic_rows(c);
  const LinkKeyNames names = link_key_names(c);
  const SavedLagCalendars calendars = saved_lag_calendars(c);
  for (int32_t l = 1; l <= self->link_count; ++l) {
    prefetch_successor(self, names, l + kSuccessorHintDistance);
    if (self->links[l].removed != 0) continue;
    write_logic_row(self, names, calendars, *tasklist_link(self, l), buffer);
  }
}

// ---- WORK rows ----

// Sets the output value of resource variable `resource` (1-based): its carried value buffer,
// which is bound to OUT= like every carried variable's.
void resource_slot_set(zep::ProjectContext* c, int32_t resource, double value) {
  int32_t slot = c->carried_counts.carried_resource_slot + resource - 1;
  std::memcpy(c->carried_layout[slot - 1].value, &value, sizeof value);
}

double carried_resource_value(zep::ProjectContext* c, const zep::ActivityRecord* task, int32_t resource) {
  int32_t slot = c->carried_counts.carried_resource_slot + resource - 1;
  double value = 0;
  std::memcpy(&value, reinterpret_cast<const char*>(task) + c->carried_layout[slot - 1].record_position, sizeof value);
  return value;
}

struct DrivenRequirement {
  int32_t resource;
  double work;  // duration units
};

// The duration of the work-driven requirement on `resource` in the requested list at `head`; 0
// when the list has none.
double driven_duration(zep::ProjectContext* c, int32_t head, int32_t resource) {
  for (int32_t n = head; n > 0;) {
    zep::RequirementNode* node = zep::requirement_fetch(c, n, zep::RECORD_READ);
    const zep::RequirementSchedule* s = zep::requirement_schedule(node);
    if (node->resource == resource && (s->kind & zep::REQ_DRIVEN) != 0 && !zep::is_missing(s->duration))
      return s->duration;
    n = node->next;
  }
  return 0.0;
}

// The work-driven requirements of a task, in list order. A task the scheduler split holds in each
// segment's requirements the work of that segment: the work is theirs summed along the chain. A
// record has a segment chain only where activities can split; elsewhere its split block holds
// nothing to follow.
std::vector<DrivenRequirement> driven_requirements(zep::ProjectContext* c, const zep::ActivityRecord* task) {
  std::vector<int32_t> lists{task->ressched_block.requested};  // read before the segments are fetched
  for (int32_t r = c->splitting ? task->split_block.last_segment : 0; r > 0;) {
    const zep::ActivityRecord* segment = zep::activity_at(c->activities, r, zep::RECORD_READ);
    if (segment == nullptr) break;
    lists.push_back(segment->ressched_block.requested);
    r = segment->split_block.last_segment;
  }
  std::vector<DrivenRequirement> driven;
  for (int32_t n = lists.front(); n > 0;) {
    zep::RequirementNode node = *zep::requirement_fetch(c, n, zep::RECORD_READ);
    const zep::RequirementSchedule* s = zep::requirement_schedule(zep::requirement_fetch(c, n, zep::RECORD_READ));
    if ((s->kind & zep::REQ_DRIVEN) != 0 && !zep::is_missing(node.amount) && !zep::is_missing(s->duration)) {
      double duration = 0.0;
      for (int32_t list : lists) duration += driven_duration(c, list, node.resource);
      driven.push_back({node.resource, duration * node.amount / c->unit_length});
    }
    n = node.next;
  }
  return driven;
}

void write_work_rows_of(TaskList* self, int32_t row, void* buffer) {
  zep::ProjectContext* c = self->document->context;
  c->out_actid.number = row_key(self, row);
  if (c->carried_counts.carried_activity_slot > 0) zep::schedule_copy_key_names(c, row, 0, 0);
  const zep::ActivityRecord* task = tasklist_activity(self, row);
  std::vector<DrivenRequirement> driven = driven_requirements(c, task);
  for (const DrivenRequirement& d : driven) {
    resource_slot_set(c, d.resource, carried_resource_value(c, tasklist_activity(self, row), d.resource));
    c->obs_work = d.work;
    append_row(c, buffer);
    resource_slot_set(c, d.resource, zep::MISSING_VALUE);
  }
}

// Work-driven requirements exist only where requirements carry schedules of their own.
void write_work_rows(TaskList* self, void* buffer) {
  zep::ProjectContext* c = self->document->context;
  if (c->work_var_count == 0 || !c->req_schedules) return;
  c->out_succid.number = zep::MISSING_VALUE;
  c->cur_duration = zep::MISSING_VALUE;
  set_text(c->out_obs_type, sizeof c->out_obs_type, kWorkRow);
  for (int32_t row = self->first_row, n = 0; row != 0 && n < self->row_count; row = self->rows[row].next, ++n)
    write_work_rows_of(self, row, buffer);
}

}  // namespace

int32_t tasklist_write_project_data(TaskList* self) {
  zep::ProjectContext* context = self->document->context;
  if (has_tree(context)) zep::project_tree_finish(context, false);
  g_row_failed = false;
  void* buffer = observation_buffer(context);
  write_schedule_rows(self, buffer);
  write_logic_rows(self, buffer);
  write_work_rows(self, buffer);
  zep::work_release(context, buffer);
  shared_task_names_report(self);
  return g_row_failed ? 1 : 0;
}

}  // namespace zq
