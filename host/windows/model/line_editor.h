// The host's line editor: what a key does to the text-entry record that owns a frame's
// keyboard input (the task table's cell editor).
//
// The record's fields come from the module, so they are checked first: a null buffer or a
// negative capacity edits nothing, and length, caret and selection are clamped into the buffer
// before use. After an edit the bytes past the text are zero, the caret lies in [0, length] and
// the selection inside the text.
//
// The text is UTF-8 and edited by letter (text_clusters.h: a character with its combining marks,
// a conjunct, a flag): the caret moves, Delete erases, the selection grows and overwrite mode
// replaces one whole letter; BackSpace erases the last character, so that a mark or a consonant
// typed after its letter can be taken back alone, but a whole flag. A character that does not
// fit the buffer is not typed at all. Caret and selection offsets that the module puts inside a
// letter are moved to its start.
#pragma once

#include <string>
#include <string_view>

#include "host/windows/model/keys.h"
#include "qor/abi.h"

namespace qor::windows {

// Records `action` as the last key and applies it; `typed` is the character for QOR_ACTION_CHARACTER.
// `clipboard` is the host's clipboard for copy, cut and paste.
void edit_line(QorEntryRecord& entry, int32_t action, const KeyStroke& key, std::string_view typed,
               std::string& clipboard);

}  // namespace qor::windows
