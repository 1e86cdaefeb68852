// Implements the carried variables (see carried_vars.h).
#include "input/carried_vars.h"

#include <algorithm>
#include <cstring>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "base/zep_exit.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/work_memory.h"
#include "qor/host_calls.h"

namespace zep {
namespace {

// The blank that fills absent character values (invariant 2), also used to pad the output name
// slots.
constexpr char kBlank = ' ';

// A carried value's address is the activity element's own address plus the position
// carried_vars_layout gave that variable.
uint8_t* value_in(ActivityRecord* activity, const CarriedVarDesc& d) {
  return reinterpret_cast<uint8_t*>(activity) + d.record_position;
}

const uint8_t* value_in(const ActivityRecord* activity, const CarriedVarDesc& d) {
  return reinterpret_cast<const uint8_t*>(activity) + d.record_position;
}

// A numeric value is absent when its 8 bytes read as the missing value; it is copied out with
// memcpy because positions follow character lengths and need not be 8-aligned. A character value
// is absent only when every one of its bytes is blank.
bool value_absent(const uint8_t* value, const CarriedVarDesc& d) {
  if (d.type == CARRIED_NUMERIC) {
    double number;
    std::memcpy(&number, value, sizeof number);
    return is_missing(number);
  }
  for (int16_t i = 0; i < d.length; ++i) {
    if (value[i] != kBlank) return false;
  }
  return true;
}

void value_clear(uint8_t* value, const CarriedVarDesc& d) {
  if (d.type == CARRIED_NUMERIC) {
    std::memcpy(value, &MISSING_VALUE, sizeof MISSING_VALUE);
    return;
  }
  // Every byte of this constant is a blank, so the 8-byte writes and the byte loop leave the same
  // content; for length 11, one 8-byte write is followed by three single blanks.
  constexpr uint64_t kEightBlanks = 0x2020202020202020;
  int16_t i = 0;
  for (; i + 8 <= d.length; i += 8) std::memcpy(value + i, &kEightBlanks, 8);
  for (; i < d.length; ++i) value[i] = kBlank;
}

// Numeric variables always take 8 bytes (one double); character ones take their own length. The
// new value buffer is cleared at once, so a variable that no observation fills stays missing or
// blank. A failed attribute read ends the run with the I/O code.
void describe(ProjectContext* context, int32_t variable, CarriedVarDesc* d) {
  QorVariableAttributes a{};
  if (host_var_attributes(context->data_ds, variable, &a) < 0) zep_exit(context, EXIT_IO);
  d->type = a.type == QOR_VAR_NUMERIC ? CARRIED_NUMERIC : CARRIED_CHARACTER;
  d->length = static_cast<int16_t>(a.type == QOR_VAR_NUMERIC ? 8 : a.length);
  d->output_length = d->length;
  d->name_length = static_cast<int16_t>(a.name_length);
  std::memcpy(d->name, a.name, sizeof d->name);
  std::memcpy(d->format_name, a.format.name, sizeof d->format_name);
  d->format_name_length = a.format.name_length;
  d->format_width = static_cast<int16_t>(a.format.width);
  d->format_decimals = static_cast<int16_t>(a.format.decimals);
  d->value = static_cast<uint8_t*>(work_allocate(context, d->length));
  value_clear(d->value, *d);
}

// Read-only fetch; a null record ends the run with the internal code rather than returning.
ActivityRecord* fetch(ProjectContext* context, int32_t index) {
  ActivityRecord* activity = activity_at(context->activities, index, RECORD_READ);
  if (activity == nullptr) zep_exit(context, EXIT_INTERNAL);
  return activity;
}

}  // namespace

// The slot is 1-based, and 0 or less means no carried key. For a key of length 8 and
// out_key_length 12 the slots are 12 long, so names get 4 trailing blanks.
int32_t schedule_key_name_length(const ProjectContext* context) {
  int32_t slot = context->carried_counts.carried_activity_slot;
  if (slot <= 0 || context->carried_layout == nullptr) return 0;
  return std::max<int32_t>(context->carried_layout[slot - 1].length, context->out_key_length);
}

// The whole slot is blanked first because it may be longer than the key; only the key's own length
// is then copied over it.
void schedule_copy_key_name(ProjectContext* context, int32_t index, char* name) {
  if (name == nullptr) return;
  int32_t length = context->carried_layout[context->carried_counts.carried_activity_slot - 1].length;
  std::memset(name, kBlank, static_cast<size_t>(schedule_key_name_length(context)));
  if (index == 0) return;
  // The tree root takes the project summary's whole name, summary_name_length bytes, instead of
  // its record's cut copy.
  if (index == context->tree_root && context->summary_name != nullptr) {
    std::memcpy(name, context->summary_name, static_cast<size_t>(context->summary_name_length));
    return;
  }
  std::memcpy(name,
              reinterpret_cast<const uint8_t*>(fetch(context, index)) + context->carried_counts.carried_activity_offset,
              static_cast<size_t>(length));
}

// Values go back to back in table order from the current record size. With size 200, a numeric and
// a 5-byte character variable land at 200 and 208 and end at 213; the 13 bytes round up to 16, so
// the record size becomes 216.
void carried_vars_layout(ProjectContext* context) {
  int32_t n = context->carried_var_count;
  auto* layout = static_cast<CarriedVarDesc*>(work_allocate(context, static_cast<int64_t>(n) * sizeof(CarriedVarDesc)));
  int32_t first = context->activity_record_size;
  int32_t position = first;
  for (int32_t k = 0; k < n; ++k) {
    int32_t variable = context->carried_var_table[k];
    describe(context, variable, &layout[k]);
    layout[k].record_position = position;
    // The offset of the activity key is kept so that schedule_copy_key_name can read the key
    // straight from any record.
    if (variable == context->carried_counts.carried_activity_var) {
      context->carried_counts.carried_activity_offset = position;
    }
    position += layout[k].length;
  }
  int32_t size = (position - first + 7) / 8 * 8;
  context->carried_layout = layout;
  context->activity_layout.carried_offset = first;
  context->activity_layout.carried_size = size;
  context->activity_record_size = first + size;
}

// After binding, reading an observation fills each d.value, and carried_vars_capture then copies
// these buffers into the activity.
void carried_vars_bind_input(ProjectContext* context) {
  auto* transfer = static_cast<QorTransfer*>(context->obs_reader);
  for (int32_t k = 0; k < context->carried_var_count; ++k) {
    const CarriedVarDesc& d = context->carried_layout[k];
    if (host_transfer_bind(transfer, context->carried_var_table[k], d.value, d.length) < 0) {
      zep_exit(context, EXIT_IO);
    }
  }
}

void carried_vars_clear(NetworkReader* reader, ActivityRecord* activity) {
  const ProjectContext* context = reader->context;
  for (int32_t k = 0; k < context->carried_var_count; ++k) {
    value_clear(value_in(activity, context->carried_layout[k]), context->carried_layout[k]);
  }
}

// Only an activity's absent value is overwritten, and only by a present one. The first observation
// that gives a value therefore wins, and a later observation never replaces it.
void carried_vars_capture(ProjectContext* context, ActivityRecord* activity) {
  for (int32_t k = 0; k < context->carried_var_count; ++k) {
    const CarriedVarDesc& d = context->carried_layout[k];
    uint8_t* kept = value_in(activity, d);
    if (value_absent(kept, d) && !value_absent(d.value, d)) std::memcpy(kept, d.value, static_cast<size_t>(d.length));
  }
}

// The activity's own values go into the shared buffers the output writers bind, so the next row
// written shows this activity.
void schedule_copy_transfer_values(ProjectContext* context, const ActivityRecord* activity) {
  for (int32_t k = 0; k < context->carried_var_count; ++k) {
    const CarriedVarDesc& d = context->carried_layout[k];
    std::memcpy(d.value, value_in(activity, d), static_cast<size_t>(d.length));
  }
  context->out_algndate = activity->align_block.align_date;
  std::memcpy(context->out_algntype, activity->align_block.align_text, sizeof activity->align_block.align_text);
  const CalendarContext& calendar = context->calendar;
  if (calendar.data_id_var > 0) context->out_values.out_calendar_id = activity->calendar_id;
  // WORK lies in the resource schedule block: records without it (no resources) read it as zero
  bool work_held = activities_hold(context->activities, context->activity_layout.carried_size, ACT_RESSCHED_BLOCK);
  context->obs_work = work_held ? activity->ressched_block.work : 0.0;
  char* calendar_name = context->out_values.out_calendar_name;
  // The name slot is written only when DATA= has both a calendar id and a calendar name and the
  // slot exists. It is blanked first, so an activity without a calendar name writes blanks.
  if (calendar.data_id_var > 0 && calendar.calname_var > 0 && calendar_name != nullptr) {
    std::memset(calendar_name, kBlank, static_cast<size_t>(calendar.calname_length));
    if (activity->calendar_name != nullptr) {
      std::memcpy(calendar_name, activity->calendar_name, static_cast<size_t>(calendar.calname_length));
    }
  }
}

void schedule_copy_key_names(ProjectContext* context, int32_t a, int32_t b, int32_t c) {
  // Without a carried key nothing is written, since schedule_copy_key_name indexes carried_layout
  // by slot - 1.
  if (context->carried_counts.carried_activity_slot <= 0) return;
  OutValues& out = context->out_values;
  schedule_copy_key_name(context, a, out.out_activity_name);
  schedule_copy_key_name(context, b, out.out_successor_name);
  // The parent slot is filled only when project variables give a tree.
  if (context->project_var_count > 0) schedule_copy_key_name(context, c, out.out_parent_name);
}

}  // namespace zep
