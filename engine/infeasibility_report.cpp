// Implements the naming of what stops the schedule (see infeasibility_report.h).
#include "engine/infeasibility_report.h"

#include <algorithm>
#include <cfloat>

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "base/zep_exit.h"
#include "engine/loop_time_text.h"
#include "engine/scheduler_state.h"
#include "input/activity_record.h"
#include "input/activity_report.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/requirements.h"
#include "input/resource_records.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;
constexpr int32_t kNeverEnough = 334;
constexpr int32_t kDelayStopShort = 335;
constexpr int32_t kDelayStop = 336;

// The highest level of the points from `point` to the end of its list (0 for none).
double highest_level(ProjectContext* c, int32_t point) {
  double highest = 0.0;
  while (point != -1) {
    const AvailabilityPoint p = *avail_point_fetch(c, point, RECORD_READ);
    highest = std::max(highest, p.level);
    point = p.next;
  }
  return highest;
}

// The most that resource `r` has free at any time from its cursor on, its supplementary level
// included; -DBL_MAX when the resource cannot be judged this way.
double most_ever_free(ProjectContext* c, int32_t r) {
  const ResourceRecord resource = *resource_fetch(c, r, RECORD_READ);
  if ((resource.flags & RES_REPLENISHABLE) == 0 || resource.alternate_count > 0) return -DBL_MAX;
  int32_t primary = resource.primary_cursor != -1 ? resource.primary_cursor : resource.primary_head;
  return highest_level(c, primary) + highest_level(c, resource.supp_head);
}

// The first resource of the requirement list `requested` that never has enough free, or 0;
// its amount in *amount.
int32_t stopping_resource(ProjectContext* c, SchedulerState* s, int32_t requested, double* amount) {
  for (int32_t n = requested; n != -1;) {
    RequirementNode node = *requirement_fetch(c, n, RECORD_READ);
    n = node.next;
    if (node.amount > most_ever_free(c, node.resource) + s->eps) {
      *amount = node.amount;
      return node.resource;
    }
  }
  return 0;
}

// The amount the requirement list `requested` asks of resource `r`, or -1 when it asks none.
double requested_amount(ProjectContext* c, int32_t requested, int32_t r) {
  for (int32_t n = requested; n != -1;) {
    const RequirementNode node = *requirement_fetch(c, n, RECORD_READ);
    if (node.resource == r) return node.amount;
    n = node.next;
  }
  return -1.0;
}

// The option that gave `allowed_delay`: an activity's ACTDELAY value takes the place of DELAY=,
// so a delay that differs from DELAY= came from ACTDELAY; one equal to it may have come from
// either when both were given.
const char* delay_source(const ProjectContext* c, double allowed_delay) {
  if (c->actdelay_var_count == 0) return "DELAY=";
  if (c->delay_limit == DBL_MAX || allowed_delay != c->delay_limit) return "ACTDELAY=";
  return "DELAY= or ACTDELAY=";
}

}  // namespace

void rcs_note_delay_stop(ProjectContext* context, SchedulerState* state, int32_t activity) {
  if (state->delay_stop.activity != 0) return;
  const int32_t r = state->trial.delaying_resource;
  const int32_t requested = activity_load(context, activity).ressched_block.requested;
  const double amount = r == 0 ? -1.0 : requested_amount(context, requested, r);
  state->delay_stop = DelayStop{activity, amount < 0.0 ? 0 : r, amount};
}

void rcs_report_delay_stop(ProjectContext* context, const SchedulerState* state) {
  const DelayStop stop = state->delay_stop;
  if (!activity_nameable(context, stop.activity)) return;
  const ResourceSchedBlock block = activity_load(context, stop.activity).ressched_block;
  char latest[kLoopTimeTextSize];
  const int32_t latest_length = loop_time_text(context, block.delay_key, latest);
  const QorMessageArg when = msg_text_n(latest, latest_length);
  const QorMessageArg delay = msg_double(block.allowed_delay);
  const QorMessageArg source = msg_text(delay_source(context, block.allowed_delay));
  if (stop.resource == 0) {
    message_issue(kCatalogue, kDelayStopShort, {when, delay, source});
  } else {
    const ResourceRecord* resource = resource_fetch(context, stop.resource, RECORD_READ);
    message_issue(kCatalogue, kDelayStop,
                  {when, delay, source, msg_text_n(resource->name, resource->name_length), msg_double(stop.amount)});
  }
  int32_t rc = network_report_activity(&context->reader, stop.activity, 0, REPORT_LISTED);
  if (rc != EXIT_OK) zep_exit(context, rc);
}

void rcs_report_stopping_resource(ProjectContext* context, SchedulerState* state) {
  for (int32_t list : {state->candidates, state->overdue, state->waiting}) {
    for (int32_t a = list, next = 0; a != 0; a = next) {
      const ResourceSchedBlock block = activity_load(context, a).ressched_block;
      next = block.list_link;
      double amount = 0.0;
      int32_t r = stopping_resource(context, state, block.requested, &amount);
      if (r == 0) continue;
      if (!activity_nameable(context, a)) return;
      const ResourceRecord* resource = resource_fetch(context, r, RECORD_READ);
      message_issue(kCatalogue, kNeverEnough, {msg_text_n(resource->name, resource->name_length), msg_double(amount)});
      int32_t rc = network_report_activity(&context->reader, a, 0, REPORT_LISTED);
      if (rc != EXIT_OK) zep_exit(context, rc);
      return;
    }
  }
}

}  // namespace zep
