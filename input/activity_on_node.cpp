// Implements the activity-on-node input (see activity_on_node.h).
//
// Uses only services reached through the service root.
#include "input/activity_on_node.h"

#include <cstring>

#include "base/cache_prefetch.h"
#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "base/windowed_array.h"
#include "base/zep_exit.h"
#include "calendar/calendar_context.h"
#include "calendar/calendar_lookup.h"
#include "input/lag_text.h"
#include "input/link_lags.h"
#include "input/network_builder.h"
#include "input/network_reader.h"
#include "input/precedence_links.h"
#include "input/project_context.h"
#include "input/record_access.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;
constexpr int32_t kAllAligned = 40;
constexpr int32_t kAnchorWrongType = 41;
constexpr int32_t kAnchorTooLong = 42;
constexpr int32_t kLagsUsed = 62;
constexpr int32_t kOnlyMentioned = 93;
constexpr int32_t kLagCalendarIgnored = 201;
constexpr int32_t kOnlyMentionedWithTree = 226;
constexpr int32_t kNetworkCatalogue = 573;
constexpr int32_t kManyStartsAndEnds = 1;
constexpr int32_t kManyStarts = 2;
constexpr int32_t kManyEnds = 3;
constexpr int16_t kCharacterIds = 2;
constexpr int32_t kIdBytes = 8;
constexpr int32_t kAnchorTextLimit = 8;

void anchor_options_check(ProjectContext* c) {
  bool numeric = c->read_layout.activity_id_type == 1;
  if (numeric && c->options->aactivity_given) fatal(c, kCatalogue, kAnchorWrongType, {msg_text("NACTIVITY=")});
  if (!numeric && c->options->nactivity_given) fatal(c, kCatalogue, kAnchorWrongType, {msg_text("AACTIVITY=")});
  if (c->options->aactivity_given && c->read_layout.activity_key_length > kAnchorTextLimit)
    fatal(c, kCatalogue, kAnchorTooLong);
}

// ---- the default lag calendar ----

void lag_calendar_option_ignored(const char* option) {
  message_issue(kCatalogue, kLagCalendarIgnored, {msg_text_n(option, static_cast<int32_t>(std::strlen(option)))});
}

// Puts the id of the option that suits the calendar ids into the lookup id; true when there is
// one. The option that does not suit them is reported and cleared.
bool lag_calendar_option_take(ProjectContext* c, CalendarContext* calendars) {
  bool alagcal = !text_all_bytes_equal(BLANK, c->alagcal_value, kIdBytes);
  bool nlagcal = !is_missing(c->nlagcal_value);
  if (calendars->id_type == kCharacterIds) {
    if (nlagcal) {
      lag_calendar_option_ignored("NLAGCAL= ");
      c->nlagcal_value = MISSING_VALUE;
    }
    if (alagcal) std::memcpy(calendars->lookup_text, c->alagcal_value, kIdBytes);
    return alagcal;
  }
  if (alagcal) {
    lag_calendar_option_ignored("ALAGCAL= ");
    std::memset(c->alagcal_value, BLANK, kIdBytes);
  }
  if (nlagcal) calendars->lookup_number = c->nlagcal_value;
  return nlagcal;
}

void default_lag_calendar_settle(ProjectContext* c, CalendarContext* calendars) {
  bool lookup = false;
  if (c->lag_var_count > 0 || c->options->embedded_mode != 0) {
    // the interactive procedure takes the lag calendar options for the lags the user may add,
    // but notes nonstandard precedences only when the data gives links lags
    if (c->lag_var_count > 0) message_issue(kCatalogue, kLagsUsed);
    lookup = lag_calendar_option_take(c, calendars);
  }
  if (lookup) {
    const char* option = calendars->id_type == kCharacterIds ? "ALAGCAL=" : "NLAGCAL=";
    c->default_lag_calendar =
        calendar_lookup(calendars, {CalendarIdSource::OPTION, 0, option}, &c->default_lag_calendar_index);
    calendars->lookup_number = MISSING_VALUE;
    std::memset(calendars->lookup_text, BLANK, kIdBytes);
  } else if (calendars->calendar_list != nullptr) {
    c->default_lag_calendar = calendars->calendar_list->definition;
    c->default_lag_calendar_index = 0;
  } else {
    c->default_lag_calendar = nullptr;
    c->default_lag_calendar_index = -1;
  }
  c->reader.default_lag_calendar = c->default_lag_calendar;
  c->reader.default_lag_calendar_index = c->default_lag_calendar_index;
}

// ---- after the input ----

// The duration a successor has once the input is complete: one still missing becomes 0.
int32_t settled_duration(NetworkReader* reader, int32_t successor, double* duration) {
  const ActivityRecord* record = activity_at(reader->activities, successor, RECORD_READ);
  if (record == nullptr) return EXIT_INTERNAL;
  *duration = is_missing(record->duration) ? 0.0 : record->duration;
  return EXIT_OK;
}

// Settles the links of activity `a`: lags go to interval units and backward lags are noted.
// Sets *lags when one of them carries a lag. Only a finish-bound lag needs its successor's
// duration, so only then is the successor's record reached.
int32_t links_complete(NetworkReader* reader, int32_t first_link, bool* lags) {
  ProjectContext* c = reader->context;
  for (int32_t l = first_link; l != 0;) {
    PrecedenceLink* link = link_at(reader->links, l, RECORD_MODIFY);
    if (link == nullptr) return EXIT_INTERNAL;
    l = link->next_successor_link;
    if ((link->lag_flags & LAG_PRESENT) == 0) continue;
    *lags = true;
    LagSpec spec = link_lag(c, *link);
    spec.lag *= c->options->intper;
    if (link->lag_slot != 0 && link_set_lag(c, link, spec) != EXIT_OK) return EXIT_INTERNAL;
    double lag = spec.lag;
    bool finish_bound = (link->lag_flags & (LAG_SF | LAG_FF)) != 0;
    double successor_duration = 0.0;
    if (finish_bound) {
      int32_t rc = settled_duration(reader, link->successor, &successor_duration);
      if (rc != EXIT_OK) return rc;
    }
    if (lag < -c->tolerance || (finish_bound && lag < successor_duration - c->tolerance)) c->has_backward_lags = 1;
  }
  return EXIT_OK;
}

// Whether settling the links of another activity could change anything: with INTPER=1 every lag
// stays as it was read (a product with 1 is the number itself), and once a backward lag is
// noted the rest of the links can only note it again. In a network whose finish-bound lags are
// mostly shorter than their successors, that skips the loads of nearly every lagged link, its
// lag and its successor's record.
bool links_left_to_settle(const ProjectContext* c) { return c->options->intper != 1.0 || !c->has_backward_lags; }

// The start and end activities, counted while the activities are completed.
struct StartsAndEnds {
  int32_t starts;
  int32_t ends;
};

// Completes activity `a` and its links, and counts it among the start and end activities:
// the same pass over the records serves both (neither count changes here). It runs right after
// the activity's predecessors are counted, in the settling of the links (SettledActivityFn of
// precedence_links.h), so that the records are gone over once after the input. Only the links
// of an activity marked ACT_HAS_LAGS (as its links with a lag were made, successor_link) have
// anything to settle: the others are not reached, since the links of one activity lie far from
// those of the next in activity order.
int32_t activity_complete(NetworkReader* reader, int32_t a, ActivityRecord* activity, void* state) {
  ProjectContext* c = reader->context;
  auto* counts = static_cast<StartsAndEnds*>(state);
  if (activity->pending_predecessors == 0) ++counts->starts;
  if (activity->first_successor_link == 0) ++counts->ends;
  if (is_missing(activity->duration)) activity->duration = 0.0;
  if ((activity->flags & ACT_SEEN_IN_INPUT) == 0) c->read_layout.successor_only_seen = 1;
  if ((activity->flags & ACT_HAS_LAGS) == 0 || !links_left_to_settle(c)) return EXIT_OK;
  bool lags = false;
  int32_t rc = links_complete(reader, activity->first_successor_link, &lags);
  if (rc != EXIT_OK || !lags) return rc;
  activity = activity_at(reader->activities, a, RECORD_MODIFY);  // the successors moved the window
  if (activity == nullptr) return EXIT_INTERNAL;
  activity->flags |= ACT_HAS_LAGS;
  return EXIT_OK;
}

// ---- the builder ----

// Stores the link from the current activity to `successor`, with the lag the pending lag text
// gave (the reader's lag-given flag). A link with a lag marks the current activity ACT_HAS_LAGS
// at once, so that the completion after the input settles its links (input_complete).
int32_t successor_link(NetworkReader* reader, int32_t successor) {
  reader->current_successor = successor;
  if (!reader->make_links) return EXIT_OK;
  int32_t index = 0;
  int32_t rc = network_add_link(reader, &index);
  if (rc != EXIT_OK) return rc;
  if (!reader->lag_given && reader->after_link == nullptr) return EXIT_OK;
  PrecedenceLink* link = link_at(reader->links, index, RECORD_MODIFY);
  if (link == nullptr) return EXIT_INTERNAL;
  bool lagged = false;
  if (reader->lag_given) {
    link->lag_flags = reader->pending_lag->lag_flags;
    lagged = (link->lag_flags & LAG_PRESENT) != 0;
    if (reader->lags_present && link_set_lag(reader->context, link, reader->pending_lag->lag) != EXIT_OK)
      return EXIT_INTERNAL;
  }
  if (reader->after_link != nullptr) reader->after_link(reader, link);
  if (!lagged) return EXIT_OK;
  ActivityRecord* activity = activity_at(reader->activities, reader->current_activity, RECORD_MODIFY);
  if (activity == nullptr) return EXIT_INTERNAL;
  activity->flags |= ACT_HAS_LAGS;
  return EXIT_OK;
}

int32_t successor_take(NetworkReader* reader, int32_t i) {
  if (!reader->successor_key(reader, i)) return EXIT_OK;
  if (i <= reader->lag_var_count) reader_parse_lag(reader);
  bool added = false;
  int32_t successor = 0;
  int32_t rc = builder_activity_by_name(reader, &successor, &added);
  return rc != EXIT_OK ? rc : successor_link(reader, successor);
}

// Without a PROJECT variable (whose lookup comes between the activity's and the successors'),
// the successors of an observation are looked up right after its activity, before the
// activity's own record is reached: that record was mostly created many observations before,
// when a successor named it, and its load, started as soon as the activity is found, then
// overlaps the successors' lookups instead of holding the observation up. The numbering
// (network_builder.h, invariant (1)) and the messages stay as they were: the lookups give none,
// and the lag texts are still read after the observation is applied, in successor order.
constexpr int32_t kEarlyLookups = 8;  // successor variables looked up early at most

struct EarlySuccessors {
  int32_t activity[kEarlyLookups + 1];  // by successor variable (1-based); 0 when its id is missing
};

bool looks_up_early(const NetworkReader* reader) {
  return reader->successor_id != nullptr && reader->successor_lag != nullptr && reader->parent_key == nullptr &&
         reader->successor_var_count <= kEarlyLookups;
}

// The lines of the current activity's base block (a hint: it never moves the window).
void prefetch_current_activity(const NetworkReader* reader) {
  const auto* bytes =
      static_cast<const uint8_t*>(windowed_array_in_window(reader->activities, reader->current_activity));
  if (bytes == nullptr) return;
  for (int32_t offset = 0; offset < ACT_BASE_BLOCK_SIZE; offset += 64) prefetch_line(bytes + offset);
  prefetch_line(bytes + ACT_BASE_BLOCK_SIZE - 1);
}

int32_t successors_look_up(NetworkReader* reader, EarlySuccessors* early) {
  for (int32_t i = 1; i <= reader->successor_var_count; ++i) {
    early->activity[i] = 0;
    if (!reader->successor_id(reader, i)) continue;
    bool added = false;
    int32_t rc = builder_activity_by_name(reader, &early->activity[i], &added);
    if (rc != EXIT_OK) return rc;
  }
  return EXIT_OK;
}

// Successor variable i, looked up early as `successor` (0: its id is missing), with its lag
// text, which the early lookups left alone.
int32_t early_successor_take(NetworkReader* reader, int32_t i, int32_t successor) {
  if (successor == 0) return EXIT_OK;
  reader->successor_lag(reader, i);
  if (i <= reader->lag_var_count) reader_parse_lag(reader);
  return successor_link(reader, successor);
}

// One observation whose activity key is in the key buffer.
int32_t observation_build(NetworkReader* reader) {
  bool early = looks_up_early(reader);
  EarlySuccessors successors{};
  int32_t rc = builder_find_activity(reader);
  if (rc == EXIT_OK && early) {
    prefetch_current_activity(reader);
    rc = successors_look_up(reader, &successors);
  }
  if (rc == EXIT_OK) rc = builder_settle_activity(reader);
  if (rc == EXIT_OK) rc = builder_take_parent(reader);
  if (rc != EXIT_OK) return rc;
  ActivityRecord* activity = activity_at(reader->activities, reader->current_activity, RECORD_MODIFY);
  if (activity == nullptr) return EXIT_INTERNAL;
  reader->current_activity_record = activity;
  reader->finish_observation(reader, activity);
  if (reader->callback_status != 0) return reader->callback_status;
  for (int32_t i = 1; i <= reader->successor_var_count; ++i) {
    rc = early ? early_successor_take(reader, i, successors.activity[i]) : successor_take(reader, i);
    if (rc != EXIT_OK) return rc;
  }
  return EXIT_OK;
}

}  // namespace

int32_t network_build_from_successors(NetworkReader* reader, SettledActivityFn then, void* state) {
  reader->status = 0;
  reader->callback_status = 0;
  // The successors of an observation lie anywhere among the records, the predecessor is the
  // record at hand: a network read from scratch leaves the successor side of its links to one
  // pass at the end (precedence_links.h, invariant (1)).
  if (windowed_array_count(reader->links) == 0) reader->deferred_links_from = 1;
  int32_t rc = EXIT_OK;
  while (rc == EXIT_OK && reader->read_observation(reader)) {
    if (!reader->activity_key(reader)) continue;  // the slot has reported it
    rc = observation_build(reader);
  }
  // the activities of a network read with a fault are not completed
  bool complete = rc == EXIT_OK && reader->status == EXIT_OK;
  int32_t settled = network_settle_successor_side(reader, complete ? then : nullptr, state);
  if (rc != EXIT_OK) return rc;
  return settled != EXIT_OK ? settled : reader->status;
}

void network_report_start_end(int32_t starts, int32_t ends) {
  if (starts > 1 && ends > 1) {
    message_issue(kNetworkCatalogue, kManyStartsAndEnds, {msg_text("start and end activities")});
  } else if (starts > 1) {
    message_issue(kNetworkCatalogue, kManyStarts, {msg_text("start activities")});
  } else if (ends > 1) {
    message_issue(kNetworkCatalogue, kManyEnds, {msg_text("end activities")});
  }
}

void network_read_activity_on_node(ProjectContext* context, CalendarContext* calendars) {
  NetworkReader* reader = &context->reader;
  PendingLag& pending = context->read_layout.pending_lag;
  if (context->lag_var_count > 0) {
    pending.text = static_cast<char*>(
        host_pool_allocate(context->work_pool, pending.text_length, QOR_ALLOC_MAY_FAIL | QOR_ALLOC_ZERO));
    if (pending.text == nullptr) {
      host_memory_report_failure(0);
      zep_exit(context, EXIT_NO_MEMORY);
    }
  }
  anchor_options_check(context);
  default_lag_calendar_settle(context, calendars);
  reader->observation_number = 0;
  StartsAndEnds counts{0, 0};
  int32_t rc = network_build_from_successors(reader, activity_complete, &counts);
  if (rc != EXIT_OK) zep_exit(context, rc);
  if (context->read_layout.successor_only_seen) {
    message_issue(kCatalogue, context->project_var_count > 0 ? kOnlyMentionedWithTree : kOnlyMentioned);
  }
  if (context->aligndate_var_count > 0 && context->read_layout.all_obs_aligned) message_issue(kCatalogue, kAllAligned);
  network_report_start_end(counts.starts, counts.ends);
}

}  // namespace zep
