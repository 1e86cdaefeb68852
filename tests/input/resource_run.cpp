// Implements the resource-input runs of the tests (see resource_run.h).
#include "tests/input/resource_run.h"

#include <fstream>
#include <stdexcept>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "base/zep_exit.h"
#include "engine/network_checks.h"
#include "host/data/data_library_resolver.h"
#include "host/runtime/session.h"
#include "input/network_input.h"
#include "input/pass_records.h"
#include "input/requirements.h"
#include "input/resource_records.h"
#include "tests/input/network_run.h"
#include "zep/time_units.h"
#include "zep/zep_driver.h"

namespace zep::test {
namespace {

// The run that `entry` reports to. `run` sets it just before `host_.run` and clears it afterwards,
// because `entry` is static and takes no argument. Only one `ResourceInput` can be running at a
// time.
ResourceInput* g_current = nullptr;

// Copies a fixed-length name field and drops its trailing blanks. A zero or negative length gives
// an empty string. For example, "AB  " with length 4 gives "AB". For an all-blank field,
// `find_last_not_of` returns npos, npos + 1 wraps to 0, and the result is empty.
std::string text_of(const char* text, int32_t length) {
  std::string s(text, static_cast<size_t>(length > 0 ? length : 0));
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

// Follows the availability-point chain from `head` through each point's `next` until -1, so the
// steps keep chain order. A head of -1 gives an empty list. Each point is copied out before its
// `next` is read.
std::vector<Step> steps_from(ProjectContext* c, int32_t head) {
  std::vector<Step> steps;
  for (int32_t p = head; p != -1;) {
    AvailabilityPoint point = *avail_point_at(c->avail_points, p, RECORD_READ);
    steps.push_back({point.date, point.level});
    p = point.next;
  }
  return steps;
}

// `resource_names` is indexed by resource number and has an empty name at 0. The resource numbers
// stored in alternate entries can therefore index it directly, and so can the loop counter used
// for auxiliaries. The two lists start empty and are filled below.
ResourceView resource_view(ProjectContext* c, int32_t i, const Strings& resource_names) {
  ResourceRecord r = *resource_at(c->resources, i, RECORD_READ);
  ResourceView view{text_of(r.name, r.name_length),
                    text_of(r.out_name, r.out_name_length),
                    r.flags,
                    r.priority,
                    shown(r.min_alt_rate),
                    r.calendar_index,
                    steps_from(c, r.primary_head),
                    steps_from(c, r.supp_head),
                    {},
                    {}};
  for (int32_t k = 0; k < r.alternate_count; ++k) {
    const AlternateEntry& e = r.alternates[k];
    view.alternates.push_back({resource_names[static_cast<size_t>(e.resource)], e.priority, e.rate});
  }
  // Every resource number from 1 to `resource_count` is tried, and only factors that are not
  // missing are kept. The auxiliaries therefore come out in resource-number order. A record with
  // no auxiliary table skips the loop entirely.
  for (int32_t j = 1; r.auxiliaries != nullptr && j <= c->resource_count; ++j) {
    double f = auxiliary_factor(r, j);
    if (!is_missing(f)) view.auxiliaries.push_back({resource_names[static_cast<size_t>(j)], f});
  }
  return view;
}

ActivityResources activity_view(ProjectContext* c, int32_t a, const Strings& names, const Strings& resource_names) {
  ActivityRecord record = activity_load(c, a);  // the blocks the records do not hold read as zero
  const ResourceSchedBlock& block = record.ressched_block;
  ActivityResources view{names[static_cast<size_t>(a)],
                         shown(record.duration),
                         shown(record.effective_duration),
                         record.flags,
                         block.priority_key,
                         block.allowed_delay,
                         shown(record.split_block.min_segment),
                         record.split_block.splits_left,
                         block.requirement_count,
                         shown(record.baseline_block.baseline_start),
                         shown(record.baseline_block.baseline_finish),
                         {}};
  // Walks the requested list from `block.requested` along each node's `next` until -1. Without a
  // resource table the walk starts at -1, so the list stays empty. Duration and kind keep
  // `kShownMissing` and 0 unless requirement schedules are on.
  for (int32_t n = c->resources != nullptr ? block.requested : -1; n != -1;) {
    RequirementNode* node = requirement_fetch(c, n, RECORD_READ);
    RequirementView requirement{resource_names[static_cast<size_t>(node->resource)], node->amount, kShownMissing, 0};
    if (c->req_schedules) {
      requirement.duration = shown(requirement_schedule(node)->duration);
      requirement.kind = requirement_schedule(node)->kind;
    }
    view.requirements.push_back(requirement);
    n = node->next;
  }
  return view;
}

// A store that was never created counts as not spilled.
bool spilled(const WindowedArray* array) { return array != nullptr && (array->flags & WA_SPILLED) != 0; }

// All resource names are gathered first, because `resource_view` turns alternate and auxiliary
// numbers into names. The leading empty entry makes resource i's name sit at index i. Resources
// and then activities are appended in number order, and the context's resource settings are copied
// last.
ResourceSnapshot snapshot_take(ProjectContext* c, const Strings& names) {
  ResourceSnapshot s;
  Strings resource_names{""};
  for (int32_t i = 1; i <= c->resource_count; ++i) {
    const ResourceRecord* r = resource_at(c->resources, i, RECORD_READ);
    resource_names.push_back(text_of(r->name, r->name_length));
  }
  for (int32_t i = 1; i <= c->resource_count; ++i) s.resources.push_back(resource_view(c, i, resource_names));
  for (int32_t a = 1; a <= c->activity_count; ++a) s.activities.push_back(activity_view(c, a, names, resource_names));
  s.facts = ResourceFacts{c->resource_scheduling,
                          c->constrained_resource_count,
                          c->req_schedules,
                          c->work_driven,
                          c->res_alternates,
                          c->res_auxiliaries,
                          c->res_calendars,
                          c->consumable_usage,
                          c->usage_output,
                          c->multiplealternates,
                          c->independentalloc,
                          c->altbeforesup,
                          c->rule,
                          c->rule2,
                          c->period_kind,
                          c->baseline_set};
  return s;
}

}  // namespace

// Values that are not missing pass through unchanged. A view therefore holds `kShownMissing`
// exactly where the record held a missing value.
double shown(double v) { return is_missing(v) ? kShownMissing : v; }

void PrintTo(const Step& step, std::ostream* out) { *out << "{" << step.date << ", " << step.level << "}"; }

// `std::dec` after the hex kind restores decimal output, so later values on the same stream are
// not printed in hex.
void PrintTo(const RequirementView& r, std::ostream* out) {
  *out << "{" << r.resource << ", " << r.amount << ", " << r.duration << ", 0x" << std::hex << r.kind << std::dec
       << "}";
}

void PrintTo(const AlternateView& a, std::ostream* out) {
  *out << "{" << a.resource << ", " << a.priority << ", " << a.rate << "}";
}

ResourceInput::ResourceInput() {
  qor::data::install_data_library_resolver();
  // Points the session at this fixture's fresh temporary directory, so the files `put_file` writes
  // are the ones the run's data library reads.
  qor::runtime::session().work_directory = work_.path().string();
}

void ResourceInput::put_file(const std::string& name, const std::string& text) {
  // The temporary stream is closed at the end of the statement, so the text is flushed before any
  // later run.
  std::ofstream(work_.path() / name) << text;
}

int32_t ResourceInput::run(const std::string& proc_options, const Strings& statements) {
  qor::runtime::StepSource step = qor::test::step_source("ZEP", proc_options, statements);
  // `memory_` is copied, so both hooks report the value it had when `run` was called. Later
  // changes affect only later runs.
  int64_t memory = memory_;
  host_.hooks.host_memory_available = [memory](MemoryPool*) { return memory; };
  host_.hooks.host_memory_free = [memory]() { return memory; };
  // Resets the results before each run. A run that stops before the snapshot then shows empty
  // views and `snapshot_taken_` false, rather than the previous run's values.
  snapshot_ = ResourceSnapshot{};
  snapshot_taken_ = false;
  spilled_ = Spilled{};
  g_current = this;
  // `entry` reads `g_current`, so `g_current` must be set before this call. It is cleared
  // afterwards so nothing refers to this fixture between runs.
  int32_t code = host_.run(&entry, step);
  g_current = nullptr;
  status_ = host_.macro("_QXZEP_");
  return code;
}

// The driver's stages from the start to the network input, the classification of the network
// checks and the final time units.
void ResourceInput::entry() {
  ProjectContext* c = run_begin();
  network_read_input(c);
  Strings names = network_names(c);
  // The test's hook sees the context after the network input and before classification, so
  // anything it changes is classified.
  if (g_current->after_input_) g_current->after_input_(c);
  network_classify_activities(c);
  time_unit_finalise(c);
  // This line is reached only when every earlier stage returns. The snapshot reflects the
  // finalised time units, and the spill flags come from each store's `WA_SPILLED` bit.
  g_current->snapshot_ = snapshot_take(c, names);
  g_current->snapshot_taken_ = true;
  g_current->spilled_ = {spilled(c->resources), spilled(c->avail_points), spilled(c->requirements)};
  c->run_state = RUN_DONE;
  zep_exit(c, EXIT_OK);
}

// A linear search by name in which the first match wins. An unknown name throws
// `std::out_of_range`, and so does any name when no snapshot was taken.
const ResourceView& ResourceInput::resource(const std::string& name) const {
  for (const ResourceView& r : snapshot_.resources) {
    if (r.name == name) return r;
  }
  throw std::out_of_range("no resource " + name);
}

const ActivityResources& ResourceInput::activity(const std::string& name) const {
  for (const ActivityResources& a : snapshot_.activities) {
    if (a.name == name) return a;
  }
  throw std::out_of_range("no activity " + name);
}

Strings ResourceInput::requirement_names(const std::string& name) const {
  Strings names;
  // Goes through `activity`, so an unknown activity name throws instead of giving an empty list.
  for (const RequirementView& r : activity(name).requirements) names.push_back(r.resource);
  return names;
}

Strings ResourceInput::messages(int32_t number, int32_t catalogue) const {
  // `messages_of` takes the catalogue before the number, the reverse of this method's parameters.
  return messages_of(host_, catalogue, number);
}

// All recorded messages come first, then all log lines, so the two are not interleaved in time.
// For example, message (224, 119) with arguments RULE and FASTEST prints as "(224, 119) RULE
// FASTEST".
std::string ResourceInput::log() const {
  std::string text;
  for (const qor::test::RecordedMessage& m : host_.messages) {
    text += "(" + std::to_string(m.catalogue) + ", " + std::to_string(m.number) + ")";
    for (const std::string& arg : m.args) text += " " + arg;
    text += "\n";
  }
  for (const std::string& line : host_.log_lines) text += line + "\n";
  return text;
}

}  // namespace zep::test
