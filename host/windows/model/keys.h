// Key names as scripts and backends give them ("Tab", "Ctrl+Home", "a") and what a key does in
// the task table: the event it sends and the action code the line editor records (QOR_ACTION_*
// in qor/window_events.h; Escape makes the table abandon the cell's edit and show its stored
// value again, while the line editor leaves the text to the table).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/windows/model/utf8_text.h"

namespace qor::windows {

struct KeyStroke {
  std::string name;  // lower case: "return", "kp_enter", "page_up", "f1", or the character typed (UTF-8)
  bool ctrl = false;
  bool shift = false;
  // A key that types: one character (any UTF-8 character: é, Ω) without Ctrl, or Space.
  bool is_character() const { return !ctrl && (utf8_single_character(name) || name == "space"); }
  std::string character() const { return name == "space" ? " " : name; }
};

// Reads "Ctrl+Shift+Page_Up", "Return", "a", "A" (shifted a), "é". Nullopt when no key has the name.
std::optional<KeyStroke> parse_key(std::string_view text);

// The keys that type `text`, one per character (" " is Space): what a script's "type" entry and
// the text an input method commits become.
std::vector<KeyStroke> typed_keys(std::string_view text);

struct TableKey {
  int32_t event = 0;
  int32_t action = 0;
};

// The table's event and action for a key; nullopt for keys the table ignores.
std::optional<TableKey> table_key(const KeyStroke& key);

// True for the keys that ask for help at the pointer (F1, Menu, Shift+F10).
bool is_help_key(const KeyStroke& key);

}  // namespace qor::windows
