// Implements the usage-output runs of the tests (see usage_run.h).
#include "tests/output/usage_run.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/exit_codes.h"
#include "base/zep_exit.h"
#include "engine/network_checks.h"
#include "host/data/data_library_resolver.h"
#include "host/data/json.h"
#include "host/runtime/session.h"
#include "input/network_input.h"
#include "input/record_access.h"
#include "output/usage_data_set.h"
#include "output/usage_profiles.h"
#include "zep/zep_driver.h"

namespace zep::test {
namespace {

// The run now in progress. entry() is static and takes no argument, so it reaches the fixture only
// through this pointer, which run() sets around host_.run().
UsageRun* g_current = nullptr;

std::string file_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // An unreadable or absent file gives "", so read() and labels() treat a member that was never
  // written like an empty one.
  if (!in) return "";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

UsageRun::UsageRun() {
  qor::data::install_data_library_resolver();
  // WORK members then resolve to files in this fixture's fresh temporary directory.
  qor::runtime::session().work_directory = work_.path().string();
}

void UsageRun::put_file(const std::string& name, const std::string& text) {
  std::ofstream(work_.path() / name) << text;
}

int32_t UsageRun::run(const std::string& proc_options, const Strings& statements) {
  qor::runtime::StepSource step = qor::test::step_source("ZEP", proc_options, statements);
  // Copied so that both hooks report the same figure, whatever pool is asked about; changing
  // memory_ after run() starts does not affect that run.
  int64_t memory = memory_;
  host_.hooks.host_memory_available = [memory](MemoryPool*) { return memory; };
  host_.hooks.host_memory_free = [memory]() { return memory; };
  g_current = this;
  // The host parses the step's text and then calls entry(), which finds this fixture through
  // g_current.
  int32_t code = host_.run(&entry, step);
  g_current = nullptr;
  return code;
}

// The driver's phases without the schedule data set's rows: the usage output does not read
// them, and a run with RESOURCEIN= would need the resource-constrained rows.
void UsageRun::entry() {
  UsageOutputState usage{};
  ProjectContext* c = run_begin();
  // Input is read and finished before the calendars are finished and the time-constrained pass
  // runs, so the usage stages see early dates.
  network_read_input(c);
  network_finish_input(c);
  calendars_finish(c);
  time_constrained_pass(c);
  network_close_name_stores(c);
  // Stage one is collected only when usage output was asked for; stage two below is collected in
  // every run.
  if (c->usage_output) usage_collect_intervals(c, &usage, USAGE_STAGE_BEFORE_RCS);
  // The hook may be empty. A test can call place_all() here to stand in for the
  // resource-constrained scheduler.
  if (g_current->between_stages_) g_current->between_stages_(c);
  usage_collect_intervals(c, &usage, USAGE_STAGE_AFTER_RCS);
  if (c->usage_output) usage_define_resourceout(c);
  usage_output(c, &usage);
  c->run_state = RUN_DONE;
  zep_exit(c, EXIT_OK);
}

// Member "ro", for example, reads ro.csv in the work directory.
std::string UsageRun::read(const std::string& member) const { return file_text(work_.path() / (member + ".csv")); }

Strings UsageRun::labels(const std::string& member) const {
  qor::data::JsonValue doc;
  qor::data::JsonParseError error;
  Strings out;
  // A missing or malformed sidecar, or one without tableSchema.columns, gives an empty list.
  if (!qor::data::parse_json(file_text(work_.path() / (member + ".csv-metadata.json")), doc, error)) return out;
  const qor::data::JsonValue* schema = doc.find("tableSchema");
  const qor::data::JsonValue* columns = schema != nullptr ? schema->find("columns") : nullptr;
  if (columns == nullptr) return out;
  for (const qor::data::JsonValue& column : columns->items()) {
    const qor::data::JsonValue* name = column.find("name");
    const qor::data::JsonValue* title = column.find("titles");
    // An absent name or title leaves its side empty, e.g. "crew|".
    out.push_back((name != nullptr ? name->as_string() : "") + "|" + (title != nullptr ? title->as_string() : ""));
  }
  return out;
}

Strings UsageRun::messages(int32_t number) const {
  Strings found;
  for (const qor::test::RecordedMessage& m : host_.messages) {
    if (m.catalogue != 224 || m.number != number) continue;
    std::string joined;
    // Arguments {"a","b"} join to "a|b"; a message with no arguments gives "".
    for (size_t k = 0; k < m.args.size(); ++k) joined += (k == 0 ? "" : "|") + m.args[k];
    found.push_back(joined);
  }
  return found;
}

std::string UsageRun::log() const {
  std::string text;
  for (const qor::test::RecordedMessage& m : host_.messages) {
    text += "(" + std::to_string(m.catalogue) + ", " + std::to_string(m.number) + ")";
    for (const std::string& arg : m.args) text += " " + arg;
    text += "\n";
  }
  // All host log lines follow all messages, so how the two interleaved in the run is not kept.
  for (const std::string& line : host_.log_lines) text += line + "\n";
  return text;
}

void UsageRun::place_all(ProjectContext* context, double shift, uint8_t state) {
  // Records are numbered from 1 to activity_record_count inclusive.
  for (int32_t i = 1; i <= context->activity_record_count; ++i) {
    ActivityRecord* a = activity_at(context->activities, i, RECORD_MODIFY);
    // With early_start 3 and shift 2, rcs_start becomes 5.
    a->ressched_block.rcs_start = a->early_start + shift;
    a->ressched_block.rcs_finish = a->early_finish + shift;
    a->rcs_state = state;
  }
}

}  // namespace zep::test
