// The headless backend's event script: JSON lines read in order. The first line may be a
// header ({"display": {"rows": 40, "columns": 120}, "transcript": "out/run.txt", "strict": true});
// every other line is one entry: an event for the module's blocking calls, an answer for the
// host prompt it fits, or a directive carried out when the reader reaches it.
//
// Invariants: a script that parses has only entries of known kinds with their required fields
// in range; an error names the file's line and what is wrong.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/windows/model/keys.h"
#include "host/windows/model/units.h"
#include "host/windows/render/font_stack.h"
#include "host/windows/render/printer_job.h"

namespace qor::windows {

enum class EntryKind {
  pointer,      // press, move, release, click, double_click, context_click
  menu_item,    // {"item": 1964, "args": [4]}
  command,      // {"command": 7006, "args": [4]}
  key,          // {"key": "Ctrl+Home"}
  type,         // {"type": "12.5"} or, in a dialog, {"type": "2.5", "item": 4, "replace": true}
  fire,         // {"fire": "OK"} or {"fire": 10}
  choose_list,  // {"choose_list": [12, 2]}
  answer,       // {"answer": "yes" | "no" | "ok"}; "cancel" cancels a print in progress
  choose,       // {"choose": 3} or a label or an item number
  reply,        // {"reply": "R1"} or null
  font,         // {"font": {"family": "DejaVu Sans", "size": 12}} or null
  resize,       // {"resize": {"rows": 30, "columns": 100}}
  close,        // {"close": true}
  notice,       // {"notice": true}
  scroll,       // {"scroll": "rows", "action": 2} or {"scroll": "chart", "to": 12}
  snapshot,     // {"snapshot": "chart", "png": "out/c.png"}
  dump,         // {"dump": "out/s.txt"}
  print_to,     // {"print_to": "out/p.pdf", "paper": "letter", "orientation": "portrait"}
  print_cancel  // {"print": "cancel"}
};

struct ScriptEntry {
  int32_t line = 0;
  EntryKind kind = EntryKind::pointer;
  std::string name;  // pointer kind, key name, answer, fire label, scroll target, snapshot target
  std::string pane;  // pointer entries
  PxPoint at;
  int32_t button = 1;
  bool shift = false;
  int32_t number = 0;    // item, command, dialog item, fire item, list item, choose number
  int32_t position = 0;  // list position; scroll "to"
  int32_t action = 0;    // scroll action (0 with "to")
  std::optional<std::vector<std::string>> args;
  std::optional<KeyStroke> key;
  std::string text;  // typed text, reply, choose label, paths
  bool replace = false;
  bool is_null = false;  // reply or font given as null
  FontSpec font;
  int32_t rows = 0;
  int32_t columns = 0;
  PrintSettings print;

  bool is_directive() const {
    return kind == EntryKind::snapshot || kind == EntryKind::dump || kind == EntryKind::print_to ||
           kind == EntryKind::print_cancel;
  }
  bool is_prompt_answer() const {
    return kind == EntryKind::choose || kind == EntryKind::reply || kind == EntryKind::font;
  }
  std::string describe() const;  // for the transcript: "line 3: press chart (100, 13)"
};

struct EventScript {
  int32_t display_rows = 40;
  int32_t display_columns = 120;
  std::string transcript;
  bool strict = false;
  std::vector<ScriptEntry> entries;
};

// Parses a script's text. False with `error` ("line 4: ...") when it is not a valid script.
bool parse_event_script(std::string_view text, EventScript& script, std::string& error);

// Reads and parses a script file; `error` names the file.
bool load_event_script(const std::string& path, EventScript& script, std::string& error);

}  // namespace qor::windows
