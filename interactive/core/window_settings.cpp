// Implements the window's settings: its font rows (keys FN_*) in the project attribute data
// set, and the settings of every pane view after them.
//
// The font description's words are stored as numbers and read back truncated to 32 bits; the
// two names as 200-character texts, the device name as 8 characters. Loading changes the font
// only when a stored row differs from the current value, and then reopens it.
//
// Uses only services reached through the service root.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "base/host_access.h"
#include "interactive/core/project_document.h"
#include "interactive/core/settings_rows.h"
#include "interactive/core/text_utilities.h"
#include "interactive/core/view_base.h"
#include "interactive/core/window_base.h"

namespace zq {
namespace {

// The window's font settings: description, orientation and the two names.
struct FontSettings {
  QorFontDescription description;
  int32_t orientation;
  char name[FONT_NAME_LENGTH];
  char face[FONT_NAME_LENGTH];
};

// One font row: a number (a 32-bit word of the settings) or a text field of `width` characters.
struct FontRow {
  const char* key;
  int32_t* (*word)(FontSettings& s);  // null for a text row
  char* (*text)(FontSettings& s);     // null for a number row
  int32_t width;
};

// The eleven rows, in the order they are saved and read.
constexpr FontRow kFontRows[] = {
    {"FN_FNM", nullptr, [](FontSettings& s) { return s.name; }, FONT_NAME_LENGTH},
    {"FN_OPT", [](FontSettings& s) { return &s.description.style; }, nullptr, 0},
    {"FN_FNI", [](FontSettings& s) { return &s.description.reserved[0]; }, nullptr, 0},
    {"FN_HFN", nullptr, [](FontSettings& s) { return s.face; }, FONT_NAME_LENGTH},
    {"FN_CSC", [](FontSettings& s) { return &s.description.reserved[1]; }, nullptr, 0},
    {"FN_PSZ", [](FontSettings& s) { return &s.description.size; }, nullptr, 0},
    {"FN_SAI", [](FontSettings& s) { return &s.description.slant; }, nullptr, 0},
    {"FN_WTI", [](FontSettings& s) { return &s.description.weight; }, nullptr, 0},
    {"FN_WDI", [](FontSettings& s) { return &s.description.reserved[2]; }, nullptr, 0},
    {"FN_PRI", nullptr, [](FontSettings& s) { return s.description.device; }, 8},
    {"FN_POR", [](FontSettings& s) { return &s.orientation; }, nullptr, 0},
};

zep::ProjectContext* context_of(const WindowBase* self) {
  return self->document != nullptr ? self->document->context : nullptr;
}

FontSettings current_settings(const WindowBase* self) {
  FontSettings s{};
  s.description = self->font_description;
  s.orientation = self->font_orientation;
  // the names are NUL-ended once loaded; the rows hold them blank-padded
  text_copy_field(self->font_name, static_cast<int32_t>(strnlen(self->font_name, FONT_NAME_LENGTH)), s.name,
                  FONT_NAME_LENGTH);
  text_copy_field(self->font_face, static_cast<int32_t>(strnlen(self->font_face, FONT_NAME_LENGTH)), s.face,
                  FONT_NAME_LENGTH);
  return s;
}

// Reads the text row `key` into `field` of `width` characters; true when it changed it.
bool load_text(zep::ProjectContext* context, const char* key, char* field, int32_t width) {
  char text[SETTING_TEXT_LENGTH];
  if (!settings_row_read(context, key, text)) return false;
  if (std::memcmp(text, field, static_cast<size_t>(width)) == 0) return false;
  std::memcpy(field, text, static_cast<size_t>(width));
  return true;
}

// Reads the number row into `word` (truncated to 32 bits); true when it changed it.
bool load_number(zep::ProjectContext* context, const char* key, int32_t& word) {
  double value = 0;
  if (!settings_row_read(context, key, &value) || !std::isfinite(value)) return false;
  // a stored value outside 32 bits is kept at its nearest bound rather than wrapped
  int32_t truncated = static_cast<int32_t>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
  if (truncated == word) return false;
  word = truncated;
  return true;
}

// A name field as a NUL-ended text (trailing blanks dropped), or empty.
std::string trimmed(const char* field) {
  int32_t n = FONT_NAME_LENGTH;
  while (n > 0 && (field[n - 1] == ' ' || field[n - 1] == '\0')) --n;
  return std::string(field, static_cast<size_t>(n));
}

// Takes the loaded settings into the window, reopens the font and hands it to the views.
void apply_settings(WindowBase* self, const FontSettings& s) {
  self->font_description = s.description;
  self->font_orientation = s.orientation;
  text_copy_field(s.name, FONT_NAME_LENGTH, self->font_name, FONT_NAME_LENGTH);
  text_copy_field(s.face, FONT_NAME_LENGTH, self->font_face, FONT_NAME_LENGTH);
  std::string name = trimmed(s.name), face = trimmed(s.face);
  self->font_name[name.size()] = '\0';
  self->font_face[face.size()] = '\0';
  QorFontDescription open = s.description;
  open.name = name.empty() ? nullptr : self->font_name;
  open.face = face.empty() ? nullptr : self->font_face;
  QorFont* font = nullptr;
  if (host_font_open(&font, &open, zep::owning_task_handle()) != 0) font = nullptr;
  QorFontMetrics metrics{};
  if (host_font_metrics(font, &metrics) == 0) {
    self->font_metric_a = static_cast<uint32_t>(metrics.ascent);
    self->font_metric_b = static_cast<uint32_t>(metrics.descent);
    self->text_height = self->font_metric_a + self->font_metric_b;
  }
  if (self->root_view != nullptr) view_class(self->root_view)->set_font(self->root_view, font);
  self->font = font;
}

}  // namespace

int32_t window_save_settings(WindowBase* self) {
  zep::ProjectContext* context = context_of(self);
  if (context != nullptr) {
    FontSettings s = current_settings(self);
    for (const FontRow& row : kFontRows) {
      if (row.word != nullptr) {
        settings_row_write(context, row.key, *row.word(s));
      } else {
        settings_row_write(context, row.key, row.text(s), row.width);
      }
    }
  }
  if (self->root_view != nullptr)
    for_each_child_view(self->root_view, [](ViewBase* view) { view_class(view)->save_settings(view); });
  return 0;
}

int32_t window_load_settings(WindowBase* self) {
  zep::ProjectContext* context = context_of(self);
  if (context != nullptr) {
    FontSettings s = current_settings(self);
    bool changed = false;
    for (const FontRow& row : kFontRows) {
      changed |= row.word != nullptr ? load_number(context, row.key, *row.word(s))
                                     : load_text(context, row.key, row.text(s), row.width);
    }
    if (changed) apply_settings(self, s);
  }
  if (self->root_view != nullptr)
    for_each_child_view(self->root_view, [](ViewBase* view) { view_class(view)->load_settings(view); });
  return 0;
}

}  // namespace zq
