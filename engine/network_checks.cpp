// Implements the post-input pass over a network (see network_checks.h).
//
// Uses only services reached through the service root.
#include "engine/network_checks.h"

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "base/paged_record_store.h"
#include "base/short_decimal.h"
#include "base/zep_exit.h"
#include "engine/critical_path_pass.h"
#include "engine/network_order.h"
#include "input/activity_report.h"
#include "input/network_reader.h"
#include "input/precedence_links.h"
#include "input/project_context.h"
#include "input/project_tree.h"
#include "input/record_access.h"
#include "input/requirements.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;
constexpr int32_t kDurationsMissingQuiet = 65;
constexpr int32_t kFinishLinksIntoSummariesQuiet = 66;
constexpr int32_t kFinishLinksIntoSummaries = 67;
constexpr int32_t kSummaryRequirementDurations = 70;
constexpr int32_t kDurationsMissing = 222;
constexpr int32_t kOnlyMentionedArcs = 243;
constexpr int32_t kDurationsMissingWithBounds = 246;
// The same two as 222 and 65 where durations may come from resource-driven work.
constexpr int32_t kWorkDurationsMissing = 350;
constexpr int32_t kWorkDurationsMissingQuiet = 351;

// ---- links into summaries ----

// The start-to-finish and finish-to-finish links into summary activities: met (also in
// interactive mode, where they stay) and removed (batch mode), chained in the order met.
struct RemovedLinks {
  bool met;
  int32_t first;
  int32_t last;
};

int32_t removed_chain(NetworkReader* reader, RemovedLinks* removed, int32_t link) {
  if (removed->last != 0) {
    PrecedenceLink* last = link_at(reader->links, removed->last, RECORD_MODIFY);
    if (last == nullptr) return EXIT_INTERNAL;
    last->next_successor_link = link;
  } else {
    removed->first = link;
  }
  removed->last = link;
  return EXIT_OK;
}

int32_t into_summary(NetworkReader* reader, int32_t successor, bool* summary) {
  const ActivityRecord* record = activity_at(reader->activities, successor, RECORD_READ);
  if (record == nullptr) return EXIT_INTERNAL;
  *summary = record->tree_block.child_count != 0;
  return EXIT_OK;
}

// Walks the successor list of `a`, removing its finish links into summaries; clears
// ACT_HAS_LAGS when no link with a lag remains.
int32_t summary_links_remove_from(ProjectContext* c, int32_t a, RemovedLinks* removed) {
  NetworkReader* reader = &c->reader;
  const ActivityRecord* record = activity_at(reader->activities, a, RECORD_READ);
  if (record == nullptr) return EXIT_INTERNAL;
  if ((record->flags & ACT_HAS_LAGS) == 0) return EXIT_OK;
  bool lags_remain = false;
  int32_t previous = 0;
  int32_t rc = EXIT_OK;
  for (int32_t l = record->first_successor_link; rc == EXIT_OK && l != 0;) {
    const PrecedenceLink* link = link_at(reader->links, l, RECORD_READ);
    if (link == nullptr) return EXIT_INTERNAL;
    int32_t next = link->next_successor_link;
    int32_t flags = link->lag_flags;
    bool summary = false;
    rc = into_summary(reader, link->successor, &summary);
    if (rc == EXIT_OK && (flags & (LAG_SF | LAG_FF)) != 0 && summary) {
      removed->met = true;
      if (c->options->embedded_mode == 0) {
        rc = network_unlink(reader, a, previous, l);
        if (rc == EXIT_OK) rc = removed_chain(reader, removed, l);
        l = next;
        continue;
      }
    }
    if ((flags & LAG_PRESENT) != 0) lags_remain = true;
    previous = l;
    l = next;
  }
  if (rc != EXIT_OK || lags_remain) return rc;
  ActivityRecord* changed = activity_at(reader->activities, a, RECORD_MODIFY);
  if (changed == nullptr) return EXIT_INTERNAL;
  changed->flags &= ~ACT_HAS_LAGS;
  return EXIT_OK;
}

int32_t removed_links_report(ProjectContext* c, const RemovedLinks& removed) {
  if (!removed.met) return EXIT_OK;
  if (c->options->suppressobswarn || c->options->embedded_mode != 0) {
    message_issue(kCatalogue, kFinishLinksIntoSummariesQuiet);
    return EXIT_OK;
  }
  message_issue(kCatalogue, kFinishLinksIntoSummaries);
  NetworkReader* reader = &c->reader;
  for (int32_t l = removed.first; l != 0;) {
    const PrecedenceLink* link = link_at(reader->links, l, RECORD_READ);
    if (link == nullptr) return EXIT_INTERNAL;
    int32_t successor = link->successor;
    l = link->next_successor_link;
    int32_t rc = network_report_activity(reader, successor, 0, REPORT_LISTED);
    if (rc != EXIT_OK) return rc;
  }
  return EXIT_OK;
}

// ---- one activity ----

void tree_flags_set(ProjectContext* c, int32_t a, ActivityRecord* record) {
  const ProjectTreeBlock& tree = record->tree_block;
  if (tree.child_count != 0) {
    record->flags |= ACT_SUMMARY;
    if (tree.child_count > c->tree_max_children) c->tree_max_children = tree.child_count;
  }
  if (tree.parent != 0) {
    record->flags |= ACT_HAS_PARENT;
  } else if (c->tree_root == 0) {
    c->tree_root = a;
  }
  if ((record->flags & ACT_SEEN_IN_INPUT) == 0) c->read_layout.successor_only_seen = 1;
}

// What the pass has met so far.
struct ClassifyState {
  bool announced;        // a missing duration was met (and announced)
  bool summary_cleared;  // a summary's requirements lost their durations
  OrderCopies* copies;   // the order check's copies, taken of each classified record; or null
};

// A missing duration becomes the resource-driven one when there is one, else 0; the first one
// met in the pass is announced once. The duration it keeps as given, which OUT= writes, is the
// quotient of work and rate without the rounding of the division (0.3 / 0.1 is 3, not
// 2.9999999999999996).
bool duration_settle(ProjectContext* c, ActivityRecord* record, bool* announced) {
  bool bounds = c->start_finish_vars != 0;
  if (!*announced) {
    *announced = true;
    int32_t message = bounds ? kDurationsMissingWithBounds
                      : c->options->suppressobswarn
                          ? (c->work_driven ? kWorkDurationsMissingQuiet : kDurationsMissingQuiet)
                      : c->work_driven ? kWorkDurationsMissing
                                       : kDurationsMissing;
    message_issue(kCatalogue, message);
  }
  double duration = is_missing(record->effective_duration) ? 0.0 : record->effective_duration;
  record->duration = duration;
  if (!bounds) record->duration_given = short_decimal_of_product(duration);
  return !c->options->suppressobswarn && !bounds;
}

// The requirements of an activity imply requirements on the auxiliaries of their resources.
void auxiliaries_add(ProjectContext* c, ActivityRecord* record) {
  if (c->res_auxiliaries && record->ressched_block.requested != -1)
    requirements_apply_auxiliary(c, record, true, nullptr);
}

int32_t activity_classify(ProjectContext* c, int32_t a, ClassifyState* state) {
  NetworkReader* reader = &c->reader;
  ActivityRecord* record = activity_at(reader->activities, a, RECORD_MODIFY);
  if (record == nullptr) return EXIT_INTERNAL;
  auxiliaries_add(c, record);
  if (c->project_var_count > 0) tree_flags_set(c, a, record);
  if (record->pending_predecessors == 0) record->flags |= ACT_NO_PREDECESSORS;
  if (record->first_successor_link == 0) record->flags |= ACT_NO_SUCCESSORS;
  if (state->copies != nullptr) order_copies_take(state->copies, a, *record);
  if ((record->flags & ACT_SUMMARY) != 0) {
    if (c->req_schedules && requirements_summary_clear(c, record)) state->summary_cleared = true;
    return EXIT_OK;
  }
  bool listed = false;
  if (is_missing(record->duration_given)) {
    listed = duration_settle(c, record, &state->announced) && a <= reader->names_added;
  }
  bool larger = !is_missing(record->effective_duration) && record->effective_duration > record->duration;
  if (!larger) record->effective_duration = record->duration;
  if (c->req_schedules) requirements_settle_kinds(c, record, state->announced);
  return listed ? network_report_activity(reader, a, 0, REPORT_LISTED) : EXIT_OK;
}

// ---- closing the name stores ----

void store_close(ProjectContext* c, PagedRecordStore* store) {
  if (paged_store_close(store) != 0) zep_exit(c, EXIT_IO);
}

}  // namespace

// The stores stay open only when later steps still need names: the writers (those of parents,
// or of the activities that ADDALLACT adds), and the progress update, the combined calendars
// and the resource-constrained schedule, whose messages name the activities they are about.
// Those messages fetch a name by its activity's number, so a batch run kept open for them alone
// gives the key tables back (16 MB at 10^6 activities); the interactive procedure keeps them.
void network_close_name_stores(ProjectContext* c) {
  if (c->project_var_count > 0 || c->addallact) return;
  if (c->progress_mode || c->options->rescalintersect || c->resource_scheduling) {
    if (c->options->embedded_mode != 0) return;
    if (c->activity_var_count > 0) paged_store_release_keys(&c->activity_names);
    if (c->arc_form) paged_store_release_keys(&c->node_names);
    return;
  }
  if (c->activity_var_count > 0) store_close(c, &c->activity_names);
  if (!c->arc_form) return;
  store_close(c, &c->node_names);
  c->reader.node_table = nullptr;
  if (c->node_table != nullptr && windowed_array_destroy(&c->node_table) == EXIT_IO) zep_exit(c, EXIT_IO);
}

void network_classify_activities(ProjectContext* c, OrderCopies* copies) {
  c->tree_root = 0;
  c->tree_max_children = 0;
  RemovedLinks removed{false, 0, 0};
  int32_t rc = EXIT_OK;
  if (c->project_var_count > 0) {
    for (int32_t a = 1; rc == EXIT_OK && a <= c->activity_count; ++a) rc = summary_links_remove_from(c, a, &removed);
  }
  ClassifyState state{false, false, copies != nullptr && copies->answers ? copies : nullptr};
  for (int32_t a = 1; rc == EXIT_OK && a <= c->activity_count; ++a) rc = activity_classify(c, a, &state);
  if (rc == EXIT_OK) rc = removed_links_report(c, removed);
  if (rc != EXIT_OK) zep_exit(c, rc);
  if (state.summary_cleared) message_issue(kCatalogue, kSummaryRequirementDurations);
  if (c->arc_form && c->read_layout.successor_only_seen) message_issue(kCatalogue, kOnlyMentionedArcs);
}

// When the structural pass is only the order check, the classification takes the check's copies
// as it goes, so that the records are gone over once for both.
void network_finish_input(ProjectContext* context) {
  OrderCopies copies;
  if (structural_pass_only_orders(context)) order_copies_reserve(&copies, context->activity_count);
  network_classify_activities(context, &copies);
  if (context->project_var_count > 0) project_tree_finish(context, true);
  if (context->addallact && !context->read_layout.successor_only_seen && !context->read_layout.root_added) {
    context->addallact = 0;  // nothing to add
  }
  schedule_structural_pass(context, &copies);
}

}  // namespace zep
