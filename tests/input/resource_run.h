// Runs of the resource input for the tests: a PROC ZEP step's text through the host's real
// parser, CSV data sets in a fresh WORK directory read by the real data library, and the
// driver's stages from the start to the network input (the resource table, RESOURCEIN= and the activities with their
// requirements), then the classification of the network checks and the final time units. What
// the resources, their profiles and the activities' requirements became is taken as plain
// values, so that two runs can be compared as a whole.
//
// Only one ResourceInput runs at a time (the procedure entry finds it through a global).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "input/project_context.h"
#include "tests/host/data/temp_directory.h"
#include "tests/support/fake_host.h"

namespace zep::test {

using Strings = std::vector<std::string>;

// A missing value as the views show it (NaN never compares equal).
inline constexpr double kShownMissing = -1.0e300;

struct Step {
  double date;
  double level;
  bool operator==(const Step&) const = default;
};

struct AlternateView {
  std::string resource;
  double priority;
  double rate;
  bool operator==(const AlternateView&) const = default;
};

struct AuxiliaryView {
  std::string resource;
  double factor;
  bool operator==(const AuxiliaryView&) const = default;
};

struct ResourceView {
  std::string name;
  std::string out_name;
  uint32_t flags;
  double priority;
  double min_alt_rate;
  int32_t calendar_index;
  std::vector<Step> levels;               // the primary list
  std::vector<Step> supplementary;        // the supplementary list
  std::vector<AlternateView> alternates;  // the usable ones, in order
  std::vector<AuxiliaryView> auxiliaries;
  bool operator==(const ResourceView&) const = default;
};

struct RequirementView {
  std::string resource;
  double amount;
  double duration;  // kShownMissing without requirement schedules
  int32_t kind;     // 0 without requirement schedules
  bool operator==(const RequirementView&) const = default;
};

struct ActivityResources {
  std::string name;
  double duration;
  double effective_duration;
  uint32_t flags;
  double priority_key;
  double allowed_delay;
  double min_segment;
  int32_t splits_left;
  int32_t requirement_count;
  double baseline_start;
  double baseline_finish;
  std::vector<RequirementView> requirements;  // the requested list, in order
  bool operator==(const ActivityResources&) const = default;
};

// Settings of the context that the resource input decides.
struct ResourceFacts {
  uint8_t resource_scheduling;
  int32_t constrained_resource_count;
  uint8_t req_schedules;
  uint8_t work_driven;
  uint8_t res_alternates;
  uint8_t res_auxiliaries;
  uint8_t res_calendars;
  uint8_t consumable_usage;
  uint8_t usage_output;
  uint8_t multiplealternates;
  uint8_t independentalloc;
  uint8_t altbeforesup;
  int32_t rule;
  int32_t rule2;
  int32_t period_kind;
  uint8_t baseline_set;
  bool operator==(const ResourceFacts&) const = default;
};

struct ResourceSnapshot {
  std::vector<ResourceView> resources;        // resource i at [i - 1]
  std::vector<ActivityResources> activities;  // activity i at [i - 1]
  ResourceFacts facts;
  bool operator==(const ResourceSnapshot&) const = default;
};

class ResourceInput : public ::testing::Test {
 protected:
  ResourceInput();

  void put_file(const std::string& name, const std::string& text);

  // Runs "PROC ZEP <options>" with these statements; gives the completion code. The snapshot
  // is taken only when the run gets through its phases.
  int32_t run(const std::string& proc_options, const Strings& statements);

  const ResourceView& resource(const std::string& name) const;
  const ActivityResources& activity(const std::string& name) const;
  // The resources of an activity's requested list, in order.
  Strings requirement_names(const std::string& activity) const;
  // The arguments of message (catalogue, number), joined by "|", one entry per message.
  Strings messages(int32_t number, int32_t catalogue = 224) const;
  // Every message and log line of the runs so far, one per line, for failure output.
  std::string log() const;

  qor::test::FakeHost host_;
  int64_t memory_ = int64_t{1} << 30;  // what the host says is available
  // Runs after the network input and before the classification, when set.
  std::function<void(ProjectContext*)> after_input_;
  ResourceSnapshot snapshot_;
  bool snapshot_taken_ = false;
  struct Spilled {
    bool resources;     // the resource table wrote to its spill file
    bool points;        // so did the availability points
    bool requirements;  // and the requirement store
  } spilled_{};
  std::string status_;

 private:
  static void entry();
  qor::data::TempDirectory work_;
};

// Readable failure output.
void PrintTo(const Step& step, std::ostream* out);
void PrintTo(const RequirementView& requirement, std::ostream* out);
void PrintTo(const AlternateView& alternate, std::ostream* out);

// v, or kShownMissing for a missing value.
double shown(double v);

}  // namespace zep::test
