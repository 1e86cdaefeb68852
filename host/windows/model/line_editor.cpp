// Implements the line editor (see line_editor.h).
#include "host/windows/model/line_editor.h"

#include <algorithm>
#include <cstring>

#include "qor/window_events.h"

#include "host/windows/model/text_clusters.h"
#include "host/windows/model/utf8_text.h"

namespace qor::windows {
namespace {

struct Line {
  std::string text;
  int32_t capacity = 0;
  int32_t caret = 0;
  int32_t sel_start = 0;
  int32_t sel_length = 0;
  bool insert = true;

  void erase_selection() {
    text.erase(sel_start, sel_length);
    caret = sel_start;
    sel_length = 0;
  }
  void collapse() {
    sel_start = caret;
    sel_length = 0;
  }
  // Types `s` character by character at the caret; in overwrite mode a letter replaces the letter
  // at the caret, and a character that joins the letter typed before it (a mark, a consonant after
  // a virama) is added to that letter. A character that the buffer has no room for is not typed,
  // nor any after it: a part of one is never stored.
  void put(std::string_view s) {
    if (sel_length > 0) erase_selection();
    for (size_t i = 0; i < s.size();) {
      const size_t next = utf8_next(s, i);
      const std::string_view c = s.substr(i, next - i);
      i = next;
      const auto at = static_cast<size_t>(caret);
      const bool replaces = !insert && at < text.size() && !joins_previous_letter(text, at, c);
      const size_t replaced = replaces ? cluster_next(text, at) - at : 0;
      if (text.size() - replaced + c.size() > static_cast<size_t>(capacity)) break;
      text.replace(at, replaced, c);
      caret += static_cast<int32_t>(c.size());
    }
    collapse();
  }
  // The caret moved one letter left (-1) or right (+1).
  int32_t stepped(int32_t step) const {
    const auto at = static_cast<size_t>(caret);
    return static_cast<int32_t>(step < 0 ? cluster_previous(text, at) : cluster_next(text, at));
  }
  // Grows the selection by one letter toward `step` (-1 left, +1 right) from the caret.
  void extend(int32_t step) {
    int32_t anchor = sel_length == 0 ? caret : (caret == sel_start ? sel_start + sel_length : sel_start);
    caret = stepped(step);
    sel_start = std::min(anchor, caret);
    sel_length = std::abs(anchor - caret);
  }
  // Offsets from the module lie on letter boundaries from here on.
  int32_t boundary(int32_t offset) const {
    return static_cast<int32_t>(cluster_boundary(text, static_cast<size_t>(offset)));
  }
};

Line read(const QorEntryRecord& e) {
  Line l;
  l.capacity = e.buffer ? std::max(0, e.capacity) : 0;
  int32_t length = std::clamp(e.length, 0, l.capacity);
  if (length > 0) l.text.assign(e.buffer, length);
  l.caret = l.boundary(std::clamp(e.caret, 0, length));
  l.sel_start = l.boundary(std::clamp(e.selection_start, 0, length));
  const int32_t sel_end = l.boundary(l.sel_start + std::clamp(e.selection_length, 0, length - l.sel_start));
  l.sel_length = sel_end - l.sel_start;
  l.insert = e.insert_mode != 0;
  return l;
}

void write(const Line& l, QorEntryRecord& e) {
  if (l.capacity > 0) {
    std::memset(e.buffer, 0, l.capacity);
    std::memcpy(e.buffer, l.text.data(), l.text.size());
  }
  e.length = static_cast<int32_t>(l.text.size());
  e.caret = l.caret;
  e.selection_start = l.sel_start;
  e.selection_length = l.sel_length;
  e.insert_mode = l.insert ? 1 : 0;
}

}  // namespace

void edit_line(QorEntryRecord& entry, int32_t action, const KeyStroke& key, std::string_view typed,
               std::string& clipboard) {
  entry.action = action;
  Line l = read(entry);
  int32_t size = static_cast<int32_t>(l.text.size());
  switch (action) {
    case QOR_ACTION_CHARACTER: l.put(typed); break;
    case QOR_ACTION_LEFT:
      l.caret = l.stepped(-1);
      l.collapse();
      break;
    case QOR_ACTION_RIGHT:
      l.caret = l.stepped(1);
      l.collapse();
      break;
    case QOR_ACTION_HOME:
      l.caret = 0;
      l.collapse();
      break;
    case QOR_ACTION_END:
      l.caret = size;
      l.collapse();
      break;
    case QOR_ACTION_INSERT: l.insert = !l.insert; break;
    case QOR_ACTION_SELECT:
      if (key.ctrl && key.name == "a") {
        l.sel_start = 0, l.sel_length = size, l.caret = size;
      } else if (key.ctrl && key.name == "c") {
        clipboard = l.text.substr(l.sel_start, l.sel_length);
      } else {
        l.extend(key.name == "left" ? -1 : 1);
      }
      break;
    case QOR_ACTION_BACKSPACE:
      if (l.sel_length > 0)
        l.erase_selection();
      else if (l.caret > 0) {  // the last character typed: a mark goes, its letter stays
        const auto start = static_cast<int32_t>(backspace_start(l.text, static_cast<size_t>(l.caret)));
        l.text.erase(start, l.caret - start);
        l.caret = start;
      }
      l.collapse();
      break;
    case QOR_ACTION_DELETE:
      if (l.sel_length > 0)
        l.erase_selection();
      else if (l.caret < size)
        l.text.erase(l.caret, l.stepped(1) - l.caret);
      l.collapse();
      break;
    case QOR_ACTION_CLEAR:
      l.text.clear();
      l.caret = 0;
      l.collapse();
      break;
    case QOR_ACTION_PASTE: l.put(clipboard); break;
    case QOR_ACTION_CUT:
      clipboard = l.text.substr(l.sel_start, l.sel_length);
      l.erase_selection();
      break;
    case QOR_ACTION_DELETE_TO_END:
      l.text.erase(l.caret);
      l.collapse();
      break;
    case QOR_ACTION_DELETE_WORD: {
      int32_t start = l.caret;
      while (start > 0 && l.text[start - 1] == ' ') --start;
      while (start > 0 && l.text[start - 1] != ' ') --start;
      l.text.erase(start, l.caret - start);
      l.caret = start;
      l.collapse();
      break;
    }
    case QOR_ACTION_SELECT_TO_START: l.sel_start = 0, l.sel_length = l.caret; break;
    case QOR_ACTION_SELECT_TO_END: l.sel_start = l.caret, l.sel_length = size - l.caret; break;
    default: return;  // keys the module handles itself change nothing here
  }
  write(l, entry);
}

}  // namespace qor::windows
