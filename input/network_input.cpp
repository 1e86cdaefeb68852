// Implements the activity input of a run (see network_input.h).
//
// Uses only services reached through the service root.
#include "input/network_input.h"

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "base/zep_exit.h"
#include "input/activity_on_arc.h"
#include "input/activity_on_node.h"
#include "input/activity_record.h"
#include "input/name_stores.h"
#include "input/network_reader.h"
#include "input/observation_copies.h"
#include "input/observation_reader.h"
#include "input/project_context.h"
#include "input/read_layout.h"
#include "input/record_access.h"
#include "input/requirements.h"

namespace zep {
namespace {

// Catalogue 224: message 63 is handed to the reader for unreadable lag text, and 207 says that
// observation warnings were suppressed.
constexpr int32_t kCatalogue = 224;
constexpr int32_t kBadLagMessage = 63;
constexpr int32_t kWarningsSuppressed = 207;

void reader_fill_node_form(ProjectContext* c, NetworkReader* r) {
  r->successor_key = reader_successor_key;
  r->successor_id = reader_successor_id;
  r->successor_lag = reader_successor_lag;
  r->successor_var_count = c->successor_var_count;
  r->lag_var_count = c->lag_var_count;
  // The reader shares the read layout's pending lag rather than holding its own copy.
  r->pending_lag = &c->read_layout.pending_lag;
  r->lags_present = c->lags_present;
  r->lag_message_catalogue = kCatalogue;
  r->lag_message = kBadLagMessage;
}

void reader_fill_arc_form(ProjectContext* c, NetworkReader* r) {
  r->tail_node_key = reader_tail_node_key;
  r->head_node_key = reader_head_node_key;
  r->tailnode_var_count = c->tailnode_var_count;
  r->headnode_var_count = c->headnode_var_count;
}

void reader_fill_key_layouts(ProjectContext* c, NetworkReader* r) {
  const ReadLayout& layout = c->read_layout;
  r->activity_names = &c->activity_names;
  // Copies of buffer pointers made by name_stores_create, so this must run after it; the stores
  // themselves are reached through the context by address.
  r->activity_key_buffer = layout.activity_key_buffer;
  r->activity_key_compare = layout.activity_key_compare;
  r->activity_key_length = layout.activity_key_length;
  r->node_names = &c->node_names;
  r->node_key_buffer = layout.node_key_buffer;
  r->node_key_compare = layout.node_key_compare;
  r->node_key_length = layout.node_key_length;
}

void reader_fill(ProjectContext* c) {
  NetworkReader* r = &c->reader;
  *r = NetworkReader{};
  r->read_observation = reader_read_observation;
  if (c->activity_var_count > 0) {
    r->activity_var_count = c->activity_var_count;
    r->activity_key = reader_activity_key;
  }
  if (c->project_var_count > 0) {
    r->project_var_count = c->project_var_count;
    r->tree_block = c->activity_layout.act_tree_block;
    r->parent_key = reader_parent_key;
  }
  if (c->arc_form) {
    reader_fill_arc_form(c, r);
  } else {
    reader_fill_node_form(c, r);
  }
  r->finish_observation = reader_finish_observation;
  r->init_activity = activity_record_init;
  r->repeated_activity = reader_repeated_activity;
  r->context = c;
  r->data_ds = c->data_ds;
  r->activities = c->activities;
  r->links = c->links;
  r->activity_index = c->activity_index;
  r->node_table = c->node_table;
  r->node_form = c->node_form;
  r->arc_form = c->arc_form;
  r->make_links = 1;
  r->warnings_on = c->options->suppressobswarn ? 0 : 1;
  r->calendar_context = &c->calendar;
  r->keep_predecessor_lists = c->pred_list_layout.keep_predecessor_lists != 0 ? 1 : 0;
  r->predecessor_list_field = c->pred_list_layout.predecessor_list_field;
  r->link_predecessor_field = c->pred_list_layout.link_predecessor_field;
  // -1 matches no activity number, 0 included, so nothing counts as listed by the cycle report
  // yet.
  r->last_reported = -1;
  reader_fill_key_layouts(c, r);
}

// Element 0 of both arrays is reserved: index 0 means "none" in every list field.
void first_elements_reserve(ProjectContext* c) {
  // Appending element 0 to both arrays makes index 0 usable as "none"; activity_count is then
  // reset, since that element is not an activity.
  if (windowed_array_append(c->activities, RECORD_MODIFY) == nullptr ||
      windowed_array_append(c->links, RECORD_MODIFY) == nullptr) {
    zep_exit(c, EXIT_INTERNAL);
  }
  c->activity_count = 0;
}

}  // namespace

void network_read_input(ProjectContext* context) {
  if (context->resource_count > 0) requirement_store_create(context);
  // Each step needs the one before: the layout sizes the name keys, the name stores create the key
  // buffers that reader_fill copies, and element 0 must be reserved before the builder appends the
  // first activity.
  read_layout_build(context);
  name_stores_create(context);
  reader_fill(context);
  first_elements_reserve(context);
  observation_copies_start(context);
  if (context->arc_form) {
    network_read_activity_on_arc(context, &context->calendar);
  } else {
    network_read_activity_on_node(context, &context->calendar);
  }
  // Either a warning from an observation or an unreadable lag counts as a suppressed warning.
  bool warned = context->read_layout.obs_warning_seen || context->reader.bad_lag_seen;
  if (context->options->suppressobswarn && warned) message_issue(kCatalogue, kWarningsSuppressed);
  context->activity_record_count = context->activity_count;
  // Only the read layout is released here; the name stores stay open after the input.
  read_layout_release(context);
}

}  // namespace zep
