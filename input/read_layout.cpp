// Implements the read layout of the activity input (see read_layout.h).
//
// Uses only services reached through the service root.
#include "input/read_layout.h"

#include <cfloat>
#include <cstring>
#include <vector>

#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "base/zep_exit.h"
#include "input/carried_vars.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/requirements.h"
#include "input/work_memory.h"
#include "qor/parse_records.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;
constexpr int32_t kIdTypesDiffer = 33;
constexpr int32_t kNumberBytes = 8;
constexpr int32_t kIdBytes = 8;
constexpr int16_t kCharacterIds = 2;
constexpr int32_t kNumericCompare = -7;

int32_t present(int32_t count) { return count > 0 ? 1 : 0; }

void work_free(ProjectContext* context, void* block) {
  if (block != nullptr) host_pool_free(context->work_pool, block, 0, 0);
}

QorVariableAttributes attributes_of(ProjectContext* context, int32_t variable) {
  QorVariableAttributes attributes{};
  if (host_var_attributes(context->data_ds, variable, &attributes) < 0) zep_exit(context, EXIT_IO);
  return attributes;
}

int32_t value_length(const QorVariableAttributes& attributes) {
  return attributes.type == QOR_VAR_NUMERIC ? kNumberBytes : attributes.length;
}

int32_t round_up_to_8(int32_t length) { return (length + 7) / 8 * 8; }

// Every variable read per observation, for the capacity of the slot table and transfer list.
int32_t variables_read(const ProjectContext* c) {
  return c->duration_var_count + c->tailnode_var_count + c->headnode_var_count + c->activity_var_count +
         c->project_var_count + c->successor_var_count + c->lag_var_count + present(c->calendar.data_id_var) +
         c->carried_var_count + c->work_var_count + c->rwork_var_count + c->aligndate_var_count +
         c->aligntype_var_count + c->astart_var_count + c->afinish_var_count + c->remdur_var_count +
         c->pctcomp_var_count + c->start_finish_vars + c->resource_count + c->actprty_var_count +
         c->maxnsegmt_var_count + c->minsegmtdur_var_count + c->actdelay_var_count + c->bstart_var_count +
         c->bfinish_var_count + present(c->read_layout.segment_no_var) + present(c->read_layout.afinmile_var);
}

// A numeric SEGMT_NO of DATA=: the data are a saved schedule, whose split activities have one
// row per segment after their own. 0 when there is none.
int32_t segment_no_variable(ProjectContext* context) {
  int32_t number = host_ds_find_variable(context->data_ds, "SEGMT_NO", 8);
  if (number <= 0) return 0;
  return attributes_of(context, number).type == QOR_VAR_NUMERIC ? number : 0;
}

// A numeric AFINMILE of DATA= when finish milestones are kept (SETFINISHMILESTONE) and actual
// dates are read: the data are a saved schedule, which marks the finish milestones among its
// activities done. 0 when there is none or it is not read.
int32_t afinmile_variable(ProjectContext* context) {
  if (!context->options->setfinishmilestone || context->astart_var_count + context->afinish_var_count == 0) return 0;
  int32_t number = host_ds_find_variable(context->data_ds, "AFINMILE", 8);
  if (number <= 0) return 0;
  return attributes_of(context, number).type == QOR_VAR_NUMERIC ? number : 0;
}

// ---- key layouts ----

// The layout of one kind of name: the type of its first variable, the longest text.
struct KeyLayout {
  int32_t id_type;     // QOR_VAR_NUMERIC or QOR_VAR_CHARACTER
  int32_t length;      // longest value so far
  const char* anchor;  // role of the first variable, for the type message
  int32_t anchor_var;  // its number
};

void id_types_differ(ProjectContext* context, int32_t variable, const char* role, const KeyLayout& key) {
  QorVariableAttributes mine = attributes_of(context, variable);
  QorVariableAttributes first = attributes_of(context, key.anchor_var);
  message_issue(kCatalogue, kIdTypesDiffer,
                {msg_text(role), msg_text_n(mine.name, mine.name_length), msg_text(key.anchor),
                 msg_text_n(first.name, first.name_length)});
  zep_exit(context, EXIT_BAD_DATA);
}

// Adds one more id variable to a key layout: same type as the first, longer texts widen it. A
// variable without values whose type no sidecar declared (an empty SUCCESSOR column of a sheet)
// takes the first one's type.
void key_add(ProjectContext* context, KeyLayout* key, int32_t variable, const char* role) {
  QorVariableAttributes attributes = attributes_of(context, variable);
  if (attributes.type != key->id_type && host_var_settle_type(context->data_ds, variable, key->id_type) == 0)
    attributes = attributes_of(context, variable);
  if (attributes.type != key->id_type) id_types_differ(context, variable, role, *key);
  if (value_length(attributes) > key->length) key->length = value_length(attributes);
}

KeyLayout key_start(ProjectContext* context, int32_t variable, const char* role) {
  QorVariableAttributes attributes = attributes_of(context, variable);
  return KeyLayout{attributes.type, value_length(attributes), role, variable};
}

void activity_keys_lay_out(ProjectContext* c) {
  KeyLayout key = key_start(c, c->activity_vars[0], "ACTIVITY");
  if (c->project_var_count > 0) key_add(c, &key, c->project_vars[0], "PROJECT");
  for (int32_t i = 0; i < c->successor_var_count; ++i) key_add(c, &key, c->successor_vars[i], "SUCCESSOR");
  ReadLayout& layout = c->read_layout;
  bool numeric = key.id_type == QOR_VAR_NUMERIC;
  layout.activity_id_type = numeric ? 1 : 2;
  layout.activity_key_compare = numeric ? kNumericCompare : key.length;
  layout.activity_key_length = numeric ? kNumberBytes : round_up_to_8(key.length);
  layout.activity_key_offset = NAME_KEY_OFFSET;
  layout.activity_name_record_size = layout.activity_key_length + NAME_KEY_OFFSET;
}

void node_keys_lay_out(ProjectContext* c) {
  KeyLayout key = key_start(c, c->tailnode_vars[0], "TAILNODE");
  key_add(c, &key, c->headnode_vars[0], "HEADNODE");
  ReadLayout& layout = c->read_layout;
  bool numeric = key.id_type == QOR_VAR_NUMERIC;
  layout.node_id_type = numeric ? 1 : 2;
  layout.node_key_compare = numeric ? kNumericCompare : key.length;
  layout.node_key_length = numeric ? kNumberBytes : round_up_to_8(key.length);
  layout.node_key_offset = NAME_KEY_OFFSET;
  layout.node_name_record_size = layout.node_key_length + NAME_KEY_OFFSET;
}

// ---- slots ----

// The variable of each slot, in slot order; returns the number of slots.
int32_t slot_variables(const ProjectContext* c, int32_t* variables) {
  int32_t n = 0;
  if (c->activity_var_count > 0) variables[n++] = c->activity_vars[0];
  if (c->project_var_count > 0) variables[n++] = c->project_vars[0];
  for (int32_t i = 0; i < c->successor_var_count; ++i) variables[n++] = c->successor_vars[i];
  for (int32_t i = 0; i < c->lag_var_count; ++i) variables[n++] = c->lag_vars[i];
  if (c->tailnode_var_count > 0) variables[n++] = c->tailnode_vars[0];
  if (c->headnode_var_count > 0) variables[n++] = c->headnode_vars[0];
  return n;
}

// Where variable `variable` lies in an observation of DATA=: after the values of the variables
// before it (qor/data_set.h, convention (4)).
int32_t data_offset_of(ProjectContext* context, int32_t variable) {
  int32_t offset = 0;
  for (int32_t v = 1; v < variable; ++v) offset += value_length(attributes_of(context, v));
  return offset;
}

// Gives each slot its length, its place in the observation buffer and its variable's place in
// an observation of DATA=; the longest LAG variable sets the length of the pending lag text.
void slots_lay_out(ProjectContext* c, const int32_t* variables, int32_t n) {
  ReadLayout& layout = c->read_layout;
  int64_t total = 0;
  for (int32_t k = 0; k < n; ++k) {
    layout.read_slots[k].length = value_length(attributes_of(c, variables[k]));
    layout.read_slots[k].data_offset = data_offset_of(c, variables[k]);
    total += layout.read_slots[k].length;
  }
  layout.read_buffer = static_cast<uint8_t*>(work_allocate(c, total));
  layout.read_buffer_size = static_cast<int32_t>(total);
  uint8_t* place = layout.read_buffer;
  for (int32_t k = 0; k < n; ++k) {
    layout.read_slots[k].value = place;
    place += layout.read_slots[k].length;
  }
  layout.pending_lag.text_length = 0;
  for (int32_t i = 1; i <= c->lag_var_count; ++i) {
    int32_t length = read_slot(c, SLOT_LAG, i).length;
    if (length > layout.pending_lag.text_length) layout.pending_lag.text_length = length;
  }
}

// ---- binding ----

QorTransfer* transfer_of(ProjectContext* context) { return static_cast<QorTransfer*>(context->obs_reader); }

void bind(ProjectContext* context, int32_t variable, void* address, int32_t length) {
  if (host_transfer_bind(transfer_of(context), variable, address, length) < 0) zep_exit(context, EXIT_IO);
}

void bind_number(ProjectContext* context, int32_t count, const int32_t* variables, double* address) {
  if (count > 0) bind(context, variables[0], address, kNumberBytes);
}

// The first variable of a START= or FINISH= option slot.
int32_t slot_first_variable(const void* option_slot) {
  const auto* slot = static_cast<const OptionSlot*>(option_slot);
  return static_cast<const int32_t*>(slot->list)[0];
}

void calendar_id_bind(ProjectContext* context) {
  CalendarContext& calendars = context->calendar;
  if (calendars.data_id_var <= 0) return;
  if (calendars.id_type == kCharacterIds) {
    bind(context, calendars.data_id_var, calendars.lookup_text, kIdBytes);
  } else {
    bind(context, calendars.data_id_var, &calendars.lookup_number, kNumberBytes);
  }
}

bool alignment_in_use(const ProjectContext* c) {
  return c->aligndate_var_count > 0 || c->start_finish_vars != 0 || c->options->embedded_mode != 0;
}

bool progress_in_use(const ProjectContext* c) { return c->progress_mode != 0 || c->options->embedded_mode != 0; }

bool alignment_or_progress_read(const ProjectContext* c) {
  return alignment_in_use(c) || c->aligntype_var_count > 0 || c->progress_var_total > 0 || progress_in_use(c);
}

void transfer_start(ProjectContext* context, int32_t capacity) {
  context->obs_reader = host_transfer_create(context->data_ds, capacity);
  if (context->obs_reader == nullptr) zep_exit(context, EXIT_IO);
}

void values_bind(ProjectContext* c, const int32_t* variables, int32_t n) {
  for (int32_t k = 0; k < n; ++k) {
    bind(c, variables[k], c->read_layout.read_slots[k].value, c->read_layout.read_slots[k].length);
  }
  c->cur_duration = MISSING_VALUE;
  bind_number(c, c->duration_var_count, c->duration_vars, &c->cur_duration);
  calendar_id_bind(c);
  if (alignment_or_progress_read(c)) activity_input_bind_vars(c);
  if (c->resource_count > 0) activity_input_bind_resource_vars(c);
  if (c->baseline_active || c->options->embedded_mode != 0) activity_input_bind_baseline_vars(c);
  if (c->carried_var_count > 0) carried_vars_bind_input(c);
  ReadLayout& layout = c->read_layout;
  layout.segment_no = MISSING_VALUE;
  if (layout.segment_no_var > 0) bind(c, layout.segment_no_var, &layout.segment_no, kNumberBytes);
  layout.afinmile = MISSING_VALUE;
  if (layout.afinmile_var > 0) bind(c, layout.afinmile_var, &layout.afinmile, kNumberBytes);
  if (host_transfer_free(transfer_of(c)) != 0) zep_exit(c, EXIT_IO);
}

}  // namespace

void read_layout_build(ProjectContext* context) {
  context->read_layout.segment_no_var = segment_no_variable(context);
  context->read_layout.afinmile_var = afinmile_variable(context);
  int32_t count = variables_read(context);
  ReadLayout& layout = context->read_layout;
  layout.read_var_count = count;
  layout.read_slots = static_cast<ReadSlot*>(work_allocate(context, static_cast<int64_t>(count) * sizeof(ReadSlot)));
  if (context->activity_var_count > 0) activity_keys_lay_out(context);
  if (context->tailnode_var_count > 0 && context->headnode_var_count > 0) node_keys_lay_out(context);
  std::vector<int32_t> variables(static_cast<size_t>(count > 0 ? count : 1));
  int32_t n = slot_variables(context, variables.data());
  slots_lay_out(context, variables.data(), n);
  transfer_start(context, count);
  if (context->resource_count > 0) {
    context->obs_requirement_values =
        static_cast<double*>(work_allocate(context, static_cast<int64_t>(context->resource_count) * sizeof(double)));
  }
  values_bind(context, variables.data(), n);
}

void activity_input_bind_vars(ProjectContext* c) {
  bind_number(c, c->aligndate_var_count, c->aligndate_vars, &c->out_algndate);
  if (c->start_finish_vars != 0) {
    bind(c, slot_first_variable(c->start_var), &c->obs_start_bound, kNumberBytes);
    bind(c, slot_first_variable(c->finish_var), &c->obs_finish_bound, kNumberBytes);
  }
  if (c->aligntype_var_count > 0) {
    std::memset(c->out_algntype, BLANK, sizeof c->out_algntype);
    bind(c, c->aligntype_vars[0], c->out_algntype, sizeof c->out_algntype);
  }
  ObsProgressValues& progress = c->obs_progress_values;
  bind_number(c, c->astart_var_count, c->astart_vars, &progress.actual_start);
  bind_number(c, c->afinish_var_count, c->afinish_vars, &progress.actual_finish);
  bind_number(c, c->remdur_var_count, c->remdur_vars, &progress.remaining_duration);
  bind_number(c, c->pctcomp_var_count, c->pctcomp_vars, &progress.percent_complete);
  if (alignment_in_use(c)) {
    AlignmentBlock& align = c->new_activity_blocks.new_align_block;
    align = AlignmentBlock{-DBL_MAX, DBL_MAX, MISSING_VALUE, 0, {BLANK, BLANK, BLANK}};
  }
  if (progress_in_use(c)) {
    c->new_activity_blocks.new_progress_block =
        ProgressBlock{MISSING_VALUE, MISSING_VALUE, MISSING_VALUE, MISSING_VALUE, MISSING_VALUE};
  }
  c->read_layout.all_obs_aligned = 1;
  progress = ObsProgressValues{MISSING_VALUE, MISSING_VALUE, MISSING_VALUE, MISSING_VALUE};
}

void read_layout_release(ProjectContext* context) {
  ReadLayout& layout = context->read_layout;
  work_free(context, layout.read_buffer);
  work_free(context, layout.read_slots);
  work_free(context, context->obs_requirement_values);
  layout.read_buffer = nullptr;
  layout.read_slots = nullptr;
  layout.read_buffer_size = 0;
  context->obs_requirement_values = nullptr;
  context->obs_reader = nullptr;
}

}  // namespace zep
