// Implements the whole-input runs of the tests (see network_run.h).
#include "tests/input/network_run.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "base/exit_codes.h"
#include "base/paged_record_store.h"
#include "base/spill_file.h"
#include "base/zep_exit.h"
#include "engine/network_checks.h"
#include "input/link_lags.h"
#include "input/network_input.h"
#include "input/pass_records.h"
#include "input/record_access.h"
#include "input/run_options_edit.h"
#include "zep/work_storage.h"
#include "zep/zep_driver.h"

namespace zep::test {
namespace {

// The state of one run_network call, reached through g_running by network_entry, which the host
// calls without arguments. Each inner vector of lists backs a pointer held by the context; growing
// the outer vector moves the inner vectors without moving their storage, so those pointers stay
// valid until the run ends.
struct Running {
  NetworkRun* run;
  TableDataSet* table;
  std::vector<std::vector<int32_t>> lists;  // variable lists handed to the context
  std::vector<std::string> names;
};
// Set by run_network only around host.run and reset to null afterwards; list_of, network_entry and
// snapshot_take dereference it without checking.
Running* g_running = nullptr;

// Turns variable names into the table's variable numbers and keeps the list alive in g_running. An
// empty name is skipped, so "" means no variable: {""} gives a null pointer and a count of 0,
// while {"ACT"} gives one number.
int32_t* list_of(const std::vector<std::string>& names, int32_t* count) {
  std::vector<int32_t> numbers;
  for (const std::string& name : names) {
    if (name.empty()) continue;
    int32_t number = g_running->table->variable(name);
    // The table answers 0 for a name it does not have, and such a name ends the run by throwing.
    if (number == 0) throw std::invalid_argument("no column " + name);
    numbers.push_back(number);
  }
  *count = static_cast<int32_t>(numbers.size());
  g_running->lists.push_back(numbers);
  return g_running->lists.back().empty() ? nullptr : g_running->lists.back().data();
}

// What the statement binding would leave in the context for these variables.
void variables_bind(ProjectContext* c, const NetworkRun& run) {
  c->data_ds = g_running->table->handle();
  c->activity_vars = list_of({run.activity}, &c->activity_var_count);
  c->successor_vars = list_of(run.successors, &c->successor_var_count);
  c->lag_vars = list_of(run.lags, &c->lag_var_count);
  c->duration_vars = list_of({run.duration}, &c->duration_var_count);
  c->project_vars = list_of({run.project}, &c->project_var_count);
  c->tailnode_vars = list_of({run.tail}, &c->tailnode_var_count);
  c->headnode_vars = list_of({run.head}, &c->headnode_var_count);
  // Arc form needs exactly one TAILNODE variable, exactly one HEADNODE variable and no SUCCESSOR
  // variables; node_run names no tail or head, so its runs are in node form.
  c->arc_form = c->tailnode_var_count == 1 && c->headnode_var_count == 1 && c->successor_var_count == 0 ? 1 : 0;
  c->node_form = c->arc_form ? 0 : 1;
  c->lags_present = c->lag_var_count > 0 ? 1 : 0;
  // This is set before network_entry calls run.configure, so a configure step that sets INTPER=
  // replaces this 1.0.
  zep::run_options_edit(*c).intper = 1.0;
  if (!run.calid.empty()) c->calendar.data_id_var = g_running->table->variable(run.calid);
}

// A compare code of -7 marks a numeric key, whose 8 bytes are read as a double and printed with
// %g, so 20.0 becomes "20". Any other key is text with its trailing blanks cut off; an all-blank
// key gives "", because npos + 1 wraps to 0.
std::string key_text(const uint8_t* key, int32_t compare, int32_t length) {
  if (compare == -7) {
    double number = 0;
    std::memcpy(&number, key, sizeof number);
    char text[32];
    std::snprintf(text, sizeof text, "%g", number);
    return text;
  }
  std::string text(reinterpret_cast<const char*>(key), static_cast<size_t>(length));
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string name_at(PagedRecordStore* store, int32_t number, int32_t compare, int32_t length) {
  uint8_t* record = nullptr;
  // A record the store cannot fetch is named "?", so the snapshot is still taken.
  if (paged_store_fetch(store, number, 1, &record) != 0) return "?";
  return key_text(record + NAME_KEY_OFFSET, compare, length);
}

ActivityView activity_view(ProjectContext* c, int32_t a, const std::vector<std::string>& names) {
  // elements added after the input (companions of summaries) have no names
  auto name_of = [&names](int32_t i) {
    return static_cast<size_t>(i) < names.size() ? names[static_cast<size_t>(i)] : "#" + std::to_string(i);
  };
  ActivityRecord record = activity_load(c, a);  // the blocks the records do not hold read as zero
  ActivityView view{name_of(a),
                    record.duration,
                    record.duration_given,
                    record.flags,
                    record.calendar_index,
                    record.pending_predecessors,
                    record.successor_count,
                    record.tree_block.parent != 0 ? name_of(record.tree_block.parent) : "",
                    record.tree_block.child_count,
                    {},
                    {}};
  // Link number 0 ends a chain. The lag and its calendar are read only when the link's LAG_PRESENT
  // bit is set; otherwise both read as 0.
  for (int32_t l = record.first_successor_link; l != 0;) {
    PrecedenceLink link = *link_at(c->links, l, RECORD_READ);
    view.successors.push_back({name_of(link.successor), link.lag_flags,
                               (link.lag_flags & LAG_PRESENT) != 0 ? link_lag(c, link).lag : 0.0,
                               (link.lag_flags & LAG_PRESENT) != 0 ? link_lag(c, link).calendar_index : 0});
    l = link.next_successor_link;
  }
  for (int32_t l = record.first_predecessor_link; l != 0;) {
    PrecedenceLink link = *link_at(c->links, l, RECORD_READ);
    view.predecessors.push_back(name_of(link.predecessor));
    l = link.next_predecessor_link;
  }
  return view;
}

// Only this sets snapshot_taken, so a run that leaves through zep_exit before this point keeps it
// false.
void snapshot_take(ProjectContext* c) {
  NetworkRun& run = *g_running->run;
  run.activities = network_activities(c, g_running->names);
  run.anchor_index = c->anchor_index;
  run.has_backward_lags = c->has_backward_lags;
  run.fractional_durations = c->fractional_durations;
  run.snapshot_taken = true;
}

// The options from configure are in place before work_storage_create and network_read_input run.
// The names are read before network_finish_input and network_close_name_stores, because
// network_names needs the name stores open.
void network_entry() {
  NetworkRun& run = *g_running->run;
  ProjectContext* c = project_context_create();
  variables_bind(c, run);
  if (run.configure) run.configure(c);
  work_storage_create(c);
  network_read_input(c);
  // Pages are sized by the node-name store in arc form and by the activity-name store otherwise;
  // the reported figure counts the records of every slot.
  const PagedRecordStore& sizing_store = c->arc_form ? c->node_names : c->activity_names;
  run.records_per_page = sizing_store.records_per_page * sizing_store.slot_count;
  g_running->names = network_names(c);
  if (run.after_input) {
    int32_t rc = run.after_input(c);
    // A nonzero code from the step ends the run here through zep_exit, so no snapshot is taken.
    if (rc != EXIT_OK) zep_exit(c, rc);
  } else {
    network_finish_input(c);
    network_close_name_stores(c);
  }
  snapshot_take(c);
  c->run_state = RUN_DONE;
  zep_exit(c, EXIT_OK);
}

}  // namespace

std::vector<std::string> network_names(ProjectContext* c) {
  NetworkReader& r = c->reader;
  // Index 0 holds "", so names[a] is the name of activity a.
  std::vector<std::string> names(1, "");
  for (int32_t a = 1; a <= c->activity_count; ++a) {
    if (c->activity_var_count > 0) {
      names.push_back(name_at(r.activity_names, a, r.activity_key_compare, r.activity_key_length));
      continue;
    }
    // Without activity ids, an activity is named by its two node numbers in the node table, joined
    // as "tail-head".
    const auto* nodes = static_cast<const int32_t*>(windowed_array_get(c->node_table, a, WA_READ));
    names.push_back(name_at(r.node_names, nodes[0], r.node_key_compare, r.node_key_length) + "-" +
                    name_at(r.node_names, nodes[1], r.node_key_compare, r.node_key_length));
  }
  return names;
}

std::vector<ActivityView> network_activities(ProjectContext* c, const std::vector<std::string>& names) {
  std::vector<ActivityView> views;
  for (int32_t a = 1; a <= c->activity_count; ++a) views.push_back(activity_view(c, a, names));
  return views;
}

std::vector<std::string> NetworkRun::names() const {
  std::vector<std::string> all;
  for (const ActivityView& a : activities) all.push_back(a.name);
  return all;
}

// This is a linear search that returns the first activity with the name, and it throws when no
// activity has the name.
const ActivityView& NetworkRun::operator[](const std::string& name) const {
  for (const ActivityView& a : activities) {
    if (a.name == name) return a;
  }
  throw std::out_of_range("no activity " + name);
}

void run_network(qor::test::FakeHost& host, NetworkRun& run) {
  TableDataSet table(run.columns, run.rows);
  table.read_error_at_row = run.read_error_at_row;
  table.count_known = run.count_known;
  table.serve(host);
  int64_t memory = run.memory;
  // The available figure and the free figure are both run.memory, so a small figure limits every
  // pool the input asks about.
  host.hooks.host_memory_available = [memory](MemoryPool*) { return memory; };
  host.hooks.host_memory_free = [memory]() { return memory; };
  Running running{&run, &table, {}, {}};
  g_running = &running;
  // a run here skips the procedure's start, which forgets a spill failure of the run before
  spill_failure_clear();
  run.code = host.run(&network_entry);
  g_running = nullptr;
  // The status is taken after the run ends, so it holds what zep_exit left in the macro.
  run.status = host.macro("_QXZEP_");
}

std::vector<std::string> messages_of(const qor::test::FakeHost& host, int32_t catalogue, int32_t number) {
  std::vector<std::string> found;
  for (const qor::test::RecordedMessage& m : host.messages) {
    if (m.catalogue != catalogue || m.number != number) continue;
    std::string joined;
    // Arguments are joined with "|", so {"1", "1e+200"} becomes "1|1e+200", and a message without
    // arguments gives "".
    for (size_t k = 0; k < m.args.size(); ++k) joined += (k == 0 ? "" : "|") + m.args[k];
    found.push_back(joined);
  }
  return found;
}

std::vector<std::string> successor_names(const ActivityView& activity) {
  std::vector<std::string> names;
  for (const LinkView& link : activity.successors) names.push_back(link.successor);
  return names;
}

}  // namespace zep::test
