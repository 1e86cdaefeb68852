// The gtk display in a real (virtual) X display: GDK events put on GDK's own queue go through
// GTK's dispatch and the backend's handlers, and come out of the window system's take() and
// drag() as the model's events. Skipped when no display can be opened (CTest runs it under
// xvfb-run).
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host/windows/gtk/gtk_backend.h"
#include "host/windows/window_system.h"

namespace qor::windows {
namespace {

void name32(QorName32& n, const char* text) {
  n.length = static_cast<uint16_t>(std::strlen(text));
  std::memset(n.text, ' ', sizeof n.text);
  std::memcpy(n.text, text, n.length);
}

// Runs GTK until nothing is pending (windows mapped, allocations made, events handled).
void settle() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// Runs GTK for a while: widgets added to a shown window get their place at a later frame of
// the frame clock.
void settle_layout() {
  for (int i = 0; i < 20; ++i) {
    g_usleep(5000);
    settle();
  }
}

// A callback that acts as the user from the main loop a prompt runs, removed when the scope
// ends: one whose prompt never ran it to the end would otherwise stay on the main loop with a
// pointer to what the scope held, and act on the prompts of the tests that come after.
class UserInLoop {
 public:
  UserInLoop(GSourceFunc act, gpointer data) : source_(g_idle_add(act, data)) {}
  ~UserInLoop() {
    if (GSource* left = g_main_context_find_source_by_id(nullptr, source_)) g_source_destroy(left);
  }
  UserInLoop(const UserInLoop&) = delete;
  UserInLoop& operator=(const UserInLoop&) = delete;

 private:
  guint source_;
};

GtkWidget* find_widget(GtkWidget* w, bool (*match)(GtkWidget*, const char*), const char* text) {
  if (match(w, text)) return w;
  if (GTK_IS_MENU_ITEM(w))
    if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(w)))
      if (GtkWidget* found = find_widget(sub, match, text)) return found;
  if (!GTK_IS_CONTAINER(w)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(w));
  GtkWidget* found = nullptr;
  for (GList* c = children; c && !found; c = c->next) found = find_widget(GTK_WIDGET(c->data), match, text);
  g_list_free(children);
  return found;
}

bool is_area(GtkWidget* w, const char*) { return GTK_IS_DRAWING_AREA(w); }
bool is_item(GtkWidget* w, const char* label) {
  return GTK_IS_MENU_ITEM(w) && g_strcmp0(gtk_menu_item_get_label(GTK_MENU_ITEM(w)), label) == 0;
}

GtkWidget* toplevel(const char* title) {
  GList* all = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* w = all; w && !found; w = w->next)
    if (g_strcmp0(gtk_window_get_title(GTK_WINDOW(w->data)), title) == 0) found = GTK_WIDGET(w->data);
  g_list_free(all);
  return found;
}

int32_t scroll_action = 0;
int32_t on_scroll(int32_t action, int32_t, int32_t, void*) {
  scroll_action = action;
  return 0;
}

std::vector<PxPoint> tracked;
int32_t track(QorSurface*, void*, const QorPoint16* at) {
  tracked.push_back(at ? PxPoint{at->x, at->y} : PxPoint{-1, -1});
  return 0;
}

class GtkBackendTest : public ::testing::Test {
 public:
  void SetUp() override {
    std::unique_ptr<GtkBackend> backend = GtkBackend::open();
    if (!backend) GTEST_SKIP() << "no display can be opened";
    backend_ = backend.get();
    windows_ = std::make_unique<WindowSystem>(std::move(backend));
    cell_ = windows_->cell();
    main_ = &windows_->create_frame(kMainFrameKind, "Plan");
    name32(main_->record.menu_library, "QX");
    std::memcpy(main_->record.screen_entry, "ZQWINDOW", 8);
    windows_->place_frame(*main_, 1, 1, 20, 80);
    chart_ = &windows_->create_pane(*main_, CellRect{1, 1, 10, 40});
    table_ = &windows_->create_pane(*main_, CellRect{1, 41, 10, 80});
    windows_->show_frame(*main_);
    windows_->activate_frame(*main_);
    show();
    window_ = toplevel("Plan");
    ASSERT_NE(window_, nullptr);
    area_ = find_widget(window_, is_area, nullptr);
    ASSERT_NE(area_, nullptr);
  }
  void TearDown() override {
    windows_.reset();
    tracked.clear();
    scroll_action = 0;
  }

  void show() {
    backend_->present(*windows_);
    settle();
  }

  // Puts a GDK event for `widget`'s window on GDK's queue, as the X server's would be: 10 ms
  // after the one before (GTK's menus tell a click's own release from a later one by time).
  GdkEvent* event(GdkEventType type, GtkWidget* widget) {
    GdkEvent* e = gdk_event_new(type);
    e->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
    clock_ += 10;
    if (type == GDK_BUTTON_PRESS || type == GDK_2BUTTON_PRESS || type == GDK_BUTTON_RELEASE) e->button.time = clock_;
    if (type == GDK_MOTION_NOTIFY) e->motion.time = clock_;
    if (type == GDK_KEY_PRESS) e->key.time = clock_;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    bool key = type == GDK_KEY_PRESS || type == GDK_KEY_RELEASE;
    gdk_event_set_device(e, key ? gdk_seat_get_keyboard(seat) : gdk_seat_get_pointer(seat));
    return e;
  }
  void put(GdkEvent* e) {
    gdk_event_put(e);
    gdk_event_free(e);
  }
  // A button event at a point of `pane` (in its pixels) of the main frame.
  void button(GdkEventType type, const Pane& pane, PxPoint at, guint number = 1, GtkWidget* area = nullptr) {
    GdkEvent* e = event(type, area ? area : area_);
    PxPoint o = windows_->pane_origin(pane);
    e->button.button = number;
    e->button.x = o.x + at.x + 0.5;
    e->button.y = o.y + at.y + 0.5;
    put(e);
  }
  void motion(const Pane& pane, PxPoint at) {
    GdkEvent* e = event(GDK_MOTION_NOTIFY, area_);
    PxPoint o = windows_->pane_origin(pane);
    e->motion.x = o.x + at.x;
    e->motion.y = o.y + at.y;
    e->motion.state = GDK_BUTTON1_MASK;
    put(e);
    // GDK hands out the last queued motion when the frame clock flushes events, which X input
    // asks for and a put event does not.
    gdk_frame_clock_request_phase(gtk_widget_get_frame_clock(area_), GDK_FRAME_CLOCK_PHASE_FLUSH_EVENTS);
  }
  void key(guint keyval, GdkModifierType state, GtkWidget* window = nullptr) {
    GdkEvent* e = event(GDK_KEY_PRESS, window ? window : window_);
    e->key.keyval = keyval;
    e->key.state = state;
    // GTK's key bindings (a dialog's default button, a list's cursor keys) look the key up by
    // its hardware code.
    GdkKeymapKey* codes = nullptr;
    gint n = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &codes, &n) &&
        n > 0)
      e->key.hardware_keycode = static_cast<guint16>(codes[0].keycode);
    g_free(codes);
    put(e);
  }
  void close(GtkWidget* window) { put(event(GDK_DELETE, window)); }
  // The item area of a new dialog of `rows` x `columns` cells at (3, 3).
  Pane& dialog_items(const char* title, int32_t rows, int32_t columns) {
    Frame& dialog = windows_->create_frame(kDialogKind, title);
    windows_->place_frame(dialog, 3, 3, rows, columns);
    return windows_->create_pane(dialog, CellRect{1, 1, kToEdge, kToEdge});
  }

  int32_t command() { return windows_->command_context()->command; }

  GtkBackend* backend_ = nullptr;
  std::unique_ptr<WindowSystem> windows_;
  CellSize cell_;
  Frame* main_ = nullptr;
  Pane* chart_ = nullptr;
  Pane* table_ = nullptr;
  GtkWidget* window_ = nullptr;
  GtkWidget* area_ = nullptr;
  guint32 clock_ = 100000;
};

TEST_F(GtkBackendTest, TheCloseButtonSendsTheCloseCommand) {
  close(window_);
  EXPECT_EQ(windows_->take(*main_), QOR_EVENT_COMMAND);
  EXPECT_EQ(command(), QOR_COMMAND_CLOSE_WINDOW);
}

TEST_F(GtkBackendTest, ButtonsGiveTheirEventWithThePaneAndItsPixels) {
  button(GDK_BUTTON_PRESS, *table_, {7, 9});
  button(GDK_BUTTON_RELEASE, *table_, {8, 9});
  button(GDK_BUTTON_PRESS, *chart_, {30, 40}, 3);
  button(GDK_BUTTON_PRESS, *chart_, {5, 6});
  button(GDK_BUTTON_RELEASE, *chart_, {5, 6});
  button(GDK_BUTTON_PRESS, *chart_, {5, 6});
  button(GDK_2BUTTON_PRESS, *chart_, {5, 6});
  button(GDK_BUTTON_RELEASE, *chart_, {5, 6});
  key(GDK_KEY_a, GdkModifierType{});
  struct Expected {
    int32_t code;
    Pane* pane;
    PxPoint at;
  } expected[] = {{QOR_EVENT_CLICK, table_, {8, 9}},
                  {QOR_EVENT_CONTEXT_CLICK, chart_, {30, 40}},
                  {QOR_EVENT_CLICK, chart_, {5, 6}},
                  {QOR_EVENT_DOUBLE_CLICK, chart_, {5, 6}},
                  {QOR_EVENT_KEY, table_, {8, 9}}};
  table_->has_editor = true;  // keys go to the pane that owns the line editor
  for (const Expected& e : expected) {
    EXPECT_EQ(windows_->take(*main_), e.code);
    EXPECT_EQ(main_->record.pointer_pane, &e.pane->record) << e.code;
    EXPECT_EQ((PxPoint{main_->record.pointer_x, main_->record.pointer_y}), e.at) << e.code;
  }
}

TEST_F(GtkBackendTest, APressComesOnceTheButtonMovedAndTheDragGetsTheRest) {
  windows_->arm_track(*chart_, track, nullptr);
  button(GDK_BUTTON_PRESS, *chart_, {10, 10});
  motion(*chart_, {11, 11});  // within the threshold: nothing yet
  motion(*chart_, {20, 10});
  EXPECT_EQ(windows_->take(*main_), QOR_EVENT_PRESSED);
  EXPECT_EQ((PxPoint{main_->record.pointer_x, main_->record.pointer_y}), (PxPoint{10, 10}));
  motion(*chart_, {-4, 30});  // outside the pane while the button is held
  button(GDK_BUTTON_RELEASE, *chart_, {40, 12});
  PxPoint press, release;
  ASSERT_TRUE(windows_->drag(*chart_, &press, &release));
  EXPECT_EQ(press, (PxPoint{10, 10}));
  EXPECT_EQ(release, (PxPoint{40, 12}));
  EXPECT_EQ(tracked, (std::vector<PxPoint>{{20, 10}, {-4, 30}, {-1, -1}}));
  // The drag took the release: the next event is what follows, not a 1019.
  close(window_);
  EXPECT_EQ(windows_->take(*main_), QOR_EVENT_COMMAND);
}

TEST_F(GtkBackendTest, EscapeEndsADragWhereThePointerIsAndItsReleaseIsSwallowed) {
  button(GDK_BUTTON_PRESS, *chart_, {10, 10});
  motion(*chart_, {20, 10});
  EXPECT_EQ(windows_->take(*main_), QOR_EVENT_PRESSED);
  key(GDK_KEY_Escape, GdkModifierType{});
  PxPoint press, release;
  ASSERT_TRUE(windows_->drag(*chart_, &press, &release));
  EXPECT_EQ(release, (PxPoint{20, 10}));  // the motion that made the press was the last one
  button(GDK_BUTTON_RELEASE, *chart_, {50, 10});
  close(window_);
  EXPECT_EQ(windows_->take(*main_), QOR_EVENT_COMMAND);
}

TEST_F(GtkBackendTest, MenusAndAcceleratorsSendCommandsAndShowTheModelsStates) {
  GtkWidget* exit = find_widget(window_, is_item, "Exit...");
  ASSERT_NE(exit, nullptr);
  gtk_menu_item_activate(GTK_MENU_ITEM(exit));
  EXPECT_EQ(windows_->take(*main_), QOR_EVENT_COMMAND);
  EXPECT_EQ(command(), 3029);
  key(GDK_KEY_q, GDK_CONTROL_MASK);
  EXPECT_EQ(windows_->take(*main_), QOR_EVENT_COMMAND);
  EXPECT_EQ(command(), 3029);

  windows_->set_item_disabled(*main_, 2807, true);
  windows_->set_item_checked(*main_, 2786, true);
  show();
  EXPECT_FALSE(gtk_widget_get_sensitive(exit));
  GtkWidget* grid = find_widget(window_, is_item, "Grid");
  ASSERT_TRUE(grid && GTK_IS_CHECK_MENU_ITEM(grid));
  EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(grid)));
  // GTK toggles a check item it activates; the model, which did not, shows it again.
  gtk_menu_item_activate(GTK_MENU_ITEM(grid));
  EXPECT_EQ(windows_->take(*main_), QOR_EVENT_COMMAND);
  EXPECT_EQ(command(), 7106);
  show();
  EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(grid)));
}

TEST_F(GtkBackendTest, TheWheelRunsTheScrollRoutineInsideTake) {
  windows_->bind_scroll(*chart_, true, on_scroll, 0, nullptr);
  GdkEvent* e = event(GDK_SCROLL, area_);
  e->scroll.direction = GDK_SCROLL_DOWN;
  e->scroll.x = 20;
  e->scroll.y = 20;
  put(e);
  close(window_);
  EXPECT_EQ(windows_->take(*main_), QOR_EVENT_COMMAND);
  EXPECT_EQ(scroll_action, 2);
}

// The module's side of a column bar: where its pane starts, moved by the scroll routine.
struct ColumnBar {
  int32_t extent = 100, column = 1, page = 30;
  std::vector<std::pair<int32_t, int32_t>> actions;
};
int32_t scroll_columns(int32_t action, int32_t position, int32_t, void* context) {
  auto& bar = *static_cast<ColumnBar*>(context);
  bar.actions.push_back({action, position});
  if (action == 7) bar.column = position;
  return 0;
}

// Where a widget over a frame's drawing area lies, in the area's pixels.
GdkRectangle place_over(GtkWidget* widget, GtkWidget* area) {
  GdkRectangle r{0, 0, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget)};
  gtk_widget_translate_coordinates(widget, area, 0, 0, &r.x, &r.y);
  return r;
}

double bar_value(GtkWidget* bar) { return gtk_adjustment_get_value(gtk_range_get_adjustment(GTK_RANGE(bar))); }

TEST_F(GtkBackendTest, ScrollBarsShowThePanesPlaceAndMovingOneScrollsIt) {
  ColumnBar columns;
  ScrollBinding* b = windows_->bind_scroll(*chart_, false, scroll_columns, 0, &columns);
  b->extent = &columns.extent;
  b->column = &columns.column;
  b->page = &columns.page;
  chart_->record.row_extent = 50;
  chart_->record.top_row = 5;
  windows_->bind_scroll(*chart_, true, on_scroll, 0, nullptr);
  show();
  GtkWidget* across = backend_->scroll_bar(main_->record.id, chart_->index, false);
  GtkWidget* down = backend_->scroll_bar(main_->record.id, chart_->index, true);
  ASSERT_NE(across, nullptr);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(backend_->scroll_bar(main_->record.id, table_->index, false), nullptr);
  settle_layout();
  ASSERT_TRUE(gtk_widget_get_mapped(across) && gtk_widget_get_mapped(down));
  // The column bar lies in the strip above the message line, as wide as its pane; the row
  // bar down the pane's right edge, as high as the pane.
  GdkRectangle a = place_over(across, area_), d = place_over(down, area_);
  EXPECT_EQ(a.x, 0);
  EXPECT_EQ(a.y, (main_->rows() - 2) * cell_.height);
  EXPECT_EQ(a.width, chart_->record.visible_columns * cell_.width);
  EXPECT_EQ(d.x + d.width, chart_->record.visible_columns * cell_.width);
  EXPECT_EQ(d.height, chart_->record.visible_rows * cell_.height);
  // Each covers its own place only: the panes around stay in sight.
  for (auto [bar, place] : {std::pair{across, a}, std::pair{down, d}}) {
    GdkWindow* holder = gtk_widget_get_parent_window(bar);
    EXPECT_EQ(gdk_window_get_width(holder), place.width);
    EXPECT_EQ(gdk_window_get_height(holder), place.height);
  }
  GtkAdjustment* adj = gtk_range_get_adjustment(GTK_RANGE(across));
  EXPECT_EQ(gtk_adjustment_get_page_size(adj), 30);
  EXPECT_EQ(gtk_adjustment_get_upper(adj), 100);
  EXPECT_EQ(bar_value(across), 1);
  EXPECT_EQ(bar_value(down), 5);

  // The slider dragged to column 40: the routine runs inside take and the bar follows it.
  gboolean handled = FALSE;
  g_signal_emit_by_name(across, "change-value", GTK_SCROLL_JUMP, 40.0, &handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(bar_value(across), 1);  // the module has not scrolled yet
  close(window_);
  EXPECT_EQ(windows_->take(*main_), QOR_EVENT_COMMAND);
  EXPECT_EQ(columns.actions, (std::vector<std::pair<int32_t, int32_t>>{{7, 40}}));
  EXPECT_EQ(columns.column, 40);
  show();
  EXPECT_EQ(bar_value(across), 40);

  // A page down on the row bar is the routine's page action; the module's new top row shows.
  g_signal_emit_by_name(down, "change-value", GTK_SCROLL_PAGE_FORWARD, 0.0, &handled);
  close(window_);
  EXPECT_EQ(windows_->take(*main_), QOR_EVENT_COMMAND);
  EXPECT_EQ(scroll_action, 4);
  chart_->record.top_row = 12;
  show();
  EXPECT_EQ(bar_value(down), 12);
}

// GTK's criticals and warnings logged so far in this process, counted by a log writer put in
// front of GLib's own (GTK logs them structured, past any handler of their domain).
int gtk_criticals() {
  static int count = 0;
  static const bool installed = [] {
    g_log_set_writer_func(
        [](GLogLevelFlags level, const GLogField* fields, gsize n, gpointer) {
          for (gsize i = 0; i < n; ++i)
            if (g_strcmp0(fields[i].key, "GLIB_DOMAIN") == 0 && fields[i].length < 0 &&
                g_strcmp0(static_cast<const char*>(fields[i].value), "Gtk") == 0 &&
                (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) != 0)
              ++count;
          return g_log_writer_default(level, fields, n, nullptr);
        },
        nullptr, nullptr);
    return true;
  }();
  (void)installed;
  return count;
}

// GTK refuses a scroll bar less room than its shortest length and logs a critical for each such
// bar at every layout: a pane shrunk that far shows no bar until it grows again.
TEST_F(GtkBackendTest, APaneTooSmallForItsScrollBarsShowsNoneAndGtkLogsNothing) {
  ColumnBar columns;
  ScrollBinding* b = windows_->bind_scroll(*chart_, false, scroll_columns, 0, &columns);
  b->extent = &columns.extent;
  b->column = &columns.column;
  b->page = &columns.page;
  chart_->record.row_extent = 50;
  windows_->bind_scroll(*chart_, true, on_scroll, 0, nullptr);
  const int criticals_before = gtk_criticals();
  struct Size {
    int32_t columns, rows;
    bool bars;
  } sizes[] = {{40, 10, true}, {1, 1, false}, {2, 1, false}, {40, 10, true}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
    chart_->record.visible_columns = size.columns;
    chart_->record.visible_rows = size.rows;
    show();
    settle_layout();
    EXPECT_EQ(backend_->scroll_bar(main_->record.id, chart_->index, false) != nullptr, size.bars);
    EXPECT_EQ(backend_->scroll_bar(main_->record.id, chart_->index, true) != nullptr, size.bars);
  }
  EXPECT_EQ(gtk_criticals(), criticals_before);
}

TEST_F(GtkBackendTest, AResizedWindowResizesTheFrameInWholeCells) {
  gint width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
  gtk_window_resize(GTK_WINDOW(window_), width - 20 * cell_.width + 3, height - 5 * cell_.height + 3);
  EXPECT_EQ(windows_->take(*main_), QOR_EVENT_RESIZED);
  EXPECT_EQ(main_->rows(), 15);
  EXPECT_EQ(main_->columns(), 60);
}

TEST_F(GtkBackendTest, AModalDialogTakesTheInputAndTheMainCloseBecomesANotice) {
  Pane& items = dialog_items("Edit Lag", 6, 30);
  Frame& dialog = *items.frame;
  DialogItem& ok = windows_->add_item(items, QOR_ITEM_BUTTON, 7, 4, 3, 6, 1, "OK", nullptr);
  windows_->show_frame(dialog);
  windows_->activate_frame(dialog);
  show();
  GtkWidget* dialog_window = toplevel("Edit Lag");
  ASSERT_NE(dialog_window, nullptr);
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog_window)), GTK_WINDOW(window_));
  GtkWidget* file = find_widget(window_, is_item, "File");  // the bar's menus cannot open
  EXPECT_FALSE(gtk_widget_is_sensitive(file));

  button(GDK_BUTTON_PRESS, *chart_, {5, 5});  // the main frame gets no pointer input now
  button(GDK_BUTTON_RELEASE, *chart_, {5, 5});
  close(window_);
  EXPECT_EQ(windows_->take(*main_), QOR_EVENT_NOTICE);

  GtkWidget* dialog_area = find_widget(dialog_window, is_area, nullptr);
  const QorDialogItem& r = ok.record;
  button(GDK_BUTTON_PRESS, items, {(r.column - 1) * cell_.width + 2, (r.row - 1) * cell_.height + 2}, 1, dialog_area);
  EXPECT_EQ(windows_->take(dialog), QOR_EVENT_ITEM_FIRED);
  EXPECT_EQ(dialog.record.fired_item, 7);
  close(dialog_window);
  EXPECT_EQ(windows_->take(dialog), QOR_EVENT_CLOSE_DIALOG);

  windows_->destroy_frame(dialog);
  show();
  EXPECT_EQ(toplevel("Edit Lag"), nullptr);
  EXPECT_TRUE(gtk_widget_is_sensitive(file));
}

// The family GTK draws a widget's text in.
std::string font_family(GtkWidget* w) {
  PangoContext* context = gtk_widget_get_pango_context(w);
  return pango_font_description_get_family(pango_context_get_font_description(context));
}

TEST_F(GtkBackendTest, DialogItemsAreGtkWidgetsInTheDesktopsFont) {
  Pane& items = dialog_items("Edit Lag", 8, 40);
  Frame& dialog = *items.frame;
  DialogItem& text = windows_->add_item(items, QOR_ITEM_STATIC, 0, 2, 2, 12, 1, "Lag Value:", nullptr);
  DialogItem& lag = windows_->add_item(items, QOR_ITEM_ENTRY, 0, 2, 17, 6, 1, "2.50", nullptr);
  DialogItem& ok = windows_->add_item(items, QOR_ITEM_BUTTON, 7, 6, 3, 6, 1, "OK", nullptr);
  windows_->show_frame(dialog);
  windows_->activate_frame(dialog);
  show();
  GtkWidget* label = backend_->item_widget(dialog.record.id, text.number);
  GtkWidget* entry = backend_->item_widget(dialog.record.id, lag.number);
  GtkWidget* button = backend_->item_widget(dialog.record.id, ok.number);
  ASSERT_TRUE(label && entry && button);
  ASSERT_TRUE(GTK_IS_LABEL(label) && GTK_IS_ENTRY(entry) && GTK_IS_BUTTON(button));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "Lag Value:");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "2.50");
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(button)), "OK");
  EXPECT_NE(font_family(entry), FontStack::cell_font().family);
  settle_layout();
  // Over the item's cells, and no taller than the rows between items.
  GdkRectangle a = place_over(entry, find_widget(toplevel("Edit Lag"), is_area, nullptr));
  EXPECT_EQ(a.x, 16 * cell_.width);
  EXPECT_EQ(a.y, cell_.height);
  EXPECT_EQ(a.width, 6 * cell_.width);
  EXPECT_LT(a.height, 3 * cell_.height);

  // Typing goes to the model's entry, which the widget shows; its error mark shows too. The
  // entry took the focus with its text selected, so what is typed replaces the text.
  key(GDK_KEY_5, GdkModifierType(0), toplevel("Edit Lag"));
  close(toplevel("Edit Lag"));
  EXPECT_EQ(windows_->take(dialog), QOR_EVENT_CLOSE_DIALOG);
  lag.record.flags |= QOR_ITEM_ERROR;
  show();
  EXPECT_EQ(lag.text, "5");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "5");
  EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(entry), GTK_STYLE_CLASS_ERROR));

  // A press on the button's widget fires the button.
  GdkEvent* press = event(GDK_BUTTON_PRESS, button);
  press->button.button = 1;
  gboolean handled = FALSE;
  g_signal_emit_by_name(button, "button-press-event", press, &handled);
  gdk_event_free(press);
  EXPECT_EQ(windows_->take(dialog), QOR_EVENT_ITEM_FIRED);
  EXPECT_EQ(dialog.record.fired_item, 7);
  windows_->destroy_frame(dialog);
  show();
}

// Fills a dialog's item area as the procedure makes its questions and notices: the text cut
// into lines of static text, then the buttons (ids 0, 1, ...); shows it.
Frame& message(WindowSystem& windows, Pane& items, const std::vector<const char*>& lines,
               const std::vector<const char*>& buttons) {
  Frame& dialog = *items.frame;
  int32_t row = 2;
  for (const char* line : lines)
    windows.add_item(items, QOR_ITEM_STATIC, 0, row++, 2, static_cast<int32_t>(std::strlen(line)), 1, line, nullptr);
  int32_t id = 0, column = 10;
  for (const char* label : buttons) {
    windows.add_item(items, QOR_ITEM_BUTTON, id++, row + 1, column, 8, 1, label, nullptr);
    column += 20;
  }
  windows.show_frame(dialog);
  windows.activate_frame(dialog);
  return dialog;
}

std::string button_label(GtkWidget* dialog, gint response) {
  GtkWidget* b = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response);
  return b && GTK_IS_BUTTON(b) ? gtk_button_get_label(GTK_BUTTON(b)) : "";
}

TEST_F(GtkBackendTest, AQuestionIsAGtkMessageDialogWhoseAnswerFiresTheModulesButton) {
  struct Case {
    const char* answer;  // the button clicked, null: the window's close button
    int32_t event;
    int32_t fired;
  } cases[] = {{"Yes", QOR_EVENT_ITEM_FIRED, 0}, {"No", QOR_EVENT_ITEM_FIRED, 1}, {nullptr, QOR_EVENT_CLOSE_DIALOG, 0}};
  for (const Case& c : cases) {
    const char* name = c.answer ? c.answer : "closed";
    Frame& dialog = message(*windows_, dialog_items("ZQ Message", 6, 60), {"Save the project", "and close the window?"},
                            {"Yes", "No"});
    show();
    GtkWidget* window = toplevel("ZQ Message");
    ASSERT_NE(window, nullptr) << name;
    ASSERT_TRUE(GTK_IS_MESSAGE_DIALOG(window)) << name;
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(window)), GTK_WINDOW(window_));
    GtkMessageType type = GTK_MESSAGE_OTHER;
    gchar* text = nullptr;
    g_object_get(window, "message-type", &type, "text", &text, nullptr);
    EXPECT_EQ(type, GTK_MESSAGE_QUESTION);
    EXPECT_STREQ(text, "Save the project and close the window?");
    g_free(text);
    EXPECT_EQ(button_label(window, GTK_RESPONSE_YES), "Yes");
    EXPECT_EQ(button_label(window, GTK_RESPONSE_NO), "No");
    // Modal over the project window: its close button gives the notice.
    close(window_);
    EXPECT_EQ(windows_->take(*main_), QOR_EVENT_NOTICE) << name;

    if (c.answer)
      gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(
          GTK_DIALOG(window), std::string(c.answer) == "Yes" ? GTK_RESPONSE_YES : GTK_RESPONSE_NO)));
    else
      close(window);
    EXPECT_EQ(windows_->take(dialog), c.event) << name;
    if (c.event == QOR_EVENT_ITEM_FIRED) {
      EXPECT_EQ(dialog.record.fired_item, c.fired) << name;
    }
    windows_->destroy_frame(dialog);
    show();
    EXPECT_EQ(toplevel("ZQ Message"), nullptr) << name;
  }
}

TEST_F(GtkBackendTest, ANoticeIsAnInformationMessageAndReturnAnswersWithItsButton) {
  Frame& dialog = message(*windows_, dialog_items("ZQ Message", 5, 60), {"This column cannot be edited."}, {"OK"});
  show();
  GtkWidget* window = toplevel("ZQ Message");
  ASSERT_TRUE(window && GTK_IS_MESSAGE_DIALOG(window));
  GtkMessageType type = GTK_MESSAGE_OTHER;
  g_object_get(window, "message-type", &type, nullptr);
  EXPECT_EQ(type, GTK_MESSAGE_INFO);
  EXPECT_EQ(button_label(window, GTK_RESPONSE_OK), "OK");
  settle_layout();
  key(GDK_KEY_Return, GdkModifierType(0), window);
  EXPECT_EQ(windows_->take(dialog), QOR_EVENT_ITEM_FIRED);
  EXPECT_EQ(dialog.record.fired_item, 0);
  windows_->destroy_frame(dialog);
  show();
}

bool is_tree(GtkWidget* w, const char*) { return GTK_IS_TREE_VIEW(w); }
bool is_label(GtkWidget* w, const char* text) {
  return GTK_IS_LABEL(w) && g_strcmp0(gtk_label_get_text(GTK_LABEL(w)), text) == 0;
}

std::vector<std::string> tree_rows(GtkWidget* tree) {
  std::vector<std::string> rows;
  GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(tree));
  GtkTreeIter at;
  for (gboolean more = gtk_tree_model_get_iter_first(model, &at); more; more = gtk_tree_model_iter_next(model, &at)) {
    gchar* text = nullptr;
    gtk_tree_model_get(model, &at, 0, &text, -1);
    rows.push_back(text ? text : "");
    g_free(text);
  }
  return rows;
}

void select_row(GtkWidget* tree, int32_t row) {
  GtkTreePath* path = gtk_tree_path_new_from_indices(row - 1, -1);
  gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(tree)), path);
  gtk_tree_path_free(path);
}

void activate_row(GtkWidget* tree, int32_t row) {
  GtkTreePath* path = gtk_tree_path_new_from_indices(row - 1, -1);
  gtk_tree_view_row_activated(GTK_TREE_VIEW(tree), path, gtk_tree_view_get_column(GTK_TREE_VIEW(tree), 0));
  gtk_tree_path_free(path);
}

TEST_F(GtkBackendTest, ADialogListIsAGtkListWhoseChoiceReachesTheDialog) {
  Pane& items = dialog_items("Edit Lag", 12, 40);
  Frame& dialog = *items.frame;
  DialogItem& lag = windows_->add_item(items, QOR_ITEM_ENTRY, 0, 2, 2, 6, 1, "2.50", nullptr);
  DialogItem& list = windows_->add_item(items, QOR_ITEM_LIST, 2, 3, 20, 12, 6, "", nullptr);
  list.title = "Calendar of the lag";
  list.list_rows = 5;
  list.list = {"Default", "NIGHT", "WEEKEND"};
  list.selected = 2;
  windows_->add_item(items, QOR_ITEM_BUTTON, 7, 10, 3, 6, 1, "OK", nullptr);
  windows_->show_frame(dialog);
  windows_->activate_frame(dialog);
  show();
  GtkWidget* window = toplevel("Edit Lag");
  GtkWidget* scrolled = backend_->item_widget(dialog.record.id, list.number);
  ASSERT_TRUE(window && scrolled && GTK_IS_SCROLLED_WINDOW(scrolled));
  GtkWidget* tree = find_widget(scrolled, is_tree, nullptr);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree_rows(tree), list.list);
  EXPECT_EQ(list_row_selected(GTK_TREE_VIEW(tree)), 2);
  EXPECT_NE(font_family(tree), FontStack::cell_font().family);
  settle_layout();
  GdkRectangle a = place_over(scrolled, find_widget(window, is_area, nullptr));
  // The rows under the title's row; the title a label that may run past the list, as drawn.
  EXPECT_EQ(a.x, 19 * cell_.width);
  EXPECT_EQ(a.y, 3 * cell_.height);
  EXPECT_EQ(a.width, 12 * cell_.width);
  EXPECT_EQ(a.height, 5 * cell_.height);
  GtkWidget* title = find_widget(window, is_label, "Calendar of the lag");
  ASSERT_NE(title, nullptr);
  GdkRectangle t = place_over(title, find_widget(window, is_area, nullptr));
  EXPECT_EQ(t.x, 19 * cell_.width);
  EXPECT_EQ(t.y, 2 * cell_.height);
  EXPECT_GT(t.width, a.width);
  EXPECT_FALSE(windows_->peek(dialog));  // showing the model's selection chose nothing

  // The user's choice, by click or double click, is the list's selection and the event 1028.
  select_row(tree, 3);
  EXPECT_EQ(windows_->take(dialog), QOR_EVENT_ITEM_FIRED);
  EXPECT_EQ(dialog.record.fired_item, 2);
  EXPECT_EQ(list.selected, 3);
  EXPECT_EQ(dialog.focus, &list);
  activate_row(tree, 1);
  EXPECT_EQ(windows_->take(dialog), QOR_EVENT_ITEM_FIRED);
  EXPECT_EQ(list.selected, 1);

  // The module's selection and its focus show in the widget and choose nothing.
  list.selected = 2;
  dialog.focus = &lag;
  show();
  dialog.focus = &list;
  show();
  EXPECT_TRUE(gtk_widget_has_focus(tree));
  EXPECT_EQ(list_row_selected(GTK_TREE_VIEW(tree)), 2);
  EXPECT_FALSE(windows_->peek(dialog));

  // In the focused list the arrow keys move the choice as GTK moves its selection.
  key(GDK_KEY_Down, GdkModifierType(0), window);
  EXPECT_EQ(windows_->take(dialog), QOR_EVENT_ITEM_FIRED);
  EXPECT_EQ(list.selected, 3);

  // New rows from the module replace the shown ones.
  list.list = {"Default"};
  list.selected = 0;
  show();
  EXPECT_EQ(tree_rows(tree), list.list);
  EXPECT_EQ(list_row_selected(GTK_TREE_VIEW(tree)), 0);
  EXPECT_FALSE(windows_->peek(dialog));
  windows_->destroy_frame(dialog);
  show();
}

TEST_F(GtkBackendTest, TheCursorShowsThePointerShapeOfThePaneUnderThePointer) {
  chart_->pointer_shape = 3;
  GdkWindow* area = gtk_widget_get_window(area_);
  struct Case {
    Pane* pane;
    bool arrow;
  } cases[] = {{chart_, false}, {table_, true}, {chart_, false}};
  for (const Case& c : cases) {
    GdkEvent* e = event(GDK_MOTION_NOTIFY, area_);
    PxPoint o = windows_->pane_origin(*c.pane);
    e->motion.x = o.x + 3;
    e->motion.y = o.y + 3;
    put(e);
    close(window_);  // follows the motion, so GDK hands the motion out at once
    EXPECT_EQ(windows_->take(*main_), QOR_EVENT_POINTER_MOVED);
    EXPECT_EQ(windows_->take(*main_), QOR_EVENT_COMMAND);
    show();
    EXPECT_EQ(gdk_window_get_cursor(area) == nullptr, c.arrow) << windows_->pane_name(*c.pane);
  }
}

// Answers the host prompt titled "Zoom" from the main loop it runs: first the user clicks in
// the main window and presses its close button, then (once GTK has handled those) types the
// answer and picks the button.
struct PromptUser {
  GtkBackendTest* test = nullptr;
  const char* answer = "";
  gint response = GTK_RESPONSE_OK;
  int step = 0;
};

bool is_entry(GtkWidget* w, const char*) { return GTK_IS_ENTRY(w); }

class GtkPromptTest : public GtkBackendTest {
 public:
  static gboolean act(gpointer data) {
    auto* user = static_cast<PromptUser*>(data);
    GtkWidget* dialog = toplevel("Zoom");
    if (dialog == nullptr || !gtk_widget_get_mapped(dialog)) return G_SOURCE_CONTINUE;
    if (user->step++ == 0) {
      user->test->button(GDK_BUTTON_PRESS, *user->test->chart_, {5, 5});
      user->test->button(GDK_BUTTON_RELEASE, *user->test->chart_, {5, 5});
      user->test->close(user->test->window_);
      return G_SOURCE_CONTINUE;
    }
    gtk_entry_set_text(GTK_ENTRY(find_widget(dialog, is_entry, nullptr)), user->answer);
    gtk_dialog_response(GTK_DIALOG(dialog), user->response);
    return G_SOURCE_REMOVE;
  }
};

TEST_F(GtkPromptTest, APromptHoldsTheFramesInputAndAnswersWithItsEntry) {
  struct Case {
    gint response;
    std::optional<std::string> expected;
  } cases[] = {{GTK_RESPONSE_OK, "4"}, {GTK_RESPONSE_CANCEL, std::nullopt}, {GTK_RESPONSE_DELETE_EVENT, std::nullopt}};
  for (const Case& c : cases) {
    PromptUser user{this, "4", c.response};
    UserInLoop acting(act, &user);
    EXPECT_EQ(windows_->prompt("Zoom", "Zoom factor", "2"), c.expected) << c.response;
    EXPECT_EQ(toplevel("Zoom"), nullptr);
    // The click made during the prompt is gone; the close request waited as a notice.
    EXPECT_EQ(windows_->take(*main_), QOR_EVENT_NOTICE) << c.response;
  }
}

// Picks an entry of the popup menu the backend shows, or dismisses it (label null).
gboolean pick(gpointer label) {
  GList* all = gtk_window_list_toplevels();
  GtkWidget* menu = nullptr;
  for (GList* w = all; w && !menu; w = w->next)
    if (gtk_widget_get_mapped(GTK_WIDGET(w->data)))
      if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(w->data)); child && GTK_IS_MENU(child)) menu = child;
  g_list_free(all);
  if (menu == nullptr) return G_SOURCE_CONTINUE;
  if (label == nullptr) {
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
  } else {
    GtkWidget* item = find_widget(menu, is_item, static_cast<const char*>(label));
    gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), item, TRUE);
  }
  return G_SOURCE_REMOVE;
}

TEST_F(GtkBackendTest, APopupListGivesThePositionChosenOrNone) {
  const std::vector<std::string> labels = {"Early", "Late", "Actual"};
  struct Case {
    const char* pick;
    int32_t expected;
  } cases[] = {{"Late", 2}, {"Early", 1}, {nullptr, 0}};
  for (const Case& c : cases) {
    // The right click the menu opens at; its release is still queued when the menu opens and
    // must not close it.
    button(GDK_BUTTON_PRESS, *chart_, {40, 20}, 3);
    button(GDK_BUTTON_RELEASE, *chart_, {40, 20}, 3);
    EXPECT_EQ(windows_->take(*main_), QOR_EVENT_CONTEXT_CLICK);
    UserInLoop picking(pick, const_cast<char*>(c.pick));
    EXPECT_EQ(windows_->popup_choice(*chart_, labels), c.expected) << (c.pick ? c.pick : "dismissed");
  }
}

}  // namespace
}  // namespace qor::windows
