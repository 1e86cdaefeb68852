// Implements the services of family 3: procedure end, macro scopes, session options and
// callbacks. Callback handles a step leaves behind are released when it ends.
#include <cctype>
#include <string>
#include <unordered_set>
#include <vector>

#include "host/runtime/macro_table.h"
#include "host/runtime/procedure_end.h"
#include "host/runtime/procedure_services.h"
#include "host/runtime/services.h"
#include "host/runtime/session.h"
#include "host/runtime/task.h"
#include "host/util/ascii_case.h"

// A handle a module gets from host_callback_register; owner_step is the session step at
// registration, which lets release_step_callbacks find the handles a step left behind.
struct QorCallbackHandle {
  void* routine;       // the module routine the host may call
  int64_t owner_step;  // step that registered it
};

namespace qor::runtime {
namespace {

// The handles made and not yet released, built on first use; a pointer in this set is the only
// kind any function here dereferences or deletes.
std::unordered_set<QorCallbackHandle*>& live_callbacks() {
  static std::unordered_set<QorCallbackHandle*> handles;
  return handles;
}

}  // namespace

int release_step_callbacks(int64_t step) {
  // Matches are collected first because erasing from an unordered_set while a range-for walks it
  // would invalidate the loop's iterator.
  std::vector<QorCallbackHandle*> left;
  for (QorCallbackHandle* handle : live_callbacks())
    if (handle->owner_step == step) left.push_back(handle);
  for (QorCallbackHandle* handle : left) {
    live_callbacks().erase(handle);
    delete handle;
  }
  // For example, a step that registered three handles and released one gets 2 here.
  return static_cast<int>(left.size());
}

void* callback_routine(const QorCallbackHandle* handle) {
  auto& live = live_callbacks();
  auto found = live.find(const_cast<QorCallbackHandle*>(handle));
  return found == live.end() ? nullptr : (*found)->routine;
}

}  // namespace qor::runtime

namespace qor::svc {

// The flags are ignored; the throw unwinds through module code to call_entry in the step runner,
// so this never returns to its caller.
void host_procedure_end(int32_t code, int32_t flags) {
  (void)flags;
  throw runtime::ProcedureEnd{code};
}

int32_t host_procedure_default_hook() { return 1; }

// A task with its own table gets that table; a null task or a handle without a table falls back to
// the global scope.
QorMacroTable* host_macro_scope(QorTaskHandle* task) {
  if (task != nullptr && task->macros != nullptr) return task->macros;
  return &runtime::global_macros();
}

int32_t host_macro_set(QorMacroTable* table, const char* name, int32_t name_length, const char* value,
                       int32_t value_length, char kind, int32_t flags) {
  (void)kind;
  (void)flags;
  // Gives -1 for a null table or name, an empty name or a negative value length; kind and flags
  // are ignored. A null value with a non-negative length stores an empty value.
  if (table == nullptr || name == nullptr || name_length <= 0 || value_length < 0) return -1;
  std::string_view name_text(name, static_cast<size_t>(name_length));
  if (!runtime::macro_name_valid(name_text)) return -1;
  std::string_view value_text =
      value != nullptr ? std::string_view(value, static_cast<size_t>(value_length)) : std::string_view();
  return runtime::macro_set(*table, name_text, value_text) ? 0 : -1;
}

const char* host_option_get(const char* name, int64_t* length) {
  if (name == nullptr) return nullptr;
  // Session options are keyed by upper-case name, so a lower-case name finds the same entry.
  std::string key = util::upper_ascii(name);
  auto& options = runtime::session().options;
  auto it = options.find(key);
  if (it == options.end()) {
    // A missing option gives null with length 0; a null length pointer is allowed in both cases.
    if (length != nullptr) *length = 0;
    return nullptr;
  }
  if (length != nullptr) *length = static_cast<int64_t>(it->second.size());
  // The pointer is into the session's map entry and stays valid while that option's value is
  // unchanged.
  return it->second.c_str();
}

int32_t host_callback_register(void* routine, QorCallbackHandle** handle, QorTaskHandle* task, ImageHandle image) {
  (void)task;
  (void)image;
  if (routine == nullptr || handle == nullptr) return -1;
  *handle = new QorCallbackHandle{routine, runtime::session().step_id};
  runtime::live_callbacks().insert(*handle);
  return 0;
}

void host_callback_release(QorCallbackHandle* handle) {
  // Unknown or already released pointers erase nothing and are not deleted, so a second release
  // does nothing.
  if (runtime::live_callbacks().erase(handle) != 0) delete handle;
}

}  // namespace qor::svc
