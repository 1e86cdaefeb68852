// Runs of the resource-constrained scheduler for the tests: a PROC ZEP step's text through the
// host's real parser, CSV data sets in a fresh WORK directory, the driver's phases up to the
// resource-constrained schedule (the resource-constrained pass), and then a snapshot of every activity record,
// split segments included, taken as plain values.
//
// Only one RcsRun runs at a time (the procedure entry finds it through a global).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "input/project_context.h"
#include "tests/host/data/temp_directory.h"
#include "tests/support/fake_host.h"

namespace zep::test {

using Strings = std::vector<std::string>;

// A missing value as the snapshot shows it (NaN never compares equal).
inline constexpr double kNone = -1.0e300;

// One record after the schedule. A continuation segment is named after its activity with
// "/2", "/3", ... by its place in the activity's segment chain.
struct Scheduled {
  std::string name;
  double start;   // ResourceSchedBlock.rcs_start
  double finish;  // ResourceSchedBlock.rcs_finish (exclusive)
  int32_t state;  // RCS_*
  uint32_t flags;
  int32_t segment_no;
  int32_t splits_left;  // SplitBlock.splits_left
  double duration_left;
  std::string delaying_resource;  // "" none
  std::string supplementary_resource;
  std::string allocated;  // the allocated list when alternates were used: "B=1 C=2" (exact amounts), else ""
  double early_start;     // the critical-path times
  double early_finish;
  double late_start;
  double late_finish;
  std::vector<double> requirement_durations;                   // of the requested list with schedules (kNone: spanning)
  std::vector<std::pair<double, double>> requirement_windows;  // their scheduled windows (kNone: none)
  std::vector<std::pair<double, double>> allocation_windows;   // the same of the allocated list
};

// One step of a resource's profile after the schedule: what is still free from `date` on.
struct Level {
  double date;
  double level;
  bool operator==(const Level&) const = default;
};

// The data sets, completion code and log of one whole run (RcsRun::run_outputs).
struct RunOutputs {
  int32_t code = 0;
  std::string sched, rsched, usage, log;
  bool operator==(const RunOutputs&) const = default;
};

class RcsRun : public ::testing::Test {
 protected:
  RcsRun();

  void put_file(const std::string& name, const std::string& text);

  // Runs "PROC ZEP <options>" with these statements; gives the completion code. The snapshot is
  // taken only when the run gets through the schedule.
  int32_t run(const std::string& proc_options, const Strings& statements);

  // Runs the whole step, every phase through the output data sets, with the scheduler's literal
  // loop (every candidate tried at every time, its list walked for each insertion) or with its
  // candidate index where the run allows it; gives the completion code. The snapshot is not taken: the data sets are
  // the files of the WORK directory.
  int32_t run_to_output(const std::string& proc_options, const Strings& statements, bool literal_loop);

  // run_to_output, with OUT=sched, RESOURCESCHED=rsched and RESOURCEOUT=usage read back: the files
  // and messages of an earlier run are removed first, so that a run that writes none reads none.
  RunOutputs run_outputs(const std::string& proc_options, const Strings& statements, bool literal_loop);

  // The text of a file of the WORK directory, "" when there is none.
  std::string work_file(const std::string& name) const;

  // The record of an activity or segment by name.
  const Scheduled& at(const std::string& name) const;
  // Start and finish of each record, "name:start-finish", sorted by name (segments included,
  // freed segment records left out).
  Strings windows() const;
  // The free levels of a resource from its first point on (points the loop passed may have
  // been recycled).
  std::vector<Level> levels(const std::string& resource) const;
  // The arguments of message (224, number), joined by "|", one entry per message.
  Strings messages(int32_t number) const;
  std::string log() const;

  qor::test::FakeHost host_;
  std::vector<Scheduled> records_;  // record i at [i - 1]
  std::vector<std::pair<std::string, std::vector<Level>>> profiles_;
  int32_t run_state_ = 0;
  std::string status_;

 private:
  static void entry();
  static void entry_to_output();
  qor::data::TempDirectory work_;
};

void PrintTo(const Level& level, std::ostream* out);

}  // namespace zep::test
