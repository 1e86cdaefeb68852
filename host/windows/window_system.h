// The window system: one object per process that owns the model (frames, panes, items, menu
// states, queues), the renderer's surfaces and one backend, and offers the semantic operations
// the services adapt. Units are part of every signature (cells or pixels).
//
// Invariants:
//  (1) Used only on the thread that runs the step. Module routines (paint, scroll, drag
//      trackers) run only inside take() and drag(); while one runs, every blocking operation
//      is refused (asserted in debug builds).
//  (2) Every handle the services give out is registered here, and every handle they are given
//      is looked up here first: an unknown handle is refused, never dereferenced.
//  (3) Everything a step made (frames, surfaces, images, printers, fonts, scroll bars) is
//      destroyed when the step ends, by whatever path.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/windows/backend.h"
#include "host/windows/model/frame.h"
#include "host/windows/model/keys.h"
#include "host/windows/model/menu_bar.h"
#include "host/windows/render/font_stack.h"
#include "host/windows/render/printer_job.h"
#include "host/windows/render/surface.h"
#include "qor/abi.h"

namespace qor::windows {

// An opened font: a pinned font for one device.
struct Font {
  FontSpec spec;
  FontDevice device = FontDevice::screen;
};

struct HelpEntry {
  std::string name;
  std::string text;
};

class WindowSystem {
 public:
  explicit WindowSystem(std::unique_ptr<Backend> backend);
  ~WindowSystem();
  WindowSystem(const WindowSystem&) = delete;
  WindowSystem& operator=(const WindowSystem&) = delete;

  FontStack& fonts() { return *fonts_; }
  CellSize cell() const { return fonts_->cell_size(); }
  Backend& backend() { return *backend_; }
  const QorWindowSession& session() const { return session_; }
  const QorDisplayInfo& display_info() const { return display_info_; }
  int32_t display_rows() const { return session_.display_rows; }
  int32_t display_columns() const { return session_.display_columns; }

  // ---- Handles ----------------------------------------------------------------------------
  Frame* frame(const void* handle) const;
  Pane* pane(const void* handle) const;        // a pane record or its surface
  Surface* surface(const void* handle) const;  // a surface or a pane record with a surface
  DialogItem* item(const void* handle) const;
  Font* font(const void* handle) const;
  ScrollBinding* scroll(const void* handle) const;
  const HelpEntry* help(const void* handle) const;
  static QorSurface* handle_of(Surface* s) { return reinterpret_cast<QorSurface*>(s); }
  static QorFont* handle_of(Font* f) { return reinterpret_cast<QorFont*>(f); }
  static QorScrollBar* handle_of(ScrollBinding* b) { return reinterpret_cast<QorScrollBar*>(b); }
  static QorHelpEntry* handle_of(const HelpEntry* h) {
    return reinterpret_cast<QorHelpEntry*>(const_cast<HelpEntry*>(h));
  }

  // ---- Frames and panes -------------------------------------------------------------------
  // A hidden frame of `kind` (8 main frame, 4096 dialog) as large as the display.
  Frame& create_frame(int32_t kind, std::string title);
  Pane& create_pane(Frame& frame, CellRect cells);
  // Moves a pane within its frame; its backing store is remade at the new size and a paint is owed.
  void place_pane(Pane& pane, CellRect cells);
  // Places a frame on the display: the size is cut to the display, the corner moved up and left
  // until the frame fits.
  void place_frame(Frame& frame, int32_t top, int32_t left, int32_t rows, int32_t columns);
  // The user resized the frame: placed as above, and event 1027 is queued.
  void resize_frame(Frame& frame, int32_t rows, int32_t columns);
  void show_frame(Frame& frame);
  // Raises and focuses a frame; a dialog becomes modal over its owner.
  void activate_frame(Frame& frame);
  void destroy_frame(Frame& frame);
  void end_step();

  std::vector<Frame*> frames() const;
  Frame* main_frame() const;    // the first main frame
  Frame* active_frame() const;  // the frame that has the input
  Frame* modal_dialog() const;  // the shown dialog that holds the input, if any
  // The main frame's first four panes are "chart", "table", "axis" and "heading".
  Pane* named_pane(std::string_view name) const;
  std::string pane_name(const Pane& pane) const;
  PxPoint pane_origin(const Pane& pane) const;  // in frame pixels
  void set_message_line(Frame& frame, std::string text);

  // ---- Surfaces and images -----------------------------------------------------------------
  // The pane's backing store with a scroll grid of columns x rows cells; null when the grid is
  // larger than kLargestSide pixels a side or empty.
  Surface* create_pane_surface(Pane& pane, int32_t columns, int32_t rows, QorPaintRoutine paint, void* context);
  Surface* create_image(int32_t columns, int32_t rows);
  bool set_scroll_grid(Surface& surface, int32_t columns, int32_t rows);
  QorGfxState state_of(const Surface& surface) const;
  Canvas& canvas(Surface& surface);
  void set_background(Surface& surface, uint32_t colour);

  // ---- Menus ------------------------------------------------------------------------------
  // The frame's menu bar, resolved from its record at the first use; null when it names none.
  const MenuBar* menu_bar(Frame& frame);
  void set_item_disabled(Frame& frame, int32_t item, bool disabled);
  void set_item_checked(Frame& frame, int32_t item, bool checked);

  // A scroll bar of the pane (vertical: the row bar) calling `routine`; replaces the pane's
  // earlier bar of the same direction.
  ScrollBinding* bind_scroll(Pane& pane, bool vertical, QorScrollRoutine routine, int32_t counter, void* context);

  // ---- Events -----------------------------------------------------------------------------
  void queue_event(Frame& frame, Event event);
  void queue_scroll(Frame& frame, ScrollBinding& binding, int32_t action, int32_t position);
  // Runs owed paints and scroll actions, waits for the frame's next event and fills the frame
  // record (and the command context for 1024). Returns the event code, or -1 when refused.
  int32_t take(Frame& frame);
  // True when an event of the frame is queued; consumes nothing.
  bool peek(Frame& frame);
  // Runs every owed paint (of `frame`, or of all frames when null).
  void run_owed_paints(Frame* frame);
  bool in_callback() const { return callback_depth_ > 0; }

  QorCommandContext* command_context() { return &command_record_; }
  void command_refresh();
  void command_pop();

  // A menu item chosen by the user: its prompts run unless `arguments` are given. False when
  // the frame has no such command item or it is greyed.
  bool choose_menu_item(Frame& frame, int32_t item, const std::optional<std::vector<std::string>>& arguments);
  void send_command(Frame& frame, int32_t command, std::vector<CommandArgument> arguments);

  // A key for the main frame's table: the line editor edits, one event is queued.
  void table_key(Frame& frame, const KeyStroke& key);

  // ---- Pointer ------------------------------------------------------------------------------
  // The pointer is at `at` in `pane` (a move the user made); a press also starts a possible drag.
  void pointer_at(Pane& pane, PxPoint at);
  void pointer_pressed(Pane& pane, PxPoint at);
  // The live pointer in `surface`'s pixels (images and pages: frame pixels).
  PxPoint pointer_in(const Surface& surface) const;
  void set_pointer_shape(Pane& pane, int32_t shape) { pane.pointer_shape = shape; }
  void set_capture(Pane& pane, bool on);
  void arm_track(Pane& pane, QorTrackRoutine routine, void* context);
  // Runs a drag: each move calls the armed tracker, once more with null at the end; gives the
  // press and release points in pane pixels. False when refused (inside a callback).
  bool drag(Pane& pane, PxPoint* press, PxPoint* release);
  // An inverted rectangle from `band`'s left, top and bottom to the pointer's x until release.
  bool rubber_band(Pane& pane, PxRect band, PxPoint* end);
  // An inverted line between two points given relative to the pointer (x) and to the press
  // point (y), following the pointer across until release.
  bool feedback_line(Pane& pane, PxPoint press, PxPoint from, PxPoint to, PxPoint* release);
  std::string& clipboard() { return clipboard_; }

  // ---- Dialogs ------------------------------------------------------------------------------
  DialogItem& add_item(Pane& area, int32_t kind, int32_t id, int32_t row, int32_t column, int32_t width, int32_t height,
                       std::string text, char* buffer);
  // The user typed into an entry (replacing or appending): the module's buffer and the
  // modified flag follow.
  void edit_entry(DialogItem& entry, const std::string& text, bool replace);
  // The user fired a button or chose a list position: the id goes to the frame record, 1028 queues.
  void fire_item(DialogItem& item);
  void choose_list(DialogItem& list, int32_t position);
  // A key in a dialog: Tab, Shift+Tab, Return and Escape send their events and move the focus.
  void dialog_key(Frame& dialog, const KeyStroke& key);
  // The first or second button made in the dialog (sample controls left out).
  DialogItem* button(Frame& dialog, int32_t index) const;
  DialogItem* item_by_number(Frame& dialog, int32_t number) const;
  DialogItem* item_by_label(Frame& dialog, std::string_view label) const;
  std::vector<DialogItem*> shown_items(const Frame& dialog) const;

  // ---- Host prompts and help ---------------------------------------------------------------
  int32_t popup_choice(Pane& area, const std::vector<std::string>& labels);
  std::optional<std::string> prompt(const std::string& title, const std::string& text, const std::string& default_text);
  void notice(const std::string& title, const std::string& text);
  std::optional<FontSpec> choose_font(const FontSpec& current);
  const HelpEntry* find_help(std::string_view catalogue, std::string_view entry) const;
  // A popup entry opens its context menu and queues the choice; any other shows the help text.
  void attach_help(Frame& frame, const HelpEntry& entry);
  void show_help(std::string_view entry);

  // ---- Printing -----------------------------------------------------------------------------
  // 0, QOR_PRINT_CANCELLED, QOR_PRINT_FILE_FAILED or QOR_PRINT_PAGE_FAILED.
  int32_t open_printer(Surface** page);
  void printer_new_page(Surface& page);
  void close_printer(Surface& page);
  // Shows that page `page_number` of `pages` is about to be drawn; false when the user cancelled
  // the print.
  bool printer_progress(Surface& page, int32_t page_number, int32_t pages);
  // Ends the print without delivering it; its file is removed.
  void discard_printer(Surface& page);

  // ---- Fonts --------------------------------------------------------------------------------
  Font& default_font() { return *default_font_; }
  Font* open_font(const FontSpec& spec, FontDevice device);
  // The font's metrics; the names in the description live as long as the window system.
  void fill_metrics(const Font& font, QorFontMetrics& metrics);
  // A copy of `text` that lives as long as the window system.
  const char* intern(const std::string& text);

  // Ends the step with 9999 after logging `why` (a failed script run).
  [[noreturn]] void fail_step(const std::string& why);

 private:
  friend class CallbackScope;
  void remake_backing_store(Pane& pane);
  void relayout(Frame& frame);
  void run_scroll_actions(Frame& frame);
  void prepare_dialog(Frame& frame);
  void fill_pointer_fields(Frame& frame, const Event& event);
  void show_argument(size_t index);
  void end_of_input(Frame& frame);
  void move_focus(Frame& dialog, int32_t step);
  void focus_item(Frame& dialog, DialogItem* item);
  void destroy_surface(Surface* surface);
  // Destroys a print job's page surface and the job, once it was closed or discarded.
  void end_print_job(Surface& page);
  void destroy_scroll(ScrollBinding* binding);

  std::unique_ptr<FontStack> fonts_;
  std::unique_ptr<Backend> backend_;
  QorWindowSession session_{};
  QorDisplayInfo display_info_{};
  std::vector<std::unique_ptr<Frame>> frames_;
  std::vector<std::unique_ptr<Surface>> surfaces_;
  std::vector<std::unique_ptr<PrinterJob>> jobs_;
  std::vector<std::unique_ptr<Font>> fonts_opened_;
  std::unique_ptr<Font> default_font_;
  std::vector<std::unique_ptr<ScrollBinding>> scrolls_;
  std::map<std::string, HelpEntry> help_;
  std::unordered_map<const void*, Frame*> frame_handles_;
  std::unordered_map<const void*, Pane*> pane_handles_;
  std::unordered_map<const void*, Surface*> surface_handles_;
  std::unordered_map<const void*, DialogItem*> item_handles_;
  std::unordered_map<const void*, Font*> font_handles_;
  std::unordered_map<const void*, ScrollBinding*> scroll_handles_;
  std::vector<Frame*> activation_;  // shown frames, most recently activated last
  int32_t next_frame_id_ = 1;
  int callback_depth_ = 0;

  QorCommandContext command_record_{};
  std::vector<CommandArgument> command_arguments_;
  int32_t command_cursor_ = 0;

  Frame* pointer_frame_ = nullptr;  // the live pointer, in frame pixels
  PxPoint pointer_;
  Pane* press_pane_ = nullptr;
  PxPoint press_point_;
  int32_t end_requests_ = 0;  // end-of-input commands given since the input ended
  QorTrackRoutine track_routine_ = nullptr;
  void* track_context_ = nullptr;
  std::string clipboard_;
  std::set<std::string> interned_;
};

}  // namespace qor::windows
