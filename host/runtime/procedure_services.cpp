// Implements the services of family 3: procedure end, macro scopes, session options and
// callbacks.
#include <cctype>
#include <string>

#include "host/runtime/macro_table.h"
#include "host/runtime/procedure_end.h"
#include "host/runtime/services.h"
#include "host/runtime/session.h"
#include "host/runtime/task.h"

struct QorCallbackHandle {
  void* routine;  // the module routine the host may call
};

namespace qor::svc {

void host_procedure_end(int32_t code, int32_t flags) {
  (void)flags;
  throw runtime::ProcedureEnd{code};
}

int32_t host_procedure_default_hook() { return 1; }

QorMacroTable* host_macro_scope(QorTaskHandle* task) {
  if (task != nullptr && task->macros != nullptr) return task->macros;
  return &runtime::global_macros();
}

int32_t host_macro_set(QorMacroTable* table, const char* name, int32_t name_length,
                       const char* value, int32_t value_length, char kind, int32_t flags) {
  (void)kind;
  (void)flags;
  if (table == nullptr || name == nullptr || name_length <= 0 || value_length < 0) return -1;
  std::string_view name_text(name, static_cast<size_t>(name_length));
  if (!runtime::macro_name_valid(name_text)) return -1;
  std::string_view value_text = value != nullptr
                                    ? std::string_view(value, static_cast<size_t>(value_length))
                                    : std::string_view();
  runtime::macro_set(*table, name_text, value_text);
  return 0;
}

const char* host_option_get(const char* name, int64_t* length) {
  if (name == nullptr) return nullptr;
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto& options = runtime::session().options;
  auto it = options.find(key);
  if (it == options.end()) {
    if (length != nullptr) *length = 0;
    return nullptr;
  }
  if (length != nullptr) *length = static_cast<int64_t>(it->second.size());
  return it->second.c_str();
}

int32_t host_callback_register(void* routine, QorCallbackHandle** handle, QorTaskHandle* task,
                               ImageHandle image) {
  (void)task;
  (void)image;
  if (routine == nullptr || handle == nullptr) return -1;
  *handle = new QorCallbackHandle{routine};
  return 0;
}

void host_callback_release(QorCallbackHandle* handle) { delete handle; }

}  // namespace qor::svc
