// The recording fake host (see fake_host.h).
#include "tests/support/fake_host.h"

#include <cstdio>
#include <stdexcept>

#include "host/log/messages.h"
#include "host/runtime/service_root.h"
#include "host/runtime/service_table.h"
#include "host/runtime/services.h"
#include "host/runtime/step_runner.h"
#include "qor/host_calls.h"

namespace qor::test {
namespace {

// The one live FakeHost. The shims are plain functions with no closure, so this pointer is how
// they reach the hooks and the call list; the constructor sets it and the destructor clears it.
FakeHost* g_current = nullptr;

// One shim per service listed in services.def, with that service's signature. It appends the
// service name to `calls` in call order, then returns the test's hook result when a hook is set,
// else the real service's result. Through current(), a shim called with no FakeHost alive throws
// std::logic_error.
#define QOR_SERVICE(F, E, RESULT, NAME, PARAMS, ARGS) \
  RESULT fake_##NAME PARAMS {                         \
    FakeHost& host = FakeHost::current();             \
    host.calls.push_back(#NAME);                      \
    if (host.hooks.NAME) return host.hooks.NAME ARGS; \
    return qor::svc::NAME ARGS;                       \
  }
// The no-return form: a set hook runs first, and if it comes back, the real service runs after it,
// so the shim itself never returns.
#define QOR_SERVICE_NORETURN(F, E, NAME, PARAMS, ARGS) \
  [[noreturn]] void fake_##NAME PARAMS {               \
    FakeHost& host = FakeHost::current();              \
    host.calls.push_back(#NAME);                       \
    if (host.hooks.NAME) host.hooks.NAME ARGS;         \
    qor::svc::NAME ARGS;                               \
  }
#include "qor/services.def"
#undef QOR_SERVICE
#undef QOR_SERVICE_NORETURN

// Gives the shim for a (family, entry) pair by testing every services.def entry in turn, and
// nullptr for a pair the table lacks. The constructor passes this to service_families_with, so the
// fake root's table dispatches to shims.
QorServiceFn fake_entry(int family, int entry) {
#define QOR_SERVICE(F, E, RESULT, NAME, PARAMS, ARGS) \
  if (family == F && entry == E) return reinterpret_cast<QorServiceFn>(&fake_##NAME);
#define QOR_SERVICE_NORETURN(F, E, NAME, PARAMS, ARGS) \
  if (family == F && entry == E) return reinterpret_cast<QorServiceFn>(&fake_##NAME);
#include "qor/services.def"
#undef QOR_SERVICE
#undef QOR_SERVICE_NORETURN
  return nullptr;
}

// Copies one issued message into a recording: each value argument as log::message_argument_text
// renders it, with `grouped` telling a group line from a single message.
RecordedMessage record(int32_t catalogue, int32_t number, int32_t arg_count, const QorMessageArg* args, bool grouped) {
  RecordedMessage m{catalogue, number, {}, grouped};
  // A place is where the message starts, not one of its values (host/log/messages.h).
  for (int32_t i = 0; i < arg_count; ++i) {
    if (args[i].kind != QOR_ARG_PLACE) m.args.push_back(log::message_argument_text(args[i]));
  }
  return m;
}

}  // namespace

// The check comes before any state changes, so a second FakeHost throws and leaves the first one
// intact.
FakeHost::FakeHost() {
  if (g_current != nullptr) throw std::logic_error("only one FakeHost may exist at a time");
  g_current = this;
  runtime::service_root_init(root_, runtime::service_families_with(&fake_entry));
  // The previous module root is saved so the destructor can put it back.
  previous_module_root_ = qor_module_root;
  qor_module_root = &root_;
  // Hooks are installed last, so a test can replace any of them after construction.
  install_recording_hooks();
}

FakeHost::~FakeHost() {
  qor_module_root = previous_module_root_;
  g_current = nullptr;
}

FakeHost& FakeHost::current() {
  if (g_current == nullptr) throw std::logic_error("no FakeHost exists");
  return *g_current;
}

void FakeHost::install_recording_hooks() {
  hooks.host_message_issue = [this](int32_t c, int32_t n, int32_t k, const QorMessageArg* a) {
    messages.push_back(record(c, n, k, a, false));
  };
  hooks.host_message_group_line = [this](int32_t c, int32_t n, int32_t k, const QorMessageArg* a) {
    messages.push_back(record(c, n, k, a, true));
  };
  // Group mode reports 0 and flush does nothing, so grouped lines reach `messages` only through
  // host_message_group_line.
  hooks.host_message_group_mode = [](void*, int32_t) { return 0; };
  hooks.host_message_group_flush = [](void*) {};
  hooks.host_log_vprintf = [this](const char* format, va_list args) {
    // vsnprintf truncates a formatted line longer than 1023 characters to fit this buffer.
    char buffer[1024];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    log_lines.emplace_back(buffer);
  };
  hooks.host_log_diagnostic = [this](const char* text) { log_lines.emplace_back(text); };
  hooks.host_status_report = [this](void*, int32_t status) { log_lines.push_back("status " + std::to_string(status)); };
  hooks.host_memory_report_failure = [this](int64_t size) { memory_failure_reports.push_back(size); };
  hooks.host_macro_set = [this](QorMacroTable*, const char* name, int32_t name_length, const char* value,
                                int32_t value_length, char, int32_t) {
    macros[std::string(name, static_cast<size_t>(name_length))] = std::string(value, static_cast<size_t>(value_length));
    return 0;
  };
  // With -1 the count never changes and allocation never fails. With 0 every call returns nullptr
  // without reaching the real pool. With 2, two allocations succeed and every later one fails.
  hooks.host_pool_allocate = [this](MemoryPool* pool, int64_t size, uint32_t flags) -> void* {
    if (allocations_before_failure == 0) return nullptr;
    if (allocations_before_failure > 0) --allocations_before_failure;
    return svc::host_pool_allocate(pool, size, flags);
  };
  // An injected failure nulls the handle and returns -2 without opening anything.
  hooks.host_util_open = [this](QorUtilFile** handle, const QorUtilDescriptor* descriptor) {
    if (util_open_fails) {
      *handle = nullptr;
      return -2;
    }
    return svc::host_util_open(handle, descriptor);
  };
  hooks.host_util_write = [this](QorUtilFile* file, int64_t offset, const void* buffer, int64_t length) {
    // The same countdown as allocations, with -2 as the failing result.
    if (util_writes_before_failure == 0) return -2;
    if (util_writes_before_failure > 0) --util_writes_before_failure;
    return svc::host_util_write(file, offset, buffer, length);
  };
  hooks.host_util_close = [this](QorUtilFile* file, int32_t mode) {
    // The real close always runs first, so the file is still closed; an injected failure only
    // replaces its code with -2. host_ds_close below does the same with -1.
    int32_t rc = svc::host_util_close(file, mode);
    return util_close_fails ? -2 : rc;
  };
  hooks.host_ds_close = [this](QorDataSet* data_set, int32_t mode) {
    int32_t rc = svc::host_ds_close(data_set, mode);
    return ds_close_fails ? -1 : rc;
  };
}

// Runs `entry` as a procedure step against this host's root.
int32_t FakeHost::run(void (*entry)(void), const runtime::StepSource& step) {
  return runtime::run_procedure(root_, step, entry);
}

bool FakeHost::has_message(int32_t catalogue, int32_t number) const {
  for (const RecordedMessage& m : messages)
    if (m.catalogue == catalogue && m.number == number) return true;
  return false;
}

std::string FakeHost::macro(const std::string& name) const {
  auto it = macros.find(name);
  return it == macros.end() ? std::string() : it->second;
}

runtime::StepSource step_source(const std::string& procedure, const std::string& options,
                                const std::vector<std::string>& statements) {
  runtime::StepSource step{procedure, {{"PROC " + procedure + " " + options, 1, 1}}};
  int line = 2;
  for (const std::string& s : statements) step.statements.push_back({s, line++, 1});
  return step;
}

}  // namespace qor::test
