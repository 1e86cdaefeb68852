// The recording fake host for module tests.
//
// A FakeHost builds a service root whose every entry is a recording shim: the shim notes the
// call and then runs the test's hook for that service when one is set, else the real host's
// service. The constructor sets hooks that record messages, log lines and macro variables
// instead of printing them, and that inject the failures the test asks for. While a FakeHost
// exists, `qor_module_root` points at its root.
//
// Only one FakeHost may exist at a time (the shims find it through a global).
#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/runtime/step_source.h"
#include "qor/abi.h"
#include "qor/grammar.h"
#include "qor/parse_records.h"
#include "qor/util_file.h"

namespace qor::test {

// One hook per service: the same name and parameters as the service.
struct FakeHooks {
#define QOR_SERVICE(F, E, RESULT, NAME, PARAMS, ARGS) std::function<RESULT PARAMS> NAME;
#define QOR_SERVICE_NORETURN(F, E, NAME, PARAMS, ARGS) std::function<void PARAMS> NAME;
#include "qor/services.def"
#undef QOR_SERVICE
#undef QOR_SERVICE_NORETURN
};

struct RecordedMessage {
  int32_t catalogue;
  int32_t number;
  std::vector<std::string> args;  // each argument as a message shows it
  bool grouped;                   // issued as a line of a message group
};

class FakeHost {
 public:
  FakeHost();
  ~FakeHost();
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  static FakeHost& current();

  ServiceRoot& root() { return root_; }

  // Runs `entry` as a procedure step (statements[0] is "PROC <procedure>" unless given) and
  // returns its completion code.
  int32_t run(void (*entry)(void), const runtime::StepSource& step = {"ZEP", {{"PROC ZEP", 1, 1}}});

  // True when message (catalogue, number) was issued.
  bool has_message(int32_t catalogue, int32_t number) const;
  // The value of a macro variable set through host_macro_set ("" when never set).
  std::string macro(const std::string& name) const;

  FakeHooks hooks;

  // Recordings.
  std::vector<std::string> calls;  // every service called, by name, in order
  std::vector<RecordedMessage> messages;
  std::vector<std::string> log_lines;
  std::map<std::string, std::string> macros;  // name as given -> value as given
  std::vector<int64_t> memory_failure_reports;

  // Failure injection. A count of -1 means "never".
  int allocations_before_failure = -1;  // allocations that succeed before every later one fails
  int util_writes_before_failure = -1;  // utility-file writes that succeed before failures
  bool util_open_fails = false;
  bool util_close_fails = false;
  bool ds_close_fails = false;

 private:
  void install_recording_hooks();
  ServiceRoot root_{};
  ServiceRoot* previous_module_root_ = nullptr;
};

// The source of a step `PROC <procedure> <options>;` followed by `statements`, one a line.
runtime::StepSource step_source(const std::string& procedure, const std::string& options,
                                const std::vector<std::string>& statements);

}  // namespace qor::test
