// Implements the definition of RESOURCEOUT= and the preparation of a pass of the usage output
// (see usage_data_set.h).
#include "output/usage_data_set.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "base/value_kind.h"
#include "base/zep_exit.h"
#include "calendar/calendar_arithmetic.h"
#include "calendar/calendar_lookup.h"
#include "calendar/holiday_arithmetic.h"
#include "calendar/interval_code.h"
#include "calendar/month_arithmetic.h"
#include "input/project_context.h"
#include "input/resource_records.h"
#include "input/work_memory.h"
#include "output/usage_grid.h"
#include "output/usage_interval_sort.h"
#include "output/usage_profiles.h"
#include "qor/host_calls.h"
#include "qor/time_values.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;
constexpr int32_t MSG_DATE_LIMIT_UNIT = 104;
constexpr int32_t MSG_MINDATE_AFTER_MAXDATE = 117;
constexpr int32_t MSG_TOO_MANY_PERIODS = 162;
constexpr int32_t MSG_ENDLESS_GRID = 298;
constexpr int32_t MSG_ROUTCAL_WRONG_TYPE = 201;
constexpr int32_t MSG_ROUTNOBREAK_DROPPED = 204;
constexpr int32_t MSG_NO_TIME = 266;
constexpr int16_t kCharacterIds = 2;
constexpr int32_t kUsagePrefixLength = 13;  // "ESS Usage of " and its kin
constexpr int32_t kUsageNameColumn = 14;    // the name starts at position 15
constexpr int32_t kAvailPrefixLength = 18;  // "Available Level of"
constexpr int32_t kAvailNameColumn = 19;    // the name starts at position 20

constexpr double kLargestExactCount = 0x1p53;  // counts below it are whole in a double

// ---- variables ----

int32_t profile_count(const ProjectContext* c) {
  return (c->options->ess_profile ? 1 : 0) + (c->options->lss_profile ? 1 : 0) + (c->rcs_profile ? 1 : 0) +
         (c->avl_profile ? 1 : 0);
}

int32_t block_count(const ProjectContext* c) {
  return (c->options->ess_profile ? 1 : 0) + (c->options->lss_profile ? 1 : 0) +
         ((c->rcs_profile || c->avl_profile) ? 1 : 0) + (c->avl_profile ? 1 : 0) +
         ((c->avl_profile && !c->options->cumusage) ? 1 : 0);
}

void attributes_reset(ProjectContext* c, QorVariableAttributes* a) {
  if (host_var_attributes_init(a) != 0) zep_exit(c, EXIT_IO);
}

void set_name(QorVariableAttributes* a, const char* name, int32_t length) {
  text_copy_padded(name, length, a->name, sizeof a->name);
  a->name_length = length;
}

void set_label(QorVariableAttributes* a, const char* label) {
  int32_t length = static_cast<int32_t>(std::strlen(label));
  text_copy_padded(label, length, a->label, sizeof a->label);
  a->label_length = length;
}

void add_variable(ProjectContext* c, QorTransfer* definition, const QorVariableAttributes& a, void* slot) {
  if (host_out_add_variable(definition, &a, slot) < 0) zep_exit(c, EXIT_IO);
}

void add_time_variable(ProjectContext* c, QorTransfer* definition) {
  QorVariableAttributes a;
  attributes_reset(c, &a);
  a.type = QOR_VAR_NUMERIC;
  a.length = 8;
  set_name(&a, "_TIME_", 6);
  set_label(&a, "Period Identifier");
  if (c->date_format_name_length > 0) {
    text_copy_padded(c->date_format_name, c->date_format_name_length, a.format.name, sizeof a.format.name);
    a.format.name_length = c->date_format_name_length;
    a.format.width = c->date_format_width;
    a.format.decimals = c->date_format_decimals;
  }
  add_variable(c, definition, a, &c->usage_time_value);
}

void add_obs_type_variable(ProjectContext* c, QorTransfer* definition) {
  QorVariableAttributes a;
  attributes_reset(c, &a);
  a.type = QOR_VAR_CHARACTER;
  a.length = 8;
  set_name(&a, "OBS_TYPE", 8);
  set_label(&a, "Observation Type");
  add_variable(c, definition, a, c->usage_obs_type);
}

// One resource variable: the profile letter and the output name; its label is the profile's
// prefix with the resource's DATA= name at a fixed column.
void add_resource_variable(ProjectContext* c, QorTransfer* definition, const ResourceRecord& r,
                           const QorVariableAttributes& input, char letter, double* slot) {
  QorVariableAttributes a;
  attributes_reset(c, &a);
  a.type = QOR_VAR_NUMERIC;
  a.length = 8;
  char name[33];
  name[0] = letter;
  std::memcpy(name + 1, r.out_name, static_cast<size_t>(r.out_name_length));
  set_name(&a, name, r.out_name_length + 1);
  const char* prefix = "Available Level of";
  int32_t prefix_length = kAvailPrefixLength;
  int32_t column = kAvailNameColumn;
  if (letter != 'A') {
    prefix = letter == 'E' ? "ESS Usage of " : letter == 'L' ? "LSS Usage of " : "RCS Usage of ";
    prefix_length = kUsagePrefixLength;
    column = kUsageNameColumn;
  }
  int32_t length = std::min<int32_t>(column + input.name_length, sizeof a.label);
  std::memset(a.label, ' ', sizeof a.label);
  std::memcpy(a.label, prefix, static_cast<size_t>(prefix_length));
  std::memcpy(a.label + column, input.name, static_cast<size_t>(length - column));
  a.label_length = length;
  add_variable(c, definition, a, slot);
}

void add_resource_variables(ProjectContext* c, QorTransfer* definition) {
  UsageValueBlocks blocks = usage_value_blocks(c);
  for (int32_t i = 1; i <= c->resource_count; ++i) {
    ResourceRecord r = *resource_fetch(c, i, RECORD_READ);
    QorVariableAttributes input;
    if (host_var_attributes(c->data_ds, c->resource_vars[i - 1], &input) < 0) zep_exit(c, EXIT_IO);
    if (c->options->ess_profile) add_resource_variable(c, definition, r, input, 'E', blocks.ess + (i - 1));
    if (c->options->lss_profile) add_resource_variable(c, definition, r, input, 'L', blocks.lss + (i - 1));
    if (c->rcs_profile) add_resource_variable(c, definition, r, input, 'R', blocks.rcs + (i - 1));
    if (c->avl_profile) add_resource_variable(c, definition, r, input, 'A', blocks.avl + (i - 1));
  }
}

// ---- the interval lists ----

// Element 0 becomes the sentinel, every other element learns its activity, and the list its
// earliest start and latest finish; then the list is sorted by start.
void list_prepare(ProjectContext* c, UsageIntervalList* list) {
  list->next_start = DBL_MAX;
  list->last_finish = -DBL_MAX;
  for (int32_t i = 0; i <= list->count; ++i) {
    auto* interval =
        static_cast<UsageInterval*>(windowed_array_get(list->intervals, i, WA_READ | WA_MODIFY | WA_SEQUENTIAL));
    if (interval == nullptr) zep_exit(c, EXIT_INTERNAL);
    if (i == 0) {
      *interval = UsageInterval{-DBL_MAX, -DBL_MAX, 0};
      continue;
    }
    interval->activity = i;
    if (is_missing(interval->start) || is_missing(interval->finish)) continue;  // not in this schedule
    list->next_start = std::min(list->next_start, interval->start);
    list->last_finish = std::max(list->last_finish, interval->finish);
  }
  int32_t rc = usage_intervals_sort(list->intervals);
  if (rc != EXIT_OK) zep_exit(c, rc);
  list->cursor = 1;
}

// ---- the output calendar ----

bool text_blank(const char* text, int32_t length) { return text_trimmed_length(text, length) == 0; }

// Which calendar option names the output calendar; an option of the other id type is dropped
// with a warning and the other option stays unused.
bool routcal_choose(ProjectContext* c) {
  CalendarContext& calendar = c->calendar;
  c->routcal_given = 0;
  if (calendar.id_type == kCharacterIds) {
    if (!is_missing(c->nroutcal)) {
      message_issue(kCatalogue, MSG_ROUTCAL_WRONG_TYPE, {msg_text("NROUTCAL= ")});
      c->nroutcal = MISSING_VALUE;
    } else if (!text_blank(c->aroutcal, sizeof c->aroutcal)) {
      std::memcpy(calendar.lookup_text, c->aroutcal, sizeof calendar.lookup_text);
      c->routcal_given = 1;
    }
  } else if (!text_blank(c->aroutcal, sizeof c->aroutcal)) {
    message_issue(kCatalogue, MSG_ROUTCAL_WRONG_TYPE, {msg_text("AROUTCAL= ")});
    std::memset(c->aroutcal, ' ', sizeof c->aroutcal);
  } else if (!is_missing(c->nroutcal)) {
    calendar.lookup_number = c->nroutcal;
    c->routcal_given = 1;
  }
  return c->routcal_given != 0;
}

const CalendarDefinition* output_calendar(ProjectContext* c) {
  if (routcal_choose(c)) {
    int32_t index = -1;
    const char* option = c->calendar.id_type == kCharacterIds ? "AROUTCAL=" : "NROUTCAL=";
    const CalendarDefinition* found = calendar_lookup(&c->calendar, {CalendarIdSource::OPTION, 0, option}, &index);
    if (c->routnobreak) {
      message_issue(kCatalogue, MSG_ROUTNOBREAK_DROPPED);
      c->routnobreak = 0;
    }
    return found;
  }
  if (c->routnobreak || c->calendar.calendar_list == nullptr) return nullptr;
  return c->calendar.calendar_list->definition;
}

bool step_ignores_calendar(int32_t step) {
  return (step >= INTERVAL_WEEK && step <= INTERVAL_YEAR) || (step >= INTERVAL_DTWEEK && step <= INTERVAL_DTYEAR);
}

// The output calendar is chosen once per run: the second pass of APPENDUSAGE spaces its rows
// on the same grid as the first, although the first dropped the option of the wrong type.
void grid_calendar_settle(ProjectContext* c, UsageOutputState* s) {
  if (!s->out_calendar_settled) {
    s->out_calendar = output_calendar(c);
    s->out_calendar_settled = 1;
  }
  if (step_ignores_calendar(c->stepint_code) || s->out_calendar == nullptr) {
    s->calendar = nullptr;
    s->holidays = HolidayList{nullptr, 0};
  } else {
    s->calendar = s->out_calendar;
    s->holidays = holidays_of(s->out_calendar);
  }
}

// ---- MINDATE= and MAXDATE= ----

// Brings a date limit into the run's unit (invariant (3)); false when its literal does not fit
// the unit.
bool limit_follow_unit(double* value, int32_t* kind, int32_t unit) {
  switch (unit) {
    case TIME_UNIT_DAYS:
      if (*kind == VALUE_KIND_DATETIME) {
        *value = std::floor(*value / QOR_SECONDS_PER_DAY);
        *kind = VALUE_KIND_DATE;
      }
      return *kind == VALUE_KIND_DATE;
    case TIME_UNIT_SECONDS:
      if (*kind == VALUE_KIND_DATE) {
        *value *= QOR_SECONDS_PER_DAY;
        *kind = VALUE_KIND_DATETIME;
      }
      return *kind == VALUE_KIND_DATETIME;
    case TIME_UNIT_TIMES: return *kind == VALUE_KIND_TIME;
    default: return *kind == VALUE_KIND_NONE;
  }
}

void limit_settle(ProjectContext* c, uint8_t* given, double* value, int32_t* kind, double unbounded, const char* name) {
  if (!*given || limit_follow_unit(value, kind, c->time_unit_kind)) return;
  message_issue(kCatalogue, MSG_DATE_LIMIT_UNIT, {msg_text(name)});
  *given = 0;
  *value = unbounded;
}

void limits_settle(ProjectContext* c) {
  limit_settle(c, &c->mindate_given, &c->mindate, &c->mindate_literal_kind, -DBL_MAX, "MINDATE");
  limit_settle(c, &c->maxdate_given, &c->maxdate, &c->maxdate_literal_kind, DBL_MAX, "MAXDATE");
  if (c->mindate_given && c->maxdate_given && c->mindate > c->maxdate) {
    message_issue(kCatalogue, MSG_MINDATE_AFTER_MAXDATE);
    c->mindate_given = c->maxdate_given = 0;
    c->mindate = -DBL_MAX;
    c->maxdate = DBL_MAX;
  }
}

// ---- the grid ----

double grid_add(const ProjectContext* c, const UsageOutputState* s, double t, double steps) {
  return calendar_add_with_holidays(c->stepint_code, t, steps, s->calendar, s->holidays, CALENDAR_START);
}

double default_first_date(const UsageOutputState* s) {
  double first = DBL_MAX;
  for (const UsageIntervalList* list : {s->early, s->late, s->rcs})
    if (list != nullptr) first = std::min(first, list->next_start);
  return first;
}

double default_last_date(const ProjectContext* c, const UsageOutputState* s) {
  double last = -DBL_MAX;
  for (const UsageIntervalList* list : {s->early, s->late}) {
    if (list != nullptr) last = std::max(last, list->last_finish);
  }
  if (s->rcs != nullptr) {
    double rcs_last = s->rcs->last_finish;
    if (!c->options->inclunsched) rcs_last = std::min(rcs_last, c->rcs_last_finish);
    last = std::max(last, rcs_last);
  }
  return last;
}

// Whether grid point k still lies on or before the last date, within the tolerance of the
// period writer, which writes every such point. Month steps are whole and keep the count of their
// spans in months.
bool one_more_point(const ProjectContext* c, const UsageOutputState* s, double k) {
  if (is_month_code(c->stepint_code)) return false;
  UsageGrid grid(c->stepint_code, c->stepsize, grid_add(c, s, s->first_date, 0.0), s->calendar, s->holidays);
  return grid.point(static_cast<int64_t>(k)) - s->last_date <= TIME_TOLERANCE * c->finish_offset;
}

// The number of grid points from the first date to the last, counted in double: a tiny step
// gives more than any integer holds. A step too small to move the first date on would repeat
// that date without end: infinitely many. A span of whole seconds divided by a step that is not
// exact in binary can fall a hair short of the whole number of steps it holds (0.3 / 0.1 is
// 2.9999999999999996): the grid point of that whole number then settles whether it counts.
double period_count(ProjectContext* c, const UsageOutputState* s) {
  if (s->first_date == -DBL_MAX || s->last_date == DBL_MAX) return HUGE_VAL;
  double span = calendar_duration_with_holidays(c->stepint_code, s->first_date, s->last_date, s->calendar, s->holidays);
  if (is_missing(span)) {
    message_issue(kCatalogue, MSG_NO_TIME);
    zep_exit(c, EXIT_BAD_DATA);
  }
  if (span > 0 && !(grid_add(c, s, s->first_date, c->stepsize) > s->first_date)) return HUGE_VAL;
  double steps = span / c->stepsize;
  double whole_steps = std::floor(steps);
  bool a_hair_short = whole_steps + 1.0 - steps <= TIME_TOLERANCE;
  if (a_hair_short && whole_steps >= 0 && whole_steps < kLargestExactCount && one_more_point(c, s, whole_steps + 1))
    whole_steps += 1.0;
  return whole_steps + 1.0;
}

void grid_settle(ProjectContext* c, UsageOutputState* s) {
  limits_settle(c);
  s->first_date = c->mindate_given ? c->mindate : default_first_date(s);
  if (c->maxdate_given) {
    s->last_date = c->maxdate;
  } else {
    s->last_date = default_last_date(c, s);
    if (s->last_date > -DBL_MAX) s->last_date = grid_add(c, s, s->last_date, 0.0);
  }
  if (s->first_date == DBL_MAX || s->last_date == -DBL_MAX) return;
  double periods = period_count(c, s);
  if (std::isinf(periods)) {
    message_issue(kCatalogue, MSG_ENDLESS_GRID, {msg_double(c->stepsize)});
    zep_exit(c, EXIT_BAD_DATA);
  }
  if (periods > static_cast<double>(c->options->maxobs)) {
    message_issue(kCatalogue, MSG_TOO_MANY_PERIODS, {msg_double(periods)});
    zep_exit(c, EXIT_BAD_DATA);
  }
  if (s->first_date > -DBL_MAX) s->first_date = grid_add(c, s, s->first_date, 0.0);
}

void active_entries_create(ProjectContext* c, UsageOutputState* s) {
  if (s->active != nullptr) windowed_array_destroy(&s->active);
  s->active = usage_array_create(c, std::max<int64_t>(c->nacts_limit, 1), sizeof(UsageActiveEntry));
  s->free_head = -1;
  s->active_head = -1;
}

// The observation map is not needed after the schedule rows; its memory goes to the sort.
void activity_index_release(ProjectContext* c) {
  if (c->activity_index == nullptr) return;
  if (c->reader.activity_index == c->activity_index) c->reader.activity_index = nullptr;
  windowed_array_destroy(&c->activity_index);
}

}  // namespace

UsageValueBlocks usage_value_blocks(const ProjectContext* context) {
  UsageValueBlocks blocks{};
  double* next = context->usage_values;
  if (next == nullptr) return blocks;
  const int32_t n = context->resource_count;
  auto take = [&next, n]() {
    double* block = next;
    next += n;
    return block;
  };
  if (context->options->ess_profile) blocks.ess = take();
  if (context->options->lss_profile) blocks.lss = take();
  if (context->rcs_profile || context->avl_profile) blocks.rcs = take();
  if (context->avl_profile) {
    blocks.avl = take();
    blocks.consumed = context->options->cumusage ? blocks.rcs : take();
  }
  return blocks;
}

void usage_define_resourceout(ProjectContext* context) {
  ProjectContext* c = context;
  int32_t count = 1 + (c->options->appendusage ? 1 : 0) + c->resource_count * profile_count(c);
  int64_t slots = static_cast<int64_t>(c->resource_count) * block_count(c);
  c->usage_values = nullptr;
  if (slots > 0) c->usage_values = static_cast<double*>(work_allocate(c, slots * sizeof(double)));
  QorTransfer* definition = host_out_define_begin(c->resout_ds, count, 0);
  if (definition == nullptr) zep_exit(c, EXIT_IO);
  c->resout_list = definition;
  if (host_ds_set_attribute(c->resout_ds, QOR_DS_ATTR_TYPE, "USAGE   ", 8) < 0) zep_exit(c, EXIT_IO);
  if (host_ds_set_attribute(c->resout_ds, QOR_DS_ATTR_LABEL, "Resource Utilization Data", 25) < 0) zep_exit(c, EXIT_IO);
  add_time_variable(c, definition);
  if (c->options->appendusage) add_obs_type_variable(c, definition);
  add_resource_variables(c, definition);
  if (host_out_define_end(definition) < 0) zep_exit(c, EXIT_IO);
}

void usage_prepare_output(ProjectContext* context, UsageOutputState* state) {
  ProjectContext* c = context;
  if (!c->options->ess_profile && !c->options->lss_profile && !c->rcs_profile && !c->avl_profile) {
    state->first_date = DBL_MAX;
    state->last_date = -DBL_MAX;
    return;
  }
  activity_index_release(c);
  for (UsageIntervalList* list : {state->early, state->late, state->rcs})
    if (list != nullptr) list_prepare(c, list);
  grid_calendar_settle(c, state);
  grid_settle(c, state);
  active_entries_create(c, state);
}

}  // namespace zep
