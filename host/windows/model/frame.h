// The backend-neutral model of the window system: frames, their panes and dialog items, and
// the events queued for a frame.
//
// Invariants:
//  (1) Each object embeds the record that its handle points at (QorFrameRecord, QorPaneRecord,
//      QorDialogItem), so a handle is the record's address and the host finds the object
//      from it through the window system's handle table.
//  (2) A pane's `placed` rectangle lies inside its frame's grid; `record.visible_rows` and
//      `record.visible_columns` always equal its size (0 when the pane is outside the grid).
//  (3) Items are numbered 1, 2, ... in creation order within their frame; sample controls (made
//      to measure a control's size) are never shown, focused or addressed by a script.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/windows/model/units.h"
#include "qor/abi.h"

namespace qor::windows {

struct Frame;
struct Surface;

constexpr int32_t kMainFrameKind = 8;
constexpr int32_t kDialogKind = 4096;

// One argument of a menu command: text, or an integer when the text reads as one.
struct CommandArgument {
  bool integer = false;
  int32_t value = 0;
  std::string text;
};

// A queued event and what the frame record and command context get when it is taken.
struct Event {
  Event() = default;
  explicit Event(int32_t c) : code(c) {}
  Event(int32_t c, struct Pane* p, PxPoint a) : code(c), pane(p), at(a) {}
  static Event command_event(int32_t command, std::vector<CommandArgument> arguments) {
    Event e(QOR_EVENT_COMMAND);
    e.command = command;
    e.arguments = std::move(arguments);
    return e;
  }
  static Event fired(int32_t id) {
    Event e(QOR_EVENT_ITEM_FIRED);
    e.fired_id = id;
    return e;
  }

  int32_t code = 0;
  struct Pane* pane = nullptr;  // pointer and key events
  PxPoint at;                   // in `pane` pixels
  int32_t command = 0;          // QOR_EVENT_COMMAND
  std::vector<CommandArgument> arguments;
  int32_t fired_id = 0;  // QOR_EVENT_ITEM_FIRED
};

// A scroll bar or scroll region and the module routine that scrolls.
struct ScrollBinding {
  bool vertical = false;
  struct Pane* pane = nullptr;
  QorScrollRoutine routine = nullptr;
  void* context = nullptr;
  int32_t counter = 0;
  int32_t* extent = nullptr;  // module int32 of a horizontal bar, re-read at every take
  int32_t* column = nullptr;
  int32_t* page = nullptr;
  int32_t page_rows = 0;
  int32_t page_columns = 0;
};

struct Pane {
  QorPaneRecord record{};
  Frame* frame = nullptr;
  int32_t index = 0;   // creation order in the frame, 1-based
  CellRect requested;  // as the module gave it (may hold kToEdge)
  CellRect placed;     // resolved in the frame grid
  Surface* surface = nullptr;
  bool has_editor = false;  // owns the frame's keyboard input (line editor)
  QorEntryRecord editor{};
  int32_t pointer_shape = 0;
  PxPoint last_pointer;  // last pointer position seen in this pane
  ScrollBinding* row_scroll = nullptr;
  ScrollBinding* column_scroll = nullptr;
  bool cursor_seen = false;  // dialog focus: the text cursor cell last acted on
  int32_t seen_cursor_row = 0;
  int32_t seen_cursor_column = 0;
};

struct DialogItem {
  QorDialogItem record{};
  Pane* area = nullptr;
  int32_t number = 0;  // creation order in the frame, 1-based
  std::string text;    // what the item shows (entry and static texts, button labels)
  std::string title;   // list title
  std::vector<std::string> list;
  int32_t selected = 0;  // 1-based list selection, 0 none
  int32_t highlighted = 0;
  int32_t list_top = 1;
  int32_t list_rows = 1;
  bool sample = false;         // measured, never shown
  bool text_selected = false;  // an entry's whole text is selected: typing replaces it
};

struct Frame {
  QorFrameRecord record{};
  int32_t kind = kMainFrameKind;
  std::string title;
  Frame* parent = nullptr;  // a dialog's owner
  bool shown = false;
  bool modal = false;
  std::vector<std::unique_ptr<Pane>> panes;
  std::vector<std::unique_ptr<DialogItem>> items;
  std::map<int32_t, bool> greyed;   // menu item -> greyed, from creation on
  std::map<int32_t, bool> checked;  // menu item -> checked
  bool menu_resolved = false;
  bool has_menu = false;
  std::string message_line;
  std::deque<Event> queue;
  std::deque<std::pair<ScrollBinding*, std::pair<int32_t, int32_t>>> scroll_actions;
  DialogItem* focus = nullptr;

  bool is_dialog() const { return kind == kDialogKind; }
  int32_t rows() const { return record.rows; }
  int32_t columns() const { return record.columns; }
};

// The rows of a frame's grid that panes may use: a main frame keeps its last row for the
// message line and the row above it for the horizontal scroll bars.
inline int32_t pane_rows(const Frame& frame) {
  return frame.kind == kMainFrameKind ? std::max(0, frame.rows() - 2) : frame.rows();
}

// The pane's rectangle resolved in its frame: kToEdge and anything past the edge go to it.
inline CellRect resolve_cells(const Frame& frame, const CellRect& r) {
  CellRect out;
  out.top = std::max(1, r.top);
  out.left = std::max(1, r.left);
  out.bottom = std::min(r.bottom, pane_rows(frame));
  out.right = std::min(r.right, frame.columns());
  return out;
}

}  // namespace qor::windows
