// Module steps on the fake host (see module_step.h).
#include "tests/calendar/module_step.h"

#include <algorithm>
#include <cstring>

#include "base/exit_codes.h"
#include "base/zep_exit.h"
#include "qor/host_calls.h"

namespace zep::test {

// The host calls the static entry with no arguments, so entry reaches its step through this
// pointer. Building a second step replaces it, and destroying either step clears it, so only one
// step can be in use at a time.
ModuleStep* ModuleStep::current_ = nullptr;

ModuleStep::ModuleStep(qor::test::FakeHost& host) : host_(host) {
  project_context_set_defaults(&context);
  current_ = this;
}

ModuleStep::~ModuleStep() { current_ = nullptr; }

void ModuleStep::entry() {
  ModuleStep& s = *current_;
  // The body works on a copy taken from the main pool, as the driver's context is, and not on
  // `context` itself.
  auto* context = static_cast<ProjectContext*>(
      host_pool_allocate(qor_module_root->main_pool, sizeof(ProjectContext), QOR_ALLOC_CONTEXT));
  *context = s.context;
  s.body_(context);
  // `result` is copied before the data-set pointers are cleared, so it still holds the handles the
  // body left.
  s.result = *context;
  s.returned = true;
  // the test's data sets are the test's: the exit path closes none of them
  context->data_ds = context->out_ds = context->resin_ds = context->resout_ds = context->rsched_ds = nullptr;
  context->calendar.holidata_ds = nullptr;
  zep_exit(context, EXIT_OK);
}

// `body_` is stored first because the static entry reads it through `current_`. `returned` is
// reset so that a body which leaves through zep_exit leaves it false.
int32_t ModuleStep::run(std::function<void(ProjectContext*)> body) {
  body_ = std::move(body);
  returned = false;
  return host_.run(&entry);
}

FakeVariables::FakeVariables(qor::test::FakeHost& host) {
  host.hooks.host_var_attributes = [this](QorDataSet* ds, int32_t number, QorVariableAttributes* a) {
    auto set = sets.find(ds);
    // The hook gives -1 when `attributes_fail` is set, when the data set is unknown, or when that
    // number was never added.
    if (attributes_fail || set == sets.end() || set->second.count(number) == 0) return -1;
    const Variable& v = set->second[number];
    *a = QorVariableAttributes{};
    a->type = v.type;
    a->length = 8;
    a->name_length = static_cast<int32_t>(v.name.size());
    // The fixed-width name fields are filled with blanks and the text is copied over their front,
    // so the length fields tell where the text ends.
    std::memset(a->name, ' ', sizeof a->name);
    std::memcpy(a->name, v.name.data(), v.name.size());
    std::memset(a->format.name, ' ', sizeof a->format.name);
    std::memcpy(a->format.name, v.format.data(), v.format.size());
    a->format.name_length = static_cast<int32_t>(v.format.size());
    return 0;
  };
  host.hooks.host_ds_find_variable = [this](QorDataSet* ds, const char* name, int32_t length) {
    // `sets[ds]` adds an empty entry for an unknown data set. A name that matches no variable
    // gives 0.
    for (const auto& [number, v] : sets[ds])
      if (v.name == std::string(name, static_cast<size_t>(length))) return number;
    return 0;
  };
  host.hooks.host_ds_close = [](QorDataSet*, int32_t) { return 0; };
}

void FakeVariables::add(QorDataSet* data_set, int32_t number, const std::string& name, const std::string& format) {
  // Adding a number that is already there replaces its variable.
  sets[data_set][number] = Variable{name, format, QOR_VAR_NUMERIC};
}

}  // namespace zep::test
