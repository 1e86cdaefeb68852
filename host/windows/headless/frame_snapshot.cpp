// Implements frame pictures and the dump (see frame_snapshot.h).
#include "host/windows/headless/frame_snapshot.h"

#include <algorithm>
#include <sstream>

#include "host/windows/model/text_clusters.h"
#include "host/windows/model/utf8_text.h"

namespace qor::windows {
namespace {

// Fill colours for the parts a frame picture draws itself; the pane contents are copied from the
// panes' own canvases.
constexpr uint32_t kFrameColour = 0xECECEC;
constexpr uint32_t kScrollRowColour = 0xD4D4D4;
constexpr uint32_t kMessageColour = 0xF6F6F6;
constexpr uint32_t kBorderColour = 0x808080;
constexpr uint32_t kErrorColour = 0xCC0000;
constexpr uint32_t kButtonColour = 0xDCDCDC;
constexpr uint32_t kSelectedColour = 0x3366CC;
constexpr uint32_t kHighlightColour = 0xCCDDFF;

// Quotes a string for the dump, escaping only double quotes and backslashes, so a title holding a
// quote still reads as one field: a"b becomes "a\"b".
std::string in_quotes(const std::string& s) {
  std::string out = "\"";
  for (char c : s) out += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
  return out + "\"";
}

// Name of an item kind in the dump; any kind other than entry, button or list, including static
// ones, prints as "static".
const char* kind_name(int32_t kind) {
  switch (kind) {
    case QOR_ITEM_ENTRY: return "entry";
    case QOR_ITEM_BUTTON: return "button";
    case QOR_ITEM_LIST: return "list";
    default: return "static";
  }
}

// Draws `text` in the cell font with its line box's top left corner at (x, top).
void cell_text(Canvas& c, int32_t x, int32_t top, const std::string& text, uint32_t colour) {
  // The baseline is the top plus the font's ascent, so the text sits in the cell row whose top
  // edge is `top`.
  c.state().colour = colour;
  c.text(PxPoint{x, top + c.font_metrics().ascent}, text);
}

// What an entry of `cells` cells shows of its text: all of a text of at most that many
// characters, else the end that fits `room` pixels, as an entry scrolled to its caret at the
// end shows it (letters drop whole from the front, never leaving a mark without its letter).
std::string text_end_fitting(Canvas& c, const std::string& text, int32_t cells, int32_t room) {
  // Counts characters, not bytes, so a multi-byte letter counts once, and a cell count below 1 is
  // taken as 1. Example: "12.5" in a 6-cell entry is returned whole without being measured.
  if (utf8_characters(text).size() <= static_cast<size_t>(std::max(1, cells))) return text;
  // Drops clusters from the front one at a time until the rest fits `room`; if nothing fits, the
  // result is empty.
  size_t from = 0;
  while (from < text.size() && c.text_width(text.substr(from)) > room) from = cluster_next(text, from);
  return text.substr(from);
}

// Fills r, then outlines it with a border of the given width; the line width goes back to 0
// afterwards so later drawing on the canvas is not affected.
void box(Canvas& c, PxRect r, uint32_t fill, uint32_t border, int32_t width) {
  c.state().colour = fill;
  c.rectangle(r, kFilled);
  c.state().colour = border;
  c.state().line.width = width;
  c.rectangle(r, kOutline);
  c.state().line.width = 0;
}

// Item rows and columns are 1-based cells from the pane origin: row 3, column 5 with 8x16 cells
// puts the item at origin + (32, 32). A width below 1 is drawn one cell wide.
void paint_item(Canvas& c, const DialogItem& item, PxPoint origin, CellSize cell, bool focused) {
  const QorDialogItem& r = item.record;
  int32_t x = origin.x + (r.column - 1) * cell.width, y = origin.y + (r.row - 1) * cell.height;
  int32_t w = std::max(1, r.width) * cell.width;
  switch (r.kind) {
    // An entry's border takes the error colour when the item is flagged in error and is 2 pixels
    // wide when it has the focus; its text is inset 2 pixels on each side, hence the room of w -
    // 4.
    case QOR_ITEM_ENTRY:
      box(c, {x, y, w, cell.height}, 0xFFFFFF, (r.flags & QOR_ITEM_ERROR) ? kErrorColour : kBorderColour,
          focused ? 2 : 1);
      cell_text(c, x + 2, y, text_end_fitting(c, item.text, r.width, w - 4), 0x000000);
      break;
    case QOR_ITEM_BUTTON: {
      // The label is centred horizontally, so a label wider than the button starts left of the
      // button's edge.
      box(c, {x, y, w, cell.height}, kButtonColour, focused ? 0x000000 : kBorderColour, focused ? 2 : 1);
      int32_t tw = c.text_width(item.text);
      cell_text(c, x + (w - tw) / 2, y, item.text, 0x000000);
      break;
    }
    case QOR_ITEM_LIST: {
      int32_t top = y;
      // A titled list spends its first cell row on the title and draws its box one row lower.
      if (!item.title.empty()) {
        cell_text(c, x, y, item.title, 0x000000);
        top += cell.height;
      }
      box(c, {x, top, w, item.list_rows * cell.height}, 0xFFFFFF, kBorderColour, focused ? 2 : 1);
      for (int32_t row = 0; row < item.list_rows; ++row) {
        // list_top is the 1-based index shown in the first row; rows past the end of the list stay
        // empty.
        int32_t index = item.list_top + row;  // 1-based
        if (index < 1 || index > static_cast<int32_t>(item.list.size())) break;
        int32_t ry = top + row * cell.height;
        uint32_t colour = 0x000000;
        // Selection wins over highlight when both name the same index, and selected text is drawn
        // in white on the selected fill.
        if (index == item.selected) {
          c.state().colour = kSelectedColour;
          c.rectangle({x + 1, ry, w - 2, cell.height}, kFilled);
          colour = 0xFFFFFF;
        } else if (index == item.highlighted) {
          c.state().colour = kHighlightColour;
          c.rectangle({x + 1, ry, w - 2, cell.height}, kFilled);
        }
        cell_text(c, x + 2, ry, item.list[index - 1], colour);
      }
      break;
    }
    // Static and any other kinds draw their text with no box.
    default: cell_text(c, x, y, item.text, 0x000000);
  }
}

}  // namespace

// The canvas covers the frame's whole cell grid in pixels; each pane is copied in at its origin,
// clipped to its visible rows and columns. When items are drawn, the items whose area is that pane
// follow, samples excluded.
std::unique_ptr<Canvas> paint_frame(WindowSystem& windows, const Frame& frame, ItemsDrawn items) {
  CellSize cell = windows.cell();
  auto c = std::make_unique<Canvas>(windows.fonts(), frame.columns() * cell.width, frame.rows() * cell.height);
  c->state().font = FontStack::cell_font();
  c->clear(kFrameColour);
  for (const auto& p : frame.panes) {
    PxPoint o = windows.pane_origin(*p);
    // A pane with no surface, or with no visible rows or columns, copies nothing, but its items
    // are still drawn.
    if (p->surface && p->record.visible_rows > 0 && p->record.visible_columns > 0)
      c->blit(*p->surface->canvas, {0, 0}, o, p->record.visible_columns * cell.width,
              p->record.visible_rows * cell.height);
    if (items == ItemsDrawn::all)
      for (const auto& item : frame.items)
        if (item->area == p.get() && !item->sample) paint_item(*c, *item, o, cell, frame.focus == item.get());
  }
  // A main frame's last two rows are drawn over the panes: the scroll-bar row second from the
  // bottom and the message line at the bottom. A frame of fewer than two rows gets neither.
  if (frame.kind == kMainFrameKind && frame.rows() >= 2) {
    int32_t scroll_y = (frame.rows() - 2) * cell.height, message_y = (frame.rows() - 1) * cell.height;
    c->state().colour = kScrollRowColour;
    c->rectangle({0, scroll_y, c->width(), cell.height}, kFilled);
    c->state().colour = kMessageColour;
    c->rectangle({0, message_y, c->width(), cell.height}, kFilled);
    cell_text(*c, 2, message_y, frame.message_line, 0x000000);
  }
  return c;
}

// The header gives the display size in cells and the cell size in pixels, for example "display
// 40x120 cell 8x16".
std::string dump_windows(WindowSystem& windows) {
  std::ostringstream out;
  out << "display " << windows.display_rows() << "x" << windows.display_columns() << " cell " << windows.cell().width
      << "x" << windows.cell().height << "\n";
  Frame* active = windows.active_frame();
  // Each frame line ends with its hidden, modal and active flags where they hold. Dialogs then
  // list their shown items; other frames list their message, panes and menu states.
  for (Frame* f : windows.frames()) {
    out << (f->is_dialog() ? "dialog " : "frame ") << f->record.id << " "
        << (f->title.empty() ? std::string() : in_quotes(f->title) + " ") << f->rows() << "x" << f->columns() << " at "
        << f->record.top_row << "," << f->record.left_column << (f->shown ? "" : " hidden")
        << (f->modal ? " modal" : "") << (f == active ? " active" : "") << "\n";
    if (!f->is_dialog()) {
      out << "  message " << in_quotes(f->message_line) << "\n";
      for (const auto& p : f->panes) {
        // Placed bounds print as rNcN-rNcN, followed by the visible size, pointer shape, top row
        // and row extent; the grid size appears only for panes with a surface.
        out << "  pane " << windows.pane_name(*p) << " r" << p->placed.top << "c" << p->placed.left << "-r"
            << p->placed.bottom << "c" << p->placed.right << " " << p->record.visible_rows << "x"
            << p->record.visible_columns << " shape " << p->pointer_shape << " top " << p->record.top_row << " extent "
            << p->record.row_extent;
        if (p->surface) out << " grid " << p->surface->grid_rows << "x" << p->surface->grid_columns;
        out << "\n";
      }
      // Only items switched on are listed, so a line may read just "greyed".
      for (const char* which : {"greyed", "checked"}) {
        const auto& states = std::string(which) == "greyed" ? f->greyed : f->checked;
        out << "  " << which;
        for (const auto& [item, on] : states)
          if (on) out << " " << item;
        out << "\n";
      }
      continue;
    }
    // Items print as i<number>. Lists show their visible rows by width, entries and selection;
    // other kinds show their width (except static items) and their text.
    for (DialogItem* i : windows.shown_items(*f)) {
      const QorDialogItem& r = i->record;
      out << "  i" << i->number << " " << kind_name(r.kind) << " r" << r.row << "c" << r.column;
      if (r.kind == QOR_ITEM_LIST) {
        out << " " << i->list_rows << "x" << r.width << " id=" << r.id;
        if (!i->title.empty()) out << " title " << in_quotes(i->title);
        out << " [";
        for (size_t k = 0; k < i->list.size(); ++k) out << (k ? "," : "") << in_quotes(i->list[k]);
        out << "] selected=" << i->selected << " top=" << i->list_top;
      } else {
        if (r.kind != QOR_ITEM_STATIC) out << " w" << r.width;
        out << " " << in_quotes(i->text);
        if (r.kind == QOR_ITEM_BUTTON) out << " id=" << r.id;
      }
      if (r.flags & QOR_ITEM_MODIFIED) out << " modified";
      if (r.flags & QOR_ITEM_ERROR) out << " error";
      out << "\n";
    }
    // A focus line is written only when an item of the dialog has the focus.
    if (f->focus) out << "  focus i" << f->focus->number << "\n";
  }
  return out.str();
}

}  // namespace qor::windows
