// Implements the scheduler runs of the tests (see rcs_run.h).
#include "tests/engine/rcs_run.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "base/zep_exit.h"
#include "engine/network_checks.h"
#include "host/data/data_library_resolver.h"
#include "host/runtime/session.h"
#include "input/network_input.h"
#include "input/pass_records.h"
#include "input/record_access.h"
#include "input/requirements.h"
#include "input/resource_records.h"
#include "input/run_options_edit.h"
#include "tests/input/network_run.h"
#include "zep/zep_driver.h"

namespace zep::test {
namespace {

// Points at the fixture only while run() is inside host_.run, so that the static entry can write
// its snapshot into that fixture; it is null at every other time, and run_to_output never sets it.
RcsRun* g_current = nullptr;
// Set by run_to_output before each run and read by entry_to_output; it keeps its last value
// between runs.
bool g_literal_loop = false;

// Copies the fixed-length name and drops trailing blanks, so "AB  " with length 4 gives "AB" and
// an all-blank name gives "".
std::string trimmed(const char* text, size_t length) {
  std::string s(text, length);
  size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? "" : s.substr(0, end + 1);
}

// Every value that is not missing passes through unchanged.
double shown(double v) { return is_missing(v) ? kNone : v; }

// A resource index of zero or below stands for no resource and gives "".
std::string resource_name(ProjectContext* c, int32_t r) {
  if (r <= 0) return "";
  const ResourceRecord* record = resource_at(c->resources, r, RECORD_READ);
  return trimmed(record->name, static_cast<size_t>(record->name_length));
}

// Follows the requirement chain from head through next until an index of zero or below, so a head
// of 0 gives "". For example, nodes B with amount 1 and C with amount 2.5 give "B=1 C=2.5".
std::string allocation(ProjectContext* c, int32_t head) {
  std::string text;
  for (int32_t n = head; n > 0;) {
    RequirementNode q = *requirement_fetch(c, n, RECORD_READ);
    char amount[32];
    char* end = std::to_chars(amount, amount + sizeof amount, q.amount).ptr;  // shortest exact form
    text += (text.empty() ? "" : " ") + resource_name(c, q.resource) + "=" + std::string(amount, end);
    n = q.next;
  }
  return text;
}

std::vector<double> requirement_durations(ProjectContext* c, int32_t head) {
  std::vector<double> durations;
  // When the run keeps no requirement schedules, the loop starts at -1 and never runs, so the list
  // is empty whatever the head is.
  for (int32_t n = c->req_schedules ? head : -1; n > 0;) {
    RequirementNode* node = requirement_fetch(c, n, RECORD_READ);
    durations.push_back(shown(requirement_schedule(node)->duration));
    n = node->next;
  }
  return durations;
}

std::vector<std::pair<double, double>> requirement_windows(ProjectContext* c, int32_t head) {
  std::vector<std::pair<double, double>> windows;
  // Gives one (start, finish) pair per node, in chain order, under the same guard on requirement
  // schedules.
  for (int32_t n = c->req_schedules ? head : -1; n > 0;) {
    RequirementNode* node = requirement_fetch(c, n, RECORD_READ);
    const RequirementSchedule* s = requirement_schedule(node);
    windows.emplace_back(shown(s->rcs_start), shown(s->rcs_finish));
    n = node->next;
  }
  return windows;
}

// Names the segments after their activities by walking each chain from its activity.
std::vector<std::string> record_names(ProjectContext* c, const std::vector<std::string>& input_names) {
  // Slot i names record i, and slot 0 is unused. Records that no activity chain reaches keep "",
  // and windows() skips those records.
  std::vector<std::string> names(static_cast<size_t>(c->activity_record_count) + 1);
  for (int32_t a = 1; a <= c->activity_count; ++a) {
    // Activities past the end of the input names are named "(root)".
    std::string name = static_cast<size_t>(a) < input_names.size() ? input_names[static_cast<size_t>(a)] : "(root)";
    names[static_cast<size_t>(a)] = name;
    int32_t place = 1;
    if (!c->splitting) continue;  // only splitting records hold the split block
    // Each step goes to the next last_segment until 0. An activity a with two segments gives "a/2"
    // and then "a/3".
    for (int32_t s = activity_at(c->activities, a, RECORD_READ)->split_block.last_segment; s > 0;
         s = activity_at(c->activities, s, RECORD_READ)->split_block.last_segment) {
      names[static_cast<size_t>(s)] = name + "/" + std::to_string(++place);
    }
  }
  return names;
}

void snapshot_take(ProjectContext* c, const std::vector<std::string>& input_names, std::vector<Scheduled>* records,
                   std::vector<std::pair<std::string, std::vector<Level>>>* profiles) {
  std::vector<std::string> names = record_names(c, input_names);
  // Records are pushed in record order, so records_[i - 1] holds record i.
  for (int32_t i = 1; i <= c->activity_record_count; ++i) {
    ActivityRecord a = activity_load(c, i);  // the blocks the records do not hold read as zero
    const ResourceSchedBlock& b = a.ressched_block;
    records->push_back(Scheduled{names[static_cast<size_t>(i)], shown(b.rcs_start), shown(b.rcs_finish), a.rcs_state,
                                 a.flags, a.split_block.segment_no, a.split_block.splits_left,
                                 shown(a.split_block.duration_left), resource_name(c, b.delay_resource),
                                 resource_name(c, b.supplementary_resource), allocation(c, b.allocated), a.early_start,
                                 a.early_finish, a.late_start, a.late_finish, requirement_durations(c, b.requested),
                                 requirement_windows(c, b.requested), requirement_windows(c, b.allocated)});
  }
  for (int32_t r = 1; r <= c->resource_count; ++r) {
    std::vector<Level> levels;
    // The availability list ends at -1, not at zero or below as the requirement chains do.
    for (int32_t p = resource_at(c->resources, r, RECORD_READ)->primary_head; p != -1;) {
      AvailabilityPoint point = *avail_point_at(c->avail_points, p, RECORD_READ);
      levels.push_back({point.date, point.level});
      p = point.next;
    }
    profiles->push_back({resource_name(c, r), levels});
  }
}

}  // namespace

// Lets gtest print Level values in failure messages as "{date, level}".
void PrintTo(const Level& level, std::ostream* out) { *out << "{" << level.date << ", " << level.level << "}"; }

// Points the session's work directory at this fixture's own temporary directory, so the files from
// put_file and the output data sets land there.
RcsRun::RcsRun() {
  qor::data::install_data_library_resolver();
  qor::runtime::session().work_directory = work_.path().string();
}

void RcsRun::put_file(const std::string& name, const std::string& text) { std::ofstream(work_.path() / name) << text; }

int32_t RcsRun::run(const std::string& proc_options, const Strings& statements) {
  qor::runtime::StepSource step = qor::test::step_source("ZEP", proc_options, statements);
  // The snapshot is cleared first, so a run that stops before the resource-constrained pass leaves
  // it empty.
  records_.clear();
  profiles_.clear();
  run_state_ = 0;
  g_current = this;
  int32_t code = host_.run(&entry, step);
  g_current = nullptr;
  status_ = host_.macro("_QXZEP_");
  return code;
}

// The driver's phases up to the resource-constrained schedule.
void RcsRun::entry() {
  // The input names are taken after the input is read and before the input is finished and the
  // name stores are closed.
  ProjectContext* c = run_begin();
  network_read_input(c);
  std::vector<std::string> input_names = network_names(c);
  network_finish_input(c);
  calendars_finish(c);
  time_constrained_pass(c);
  network_close_name_stores(c);
  resource_constrained_pass(c);
  snapshot_take(c, input_names, &g_current->records_, &g_current->profiles_);
  // The state is copied before it is set to RUN_DONE, so run_state_ shows the state that the
  // scheduling passes left.
  g_current->run_state_ = c->run_state;
  c->run_state = RUN_DONE;
  zep_exit(c, EXIT_OK);
}

// Unlike run(), this does not reset run_state_ and does not set g_current; records_ and profiles_
// stay empty.
int32_t RcsRun::run_to_output(const std::string& proc_options, const Strings& statements, bool literal_loop) {
  qor::runtime::StepSource step = qor::test::step_source("ZEP", proc_options, statements);
  records_.clear();
  profiles_.clear();
  g_literal_loop = literal_loop;
  int32_t code = host_.run(&entry_to_output, step);
  status_ = host_.macro("_QXZEP_");
  return code;
}

RunOutputs RcsRun::run_outputs(const std::string& proc_options, const Strings& statements, bool literal_loop) {
  // Old data sets are removed, so a run that writes none reads back "" from work_file.
  for (const char* name : {"sched.csv", "rsched.csv", "usage.csv"}) std::filesystem::remove(work_.path() / name);
  host_.messages.clear();
  host_.log_lines.clear();
  RunOutputs out;
  out.code = run_to_output(proc_options, statements, literal_loop);
  out.sched = work_file("sched.csv");
  out.rsched = work_file("rsched.csv");
  out.usage = work_file("usage.csv");
  out.log = log();
  return out;
}

void RcsRun::entry_to_output() {
  ProjectContext* c = run_begin();
  // The option is set on the context before run_from_input, so that the scheduler in the same run
  // sees it.
  zep::run_options_edit(*c).rcs_literal_loop = g_literal_loop ? 1 : 0;
  run_from_input(c);
}

std::string RcsRun::work_file(const std::string& name) const {
  // A missing file leaves the stream failed, and the iterators then read nothing, which gives "".
  std::ifstream in(work_.path() / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns the first record with that name; a name with no record throws std::out_of_range.
const Scheduled& RcsRun::at(const std::string& name) const {
  for (const Scheduled& r : records_) {
    if (r.name == name) return r;
  }
  throw std::out_of_range("no record " + name);
}

Strings RcsRun::windows() const {
  Strings all;
  for (const Scheduled& r : records_) {
    // Records flagged as segments and records without a name are left out.
    if ((r.flags & ACT_SEGMENT) != 0 || r.name.empty()) continue;
    // std::to_string writes six decimals; the trailing zeros are cut and then a bare point, so
    // 3.500000 gives "3.5", 12.000000 gives "12" and 0.000000 gives "0".
    auto number = [](double v) {
      std::string s = std::to_string(v);
      s.erase(s.find_last_not_of('0') + 1);
      if (s.back() == '.') s.pop_back();
      return s;
    };
    all.push_back(r.name + ":" + number(r.start) + "-" + number(r.finish));
  }
  // The sort compares whole strings, so "a10:..." comes before "a2:...".
  std::sort(all.begin(), all.end());
  return all;
}

std::vector<Level> RcsRun::levels(const std::string& resource) const {
  // Returns the profile of the first resource with that name; an unknown name throws
  // std::out_of_range.
  for (const auto& [name, levels] : profiles_) {
    if (name == resource) return levels;
  }
  throw std::out_of_range("no resource " + resource);
}

Strings RcsRun::messages(int32_t number) const { return messages_of(host_, 224, number); }

// Each recorded message comes first as "(catalogue, number)" followed by its arguments, and then
// each log line; every entry ends with a newline.
std::string RcsRun::log() const {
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
