// Implements the choice of the carried variables (see carried_selection.h).
//
// Order of the table: [activity id] [ID variables, in ID statement order] [resource variables,
// in statement order]; carried_id_slot and carried_resource_slot give the 1-based slot where
// each group starts.
#include "interactive/core/carried_selection.h"

#include <array>
#include <cstring>
#include <vector>

#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/host_access.h"
#include "input/carried_vars.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "interactive/core/zq_exit.h"
#include "output/activity_name_fetch.h"

namespace zq {
namespace {

using zep::ProjectContext;

// The 40 names the interactive output writes itself; is_reserved_output_name scans them in order
// and an ID variable whose name matches any one is not carried.
constexpr std::array<std::string_view, 40> kReservedOutputNames = {
    "OBS_TYPE", "PNTID",   "PROJ_DUR", "PROJ_LEV", "WBS_CODE", "ACTID",    "SUCCID",   "E_START",
    "E_FINISH", "L_START", "L_FINISH", "T_FLOAT",  "F_FLOAT",  "S_START",  "S_FINISH", "ES_ASC",
    "ES_DESC",  "LS_ASC",  "LS_DESC",  "SS_ASC",   "SS_DESC",  "R_DELAY",  "B_START",  "B_FINISH",
    "DELAY_R",  "SUPPL_R", "S_VAR",    "F_VAR",    "ALGNDATE", "ALGNTYPE", "A_DUR",    "ACTIVITY",
    "SUCCESSR", "PARENT",  "A_START",  "A_FINISH", "A_DUR",    "PCT_COMP", "REM_DUR",  "STATUS"};

// The DATA= attributes of one variable; a negative status from the host ends the run with EXIT_IO
// instead of returning a partly filled struct.
QorVariableAttributes attributes_of(ProjectContext* context, int32_t variable) {
  QorVariableAttributes attributes{};
  if (host_var_attributes(context->data_ds, variable, &attributes) < 0) zq_exit(context, zep::EXIT_IO);
  return attributes;
}

// Null for a count of zero or less, so an empty list gets no block. The size is computed in 64
// bits before the request, and a refusal ends the run with EXIT_NO_MEMORY.
int32_t* main_allocate_numbers(ProjectContext* context, int32_t count) {
  if (count <= 0) return nullptr;
  auto* numbers = static_cast<int32_t*>(
      host_pool_allocate(qor_module_root->main_pool, static_cast<int64_t>(count) * sizeof(int32_t), QOR_ALLOC_CONTEXT));
  if (numbers == nullptr) zq_exit(context, zep::EXIT_NO_MEMORY);
  return numbers;
}

// Marks of the variables that may be carried as ID variables, by variable number.
class Marks {
 public:
  // One byte per variable number, 1 to `variables`, with slot 0 unused. set and marked ignore
  // numbers outside that range, so an absent variable (0) or a failed name lookup changes nothing.
  explicit Marks(int64_t variables) : marks_(static_cast<size_t>(variables) + 1, 0) {}
  void set(int32_t variable, uint8_t mark) {
    if (variable > 0 && static_cast<size_t>(variable) < marks_.size()) marks_[static_cast<size_t>(variable)] = mark;
  }
  void clear(const int32_t* variables, int32_t count) {
    for (int32_t k = 0; k < count; ++k) set(variables[k], 0);
  }
  bool marked(int32_t variable) const {
    return variable > 0 && static_cast<size_t>(variable) < marks_.size() && marks_[static_cast<size_t>(variable)];
  }

 private:
  std::vector<uint8_t> marks_;
};

// The roles a variable can play in DATA= besides ID: none of them is carried as an ID.
void roles_clear(ProjectContext* c, Marks& marks) {
  marks.clear(c->resource_vars, c->resource_count);
  // Only the first ACTIVITY variable counts as a role, so a later ACTIVITY variable that is also
  // listed as an ID stays carried.
  marks.clear(c->activity_vars, c->activity_var_count > 0 ? 1 : 0);
  marks.clear(c->successor_vars, c->successor_var_count);
  // Progress variables are roles only in progress mode; otherwise they may be carried as IDs.
  if (c->progress_mode) {
    marks.clear(c->astart_vars, c->astart_var_count);
    marks.clear(c->afinish_vars, c->afinish_var_count);
    marks.clear(c->remdur_vars, c->remdur_var_count);
    marks.clear(c->pctcomp_vars, c->pctcomp_var_count);
  }
  marks.clear(c->aligntype_vars, c->aligntype_var_count);
  marks.clear(c->aligndate_vars, c->aligndate_var_count);
  marks.clear(c->lag_vars, c->lag_var_count);
  marks.clear(c->duration_vars, c->duration_var_count);
  marks.clear(c->project_vars, c->project_var_count);
  marks.set(c->calendar.data_id_var, 0);
  marks.clear(c->work_vars, c->work_var_count);
  // CALNAME is found by name and cleared only when a calendar id variable and a calendar name
  // variable are both in use.
  if (c->calendar.data_id_var > 0 && c->calendar.calname_var > 0) {
    marks.set(host_ds_find_variable(c->data_ds, "CALNAME", 7), 0);
  }
}

// The ID variables left after the reserved names and the roles, in ID statement order.
std::vector<int32_t> carried_ids(ProjectContext* c) {
  int64_t variables = 0;
  if (host_ds_attribute(c->data_ds, QOR_DS_ATTR_VARIABLES, &variables) < 0) zq_exit(c, zep::EXIT_IO);
  Marks marks(variables);
  // Two passes: first mark every ID variable whose blank-trimmed name is not reserved, then let
  // roles_clear unmark the role variables, and keep what is still marked in ID statement order.
  for (int32_t k = 0; k < c->id_var_count; ++k) {
    QorVariableAttributes a = attributes_of(c, c->id_vars[k]);
    std::string_view name(a.name, static_cast<size_t>(zep::text_trimmed_length(a.name, sizeof a.name)));
    marks.set(c->id_vars[k], is_reserved_output_name(name) ? 0 : 1);
  }
  roles_clear(c, marks);
  std::vector<int32_t> kept;
  for (int32_t k = 0; k < c->id_var_count; ++k) {
    if (marks.marked(c->id_vars[k])) kept.push_back(c->id_vars[k]);
  }
  return kept;
}

// The character activity id, or 0: the first ACTIVITY variable when it is character, else a
// character variable named ACTIVITY.
int32_t carried_activity_variable(ProjectContext* c) {
  // A numeric first ACTIVITY variable is not carried; the fallback is a variable named ACTIVITY,
  // which must also be character.
  if (c->activity_var_count > 0 && attributes_of(c, c->activity_vars[0]).type == QOR_VAR_CHARACTER) {
    return c->activity_vars[0];
  }
  int32_t named = host_ds_find_variable(c->data_ds, "ACTIVITY", 8);
  if (named > 0 && attributes_of(c, named).type == QOR_VAR_CHARACTER) return named;
  return 0;
}

}  // namespace

bool is_reserved_output_name(std::string_view name) {
  for (std::string_view reserved : kReservedOutputNames) {
    if (zep::text_compare_padded(name.data(), static_cast<int32_t>(name.size()), reserved.data(),
                                 static_cast<int32_t>(reserved.size()), 0) == 0) {
      return true;
    }
  }
  return false;
}

// Slots worked through: a character activity id, 2 kept IDs and 3 resources give carried_id_slot
// 2, carried_resource_slot 4 and carried_var_count 6; the table is [activity, id1, id2, r1, r2,
// r3].
void activity_vars_select_carried(ProjectContext* c) {
  std::vector<int32_t> ids = carried_ids(c);
  zep::CarriedCounts& counts = c->carried_counts;
  c->carried_var_count = static_cast<int32_t>(ids.size());
  // The ID list is replaced by the kept variables in a new block from the main pool, null when
  // none are kept.
  c->id_var_count = static_cast<int32_t>(ids.size());
  c->id_vars = main_allocate_numbers(c, c->id_var_count);
  if (!ids.empty()) std::memcpy(c->id_vars, ids.data(), ids.size() * sizeof(int32_t));
  if (!ids.empty()) counts.carried_id_slot = 1;
  int32_t activity = carried_activity_variable(c);
  if (activity != 0) {
    counts.carried_activity_var = activity;
    counts.carried_activity_slot = 1;
    counts.carried_id_slot += 1;
    c->carried_var_count += 1;
  }
  if (c->resource_count > 0) {
    c->resvarsout = 0;
    counts.carried_resource_slot = c->carried_var_count + 1;
    c->carried_var_count += c->resource_count;
  }
  // The table is filled in the same order the slots were counted, so 1-based slot k is entry k-1.
  c->carried_var_table = main_allocate_numbers(c, c->carried_var_count);
  int32_t slot = 0;
  if (activity != 0) c->carried_var_table[slot++] = activity;
  for (int32_t id : ids) c->carried_var_table[slot++] = id;
  for (int32_t k = 0; k < c->resource_count; ++k) c->carried_var_table[slot++] = c->resource_vars[k];
}

void project_tree_fill_node_names(ProjectContext* c) {
  const zep::CarriedCounts& counts = c->carried_counts;
  // Names are filled only when the carried id is exactly the first ACTIVITY variable, whose field
  // the name record's key can fill.
  if (counts.carried_activity_var == 0 || c->activity_var_count == 0 ||
      counts.carried_activity_var != c->activity_vars[0]) {
    return;
  }
  // The carried slot is 1-based and the layout is 0-based, hence the -1.
  int32_t length = c->carried_layout[counts.carried_activity_slot - 1].length;
  for (int32_t i = 1; i <= c->activity_count; ++i) {
    auto* record = reinterpret_cast<char*>(zep::activity_at(c->activities, i, zep::RECORD_MODIFY));
    if (record == nullptr) zq_exit(c, zep::EXIT_INTERNAL);
    // Activities that already have an id from their own observation keep it.
    if (zep::text_trimmed_length(record + counts.carried_activity_offset, length) != 0) continue;
    const uint8_t* name = zep::activity_name_fetch(c, i);
    // The record is looked up again after activity_name_fetch instead of reusing the pointer taken
    // before that call.
    record = reinterpret_cast<char*>(zep::activity_at(c->activities, i, zep::RECORD_MODIFY));
    if (record == nullptr) zq_exit(c, zep::EXIT_INTERNAL);
    // Copies the activity key stored at NAME_KEY_OFFSET in the name record into the carried field,
    // padded or cut to the field's length.
    zep::text_copy_padded(reinterpret_cast<const char*>(name) + zep::NAME_KEY_OFFSET,
                          c->read_layout.activity_key_length, record + counts.carried_activity_offset, length);
  }
}

}  // namespace zq
