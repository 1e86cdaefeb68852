// Implements the interactive exit path (see zq_exit.h).
//
// Order: (1) the batch exit's closes, destroys and completion status (zep_exit_publish);
// (2) TIMENOW in the same macro table; (3) the context freed; (4) the procedure ended.
// The TIMENOW text is taken from the context before step (1) frees nothing it needs: step (1)
// releases arrays and pools, never the context's own fields.
#include "interactive/core/zq_exit.h"

#include <cstring>
#include <string>
#include <utility>

#include "base/completion_status.h"
#include "base/exit_codes.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "base/zep_exit.h"
#include "input/project_context.h"
#include "zep/time_units.h"

namespace zq {
namespace {

constexpr int32_t kFormatBuffer = 20;

struct TimenowStyle {
  const char* format;
  int32_t width;
  const char* prefix;
  const char* suffix;
};

TimenowStyle timenow_style(int32_t time_unit_kind) {
  switch (time_unit_kind) {
    case zep::TIME_UNIT_DAYS: return {"DATE", 9, "'", "'D"};
    case zep::TIME_UNIT_SECONDS: return {"DATETIME", 19, "'", "'DT"};
    case zep::TIME_UNIT_TIMES: return {"TIME", 8, "'", "'T"};
    default: return {"F", 7, "", ""};
  }
}

// The text of `buffer` without its leading and trailing blanks.
std::string trimmed(const char* buffer, int32_t length) {
  int32_t first = 0;
  while (first < length && buffer[first] == ' ') ++first;
  int32_t last = length;
  while (last > first && buffer[last - 1] == ' ') --last;
  return std::string(buffer + first, static_cast<size_t>(last - first));
}

void timenow_publish(const std::string& text) {
  QorMacroTable* table = host_macro_scope(zep::owning_task_handle());
  host_macro_set(table, "TIMENOW", 7, text.data(), static_cast<int32_t>(text.size()), 'F', 0);
}

}  // namespace

void zq_end_without_context(int32_t code) {
  zep::CompletionStatus status = zep::completion_status_build(code, zep::RUN_STARTED);
  zep::completion_status_publish(status);
  timenow_publish("");
  host_procedure_end(status.code, 0);
}

bool timenow_macro_text(const zep::ProjectContext* context, std::string* text) {
  text->clear();
  if (!context->progress_mode || zep::is_missing(context->timenow)) return true;
  TimenowStyle style = timenow_style(context->time_unit_kind);
  int32_t handle = 0;
  if (host_format_lookup(zep::owning_task_handle(), style.format, static_cast<int64_t>(std::strlen(style.format)), 'F',
                         0, &handle) != 0) {
    return false;
  }
  char buffer[kFormatBuffer];
  std::memset(buffer, ' ', sizeof buffer);
  host_format_value(context->timenow, style.width, handle, 0, buffer, kFormatBuffer);
  std::string value = style.prefix;  // appended: GCC 12 at -O3 warns falsely about a literal + a temporary
  value += trimmed(buffer, kFormatBuffer);
  value += style.suffix;
  *text = std::move(value);
  return true;
}

// A TIMENOW format that cannot be found ends the run as an internal error right here: calling
// the exit again would meet the same lookup and never end.
void zq_exit(zep::ProjectContext* context, int32_t code) {
  std::string timenow;
  bool found = timenow_macro_text(context, &timenow);
  zep::CompletionStatus status = zep::zep_exit_publish(context, found ? code : zep::EXIT_INTERNAL);
  timenow_publish(timenow);
  host_pool_free(qor_module_root->main_pool, context, 0, 4);
  host_procedure_end(status.code, 0);
}

}  // namespace zq
