// Implements the interactive requirement steps (see requirement_edits.h).
//
// The kinds are settled by the input's own rule (requirements_settle_kinds), so that an edited
// activity is scheduled exactly as it would be had it been read with these values.
#include "interactive/core/requirement_edits.h"

#include <algorithm>

#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "input/activity_record.h"
#include "input/activity_report.h"
#include "input/carried_vars.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/requirements.h"
#include "interactive/core/zq_exit.h"

namespace zq {
namespace {

using zep::ActivityRecord;
using zep::is_missing;

void summary_requirements_clear(zep::ProjectContext* c, ActivityRecord* a) {
  a->effective_duration = zep::MISSING_VALUE;
  a->flags &= ~zep::ACT_REQ_SCHEDULES;
  for (int32_t n = a->ressched_block.requested; n > 0;) {
    zep::RequirementNode* node = zep::requirement_fetch(c, n, zep::RECORD_MODIFY);
    zep::RequirementSchedule* s = zep::requirement_schedule(node);
    s->duration = zep::MISSING_VALUE;
    s->kind &= ~zep::REQ_DRIVEN;
    n = node->next;
  }
}

// The network input's line that lists an activity by its character id.
constexpr int32_t kNetworkCatalogue = 573;
constexpr int32_t kListedById = 20;

// An input activity left without a duration is listed in the log as the input lists such
// activities; activities the document added have no input name. The input closes its name
// store once the network is read (unless the writers still need it), so the name comes from
// the carried activity id, which holds the same text; an id that is not carried (a numeric
// one) is named from the store while the store is open, and not at all once it is closed.
void missing_duration_report(zep::ProjectContext* c, int32_t index, const ActivityRecord* a) {
  if (c->options->suppressobswarn || c->start_finish_vars != 0 || index > c->reader.names_added) return;
  const zep::CarriedCounts& counts = c->carried_counts;
  if (counts.carried_activity_slot > 0) {
    const char* id = reinterpret_cast<const char*>(a) + counts.carried_activity_offset;
    int32_t length = c->carried_layout[counts.carried_activity_slot - 1].length;
    QorMessageArg name = zep::msg_text_n(id, zep::text_trimmed_length(id, length));
    host_message_issue(kNetworkCatalogue, kListedById, 1, &name);
    return;
  }
  if (c->activity_names.records_per_page == 0) return;
  int32_t rc = zep::network_report_activity(&c->reader, index, 0, zep::REPORT_LISTED);
  if (rc != zep::EXIT_OK) zq_exit(c, rc);
}

}  // namespace

void activity_fix_durations(zep::ProjectContext* c, int32_t index, ActivityRecord* a) {
  if ((a->flags & zep::ACT_SUMMARY) != 0 && c->req_schedules) {
    summary_requirements_clear(c, a);
    return;
  }
  if (is_missing(a->duration_given)) {
    missing_duration_report(c, index, a);
    a->duration = is_missing(a->effective_duration) ? 0.0 : a->effective_duration;
    if (c->start_finish_vars == 0) a->duration_given = a->duration / c->unit_length;
  }
  a->effective_duration =
      is_missing(a->effective_duration) ? a->duration : std::max(a->effective_duration, a->duration);
  if (c->req_schedules) zep::requirements_settle_kinds(c, a, true);
}

void requirement_list_release(zep::ProjectContext* c, int32_t head) {
  for (int32_t n = head; n > 0;) {
    zep::RequirementNode* node = zep::requirement_fetch(c, n, zep::RECORD_MODIFY);
    int32_t next = node->next;
    node->amount = 0;
    node->resource = 0;
    if (c->req_schedules) *zep::requirement_schedule(node) = zep::RequirementSchedule{};
    node->next = c->req_free_list;
    c->req_free_list = n;
    n = next;
  }
}

}  // namespace zq
