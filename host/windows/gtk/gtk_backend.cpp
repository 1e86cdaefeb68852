// Implements the GTK backend's windows, input and main loop (see gtk_backend.h); the host's
// own prompts are in gtk_prompts.cpp.
#include "host/windows/gtk/gtk_backend.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "host/windows/gtk/gtk_cursor.h"
#include "host/windows/gtk/gtk_menus.h"
#include "host/windows/headless/frame_snapshot.h"
#include "host/windows/window_system.h"

namespace qor::windows {
namespace {

// Room left on the work area for a window's title bar, which the window system does not draw.
constexpr int32_t kTitleBarHeight = 32;
// How long a poll waits for input when nothing is queued, so that polling does not spin.
constexpr guint kPollWaitMs = 5;
constexpr double kBackgroundGrey = 0xEC / 255.0;

using FrameWindow = GtkBackend::FrameWindow;

FrameWindow& window_of(gpointer data) { return *static_cast<FrameWindow*>(data); }

UserInput input_of(const FrameWindow& w, UserInput::Kind kind) {
  UserInput in;
  in.kind = kind;
  in.frame_id = w.frame_id;
  return in;
}

gboolean on_draw(GtkWidget*, cairo_t* cr, gpointer data) {
  window_of(data).backend->draw(window_of(data).frame_id, cr);
  return TRUE;
}

gboolean on_pointer(GtkWidget*, GdkEvent* event, gpointer data) {
  std::optional<PointerInput> p = pointer_input(*event);
  if (!p) return FALSE;
  UserInput in = input_of(window_of(data), UserInput::Kind::pointer);
  in.pointer = *p;
  in.time = gdk_event_get_time(event);
  window_of(data).backend->note(in);
  return TRUE;
}

gboolean on_wheel(GtkWidget*, GdkEventScroll* event, gpointer data) {
  std::optional<WheelInput> wheel = wheel_input(*event);
  if (!wheel) return FALSE;
  UserInput in = input_of(window_of(data), UserInput::Kind::wheel);
  in.wheel = *wheel;
  window_of(data).backend->note(in);
  return TRUE;
}

// The keys that move through a list: in a focused list they are GTK's, which moves the
// selection (and so makes the user's choice).
bool moves_in_list(GtkWidget* window, const KeyStroke& key) {
  static const char* const kMoves[] = {"up", "down", "page_up", "page_down", "home", "end"};
  if (!GTK_IS_TREE_VIEW(gtk_window_get_focus(GTK_WINDOW(window)))) return false;
  return std::any_of(std::begin(kMoves), std::end(kMoves), [&](const char* m) { return key.name == m; });
}

// Keys held with Ctrl, Alt or Super are commands (accelerators), never text for the input method.
bool command_modifiers(const GdkEventKey& event) {
  return (event.state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK)) != 0;
}

// Keys go to the frame before GTK sees them, so that the model's accelerators and help keys
// work the same as in a script; keys the model has no name for are left to GTK. A key that
// types goes to the frame's input method first, which commits the text typed (on_commit):
// letters of any script, a dead key followed by a letter, what an input method composes.
gboolean on_key(GtkWidget* window, GdkEventKey* event, gpointer data) {
  FrameWindow& w = window_of(data);
  std::optional<KeyStroke> key = key_stroke(*event);
  if (key && moves_in_list(window, *key)) return FALSE;
  if (w.input_method && !command_modifiers(*event) && gtk_im_context_filter_keypress(w.input_method.get(), event))
    return TRUE;
  if (!key) return FALSE;
  UserInput in = input_of(w, UserInput::Kind::key);
  in.key = *key;
  in.time = event->time;
  w.backend->note(in);
  return TRUE;
}

gboolean on_key_release(GtkWidget*, GdkEventKey* event, gpointer data) {
  FrameWindow& w = window_of(data);
  return w.input_method && !command_modifiers(*event) && gtk_im_context_filter_keypress(w.input_method.get(), event);
}

// The text an input method commits: each character is a key that types it.
void on_commit(GtkIMContext*, const gchar* text, gpointer data) {
  FrameWindow& w = window_of(data);
  for (KeyStroke& key : typed_keys(text != nullptr ? text : "")) {
    UserInput in = input_of(w, UserInput::Kind::key);
    in.key = std::move(key);
    w.backend->note(in);
  }
}

void on_realize(GtkWidget* window, gpointer data) {
  if (FrameWindow& w = window_of(data); w.input_method)
    gtk_im_context_set_client_window(w.input_method.get(), gtk_widget_get_window(window));
}

void on_unrealize(GtkWidget*, gpointer data) {
  if (FrameWindow& w = window_of(data); w.input_method) gtk_im_context_set_client_window(w.input_method.get(), nullptr);
}

gboolean on_focus_change(GtkWidget*, GdkEventFocus* event, gpointer data) {
  if (FrameWindow& w = window_of(data); w.input_method) {
    if (event->in != 0)
      gtk_im_context_focus_in(w.input_method.get());
    else
      gtk_im_context_focus_out(w.input_method.get());
  }
  return FALSE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  window_of(data).backend->note(input_of(window_of(data), UserInput::Kind::close));
  return TRUE;  // the frame decides; the window stays until the model destroys the frame
}

gboolean on_grab_broken(GtkWidget*, GdkEvent*, gpointer data) {
  window_of(data).backend->note(input_of(window_of(data), UserInput::Kind::grab_lost));
  return FALSE;
}

void on_size(GtkWidget*, GdkRectangle* allocation, gpointer data) {
  FrameWindow& w = window_of(data);
  if (!gtk_widget_get_mapped(w.window)) return;
  UserInput in = input_of(w, UserInput::Kind::resize);
  in.rows = allocation->height / std::max(1, w.backend->cell().height);
  in.columns = allocation->width / std::max(1, w.backend->cell().width);
  w.backend->note(in);
}

// A move of a scroll bar widget is the module's to make: the widget keeps its value until the
// module has scrolled and present() shows the new one.
gboolean on_scroll_bar(GtkRange*, GtkScrollType type, gdouble value, gpointer data) {
  auto& bar = *static_cast<GtkBackend::ScrollBarWidget*>(data);
  UserInput in = input_of(*bar.window, UserInput::Kind::scroll_bar);
  in.scroll_bar =
      ScrollBarInput{bar.pane, bar.vertical, scroll_bar_action(type), static_cast<int32_t>(std::lround(value))};
  bar.window->backend->note(in);
  return TRUE;
}

// Places a widget over the drawing area exactly on its rectangle (margins would make the
// overlay's window for it cover the area from the corner).
gboolean on_child_position(GtkOverlay*, GtkWidget* widget, GdkRectangle* allocation, gpointer data) {
  FrameWindow& w = window_of(data);
  auto place = w.places.find(widget);
  if (place == w.places.end()) return FALSE;
  *allocation = place->second;
  return TRUE;
}

// Puts a widget over the drawing area on `place`, asking the overlay again only on a change.
void place_widget(FrameWindow& w, GtkWidget* widget, GdkRectangle place) {
  auto [at, added] = w.places.try_emplace(widget, place);
  if (!added && gdk_rectangle_equal(&at->second, &place)) return;
  at->second = place;
  gtk_widget_queue_resize(widget);
}

// A press on an item's widget is a press on the item's cells: the model moves the focus or
// fires the button. GTK still shows the press in its own way.
gboolean on_item_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto& item = *static_cast<GtkBackend::ItemWidget*>(data);
  if (event->type != GDK_BUTTON_PRESS || event->button != 1) return FALSE;
  UserInput in = input_of(*item.window, UserInput::Kind::pointer);
  in.pointer = PointerInput{PointerAction::down, 1, false, item.at};
  in.time = event->time;
  item.window->backend->note(in);
  return FALSE;
}

// The user chose row `row` of a list (the tree view's selection or a double click on a row).
void note_list_choice(GtkBackend::ItemWidget& item, int32_t row) {
  if (item.list.showing || row < 1) return;
  UserInput in = input_of(*item.window, UserInput::Kind::list_choice);
  in.item = item.number;
  in.position = row;
  item.window->backend->note(in);
}

void on_list_selection(GtkTreeSelection*, gpointer data) {
  auto& item = *static_cast<GtkBackend::ItemWidget*>(data);
  note_list_choice(item, list_row_selected(GTK_TREE_VIEW(item.list.tree)));
}

void on_list_activated(GtkTreeView*, GtkTreePath* path, GtkTreeViewColumn*, gpointer data) {
  note_list_choice(*static_cast<GtkBackend::ItemWidget*>(data), gtk_tree_path_get_indices(path)[0] + 1);
}

// A message dialog's answer: the button chosen, or closing it.
void on_message_response(GtkDialog*, gint response, gpointer data) {
  FrameWindow& w = window_of(data);
  int32_t button = button_of_response(*w.message, response);
  UserInput in = input_of(w, button < 0 ? UserInput::Kind::close : UserInput::Kind::answer);
  in.item = button;
  w.backend->note(in);
}

// Dialog widgets keep to the cell grid's rows: no minimum height, margins or vertical padding.
void use_compact_dialog_style() {
  static const bool added = [] {
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, ".qor-dialog { min-height: 0; margin: 0; padding-top: 0; padding-bottom: 0; }",
                                    -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
    return true;
  }();
  (void)added;
}

// Gives a dialog item's widget the keyboard focus. A list's tree view selects its cursor row as
// it takes the focus: that is not the user's choice, and the caller shows the model's again.
void focus_widget(GtkBackend::ItemWidget& item) {
  GtkWidget* target = item.list.tree ? item.list.tree : item.widget;
  if (!gtk_widget_get_can_focus(target) || gtk_widget_has_focus(target)) return;
  item.list.showing = true;
  if (GTK_IS_ENTRY(target))
    gtk_entry_grab_focus_without_selecting(GTK_ENTRY(target));
  else
    gtk_widget_grab_focus(target);
  item.list.showing = false;
}

void on_menu_item(GtkMenuItem* item, gpointer data) {
  UserInput in = input_of(window_of(data), UserInput::Kind::menu_item);
  in.item = menu_item_number(item);
  window_of(data).backend->note(in);
}

// The natural height of a menu bar in the current theme (a hidden widget asks for no room, so
// the bar is shown, off any window).
int32_t menu_bar_height() {
  GtkWidget* bar = gtk_menu_bar_new();
  g_object_ref_sink(bar);
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), gtk_menu_item_new_with_label("File"));
  gtk_widget_show_all(bar);
  gint minimum = 0, natural = 0;
  gtk_widget_get_preferred_height(bar, &minimum, &natural);
  gtk_widget_destroy(bar);
  g_object_unref(bar);
  return natural;
}

bool is_press_code(int32_t code) {
  return code == QOR_EVENT_PRESSED || code == QOR_EVENT_PRESSED_2 || code == QOR_EVENT_SHIFT_PRESSED;
}

PxPoint minus(PxPoint a, PxPoint b) { return PxPoint{a.x - b.x, a.y - b.y}; }

}  // namespace

std::unique_ptr<GtkBackend> GtkBackend::open() {
  // The host reads and writes numbers and dates in the C locale; GTK must not change it (and
  // may be told so only before its first start).
  static const bool locale_kept = (gtk_disable_setlocale(), true);
  (void)locale_kept;
  if (!gtk_init_check(nullptr, nullptr)) return nullptr;
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return nullptr;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle area{0, 0, 1024, 768};
  if (monitor) gdk_monitor_get_workarea(monitor, &area);
  CellSize cell = FontStack().cell_size();
  int32_t rows = (area.height - menu_bar_height() - kTitleBarHeight) / std::max(1, cell.height);
  int32_t columns = area.width / std::max(1, cell.width);
  return std::unique_ptr<GtkBackend>(new GtkBackend(rows, columns, area, cell));
}

GtkBackend::GtkBackend(int32_t rows, int32_t columns, GdkRectangle work_area, CellSize cell)
    : display_rows_(rows), display_columns_(columns), work_area_(work_area), cell_(cell) {}

GtkBackend::~GtkBackend() {
  windows_ = nullptr;
  for (auto& [id, w] : frame_windows_) gtk_widget_destroy(w->window);
  frame_windows_.clear();
  pending_print_.reset();
  // Jobs sent to a printer finish on the main loop; their callbacks always come.
  while (prints_in_flight_ > 0) g_main_context_iteration(nullptr, TRUE);
  gdk_display_flush(gdk_display_get_default());
}

GtkBackend::PendingPrint::~PendingPrint() {
  if (printer) g_object_unref(printer);
  if (settings) g_object_unref(settings);
  if (setup) g_object_unref(setup);
}

// ---- Windows ----------------------------------------------------------------------------------

Frame* GtkBackend::frame_of(int32_t id) const {
  if (windows_ == nullptr) return nullptr;
  for (Frame* f : windows_->frames())
    if (f->record.id == id) return f;
  return nullptr;
}

bool GtkBackend::any_shown(WindowSystem& windows) const {
  for (Frame* f : windows.frames())
    if (f->shown) return true;
  return false;
}

GtkWindow* GtkBackend::parent_window() const {
  if (windows_ == nullptr) return nullptr;
  Frame* f = windows_->modal_dialog();
  if (f == nullptr) f = windows_->main_frame();
  if (f == nullptr) return nullptr;
  auto it = frame_windows_.find(f->record.id);
  return it == frame_windows_.end() ? nullptr : GTK_WINDOW(it->second->window);
}

FrameWindow& GtkBackend::window_for(WindowSystem& windows, Frame& frame) {
  auto found = frame_windows_.find(frame.record.id);
  if (found != frame_windows_.end()) return *found->second;
  auto w = std::make_unique<FrameWindow>();
  w->backend = this;
  w->frame_id = frame.record.id;
  w->dialog = frame.is_dialog();
  if (w->dialog) w->message = message_shape(windows.shown_items(frame));
  if (w->message) {
    w->title = frame.title;
    w->window = message_dialog_new(owner_window(frame), frame.title, *w->message);
    g_signal_connect(w->window, "response", G_CALLBACK(on_message_response), w.get());
    // GtkDialog answers a close request with a response; the window stays until the model
    // destroys the frame.
    g_signal_connect(w->window, "delete-event", G_CALLBACK(gtk_true), nullptr);
    FrameWindow& made = *w;
    frame_windows_[frame.record.id] = std::move(w);
    gtk_widget_show(made.window);
    return made;
  }
  w->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(w->window), box);
  if (!w->dialog)
    if (const MenuBar* bar = windows.menu_bar(frame)) {
      w->menu_bar = build_menu_bar(*bar, G_CALLBACK(on_menu_item), w.get(), w->menu_items);
      gtk_box_pack_start(GTK_BOX(box), w->menu_bar, FALSE, FALSE, 0);
    }
  w->overlay = gtk_overlay_new();
  g_signal_connect(w->overlay, "get-child-position", G_CALLBACK(on_child_position), w.get());
  w->area = gtk_drawing_area_new();
  gtk_widget_set_size_request(w->area, cell_.width * 10, cell_.height * 3);
  gtk_widget_add_events(w->area,
                        GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK | GDK_SCROLL_MASK);
  gtk_container_add(GTK_CONTAINER(w->overlay), w->area);
  gtk_box_pack_start(GTK_BOX(box), w->overlay, TRUE, TRUE, 0);
  g_signal_connect(w->area, "draw", G_CALLBACK(on_draw), w.get());
  g_signal_connect(w->area, "button-press-event", G_CALLBACK(on_pointer), w.get());
  g_signal_connect(w->area, "button-release-event", G_CALLBACK(on_pointer), w.get());
  g_signal_connect(w->area, "motion-notify-event", G_CALLBACK(on_pointer), w.get());
  g_signal_connect(w->area, "scroll-event", G_CALLBACK(on_wheel), w.get());
  g_signal_connect(w->area, "grab-broken-event", G_CALLBACK(on_grab_broken), w.get());
  g_signal_connect(w->area, "size-allocate", G_CALLBACK(on_size), w.get());
  w->input_method.reset(gtk_im_multicontext_new());
  g_signal_connect(w->input_method.get(), "commit", G_CALLBACK(on_commit), w.get());
  g_signal_connect(w->window, "realize", G_CALLBACK(on_realize), w.get());
  g_signal_connect(w->window, "unrealize", G_CALLBACK(on_unrealize), w.get());
  g_signal_connect(w->window, "focus-in-event", G_CALLBACK(on_focus_change), w.get());
  g_signal_connect(w->window, "focus-out-event", G_CALLBACK(on_focus_change), w.get());
  g_signal_connect(w->window, "key-press-event", G_CALLBACK(on_key), w.get());
  g_signal_connect(w->window, "key-release-event", G_CALLBACK(on_key_release), w.get());
  g_signal_connect(w->window, "delete-event", G_CALLBACK(on_delete), w.get());
  if (w->dialog) {
    gtk_window_set_type_hint(GTK_WINDOW(w->window), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_transient_for(GTK_WINDOW(w->window), owner_window(frame));
  }
  FrameWindow& made = *w;
  frame_windows_[frame.record.id] = std::move(w);
  // The contents are shown first so that the menu bar's height counts in the window's size.
  gtk_widget_show_all(box);
  update_window(windows, made, frame);
  gtk_widget_show(made.window);
  return made;
}

GtkWindow* GtkBackend::owner_window(const Frame& frame) const {
  if (frame.parent == nullptr) return nullptr;
  auto owner = frame_windows_.find(frame.parent->record.id);
  return owner == frame_windows_.end() ? nullptr : GTK_WINDOW(owner->second->window);
}

void GtkBackend::update_window(WindowSystem& windows, FrameWindow& w, Frame& frame) {
  if (w.title != frame.title) {
    w.title = frame.title;
    gtk_window_set_title(GTK_WINDOW(w.window), frame.title.c_str());
  }
  if (w.message) return;  // GTK sizes and places a message dialog itself
  if (w.rows != frame.rows() || w.columns != frame.columns()) {
    w.rows = frame.rows();
    w.columns = frame.columns();
    gint minimum = 0, natural = 0;
    if (w.menu_bar) gtk_widget_get_preferred_height(w.menu_bar, &minimum, &natural);
    gtk_window_resize(GTK_WINDOW(w.window), w.columns * cell_.width, w.rows * cell_.height + natural);
  }
  if (w.top != frame.record.top_row || w.left != frame.record.left_column) {
    w.top = frame.record.top_row;
    w.left = frame.record.left_column;
    gtk_window_move(GTK_WINDOW(w.window), work_area_.x + (w.left - 1) * cell_.width,
                    work_area_.y + (w.top - 1) * cell_.height);
  }
  Frame* modal = windows.modal_dialog();
  bool blocked = modal != nullptr && modal != &frame;
  if (w.blocked != blocked) {
    w.blocked = blocked;
    if (w.menu_bar) gtk_widget_set_sensitive(w.menu_bar, !blocked);
  }
  if (w.menu_bar)
    if (const MenuBar* bar = windows.menu_bar(frame))
      show_menu_states(frame, *bar, w.menu_items, G_CALLBACK(on_menu_item), &w);
  update_scroll_bars(windows, w, frame);
  if (frame.is_dialog()) update_item_widgets(windows, w, frame);
}

void GtkBackend::update_item_widgets(WindowSystem& windows, FrameWindow& w, Frame& dialog) {
  use_compact_dialog_style();
  std::vector<DialogItem*> shown = windows.shown_items(dialog);
  for (auto& entry : w.item_widgets) {
    const auto number = entry.first;
    if (std::any_of(shown.begin(), shown.end(), [number](DialogItem* i) { return i->number == number; })) continue;
    gtk_widget_hide(entry.second->widget);
    if (entry.second->title) gtk_widget_hide(entry.second->title);
  }
  for (DialogItem* item : shown) {
    const QorDialogItem& r = item->record;
    std::unique_ptr<ItemWidget>& made = w.item_widgets[item->number];
    if (!made) made = make_item_widget(w, *item);
    PxPoint o = windows.pane_origin(*item->area);
    int32_t x = o.x + (r.column - 1) * cell_.width, y = o.y + (r.row - 1) * cell_.height;
    made->at = PxPoint{x + cell_.width / 2, y + cell_.height / 2};
    GtkWidget* widget = made->widget;
    // As wide as the item's cells; as high as its rows (a list) or as the widget needs, at
    // least a row.
    gint height = 0, natural = 0;
    gtk_widget_show(widget);  // a hidden widget asks for no room
    gtk_widget_get_preferred_height(widget, &height, &natural);
    int32_t rows = r.kind == QOR_ITEM_LIST ? item->list_rows : 1;
    if (r.kind == QOR_ITEM_LIST && !item->title.empty()) y = place_list_title(w, *made, *item, PxPoint{x, y});
    place_widget(w, widget,
                 GdkRectangle{x, y, std::max(1, r.width) * cell_.width, std::max(height, rows * cell_.height)});
    if (dialog.focus == item) focus_widget(*made);
    if (r.kind == QOR_ITEM_ENTRY) {
      if (item->text != gtk_entry_get_text(GTK_ENTRY(widget))) {
        gtk_entry_set_text(GTK_ENTRY(widget), item->text.c_str());
        gtk_editable_set_position(GTK_EDITABLE(widget), -1);
      }
      GtkStyleContext* style = gtk_widget_get_style_context(widget);
      if (r.flags & QOR_ITEM_ERROR)
        gtk_style_context_add_class(style, GTK_STYLE_CLASS_ERROR);
      else
        gtk_style_context_remove_class(style, GTK_STYLE_CLASS_ERROR);
    } else if (r.kind == QOR_ITEM_BUTTON) {
      if (item->text != gtk_button_get_label(GTK_BUTTON(widget)))
        gtk_button_set_label(GTK_BUTTON(widget), item->text.c_str());
    } else if (r.kind == QOR_ITEM_LIST) {
      show_list_state(made->list, *item);
    } else if (item->text != gtk_label_get_text(GTK_LABEL(widget))) {
      gtk_label_set_text(GTK_LABEL(widget), item->text.c_str());
    }
  }
}

int32_t GtkBackend::place_list_title(FrameWindow& w, ItemWidget& made, const DialogItem& list, PxPoint at) {
  if (made.title == nullptr) {
    made.title = gtk_label_new("");
    gtk_label_set_xalign(GTK_LABEL(made.title), 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(made.title), "qor-dialog");
    gtk_overlay_add_overlay(GTK_OVERLAY(w.overlay), made.title);
  }
  if (list.title != gtk_label_get_text(GTK_LABEL(made.title)))
    gtk_label_set_text(GTK_LABEL(made.title), list.title.c_str());
  gint height = 0, natural = 0;
  gtk_widget_show(made.title);
  gtk_widget_get_preferred_height(made.title, &height, &natural);
  // A title may be wider than its list, as in the drawn dialog: it runs on to the right edge.
  place_widget(
      w, made.title,
      GdkRectangle{at.x, at.y, std::max(cell_.width, w.columns * cell_.width - at.x), std::max(height, cell_.height)});
  return at.y + cell_.height;
}

std::unique_ptr<GtkBackend::ItemWidget> GtkBackend::make_item_widget(FrameWindow& w, const DialogItem& item) {
  auto made = std::make_unique<ItemWidget>();
  made->window = &w;
  made->number = item.number;
  const int32_t kind = item.record.kind;
  if (kind == QOR_ITEM_LIST) {
    made->widget = dialog_list_new(made->list);
    g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(made->list.tree)), "changed",
                     G_CALLBACK(on_list_selection), made.get());
    g_signal_connect(made->list.tree, "row-activated", G_CALLBACK(on_list_activated), made.get());
  } else if (kind == QOR_ITEM_ENTRY) {
    made->widget = gtk_entry_new();
    gtk_entry_set_width_chars(GTK_ENTRY(made->widget), 1);
  } else if (kind == QOR_ITEM_BUTTON) {
    made->widget = gtk_button_new_with_label("");
  } else {
    made->widget = gtk_label_new("");
    gtk_label_set_xalign(GTK_LABEL(made->widget), 0);
  }
  gtk_style_context_add_class(gtk_widget_get_style_context(made->widget), "qor-dialog");
  if (kind == QOR_ITEM_ENTRY || kind == QOR_ITEM_BUTTON)
    g_signal_connect(made->widget, "button-press-event", G_CALLBACK(on_item_press), made.get());
  gtk_overlay_add_overlay(GTK_OVERLAY(w.overlay), made->widget);
  return made;
}

GtkWidget* GtkBackend::item_widget(int32_t frame_id, int32_t number) const {
  auto w = frame_windows_.find(frame_id);
  if (w == frame_windows_.end()) return nullptr;
  auto item = w->second->item_widgets.find(number);
  if (item == w->second->item_widgets.end() || !gtk_widget_get_visible(item->second->widget)) return nullptr;
  return item->second->widget;
}

void GtkBackend::update_scroll_bars(WindowSystem& windows, FrameWindow& w, Frame& frame) {
  auto bound = [&](const std::pair<int32_t, bool>& key) -> const ScrollBinding* {
    if (frame.is_dialog() || key.first < 1 || key.first > static_cast<int32_t>(frame.panes.size())) return nullptr;
    const Pane& pane = *frame.panes[key.first - 1];
    const ScrollBinding* b = key.second ? pane.row_scroll : pane.column_scroll;
    return b && (key.second || (b->extent && b->column && b->page)) ? b : nullptr;
  };
  for (auto& [key, bar] : w.scroll_bars)
    if (bound(key) == nullptr) gtk_widget_hide(bar->bar);
  for (auto& pane : frame.panes)
    for (bool vertical : {false, true}) {
      const ScrollBinding* binding = bound({pane->index, vertical});
      if (binding == nullptr) continue;
      std::unique_ptr<ScrollBarWidget>& made = w.scroll_bars[{pane->index, vertical}];
      if (!made) {
        made = std::make_unique<ScrollBarWidget>(ScrollBarWidget{&w, pane->index, vertical, nullptr});
        made->bar = gtk_scrollbar_new(vertical ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL, nullptr);
        g_signal_connect(made->bar, "change-value", G_CALLBACK(on_scroll_bar), made.get());
        gtk_overlay_add_overlay(GTK_OVERLAY(w.overlay), made->bar);
      }
      // A pane's visible part runs from its top (row bar) or first column (column bars) to
      // its extent; the bar's page is what the pane shows.
      const QorPaneRecord& r = pane->record;
      int32_t value = vertical ? r.top_row : *binding->column;
      int32_t page = vertical ? r.visible_rows : *binding->page;
      int32_t extent = vertical ? r.row_extent : *binding->extent;
      gtk_adjustment_configure(gtk_range_get_adjustment(GTK_RANGE(made->bar)), value, 1, std::max(extent, page + 1), 1,
                               std::max(1, page), std::max(1, page));
      // Column bars lie in the strip above the message line under their pane; the row bar
      // lies over the pane's right edge.
      PxPoint o = windows.pane_origin(*pane);
      gtk_widget_show(made->bar);  // a hidden widget asks for no room
      gint thickness = 0, shortest = 0, natural = 0;
      if (vertical) {
        gtk_widget_get_preferred_width(made->bar, &thickness, &natural);
        gtk_widget_get_preferred_height(made->bar, &shortest, &natural);
      } else {
        gtk_widget_get_preferred_width(made->bar, &shortest, &natural);
      }
      GdkRectangle place{o.x, (frame.rows() - 2) * cell_.height, r.visible_columns * cell_.width, cell_.height};
      if (vertical)
        place = {o.x + r.visible_columns * cell_.width - thickness, o.y, thickness, r.visible_rows * cell_.height};
      // A pane shrunk below the bar's shortest length leaves it no room: GTK refuses to give a
      // scroll bar less than that (and says so on the log), so the bar is not shown until the
      // pane grows again.
      if ((vertical ? place.height : place.width) < shortest) {
        gtk_widget_hide(made->bar);
        continue;
      }
      place_widget(w, made->bar, place);
    }
}

GtkWidget* GtkBackend::scroll_bar(int32_t frame_id, int32_t pane, bool vertical) const {
  auto w = frame_windows_.find(frame_id);
  if (w == frame_windows_.end()) return nullptr;
  auto bar = w->second->scroll_bars.find({pane, vertical});
  if (bar == w->second->scroll_bars.end() || !gtk_widget_get_visible(bar->second->bar)) return nullptr;
  return bar->second->bar;
}

void GtkBackend::present(WindowSystem& windows) {
  windows_ = &windows;
  for (auto it = frame_windows_.begin(); it != frame_windows_.end();) {
    Frame* f = frame_of(it->first);
    if (f && f->shown) {
      ++it;
      continue;
    }
    gtk_widget_destroy(it->second->window);
    if (active_frame_ == it->first) active_frame_ = 0;
    it = frame_windows_.erase(it);
  }
  for (Frame* f : windows.frames()) {
    if (!f->shown) continue;
    FrameWindow& w = window_for(windows, *f);
    update_window(windows, w, *f);
    if (w.area) gtk_widget_queue_draw(w.area);
  }
  show_cursor(windows);
  Frame* active = windows.active_frame();
  if (active && active->shown && active->record.id != active_frame_) {
    active_frame_ = active->record.id;
    gtk_window_present(GTK_WINDOW(frame_windows_.at(active_frame_)->window));
  }
  gdk_display_flush(gdk_display_get_default());
}

void GtkBackend::show_cursor(WindowSystem& windows) {
  auto w = frame_windows_.find(last_pointer_frame_);
  Frame* f = frame_of(last_pointer_frame_);
  if (w == frame_windows_.end() || f == nullptr) return;
  Pane* pane = nullptr;
  if (gestures_.held() && held_frame_ == f->record.id && held_pane_ >= 1 &&
      held_pane_ <= static_cast<int32_t>(f->panes.size()))
    pane = f->panes[held_pane_ - 1].get();
  else
    pane = pane_at(windows, *f, last_pointer_);
  int32_t shape = pane ? pane->pointer_shape : 0;
  GdkWindow* area = gtk_widget_get_window(w->second->area);
  if (area == nullptr || shape == w->second->cursor_shape) return;
  w->second->cursor_shape = shape;
  const char* name = cursor_name(shape);
  GdkCursor* cursor = name ? gdk_cursor_new_from_name(gdk_window_get_display(area), name) : nullptr;
  gdk_window_set_cursor(area, cursor);
  if (cursor) g_object_unref(cursor);
}

void GtkBackend::draw(int32_t frame_id, cairo_t* cr) {
  cairo_set_source_rgb(cr, kBackgroundGrey, kBackgroundGrey, kBackgroundGrey);
  cairo_paint(cr);
  Frame* f = frame_of(frame_id);
  if (f == nullptr) return;
  std::unique_ptr<Canvas> picture = paint_frame(*windows_, *f, ItemsDrawn::none);
  cairo_surface_flush(picture->surface());
  cairo_set_source_surface(cr, picture->surface(), 0, 0);
  cairo_paint(cr);
}

// ---- Input ------------------------------------------------------------------------------------

void GtkBackend::note(UserInput input) {
  ++notes_;
  if (input.time != 0) last_input_time_ = input.time;
  if (input.kind == UserInput::Kind::close && holds_ > 0) {
    auto w = frame_windows_.find(input.frame_id);
    if (w != frame_windows_.end() && !w->second->dialog) input.kind = UserInput::Kind::notice;
  }
  bool user_input = input.kind == UserInput::Kind::pointer || input.kind == UserInput::Kind::key ||
                    input.kind == UserInput::Kind::wheel || input.kind == UserInput::Kind::scroll_bar ||
                    input.kind == UserInput::Kind::menu_item || input.kind == UserInput::Kind::answer ||
                    input.kind == UserInput::Kind::list_choice;
  if (prompt_holds_ > 0 && user_input) return;
  if (!inputs_.empty()) {
    UserInput& last = inputs_.back();
    bool both_motion = input.kind == UserInput::Kind::pointer && last.kind == UserInput::Kind::pointer &&
                       input.pointer.action == PointerAction::motion && last.pointer.action == PointerAction::motion;
    bool both_resize = input.kind == UserInput::Kind::resize && last.kind == UserInput::Kind::resize;
    // A dragged slider reports every position it passes; the latest is where it is.
    bool both_slid = input.kind == UserInput::Kind::scroll_bar && last.kind == UserInput::Kind::scroll_bar &&
                     input.scroll_bar.action == 7 && last.scroll_bar.action == 7 &&
                     input.scroll_bar.pane == last.scroll_bar.pane &&
                     input.scroll_bar.vertical == last.scroll_bar.vertical;
    if ((both_motion || both_resize || both_slid) && last.frame_id == input.frame_id) {
      last = input;
      return;
    }
  }
  inputs_.push_back(std::move(input));
}

void GtkBackend::handle_queued_input() {
  while (GdkEvent* event = gdk_event_get()) {
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
}

void GtkBackend::pump() {
  int64_t before = notes_;
  while (notes_ == before) g_main_context_iteration(nullptr, TRUE);
}

void GtkBackend::apply_inputs(WindowSystem& windows, Frame* asked) {
  while (!inputs_.empty()) {
    if (asked && (!asked->queue.empty() || !asked->scroll_actions.empty())) return;
    UserInput in = std::move(inputs_.front());
    inputs_.pop_front();
    apply(windows, in);
  }
}

Pane* GtkBackend::pane_at(WindowSystem& windows, Frame& frame, PxPoint at) const {
  for (auto& p : frame.panes) {
    PxPoint o = windows.pane_origin(*p);
    PxRect r{o.x, o.y, p->record.visible_columns * cell_.width, p->record.visible_rows * cell_.height};
    if (r.contains(at)) return p.get();
  }
  return nullptr;
}

void GtkBackend::apply(WindowSystem& windows, const UserInput& in) {
  Frame* f = frame_of(in.frame_id);
  if (f == nullptr) return;
  Frame* modal = windows.modal_dialog();
  bool blocked = modal != nullptr && modal != f;
  switch (in.kind) {
    case UserInput::Kind::pointer:
      if (!blocked) apply_pointer(windows, *f, in);
      return;
    case UserInput::Kind::key:
      if (blocked) return;
      if (f->is_dialog())
        windows.dialog_key(*f, in.key);
      else
        windows.table_key(*f, in.key);
      return;
    case UserInput::Kind::wheel: {
      if (blocked || f->is_dialog()) return;
      Pane* pane = pane_at(windows, *f, in.wheel.at);
      ScrollBinding* binding = pane ? (in.wheel.vertical ? pane->row_scroll : pane->column_scroll) : nullptr;
      if (binding == nullptr && in.wheel.vertical)
        for (auto& p : f->panes)
          if (binding == nullptr) binding = p->row_scroll;
      if (binding) windows.queue_scroll(*f, *binding, in.wheel.action, 0);
      return;
    }
    case UserInput::Kind::scroll_bar: {
      if (blocked || in.scroll_bar.pane < 1 || in.scroll_bar.pane > static_cast<int32_t>(f->panes.size())) return;
      Pane& pane = *f->panes[in.scroll_bar.pane - 1];
      ScrollBinding* binding = in.scroll_bar.vertical ? pane.row_scroll : pane.column_scroll;
      if (binding) windows.queue_scroll(*f, *binding, in.scroll_bar.action, in.scroll_bar.position);
      return;
    }
    case UserInput::Kind::menu_item:
      if (!blocked) windows.choose_menu_item(*f, in.item, std::nullopt);
      return;
    case UserInput::Kind::answer:
      if (DialogItem* button = blocked ? nullptr : windows.button(*f, in.item)) windows.fire_item(*button);
      return;
    case UserInput::Kind::list_choice: {
      DialogItem* list = blocked ? nullptr : windows.item_by_number(*f, in.item);
      if (list == nullptr || list->record.kind != QOR_ITEM_LIST ||
          in.position > static_cast<int32_t>(list->list.size()))
        return;
      f->focus = list;
      windows.choose_list(*list, in.position);
      return;
    }
    case UserInput::Kind::close:
      if (f->is_dialog())
        windows.queue_event(*f, Event(QOR_EVENT_CLOSE_DIALOG));
      else if (blocked)
        windows.queue_event(*f, Event(QOR_EVENT_NOTICE));
      else
        windows.send_command(*f, QOR_COMMAND_CLOSE_WINDOW, {});
      return;
    case UserInput::Kind::notice:
      if (!f->is_dialog()) windows.queue_event(*f, Event(QOR_EVENT_NOTICE));
      return;
    case UserInput::Kind::resize:
      if (in.rows > 0 && in.columns > 0 && (in.rows != f->rows() || in.columns != f->columns())) {
        windows.resize_frame(*f, in.rows, in.columns);
        // The window has the size already; only a size the model cut needs a resize.
        if (auto w = frame_windows_.find(f->record.id); w != frame_windows_.end()) {
          w->second->rows = in.rows;
          w->second->columns = in.columns;
        }
      }
      return;
    case UserInput::Kind::grab_lost: gestures_.drag_abandoned(); return;
  }
}

void GtkBackend::apply_pointer(WindowSystem& windows, Frame& frame, const UserInput& in) {
  last_pointer_ = in.pointer.at;
  last_pointer_frame_ = frame.record.id;
  if (frame.is_dialog()) {
    if (in.pointer.action == PointerAction::down && in.pointer.button == 1)
      dialog_pointer(windows, frame, in.pointer.at);
    return;
  }
  bool was_held = gestures_.held();
  if (in.pointer.action == PointerAction::down && !was_held && in.pointer.button != 3) {
    Pane* p = pane_at(windows, frame, in.pointer.at);
    held_frame_ = frame.record.id;
    held_pane_ = p ? p->index : 0;
  }
  GestureOutcome out = gestures_.feed(in.pointer);
  if (out.replay) inputs_.push_front(in);
  if (!out.event) return;
  const PointerEvent& e = *out.event;
  // Everything between a button going down and coming up belongs to the pane it went down in.
  bool to_held = e.code != QOR_EVENT_CONTEXT_CLICK && (e.code != QOR_EVENT_POINTER_MOVED || was_held);
  Pane* pane = nullptr;
  if (to_held && held_frame_ == frame.record.id && held_pane_ >= 1 &&
      held_pane_ <= static_cast<int32_t>(frame.panes.size()))
    pane = frame.panes[held_pane_ - 1].get();
  if (!to_held) pane = pane_at(windows, frame, e.at);
  if (pane == nullptr) return;
  PxPoint at = minus(e.at, windows.pane_origin(*pane));
  if (is_press_code(e.code))
    windows.pointer_pressed(*pane, at);
  else
    windows.pointer_at(*pane, at);
  windows.queue_event(frame, Event(e.code, pane, at));
}

void GtkBackend::dialog_pointer(WindowSystem& windows, Frame& dialog, PxPoint at) {
  for (DialogItem* item : windows.shown_items(dialog)) {
    const QorDialogItem& r = item->record;
    if (r.kind != QOR_ITEM_ENTRY && r.kind != QOR_ITEM_BUTTON) continue;
    PxPoint o = windows.pane_origin(*item->area);
    int32_t x = o.x + (r.column - 1) * cell_.width, y = o.y + (r.row - 1) * cell_.height;
    if (!PxRect{x, y, std::max(1, r.width) * cell_.width, cell_.height}.contains(at)) continue;
    dialog.focus = item;
    if (r.kind == QOR_ITEM_BUTTON) windows.fire_item(*item);
    return;
  }
}

// ---- The window system's calls ----------------------------------------------------------------

bool GtkBackend::wait(WindowSystem& windows, Frame& frame) {
  windows_ = &windows;
  for (;;) {
    apply_inputs(windows, &frame);
    if (!frame.queue.empty() || !frame.scroll_actions.empty()) return true;
    // With no window shown the user has nothing to answer with: the input has ended.
    if (!any_shown(windows)) return false;
    present(windows);
    pump();
  }
}

bool GtkBackend::poll(WindowSystem& windows, Frame& frame) {
  present(windows);
  handle_queued_input();
  apply_inputs(windows, &frame);
  if (frame.queue.empty()) {
    bool waited = false;
    guint timer = g_timeout_add(
        kPollWaitMs,
        [](gpointer done) {
          *static_cast<bool*>(done) = true;
          return G_SOURCE_REMOVE;
        },
        &waited);
    int64_t before = notes_;
    while (!waited && notes_ == before) g_main_context_iteration(nullptr, TRUE);
    if (!waited) g_source_remove(timer);
    apply_inputs(windows, &frame);
  }
  return frame.queue.empty() && !any_shown(windows);
}

DragStep GtkBackend::drag_step(WindowSystem& windows, Pane& pane) {
  windows_ = &windows;
  InputHold hold(*this, false);
  const int32_t frame_id = pane.frame->record.id;
  for (;;) {
    present(windows);
    for (auto it = inputs_.begin(); it != inputs_.end(); ++it) {
      if (it->kind == UserInput::Kind::grab_lost || (it->kind == UserInput::Kind::key && it->key.name == "escape")) {
        inputs_.erase(it);
        gestures_.drag_abandoned();
        return DragStep{};
      }
      if (it->kind != UserInput::Kind::pointer || it->frame_id != frame_id) continue;
      PointerInput p = it->pointer;
      inputs_.erase(it);
      last_pointer_ = p.at;
      last_pointer_frame_ = frame_id;
      PxPoint at = minus(p.at, windows.pane_origin(pane));
      if (p.action == PointerAction::motion) return DragStep{DragStep::Kind::move, at};
      if (p.action == PointerAction::up && p.button == gestures_.button()) {
        gestures_.drag_released();
        return DragStep{DragStep::Kind::release, at};
      }
      break;  // another button during a drag is dropped; look again
    }
    // Nothing holds a button: the drag ends where the pointer is.
    if (!gestures_.held()) return DragStep{};
    bool pointer_noted = std::any_of(inputs_.begin(), inputs_.end(), [&](const UserInput& in) {
      return in.kind == UserInput::Kind::pointer && in.frame_id == frame_id;
    });
    if (!pointer_noted) pump();
  }
}

}  // namespace qor::windows
