// Implements the resource requirements of the activities (see requirements.h).
//
// Uses only services reached through the service root.
#include "input/requirements.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "base/relative_tolerance.h"
#include "base/zep_exit.h"
#include "input/activity_record.h"
#include "input/duration_limit.h"
#include "input/fractional_duration.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/resource_records.h"
#include "input/resource_statement.h"
#include "input/run_arrays.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;

// Messages of catalogue 224 issued here.
enum : int32_t {
  MSG_VALUE_TOO_LARGE = 50,
  MSG_WORK_DURATION_TOO_LARGE = 51,
  MSG_PRIORITY_OR_DELAY_DIFFERS = 58,
  MSG_MINSEGMTDUR_REFUSED = 89,
  MSG_MINSEGMTDUR_DIFFERS = 90,
  MSG_MAXNSEGMT_BELOW_ONE = 91,
  MSG_MAXNSEGMT_DIFFERS = 92,
  MSG_AMOUNT_DIFFERS = 141,
  MSG_BASELINE_DIFFERS = 196,
  MSG_REQUIREMENT_DURATION_DIFFERS = 221,
  MSG_DRIVEN_ON_SPANNING = 230,
  MSG_NEGATIVE_WORK = 252,
  MSG_NEGATIVE_AMOUNT_WITH_WORK = 297,
  MSG_NEGATIVE_AMOUNT_NOT_CONSUMABLE = 299,
};

constexpr double kSmallestSegment = 1.053671212772351e-8;
constexpr int32_t kNumberBytes = 8;

// ---- messages ----

// A warning about one observation: the log gets it unless SUPPRESSOBSWARN; either way the run
// remembers that one occurred, so that the closing note tells of the suppressed ones.
void observation_warning(ProjectContext* c, int32_t number, std::initializer_list<QorMessageArg> args) {
  c->read_layout.obs_warning_seen = 1;
  if (c->options->suppressobswarn) return;
  message_issue(kCatalogue, number, args);
}

QorMessageArg name_arg(const ResourceRecord& r) { return msg_text_n(r.name, r.name_length); }

// ---- values ----

bool differs_relatively(double a, double b) {
  return std::fabs(a - b) > RELATIVE_TOLERANCE * std::fmax(std::fabs(a), std::fabs(b));
}

// The duration rule of the activity input: d has a fractional part beyond the tolerance.
bool fractional(const ProjectContext* c, double d) { return duration_is_fractional(d, c->tolerance); }

// The whole part of v, kept inside the int32 range.
int32_t whole_int32(double v) {
  double t = std::trunc(v);
  if (t >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  if (t <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  return static_cast<int32_t>(t);
}

// A requirement of duration d makes the activity last at least d.
void effective_duration_raise(ProjectContext* c, ActivityRecord* a, double d) {
  if (is_missing(a->effective_duration) || a->effective_duration < d) a->effective_duration = d;
  if (fractional(c, d)) c->fractional_durations = 1;
}

double resource_priority(ProjectContext* c, int32_t resource) {
  return resource_fetch(c, resource, RECORD_READ)->priority;
}

// ---- binding ----

// Binds the first of `count` variables of DATA= to the number at `address`, which starts as
// missing.
void bind_first(ProjectContext* c, int32_t count, const int32_t* variables, double* address) {
  *address = MISSING_VALUE;
  if (count == 0) return;
  if (host_transfer_bind(static_cast<QorTransfer*>(c->obs_reader), variables[0], address, kNumberBytes) < 0) {
    zep_exit(c, EXIT_IO);
  }
}

// ---- the store ----

// A node taken from the free list, or appended; zero-filled either way.
int32_t node_take(ProjectContext* c) {
  int32_t index = c->req_free_list;
  if (index != -1) {
    RequirementNode* node = requirement_fetch(c, index, RECORD_MODIFY);
    c->req_free_list = node->next;
    std::memset(static_cast<void*>(node), 0, static_cast<size_t>(c->req_node_size));
    return index;
  }
  if (windowed_array_append(c->requirements, RECORD_MODIFY) == nullptr) zep_exit(c, EXIT_INTERNAL);
  return windowed_array_count(c->requirements);
}

// Sets up a node just taken; its schedule, when requirements carry one, has duration d
// (missing: none yet) and kind `kind`.
void node_fill(ProjectContext* c, int32_t index, double amount, int32_t resource, int32_t next, double d,
               int32_t kind) {
  RequirementNode* node = requirement_fetch(c, index, RECORD_MODIFY);
  *node = RequirementNode{amount, resource, next};
  if (!c->req_schedules) return;
  RequirementSchedule* schedule = requirement_schedule(node);
  schedule->duration = d;
  schedule->kind = kind;
}

// ---- one observation ----

// Whether the observation's work gives a requirement of amount v on a resource with `flags` its
// duration (work / amount).
bool work_drives(const ProjectContext* c, const ActivityRecord* a, uint32_t flags, double v) {
  if (is_missing(c->obs_work) || (flags & RES_DUR_SPANNING) != 0 || std::fabs(v) <= c->tolerance) return false;
  return is_missing(a->duration) || (flags & RES_DUR_DRIVEN) != 0;
}

// The duration of a requirement of amount v on a resource with `flags`: work / amount where the
// work drives it, else missing. A negative amount gives none: its duration would be negative.
double requirement_duration(const ProjectContext* c, const ActivityRecord* a, uint32_t flags, double v) {
  return work_drives(c, a, flags, v) && v > 0 ? c->obs_work / v : MISSING_VALUE;
}

// The first resource whose requirement the observation's work would give a duration too large
// for exact date arithmetic (work / a small amount can be far larger than the work), else 0.
int32_t requirement_lasting_too_long(ProjectContext* c, const ActivityRecord* a) {
  for (int32_t i = 1; i <= c->resource_count; ++i) {
    double v = c->obs_requirement_values[i - 1];
    if (is_missing(v)) continue;
    double d = requirement_duration(c, a, resource_fetch(c, i, RECORD_READ)->flags, v);
    if (!is_missing(d) && duration_beyond_limit(d)) return i;
  }
  return 0;
}

// A negative WORK value, or one too large for exact date arithmetic itself or in the duration it
// gives a requirement, is treated as missing.
void work_read(ProjectContext* c, ActivityRecord* a, int32_t o) {
  double& work = c->obs_work;
  if (!is_missing(work) && work < 0) {
    observation_warning(c, MSG_NEGATIVE_WORK, {msg_int(o)});
    work = MISSING_VALUE;
  }
  if (duration_beyond_limit(work)) {
    observation_warning(c, MSG_VALUE_TOO_LARGE, {msg_int(o), msg_text("WORK value"), msg_double(work)});
    work = MISSING_VALUE;
  }
  if (int32_t r = is_missing(work) ? 0 : requirement_lasting_too_long(c, a); r != 0) {
    observation_warning(c, MSG_WORK_DURATION_TOO_LARGE,
                        {msg_int(o), msg_double(work), name_arg(*resource_fetch(c, r, RECORD_READ))});
    work = MISSING_VALUE;
  }
  if (c->options->embedded_mode != 0 && !is_missing(work) && is_missing(a->ressched_block.work))
    a->ressched_block.work = work;
}

// The first value given stays; a different later one is reported.
void first_value_keep(ProjectContext* c, double given, double* stored, int32_t o, const char* what) {
  if (is_missing(given)) return;
  if (*stored == DBL_MAX) {
    *stored = given;
  } else if (*stored != given) {
    observation_warning(c, MSG_PRIORITY_OR_DELAY_DIFFERS, {msg_int(o), msg_text(what)});
  }
}

void segment_limits_read(ProjectContext* c, ActivityRecord* a, int32_t o) {
  SplitBlock& split = a->split_block;
  double v = c->obs_minsegmtdur;
  if (!is_missing(v)) {
    if (is_missing(split.min_segment)) {
      double limit = is_missing(a->duration) ? 1.0 : a->duration;
      if (v > kSmallestSegment && v <= limit) {
        split.min_segment = v;
        if (v != std::floor(v)) c->fractional_durations = 1;
      } else {
        observation_warning(c, MSG_MINSEGMTDUR_REFUSED, {msg_int(o)});
      }
    } else if (split.min_segment != v) {
      observation_warning(c, MSG_MINSEGMTDUR_DIFFERS, {msg_int(o)});
    }
  }
  v = c->obs_maxnsegmt;
  if (is_missing(v)) return;
  if (split.splits_left == -1) {
    if (v >= 1.0) {
      split.splits_left = whole_int32(v - 1.0);
    } else {
      observation_warning(c, MSG_MAXNSEGMT_BELOW_ONE, {msg_int(o)});
    }
  } else if (whole_int32(v - 1.0) != split.splits_left) {
    observation_warning(c, MSG_MAXNSEGMT_DIFFERS, {msg_int(o)});
  }
}

// Where resource i goes in the list: after the nodes of smaller priority, or of equal priority
// and smaller index. Gives the node before that place (-1: the head) and the node at it.
struct Place {
  int32_t before;
  int32_t at;
};

Place place_find(ProjectContext* c, const ActivityRecord* a, int32_t i) {
  double priority = resource_priority(c, i);
  Place place{-1, a->ressched_block.requested};
  while (place.at != -1) {
    const RequirementNode* node = requirement_fetch(c, place.at, RECORD_READ);
    int32_t r = node->resource;
    int32_t next = node->next;
    double p = resource_priority(c, r);
    if (!(p < priority || (p == priority && r < i))) break;
    place.before = place.at;
    place.at = next;
  }
  return place;
}

// A repeated observation names resource i again: the first amount stays; a duration that the
// node lacks is taken.
void requirement_repeat(ProjectContext* c, ActivityRecord* a, int32_t at, double v, double d, int32_t o) {
  RequirementNode* node = requirement_fetch(c, at, RECORD_MODIFY);
  double amount = node->amount;
  int32_t resource = node->resource;
  double known = c->req_schedules ? requirement_schedule(node)->duration : MISSING_VALUE;
  if (c->req_schedules && !is_missing(d) && is_missing(known)) {
    RequirementSchedule* schedule = requirement_schedule(node);
    schedule->duration = d;
    schedule->kind = REQ_DRIVEN;
    effective_duration_raise(c, a, d);
  }
  const ResourceRecord& r = *resource_fetch(c, resource, RECORD_READ);
  if (amount != v) message_issue(kCatalogue, MSG_AMOUNT_DIFFERS, {msg_int(o), name_arg(r)});
  if (c->req_schedules && !is_missing(d) && !is_missing(known) && differs_relatively(known, d)) {
    message_issue(kCatalogue, MSG_REQUIREMENT_DURATION_DIFFERS, {msg_int(o), name_arg(r)});
  }
}

void requirement_add(ProjectContext* c, ActivityRecord* a, int32_t i, double v, int32_t o) {
  uint32_t flags = resource_fetch(c, i, RECORD_READ)->flags;
  double d = requirement_duration(c, a, flags, v);
  if (v < 0 && work_drives(c, a, flags, v))
    observation_warning(c, MSG_NEGATIVE_AMOUNT_WITH_WORK, {msg_int(o), name_arg(*resource_fetch(c, i, RECORD_READ))});
  Place place = place_find(c, a, i);
  if (place.at != -1 && requirement_fetch(c, place.at, RECORD_READ)->resource == i) {
    requirement_repeat(c, a, place.at, v, d, o);
    return;
  }
  int32_t added = node_take(c);
  node_fill(c, added, v, i, place.at, d, is_missing(d) ? 0 : REQ_DRIVEN);
  if (place.before == -1) {
    a->ressched_block.requested = added;
  } else {
    requirement_fetch(c, place.before, RECORD_MODIFY)->next = added;
  }
  a->ressched_block.requirement_count += 1;
  if (c->req_schedules && !is_missing(d)) effective_duration_raise(c, a, d);
}

// ---- auxiliary requirements ----

struct Implying {
  double amount;
  int32_t resource;
  double duration;  // the requirement's own, else the activity's
};

std::vector<Implying> implying_requirements(ProjectContext* c, const ActivityRecord* a) {
  std::vector<Implying> list;
  for (int32_t n = a->ressched_block.requested; n != -1;) {
    RequirementNode* node = requirement_fetch(c, n, RECORD_READ);
    double b = c->req_schedules ? requirement_schedule(node)->duration : MISSING_VALUE;
    list.push_back({node->amount, node->resource, is_missing(b) ? a->duration : b});
    n = node->next;
  }
  return list;
}

// Adds q to the activity's node for resource j; false when it has none. Gives the last node of
// the list in *last.
bool amount_add(ProjectContext* c, const ActivityRecord* a, int32_t j, double q, int32_t* last) {
  *last = -1;
  for (int32_t n = a->ressched_block.requested; n != -1;) {
    RequirementNode* node = requirement_fetch(c, n, RECORD_MODIFY);
    if (node->resource == j) {
      node->amount += q;
      return true;
    }
    *last = n;
    n = node->next;
  }
  return false;
}

void auxiliary_append(ProjectContext* c, ActivityRecord* a, int32_t j, double q, double b, int32_t last) {
  uint32_t flags = resource_fetch(c, j, RECORD_READ)->flags;
  double d = MISSING_VALUE;
  int32_t kind = 0;
  if (c->req_schedules) {
    if ((flags & RES_DUR_SPANNING) != 0) {
      kind = REQ_SPANNING;
      a->flags |= ACT_HAS_SPANNING;
    } else {
      d = b;
      kind = (flags & RES_DUR_DRIVEN) != 0 ? REQ_DRIVEN : REQ_FIXED;
    }
  }
  int32_t added = node_take(c);
  node_fill(c, added, q, j, -1, d, kind);
  if (last == -1) {
    a->ressched_block.requested = added;
  } else {
    requirement_fetch(c, last, RECORD_MODIFY)->next = added;
  }
  a->ressched_block.requirement_count += 1;
}

// ---- duration kinds ----

// The requirement must follow the resource's own calendar rather than the activity's.
bool on_own_calendar(const ProjectContext* c, const ActivityRecord* a, const ResourceRecord& r) {
  if (c->options->rescalintersect) return false;
  if (r.calendar_index >= 0 && r.calendar_index != a->calendar_index) return true;
  bool several_calendars = c->calendar.calendar_list != nullptr && c->calendar.calendar_count > 1;
  return c->res_calendars && several_calendars && r.alternate_count > 0;
}

void spanning_mark(RequirementSchedule* s, ActivityRecord* a) {
  s->kind = (s->kind & ~(REQ_FIXED | REQ_DRIVEN)) | REQ_SPANNING;
  s->duration = MISSING_VALUE;
  a->flags |= ACT_HAS_SPANNING;
}

void kind_settle(ProjectContext* c, ActivityRecord* a, RequirementSchedule* s, const ResourceRecord& r,
                 bool missing_duration_met) {
  bool spanning = (r.flags & RES_DUR_SPANNING) != 0;
  bool own_calendar = on_own_calendar(c, a, r);
  if (is_missing(s->duration) || (s->kind & REQ_FIXED) != 0) {
    if (spanning) {
      spanning_mark(s, a);
      return;
    }
    s->duration = a->duration;
    s->kind = (s->kind & ~(REQ_DRIVEN | REQ_SPANNING)) | REQ_FIXED;
    if (own_calendar || c->independentalloc) a->flags |= ACT_REQ_SCHEDULES;
    return;
  }
  if ((s->kind & REQ_DRIVEN) == 0) return;
  if (spanning) {
    message_issue(kCatalogue, MSG_DRIVEN_ON_SPANNING, {name_arg(r)});
    spanning_mark(s, a);
    return;
  }
  bool own = std::fabs(s->duration - a->duration) >= c->tolerance || own_calendar || c->independentalloc ||
             (c->res_alternates && r.alternate_count > 0) || missing_duration_met;
  if (own) a->flags |= ACT_REQ_SCHEDULES;
}

}  // namespace

RequirementNode* requirement_fetch(ProjectContext* context, int32_t index, int32_t mode) {
  auto* node = static_cast<RequirementNode*>(windowed_array_get(context->requirements, index, mode));
  if (node == nullptr) zep_exit(context, EXIT_INTERNAL);
  return node;
}

void requirement_store_create(ProjectContext* c) {
  int32_t size = c->req_schedules ? SCHEDULED_REQUIREMENT_SIZE : REQUIREMENT_NODE_SIZE;
  c->req_node_size = size;
  c->req_block_offset = REQUIREMENT_BLOCK_OFFSET;
  int64_t capacity = c->options->nresreq_limit;
  if (capacity <= 0) {
    int64_t per_observation = static_cast<int64_t>(std::ceil(c->resource_count * 0.25));
    capacity = std::max<int64_t>(c->nacts_limit, per_observation * c->observation_count);
  }
  capacity = run_array_window(capacity, size, 0.25);
  run_array_make(c, &c->requirements, capacity, size, capacity);
  c->req_free_list = -1;
  if (windowed_array_append(c->requirements, RECORD_MODIFY) == nullptr) zep_exit(c, EXIT_INTERNAL);  // invariant (3)
}

void activity_input_bind_resource_vars(ProjectContext* c) {
  bind_first(c, c->actprty_var_count, c->actprty_vars, &c->obs_actprty);
  bind_first(c, c->maxnsegmt_var_count, c->maxnsegmt_vars, &c->obs_maxnsegmt);
  bind_first(c, c->minsegmtdur_var_count, c->minsegmtdur_vars, &c->obs_minsegmtdur);
  bind_first(c, c->actdelay_var_count, c->actdelay_vars, &c->obs_actdelay);
  for (int32_t i = 0; i < c->resource_count; ++i) {
    bind_first(c, 1, &c->resource_vars[i], &c->obs_requirement_values[i]);
  }
  bind_first(c, c->work_var_count, c->work_vars, &c->obs_work);
  ResourceSchedBlock& block = c->obs_resource_values.new_ressched_block;
  block = ResourceSchedBlock{};
  block.priority_key = DBL_MAX;
  block.allowed_delay = DBL_MAX;
  block.work = MISSING_VALUE;
  block.delay_key = DBL_MAX;
  block.first_try = DBL_MAX;
  block.requested = block.allocated = block.usage_entry = -1;
  if (c->splitting) {
    SplitBlock& split = c->obs_resource_values.new_split_block;
    split = SplitBlock{};
    split.duration_left = MISSING_VALUE;
    split.min_segment = MISSING_VALUE;
    split.splits_left = -1;
  }
}

// A negative amount gives stock back to a consumable resource. Any other resource has no use
// for it: booked, it would raise the level of the resource over the activity's window, so that
// other activities could use more than the level holds. It counts as zero, with a warning.
double amount_checked(ProjectContext* c, int32_t i, double v, int32_t o) {
  if (!(v < -c->tolerance)) return v;
  const ResourceRecord& r = *resource_fetch(c, i, RECORD_READ);
  if (resource_is_consumable(r.flags)) return v;
  observation_warning(c, MSG_NEGATIVE_AMOUNT_NOT_CONSUMABLE, {msg_int(o), name_arg(r)});
  return 0.0;
}

void activity_read_requirements(ProjectContext* c, ActivityRecord* a, int32_t o) {
  work_read(c, a, o);
  first_value_keep(c, c->obs_actprty, &a->ressched_block.priority_key, o, "priority");
  first_value_keep(c, c->obs_actdelay, &a->ressched_block.allowed_delay, o, "delay");
  if (c->splitting) segment_limits_read(c, a, o);
  for (int32_t i = 1; i <= c->resource_count; ++i) {
    double v = c->obs_requirement_values[i - 1];
    if (is_missing(v)) continue;
    v = amount_checked(c, i, v, o);
    if (!(std::fabs(v) > c->tolerance || c->options->v5compatible)) continue;
    requirement_add(c, a, i, v, o);
  }
  if (c->rule == RULE_RESPRTY || c->rule2 == RULE_RESPRTY) {
    int32_t first = a->ressched_block.requested;
    a->ressched_block.priority_key =
        first == -1 ? DBL_MAX : resource_priority(c, requirement_fetch(c, first, RECORD_READ)->resource);
  }
}

void requirements_apply_auxiliary(ProjectContext* c, ActivityRecord* a, bool add, const uint8_t* excluded) {
  for (const Implying& n : implying_requirements(c, a)) {
    const double* factors = resource_fetch(c, n.resource, RECORD_READ)->auxiliaries;
    for (int32_t j = 1; factors != nullptr && j <= c->resource_count; ++j) {
      double f = factors[j - 1];
      if (is_missing(f) || std::fabs(f) <= c->tolerance || (excluded != nullptr && excluded[j] != 0)) continue;
      double q = add ? f * n.amount : -(f * n.amount);
      int32_t last = -1;
      if (!amount_add(c, a, j, q, &last)) auxiliary_append(c, a, j, q, n.duration, last);
    }
  }
}

void requirements_settle_kinds(ProjectContext* c, ActivityRecord* a, bool missing_duration_met) {
  for (int32_t n = a->ressched_block.requested; n != -1;) {
    RequirementNode* node = requirement_fetch(c, n, RECORD_READ);
    int32_t resource = node->resource;
    ResourceRecord r = *resource_fetch(c, resource, RECORD_READ);
    node = requirement_fetch(c, n, RECORD_MODIFY);
    kind_settle(c, a, requirement_schedule(node), r, missing_duration_met);
    n = node->next;
  }
}

bool requirements_summary_clear(ProjectContext* c, ActivityRecord* a) {
  if (is_missing(a->effective_duration)) return false;
  a->effective_duration = MISSING_VALUE;
  a->flags &= ~ACT_REQ_SCHEDULES;
  for (int32_t n = a->ressched_block.requested; n != -1;) {
    RequirementNode* node = requirement_fetch(c, n, RECORD_MODIFY);
    RequirementSchedule* s = requirement_schedule(node);
    s->duration = MISSING_VALUE;
    s->kind &= ~REQ_DRIVEN;
    n = node->next;
  }
  return true;
}

void requirements_scale_durations(ProjectContext* c, double factor) {
  if (!c->req_schedules || c->requirements == nullptr) return;
  for (int32_t n = 1; n <= windowed_array_count(c->requirements); ++n) {
    RequirementSchedule* s = requirement_schedule(requirement_fetch(c, n, RECORD_MODIFY));
    if (!is_missing(s->duration)) s->duration *= factor;
  }
}

void activity_input_bind_baseline_vars(ProjectContext* c) {
  OutValues& slots = c->out_values;
  bind_first(c, c->bstart_var_count, c->bstart_vars, &slots.out_b_start);
  bind_first(c, c->bfinish_var_count, c->bfinish_vars, &slots.out_b_finish);
  c->new_baseline_block = BaselineBlock{MISSING_VALUE, MISSING_VALUE};
}

void activity_read_baseline(ProjectContext* c, ActivityRecord* a, int32_t o) {
  struct Date {
    double given;
    double* stored;
    const char* word;
  };
  const Date dates[] = {{c->out_values.out_b_start, &a->baseline_block.baseline_start, "start"},
                        {c->out_values.out_b_finish, &a->baseline_block.baseline_finish, "finish"}};
  for (const Date& date : dates) {
    if (is_missing(date.given)) continue;
    if (is_missing(*date.stored)) {
      *date.stored = date.given;
    } else if (*date.stored != date.given) {
      message_issue(kCatalogue, MSG_BASELINE_DIFFERS, {msg_int(o), msg_text(date.word)});
    }
  }
}

}  // namespace zep
