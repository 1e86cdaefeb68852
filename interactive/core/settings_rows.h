// Settings rows: the keyed rows of the project attribute data set (PROJECT=) in which the
// interactive procedure keeps its display settings. A row holds an 8-character key (PROJATTR),
// a text value (PRATCVAL, at least 200 characters) and a number (PRATNVAL).
//
// Uses only services reached through the service root.
//
// Invariants:
//  (1) the data set holds at most one row per key: a write replaces the row of its key when
//      there is one and appends a row only when the key is certainly absent;
//  (2) a text setting has a missing PRATNVAL, a number setting a single blank PRATCVAL;
//  (3) a key that cannot be read is treated as absent by readers and is never written, so a
//      read failure can neither hide nor duplicate a row.
//
// The data set, its PROJATTR index and the three variable numbers are bound by the statement
// binding (ProjectContext.attr_ds, attr_ds_locator, attr_key_var, attr_char_var,
// attr_num_var). Called only on the module thread.
#pragma once

#include <cstdint>

#include "input/project_context.h"

namespace zq {

// Characters of a text setting.
inline constexpr int32_t SETTING_TEXT_LENGTH = 200;
// Characters of a key.
inline constexpr int32_t SETTING_KEY_LENGTH = 8;

// Results of settings_row_write.
enum SettingsWriteResult : int32_t {
  SETTINGS_WRITTEN = 0,
  SETTINGS_NOT_WRITTEN = 1  // no data set, the key could not be read, or the host refused
};

// Reads the text of the row of `key` (NUL-ended, up to 8 characters) into `text`
// (SETTING_TEXT_LENGTH characters, blank-padded, no NUL). True when the row exists and was
// read; `text` is unchanged otherwise.
bool settings_row_read(zep::ProjectContext* context, const char* key, char* text);

// Reads the number of the row of `key` into *value. True when the row exists and was read;
// *value is unchanged otherwise.
bool settings_row_read(zep::ProjectContext* context, const char* key, double* value);

// Reads the number of the row of `key`, truncated toward zero, into *value when it is finite
// and so lies from `smallest` to `largest`. True when it was read so; *value is unchanged
// otherwise (a number typed into the data set by hand outside the range is not taken).
bool settings_row_read_whole(zep::ProjectContext* context, const char* key, int32_t smallest, int32_t largest,
                             int32_t* value);

// Writes the text setting `key` := the `length` bytes of `text` (trailing blanks dropped).
SettingsWriteResult settings_row_write(zep::ProjectContext* context, const char* key, const char* text, int32_t length);

// Writes the number setting `key` := value.
SettingsWriteResult settings_row_write(zep::ProjectContext* context, const char* key, double value);

}  // namespace zq
