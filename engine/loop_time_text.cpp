// Implements the log form of a loop time (see loop_time_text.h).
#include "engine/loop_time_text.h"

#include <cctype>
#include <cstring>

#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/host_access.h"
#include "base/zep_exit.h"
#include "input/project_context.h"
#include "qor/host_calls.h"

namespace zep {

// Chooses the host format from the period kind (1 a date, 2 a datetime, 3 a time, any other a
// plain number of width 7), then formats, upper-cases and left-justifies the text.
int32_t loop_time_text(ProjectContext* context, double t, char* text) {
  const char* format = "F7.";
  int32_t width = 7;
  switch (context->period_kind) {
    case 1:
      format = "DATE9.";
      width = 9;
      break;
    case 2:
      format = "DATETIME19.";
      width = 19;
      break;
    case 3:
      format = "TIME8.";
      width = 8;
      break;
    default: break;
  }
  int32_t handle = 0;
  if (host_format_lookup(owning_task_handle(), format, static_cast<int64_t>(std::strlen(format)), 'F', 0, &handle) != 0)
    zep_exit(context, EXIT_INTERNAL);
  // The buffer is blanked first because it is not NUL-ended and the formatted value may fill fewer
  // than its 20 bytes.
  std::memset(text, BLANK, kLoopTimeTextSize);
  host_format_value(t, width, handle, 0, text, kLoopTimeTextSize);
  // Each byte goes through unsigned char because toupper is undefined for negative char values.
  for (int32_t i = 0; i < kLoopTimeTextSize; ++i)
    text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
  int32_t length = 0;
  text_justify(text, kLoopTimeTextSize, 'L', &length, nullptr);
  return length;
}

}  // namespace zep
