// The gtk display's input without a display: the pointer gesture machine, GDK keys and events
// as the model's keys and pointer input, and what the font and print choosers give back.
#include <gtest/gtest.h>

#include <vector>

#include "host/windows/gtk/gtk_cursor.h"
#include "host/windows/gtk/gtk_input.h"
#include "host/windows/gtk/gtk_prompts.h"
#include "host/windows/gtk/pointer_gestures.h"
#include "host/windows/model/frame.h"
#include "host/windows/model/menu_bar.h"

namespace qor::windows {
namespace {

using A = PointerAction;

// Tests, without a display, how the gtk backend turns raw input into the model's terms. A
// PointerGestures machine is fed PointerInput values built by in(), and run() feeds them the way
// the backend does. GDK key values and modifier states are checked against parse_key of script
// names, and hand-made GdkEvents go through pointer_input and wheel_input. Scroll types, Pango
// font descriptions, print paper names and cursor shapes are checked against their expected
// results. Every table row gets fresh inputs and a fresh machine or event, so no row depends on
// another.
PointerInput in(A action, int32_t x, int32_t y, int32_t button = 1, bool shift = false) {
  return PointerInput{action, button, shift, PxPoint{x, y}};
}

// What one fed input produced, kept to code and point, with a defaulted == so expected lists can
// be written as braced pairs.
struct Seen {
  int32_t code;
  PxPoint at;
  bool operator==(const Seen&) const = default;
};

// Prints a Seen as code@(x,y) so a failing EXPECT_EQ on vectors of them shows readable values.
std::ostream& operator<<(std::ostream& o, const Seen& s) {
  return o << s.code << "@(" << s.at.x << "," << s.at.y << ")";
}

// Feeds the inputs as the backend does: an input asking to be replayed is fed once more.
std::vector<Seen> run(PointerGestures& g, const std::vector<PointerInput>& inputs) {
  std::vector<Seen> seen;
  for (const PointerInput& i : inputs) {
    // Feeds the same input again while the outcome asks for a replay. A single motion can
    // therefore yield two events, as in the press case where motion to 13,10 gives the press at
    // 10,10 and then its own move.
    for (bool again = true; again;) {
      GestureOutcome out = g.feed(i);
      // An outcome may carry no event, as with the release after a context click or the second
      // release of a double click.
      if (out.event) seen.push_back({out.event->code, out.event->at});
      again = out.replay;
    }
  }
  return seen;
}

// One table row: a name printed when a check fails, the inputs fed in order, and the exact events
// expected.
struct GestureCase {
  const char* name;
  std::vector<PointerInput> inputs;
  std::vector<Seen> expected;
};

TEST(PointerGestures, TurnsButtonsAndMotionIntoModelEvents) {
  // The first row moves 2 px right and 2 px up and stays a click. The fourth moves 3 px and
  // becomes a press reported at the down point, and the row after shows a move up or left counts
  // the same way.
  const std::vector<GestureCase> cases = {
      {"click within the threshold",
       {in(A::down, 10, 10), in(A::motion, 12, 8), in(A::up, 12, 8)},
       {{QOR_EVENT_CLICK, {12, 8}}}},
      {"shift click", {in(A::down, 5, 5, 1, true), in(A::up, 5, 5, 1, true)}, {{QOR_EVENT_SHIFT_CLICK, {5, 5}}}},
      {"middle click", {in(A::down, 5, 5, 2), in(A::up, 5, 5, 2)}, {{QOR_EVENT_CLICK_2, {5, 5}}}},
      {"press at the down point once moved 3 px, then the motion and the release",
       {in(A::down, 10, 10), in(A::motion, 13, 10), in(A::motion, 20, 10), in(A::up, 21, 10)},
       {{QOR_EVENT_PRESSED, {10, 10}},
        {QOR_EVENT_POINTER_MOVED, {13, 10}},
        {QOR_EVENT_POINTER_MOVED, {20, 10}},
        {QOR_EVENT_RELEASED, {21, 10}}}},
      {"a move up or left counts too",
       {in(A::down, 10, 10), in(A::motion, 10, 7), in(A::up, 10, 7)},
       {{QOR_EVENT_PRESSED, {10, 10}}, {QOR_EVENT_POINTER_MOVED, {10, 7}}, {QOR_EVENT_RELEASED, {10, 7}}}},
      {"shift press and middle press",
       {in(A::down, 1, 1, 1, true), in(A::motion, 1, 9), in(A::up, 1, 9), in(A::down, 1, 1, 2), in(A::motion, 9, 1),
        in(A::up, 9, 1, 2)},
       {{QOR_EVENT_SHIFT_PRESSED, {1, 1}},
        {QOR_EVENT_POINTER_MOVED, {1, 9}},
        {QOR_EVENT_RELEASED, {1, 9}},
        {QOR_EVENT_PRESSED_2, {1, 1}},
        {QOR_EVENT_POINTER_MOVED, {9, 1}},
        {QOR_EVENT_RELEASED, {9, 1}}}},
      {"double click swallows its second release",
       {in(A::down, 4, 4), in(A::up, 4, 4), in(A::down, 4, 4), in(A::double_down, 4, 4), in(A::up, 4, 4)},
       {{QOR_EVENT_CLICK, {4, 4}}, {QOR_EVENT_DOUBLE_CLICK, {4, 4}}}},
      {"middle double click",
       {in(A::down, 4, 4, 2), in(A::up, 4, 4, 2), in(A::double_down, 4, 4, 2), in(A::up, 4, 4, 2)},
       {{QOR_EVENT_CLICK_2, {4, 4}}, {QOR_EVENT_DOUBLE_CLICK_2, {4, 4}}}},
      {"button 3 is the context click, its release nothing",
       {in(A::down, 7, 8, 3), in(A::up, 7, 8, 3)},
       {{QOR_EVENT_CONTEXT_CLICK, {7, 8}}}},
      {"motion with no button", {in(A::motion, 3, 4)}, {{QOR_EVENT_POINTER_MOVED, {3, 4}}}},
      {"a second button while one is held is ignored",
       {in(A::down, 0, 0), in(A::down, 0, 0, 2), in(A::up, 0, 0, 2), in(A::up, 0, 0)},
       {{QOR_EVENT_CLICK, {0, 0}}}},
      {"buttons past 3 are ignored", {in(A::down, 0, 0, 8), in(A::up, 0, 0, 8)}, {}},
  };
  // A new machine for each row, so a held button or a pending double click cannot leak into the
  // next case.
  for (const GestureCase& c : cases) {
    PointerGestures g;
    EXPECT_EQ(run(g, c.inputs), c.expected) << c.name;
    // Every row ends with its buttons released, so held() must be false afterwards.
    EXPECT_FALSE(g.held()) << c.name;
  }
}

TEST(PointerGestures, ADragThatTakesTheReleaseLeavesNothingBehind) {
  PointerGestures g;
  // Moving 5 px from the down point turns the hold into a press of button 1, which pressed() and
  // button() then report.
  run(g, {in(A::down, 0, 0), in(A::motion, 5, 0)});
  ASSERT_TRUE(g.pressed());
  EXPECT_EQ(g.button(), 1);
  // Tells the machine the drag consumed the release itself, so no up input follows. Afterwards
  // nothing is held, and motion is plain pointer movement again.
  g.drag_released();
  EXPECT_FALSE(g.held());
  EXPECT_EQ(run(g, {in(A::motion, 6, 0)}), (std::vector<Seen>{{QOR_EVENT_POINTER_MOVED, {6, 0}}}));
}

TEST(PointerGestures, AnAbandonedDragSwallowsTheLateReleaseOnly) {
  PointerGestures g;
  run(g, {in(A::down, 0, 0), in(A::motion, 5, 0)});
  // Unlike drag_released, the release still arrives after this call. The machine must drop exactly
  // that one up and then treat the next down and up as a fresh click.
  g.drag_abandoned();
  EXPECT_TRUE(run(g, {in(A::up, 5, 0)}).empty());
  EXPECT_EQ(run(g, {in(A::down, 1, 1), in(A::up, 1, 1)}), (std::vector<Seen>{{QOR_EVENT_CLICK, {1, 1}}}));
}

TEST(PointerGestures, AnAbandonedDragWhoseReleaseIsLostStillTakesTheNextPress) {
  PointerGestures g;
  run(g, {in(A::down, 0, 0), in(A::motion, 5, 0)});
  // Here the up never arrives, yet the next down must still start a new gesture instead of being
  // taken as the lost release.
  g.drag_abandoned();
  EXPECT_EQ(run(g, {in(A::down, 2, 2), in(A::up, 2, 2)}), (std::vector<Seen>{{QOR_EVENT_CLICK, {2, 2}}}));
}

// A GDK key gives the same key as the script names it, so the table, dialogs and menu
// accelerators see the same thing from both displays.
TEST(GtkKeys, MatchTheScriptNames) {
  // none is the empty modifier set; the combined mask needs a cast because OR-ing the flags yields
  // an int.
  const GdkModifierType none{}, ctrl = GDK_CONTROL_MASK, shift = GDK_SHIFT_MASK;
  const auto ctrl_shift = static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  struct Case {
    guint keyval;
    GdkModifierType state;
    const char* script;
  } cases[] = {
      {GDK_KEY_Return, none, "Return"},
      {GDK_KEY_KP_Enter, none, "KP_Enter"},
      {GDK_KEY_Return, ctrl, "Ctrl+Return"},
      {GDK_KEY_Tab, none, "Tab"},
      {GDK_KEY_ISO_Left_Tab, shift, "Shift+Tab"},
      {GDK_KEY_ISO_Left_Tab, none, "Shift+Tab"},
      {GDK_KEY_Home, ctrl, "Ctrl+Home"},
      {GDK_KEY_End, shift, "Shift+End"},
      {GDK_KEY_KP_Page_Up, none, "Page_Up"},
      {GDK_KEY_Page_Down, ctrl, "Ctrl+Page_Down"},
      {GDK_KEY_BackSpace, ctrl, "Ctrl+BackSpace"},
      {GDK_KEY_Delete, none, "Delete"},
      {GDK_KEY_Escape, none, "Escape"},
      {GDK_KEY_F1, none, "F1"},
      {GDK_KEY_F10, shift, "Shift+F10"},
      {GDK_KEY_Menu, none, "Menu"},
      {GDK_KEY_space, none, "space"},
      {GDK_KEY_a, none, "a"},
      {GDK_KEY_A, shift, "A"},
      {GDK_KEY_4, none, "4"},
      {GDK_KEY_q, ctrl, "Ctrl+q"},
      {GDK_KEY_Q, ctrl_shift, "Ctrl+Shift+q"},
      {GDK_KEY_v, ctrl, "Ctrl+v"},
  };
  for (const Case& c : cases) {
    // Compares with parse_key of the script text instead of literal names, so both parsers must
    // agree. Several rows fold GDK keys onto script names, such as ISO_Left_Tab without Shift
    // still reading as Shift+Tab, and KP_Page_Up as Page_Up.
    std::optional<KeyStroke> got = key_stroke(c.keyval, c.state);
    std::optional<KeyStroke> want = parse_key(c.script);
    ASSERT_TRUE(want) << c.script;
    ASSERT_TRUE(got) << c.script;
    EXPECT_EQ(got->name, want->name) << c.script;
    EXPECT_EQ(got->ctrl, want->ctrl) << c.script;
    EXPECT_EQ(got->shift, want->shift) << c.script;
  }
}

TEST(GtkKeys, TypeCharactersBeyondAsciiAndLeaveOtherKeysToGtk) {
  std::optional<KeyStroke> e = key_stroke(GDK_KEY_eacute, GdkModifierType{});
  ASSERT_TRUE(e);
  // A character beyond ASCII comes back as its text, not as a key name.
  EXPECT_EQ(e->name, "\xC3\xA9");
  // Modifier keys pressed alone, F5 and Caps Lock give no stroke, leaving them to GTK.
  for (guint alone : {GDK_KEY_Shift_L, GDK_KEY_Control_R, GDK_KEY_Alt_L, GDK_KEY_F5, GDK_KEY_Caps_Lock})
    EXPECT_FALSE(key_stroke(alone, GDK_SHIFT_MASK)) << alone;
  // A character beyond ASCII with Ctrl gives no stroke, nor does any key with Alt (MOD1) or Super
  // held.
  EXPECT_FALSE(key_stroke(GDK_KEY_eacute, GDK_CONTROL_MASK));
  EXPECT_FALSE(key_stroke(GDK_KEY_f, GDK_MOD1_MASK));
  EXPECT_FALSE(key_stroke(GDK_KEY_Return, GDK_SUPER_MASK));
}

TEST(GtkKeys, CtrlQReachesTheExitItemOfTheBar) {
  std::optional<KeyStroke> q = key_stroke(GDK_KEY_q, GDK_CONTROL_MASK);
  ASSERT_TRUE(q);
  // The bar is searched with the lowercase ctrl+ prefix joined to the stroke's name, so the name
  // for Ctrl+Q must match what the bar stores.
  const MenuItem* exit = project_menu_bar().by_accelerator("ctrl+" + q->name);
  ASSERT_NE(exit, nullptr);
  EXPECT_EQ(exit->command, 3029);
}

// GDK events made by hand, as the handlers receive them.
struct EventPtr {
  // Owns one event from gdk_event_new and frees it when it leaves scope. Copying is deleted so the
  // event is freed only once.
  explicit EventPtr(GdkEventType type) : e(gdk_event_new(type)) {}
  ~EventPtr() { gdk_event_free(e); }
  EventPtr(const EventPtr&) = delete;
  EventPtr& operator=(const EventPtr&) = delete;
  GdkEvent* e;
};

TEST(GtkPointerEvents, CarryTheirActionButtonShiftAndWholePixel) {
  struct Case {
    GdkEventType type;
    A action;
  } cases[] = {{GDK_BUTTON_PRESS, A::down}, {GDK_2BUTTON_PRESS, A::double_down}, {GDK_BUTTON_RELEASE, A::up}};
  for (const Case& c : cases) {
    EventPtr ev(c.type);
    ev.e->button.button = 2;
    ev.e->button.x = 10.7;
    ev.e->button.y = -0.5;  // left of or above the area while the button is held
    ev.e->button.state = GDK_SHIFT_MASK;
    std::optional<PointerInput> p = pointer_input(*ev.e);
    ASSERT_TRUE(p) << c.type;
    EXPECT_EQ(p->action, c.action);
    EXPECT_EQ(p->button, 2);
    EXPECT_TRUE(p->shift);
    // x 10.7 becomes 10 and y -0.5 becomes -1, so coordinates are floored rather than truncated
    // toward zero.
    EXPECT_EQ(p->at, (PxPoint{10, -1}));
  }
  EventPtr motion(GDK_MOTION_NOTIFY);
  motion.e->motion.x = 99999.0;
  motion.e->motion.y = 3.0;
  std::optional<PointerInput> m = pointer_input(*motion.e);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->action, A::motion);
  // A coordinate far past the device range is clamped to kDeviceMax.
  EXPECT_EQ(m->at, (PxPoint{kDeviceMax, 3}));
  // Triple presses, crossings and key events give no pointer input.
  for (GdkEventType other : {GDK_3BUTTON_PRESS, GDK_ENTER_NOTIFY, GDK_KEY_PRESS}) {
    EventPtr ev(other);
    EXPECT_FALSE(pointer_input(*ev.e)) << other;
  }
}

TEST(GtkPointerEvents, WheelStepsScrollRowsOrSideways) {
  struct Case {
    GdkScrollDirection direction;
    GdkModifierType state;
    double dx, dy;
    bool counts, vertical;
    int32_t action;
  } cases[] = {
      {GDK_SCROLL_UP, GdkModifierType{}, 0, 0, true, true, 1},
      {GDK_SCROLL_DOWN, GdkModifierType{}, 0, 0, true, true, 2},
      {GDK_SCROLL_DOWN, GDK_SHIFT_MASK, 0, 0, true, false, 2},
      {GDK_SCROLL_LEFT, GdkModifierType{}, 0, 0, true, false, 1},
      {GDK_SCROLL_SMOOTH, GdkModifierType{}, 0, -1.0, true, true, 1},
      {GDK_SCROLL_SMOOTH, GdkModifierType{}, 2.0, 0.5, true, false, 2},
      {GDK_SCROLL_SMOOTH, GdkModifierType{}, 0.1, 0.2, false, false, 0},
  };
  // Discrete up and down give 1 and 2 vertically, Shift turns a vertical step sideways, and left
  // counts as 1 sideways. For smooth scrolling, dy -1 is one step up, while dx 2 with dy 0.5 goes
  // sideways as 2. A delta of 0.1,0.2 gives no step at all.
  for (const Case& c : cases) {
    EventPtr ev(GDK_SCROLL);
    ev.e->scroll.direction = c.direction;
    ev.e->scroll.state = c.state;
    ev.e->scroll.delta_x = c.dx;
    ev.e->scroll.delta_y = c.dy;
    ev.e->scroll.x = 4.2;
    ev.e->scroll.y = 8.9;
    std::optional<WheelInput> w = wheel_input(ev.e->scroll);
    ASSERT_EQ(w.has_value(), c.counts) << c.direction << " " << c.dx << "," << c.dy;
    if (!w) continue;
    EXPECT_EQ(w->vertical, c.vertical) << c.direction;
    EXPECT_EQ(w->action, c.action) << c.direction;
    // The event point 4.2,8.9 becomes 4,8, whatever the direction.
    EXPECT_EQ(w->at, (PxPoint{4, 8}));
  }
}

TEST(GtkScrollBars, MovesAreTheScrollRoutinesActions) {
  const std::pair<GtkScrollType, int32_t> cases[] = {
      {GTK_SCROLL_STEP_BACKWARD, 1}, {GTK_SCROLL_STEP_LEFT, 1},  {GTK_SCROLL_STEP_UP, 1},
      {GTK_SCROLL_STEP_FORWARD, 2},  {GTK_SCROLL_STEP_RIGHT, 2}, {GTK_SCROLL_STEP_DOWN, 2},
      {GTK_SCROLL_PAGE_BACKWARD, 3}, {GTK_SCROLL_PAGE_UP, 3},    {GTK_SCROLL_PAGE_FORWARD, 4},
      {GTK_SCROLL_PAGE_DOWN, 4},     {GTK_SCROLL_START, 5},      {GTK_SCROLL_END, 6},
      {GTK_SCROLL_JUMP, 7},
  };
  // Backward, left and up steps give 1 and the forward ones 2; page back gives 3 and page forward
  // 4. Start gives 5, end 6 and a jump 7.
  for (auto [type, action] : cases) EXPECT_EQ(scroll_bar_action(type), action) << type;
}

TEST(GtkChoosers, FontDescriptionsBecomePinnedFonts) {
  struct Case {
    const char* description;
    std::optional<FontSpec> expected;
  } cases[] = {
      {"DejaVu Serif Bold Italic 12", FontSpec{"DejaVu Serif", 12, 700, 1}},
      {"dejavu sans mono 9.6", FontSpec{"DejaVu Sans Mono", 10, 400, 0}},
      {"DejaVu Sans Semi-Bold Oblique 8", FontSpec{"DejaVu Sans", 8, 700, 1}},
      {"DejaVu Sans Light 11", FontSpec{"DejaVu Sans", 11, 400, 0}},
      {"Some Other Family 12", std::nullopt},
      {"DejaVu Sans", std::nullopt},
  };
  for (const Case& c : cases) {
    // Each description is built by Pango and freed after use. The family matches regardless of
    // case, and size 9.6 rounds to 10. Bold and Semi-Bold both give 700, Italic and Oblique both
    // give 1, and Light falls back to 400. An unknown family or a missing size gives no font.
    PangoFontDescription* d = pango_font_description_from_string(c.description);
    EXPECT_EQ(font_spec_from(d), c.expected) << c.description;
    pango_font_description_free(d);
  }
  // A null description is accepted and gives no font.
  EXPECT_EQ(font_spec_from(nullptr), std::nullopt);
}

TEST(GtkChoosers, PaperNamesOfThePrintDialog) {
  EXPECT_EQ(paper_from("iso_a4"), "a4");
  EXPECT_EQ(paper_from("iso_a3"), "a3");
  EXPECT_EQ(paper_from("na_letter"), "letter");
  EXPECT_EQ(paper_from("na_legal"), "legal");
  // Names outside the four above, such as iso_a5 or an empty name, give no paper.
  EXPECT_EQ(paper_from("iso_a5"), std::nullopt);
  EXPECT_EQ(paper_from(""), std::nullopt);
}

TEST(GtkCursors, EachPointerShapeHasItsCursorAndTheRestTheArrow) {
  struct Case {
    int32_t shape;
    const char* name;
  } cases[] = {{0, nullptr},       {2, nullptr}, {3, "crosshair"}, {5, "grabbing"},
               {10, "col-resize"}, {12, "move"}, {7, nullptr},     {-1, nullptr}};
  // A null name stands for the arrow; shapes 0, 2, 7 and -1 all expect it.
  for (const Case& c : cases) EXPECT_STREQ(cursor_name(c.shape), c.name) << c.shape;
}

}  // namespace
}  // namespace qor::windows
