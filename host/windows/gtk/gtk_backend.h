// The GTK 3 backend: every shown frame is a top-level window whose drawing area shows the frame
// as the renderer composes it from the panes' surfaces, a main frame has a GTK menu bar built
// from the model's bar and a GtkScrollbar over the drawing area for each scroll bar a pane has,
// a dialog's items are GTK widgets over their cells, a dialog that is only a message is a
// GtkMessageDialog, and the host's own prompts are GTK dialogs.
//
// Invariants:
//  (1) Signal handlers only note what the user did (gtk_input.h); the notes are applied to the
//      model between main-loop iterations, inside the window system's calls to this backend,
//      so module routines never run from a handler.
//  (2) Windows are kept by frame id and a frame is looked up again in the model whenever a
//      window needs it: a destroyed frame is never touched, and its window goes at the next
//      present().
//  (3) While a drag or a host prompt holds the input, a close request on a main frame becomes
//      a notice (1037); while a dialog is modal, other frames get no pointer, key or menu input
//      and their close request is a notice too. Modality is the model's, never a GTK grab: a
//      grab would make GTK drop the other windows' close requests.
//  (4) A scroll bar widget shows what the module's values say at the last present(): a move of
//      it becomes a scroll action for the module, and the widget follows only when the module
//      has scrolled (so wheel, keys and bar always agree).
//  (5) Whether a dialog is shown as a message dialog is decided once, when its window is made
//      at the first present() after it is shown; its answer reaches the model as the firing of
//      the button the user chose, or as closing the dialog, as a click in the drawn one would.
#pragma once

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "host/windows/backend.h"
#include "host/windows/gtk/gtk_dialog_list.h"
#include "host/windows/gtk/gtk_input.h"
#include "host/windows/gtk/gtk_message_dialog.h"
#include "host/windows/gtk/pointer_gestures.h"

namespace qor::windows {

class GtkBackend : public Backend {
 public:
  // Opens the default display; null when no display can be opened. Throws FontStackError when
  // the pinned fonts (which give the cell size) cannot be loaded.
  static std::unique_ptr<GtkBackend> open();
  ~GtkBackend() override;
  GtkBackend(const GtkBackend&) = delete;
  GtkBackend& operator=(const GtkBackend&) = delete;

  int32_t display_rows() const override { return display_rows_; }
  int32_t display_columns() const override { return display_columns_; }
  bool wait(WindowSystem& windows, Frame& frame) override;
  bool poll(WindowSystem& windows, Frame& frame) override;
  DragStep drag_step(WindowSystem& windows, Pane& pane) override;
  int32_t choose(WindowSystem& windows, const ChoiceRequest& request) override;
  std::optional<std::string> prompt(WindowSystem& windows, const PromptRequest& request) override;
  void notice(WindowSystem& windows, const std::string& title, const std::string& text) override;
  std::optional<FontSpec> choose_font(WindowSystem& windows, const FontSpec& current) override;
  PrintRequest print_target(WindowSystem& windows) override;
  void show_help(WindowSystem& windows, const std::string& entry, const std::string& text) override;
  void printed(const std::string& path, int32_t pages, bool complete) override;
  bool print_progress(WindowSystem& windows, const std::string& path, int32_t page, int32_t pages) override;
  void print_discarded(const std::string& path) override;
  void step_ended(WindowSystem& windows) override { present(windows); }

  // Makes the windows match the model (a window per shown frame, titles, sizes, modality, menu
  // states) and redraws them from the surfaces.
  void present(WindowSystem& windows);

  // What a signal handler notes (see invariant 1).
  void note(UserInput input);
  // Draws frame `frame_id` as the renderer composes it (the drawing area's draw handler).
  void draw(int32_t frame_id, cairo_t* cr);
  CellSize cell() const { return cell_; }
  // The scroll bar widget of pane `pane` of frame `frame_id`, null when it has none shown.
  GtkWidget* scroll_bar(int32_t frame_id, int32_t pane, bool vertical) const;
  // The widget of item `number` of dialog `frame_id`, null when it has none shown.
  GtkWidget* item_widget(int32_t frame_id, int32_t number) const;

  struct FrameWindow;
  // The GtkScrollbar of a pane's row bar (vertical) or column bar.
  struct ScrollBarWidget {
    FrameWindow* window = nullptr;
    int32_t pane = 0;  // index in the frame
    bool vertical = false;
    GtkWidget* bar = nullptr;
  };

  // The widget showing a dialog item: a GtkLabel (static text), GtkEntry, GtkButton or a list's
  // scrolled GtkTreeView in the desktop's own font and look, over the item's cells.
  struct ItemWidget {
    FrameWindow* window = nullptr;
    int32_t number = 0;  // the item's number in its dialog
    GtkWidget* widget = nullptr;
    PxPoint at;                  // the middle of the item's first cell, in the window's pixels
    ListShown list;              // lists: the tree view and what it shows
    GtkWidget* title = nullptr;  // lists with a title: a GtkLabel on the row above the rows
  };

  struct InputMethodRelease {
    void operator()(GtkIMContext* im) const { g_object_unref(im); }
  };

  // The top-level window of a shown frame and what was last given to it.
  struct FrameWindow {
    GtkBackend* backend = nullptr;
    int32_t frame_id = 0;
    bool dialog = false;
    std::optional<MessageShape> message;  // a message dialog: `window` is its GtkMessageDialog
    GtkWidget* window = nullptr;
    GtkWidget* area = nullptr;     // the drawing area showing the frame's grid (none for a message)
    GtkWidget* overlay = nullptr;  // holds the area and, over it, the scroll bars and item widgets
    std::map<std::pair<int32_t, bool>, std::unique_ptr<ScrollBarWidget>> scroll_bars;  // (pane, vertical)
    std::map<int32_t, std::unique_ptr<ItemWidget>> item_widgets;                       // by item number
    std::map<GtkWidget*, GdkRectangle> places;  // where each widget over the area lies
    GtkWidget* menu_bar = nullptr;              // main frames with a bar
    std::map<int32_t, GtkWidget*> menu_items;
    std::string title;
    int32_t rows = 0;
    int32_t columns = 0;
    int32_t top = 0;
    int32_t left = 0;
    bool blocked = false;      // another frame's modal dialog holds the input
    int32_t cursor_shape = 0;  // the pointer shape the area's cursor shows
    // The input method of a frame window (none for a message dialog): keys reach it first, and
    // the text it commits (a letter, a dead key's accented letter, an input method's word) is
    // typed character by character.
    std::unique_ptr<GtkIMContext, InputMethodRelease> input_method;
  };

 private:
  // A print job for a real printer: the PDF goes to `path` first and is sent when it is complete.
  struct PendingPrint {
    std::string path;
    GtkPrinter* printer = nullptr;
    GtkPrintSettings* settings = nullptr;
    GtkPageSetup* setup = nullptr;
    ~PendingPrint();
  };

  GtkBackend(int32_t rows, int32_t columns, GdkRectangle work_area, CellSize cell);
  Frame* frame_of(int32_t id) const;
  FrameWindow& window_for(WindowSystem& windows, Frame& frame);
  // The window of the frame owning dialog `frame`, null when it has none.
  GtkWindow* owner_window(const Frame& frame) const;
  // Makes the widget of a dialog item and lays it over the dialog's drawing area.
  std::unique_ptr<ItemWidget> make_item_widget(FrameWindow& w, const DialogItem& item);
  // Shows a list's title on the row at `at` (window pixels); the pixel row its rows start at.
  int32_t place_list_title(FrameWindow& w, ItemWidget& made, const DialogItem& list, PxPoint at);
  void update_window(WindowSystem& windows, FrameWindow& w, Frame& frame);
  // Places the scroll bar widgets over the panes that have scroll bars and shows their values.
  void update_scroll_bars(WindowSystem& windows, FrameWindow& w, Frame& frame);
  // Places the widgets of a dialog's items over their cells and shows the model's texts, error
  // marks, list rows and selections, and focus in them.
  void update_item_widgets(WindowSystem& windows, FrameWindow& w, Frame& dialog);
  GtkWindow* parent_window() const;
  // Applies the notes, oldest first, until `asked` has an event or a scroll action queued.
  void apply_inputs(WindowSystem& windows, Frame* asked);
  void apply(WindowSystem& windows, const UserInput& input);
  void apply_pointer(WindowSystem& windows, Frame& frame, const UserInput& input);
  void dialog_pointer(WindowSystem& windows, Frame& dialog, PxPoint at);
  Pane* pane_at(WindowSystem& windows, Frame& frame, PxPoint at) const;
  // Hands every event GDK has queued to GTK now, and nothing else: idle sources, which are
  // always ready, would never let a loop on the main context's pending sources end.
  static void handle_queued_input();
  // Runs the main loop until a note is made.
  void pump();
  bool any_shown(WindowSystem& windows) const;
  // Shows the pointer shape of the pane under the pointer (or holding the button) as the cursor.
  void show_cursor(WindowSystem& windows);
  // Holds the input while the object lives: a drag (the dragged frame's pointer input still
  // counts) or a host prompt (the frame windows' pointer, key, wheel and menu input is dropped).
  class InputHold {
   public:
    InputHold(GtkBackend& b, bool prompt) : b_(b), prompt_(prompt) {
      ++b_.holds_;
      if (prompt_) ++b_.prompt_holds_;
    }
    ~InputHold() {
      --b_.holds_;
      if (prompt_) --b_.prompt_holds_;
    }
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

   private:
    GtkBackend& b_;
    bool prompt_;
  };

  int32_t display_rows_;
  int32_t display_columns_;
  GdkRectangle work_area_;
  CellSize cell_;
  WindowSystem* windows_ = nullptr;  // the window system that owns this backend, once it calls
  std::map<int32_t, std::unique_ptr<FrameWindow>> frame_windows_;
  std::deque<UserInput> inputs_;
  int64_t notes_ = 0;  // notes made so far, coalesced ones too
  PointerGestures gestures_;
  int32_t held_frame_ = 0;  // the frame and pane a held button went down in
  int32_t held_pane_ = 0;   // pane index, 0 none
  PxPoint last_pointer_;    // window pixels of the frame the pointer was last seen in
  int32_t last_pointer_frame_ = 0;
  guint32 last_input_time_ = 0;  // of the last pointer or key event, for GTK's own grabs
  int32_t holds_ = 0;            // drags and prompts holding the input
  int32_t prompt_holds_ = 0;     // prompts among them
  int32_t active_frame_ = 0;     // the frame last raised
  std::unique_ptr<PendingPrint> pending_print_;
  int32_t prints_in_flight_ = 0;
  int32_t prints_offered_ = 0;               // print-N.pdf offered by the print dialog
  GtkWidget* print_progress_ = nullptr;      // the dialog showing a print in progress, while one runs
  GtkWidget* print_progress_bar_ = nullptr;  // its bar
  bool print_cancelled_ = false;             // its Cancel was pressed, or it was closed
  // Takes the progress dialog down once the print has ended.
  void end_print_progress();
};

}  // namespace qor::windows
