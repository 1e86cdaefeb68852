// Implements the time axis view's settings rows TA_* (see time_axis_view.h): the increment and
// the two label formats with their widths, and whether major labels format datetimes as dates
// (TA_FDT holds the digit 0 or 1; a row holding the byte 1 is read as 1 too).
// The scale is the window's GW_SCL row, which the axis reads back itself. Restoring writes a
// field only when the stored value differs and redraws nothing: the window redraws after
// loading. A number outside what its field can hold (the increment and the label widths as
// the commands take them) leaves the field as it was.
#include <cstdint>
#include <cstring>

#include "input/project_context.h"
#include "interactive/core/project_document.h"
#include "interactive/core/settings_rows.h"
#include "interactive/views/time_axis_view.h"
#include "interactive/views/time_scale.h"

namespace zq {
namespace {

zep::ProjectContext* context_of(const ViewBase* view) {
  return view->document != nullptr ? view->document->context : nullptr;
}

// A number row taken when it is whole, truncated, from `smallest` to `largest` (invariant (3) of
// the view); a row outside leaves the field as it was.
void restore_number(zep::ProjectContext* context, const char* key, int32_t smallest, int32_t largest, int32_t& field) {
  int32_t stored = field;
  if (settings_row_read_whole(context, key, smallest, largest, &stored) && stored != field) field = stored;
}

// A format name row: taken upper-cased when it differs, then looked up again.
void restore_format(TimeAxisView* self, zep::ProjectContext* context, const char* key, bool major) {
  char text[SETTING_TEXT_LENGTH];
  if (!settings_row_read(context, key, text)) return;
  char name[kAxisFormatLength];
  std::memcpy(name, text, sizeof name);
  host_text_upcase(name, sizeof name);
  char* field = major ? self->major_format : self->minor_format;
  if (std::memcmp(field, name, sizeof name) == 0) return;
  std::memcpy(field, name, sizeof name);
  int32_t length = kAxisFormatLength;
  while (length > 0 && name[length - 1] == ' ') --length;
  (major ? self->major_format_length : self->minor_format_length) = length;
  timeaxis_lookup_format(self, major);
}

}  // namespace

int32_t timeaxis_save_settings(ViewBase* view) {
  auto* self = static_cast<TimeAxisView*>(view);
  zep::ProjectContext* context = context_of(self);
  settings_row_write(context, "TA_INC", self->increment);
  settings_row_write(context, "TA_FJN", self->major_format, kAxisFormatLength);
  settings_row_write(context, "TA_FJL", self->major_width);
  settings_row_write(context, "TA_FNN", self->minor_format, kAxisFormatLength);
  settings_row_write(context, "TA_FNL", self->minor_width);
  // A digit rather than the raw byte: a NUL or control byte does not survive a text data set.
  const char flag = self->days_from_seconds != 0 ? '1' : '0';
  settings_row_write(context, "TA_FDT", &flag, 1);
  return 0;
}

int32_t timeaxis_load_settings(ViewBase* view) {
  auto* self = static_cast<TimeAxisView*>(view);
  zep::ProjectContext* context = context_of(self);
  if (context == nullptr) return 0;
  restore_format(self, context, "TA_FJN", true);
  restore_format(self, context, "TA_FNN", false);
  restore_number(context, "GW_SCL", 1, INT32_MAX, self->pixels_per_unit);
  restore_number(context, "TA_INC", 1, kLargestIncrement, self->increment);
  restore_number(context, "TA_FJL", 1, kLargestLabelWidth, self->major_width);
  restore_number(context, "TA_FNL", 0, kLargestLabelWidth, self->minor_width);  // 0: no minor labels
  char text[SETTING_TEXT_LENGTH];
  if (settings_row_read(context, "TA_FDT", text)) self->days_from_seconds = text[0] == '1' || text[0] == 1 ? 1 : 0;
  return 0;
}

}  // namespace zq
