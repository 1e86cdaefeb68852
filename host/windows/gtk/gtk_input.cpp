// Implements the translation of GDK input (see gtk_input.h).
#include "host/windows/gtk/gtk_input.h"

#include <cmath>

namespace qor::windows {
namespace {

// The model's name of a key that types no character; null for the others.
const char* named_key(guint keyval) {
  // Keypad keys share the names of the main keys. ISO_Left_Tab is Shift+Tab as X reports it, so it
  // is named tab here and key_stroke sets shift for it. Space is named even though it types a
  // character, because the name lookup runs before the character path.
  switch (keyval) {
    case GDK_KEY_Return: return "return";
    case GDK_KEY_KP_Enter: return "kp_enter";
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
    case GDK_KEY_KP_Tab: return "tab";
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up: return "up";
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down: return "down";
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left: return "left";
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right: return "right";
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home: return "home";
    case GDK_KEY_End:
    case GDK_KEY_KP_End: return "end";
    case GDK_KEY_Insert:
    case GDK_KEY_KP_Insert: return "insert";
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete: return "delete";
    case GDK_KEY_BackSpace: return "backspace";
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up: return "page_up";
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down: return "page_down";
    case GDK_KEY_Escape: return "escape";
    case GDK_KEY_F1: return "f1";
    case GDK_KEY_F2: return "f2";
    case GDK_KEY_F10: return "f10";
    case GDK_KEY_Menu: return "menu";
    case GDK_KEY_space:
    case GDK_KEY_KP_Space: return "space";
    default: return nullptr;
  }
}

PxPoint pixel(double x, double y) {
  // Flooring rather than truncating keeps a point just left of or above the origin, such as -0.4,
  // at -1 instead of 0.
  return PxPoint{device_from_double(std::floor(x)), device_from_double(std::floor(y))};
}

}  // namespace

std::optional<KeyStroke> key_stroke(guint keyval, GdkModifierType state) {
  // These keys give nullopt, so they stay with GTK's mnemonics and accelerators.
  if (state & (GDK_MOD1_MASK | GDK_SUPER_MASK)) return std::nullopt;  // Alt and Super keys stay GTK's
  KeyStroke key;
  key.ctrl = (state & GDK_CONTROL_MASK) != 0;
  key.shift = (state & GDK_SHIFT_MASK) != 0 || keyval == GDK_KEY_ISO_Left_Tab;
  if (const char* name = named_key(keyval)) {
    key.name = name;
    return key;
  }
  gunichar c = gdk_keyval_to_unicode(keyval);
  // Keys with no printable character, such as modifiers alone or F3, give nullopt.
  if (c == 0 || !g_unichar_isprint(c)) return std::nullopt;
  if (key.ctrl) {
    // Ctrl with a letter names the letter in lower case, as the menu accelerators do.
    c = g_unichar_tolower(c);
    // The name must fit one byte, so Ctrl with a non-ASCII letter is dropped. Ctrl+Shift+A arrives
    // as keyval 'A' and is named "a".
    if (c >= 0x80) return std::nullopt;
    key.name = std::string(1, static_cast<char>(c));
    return key;
  }
  // g_unichar_to_utf8 writes at most 6 bytes and returns their count without a terminator, so
  // assign takes exactly that length.
  char utf8[6];
  key.name.assign(utf8, static_cast<size_t>(g_unichar_to_utf8(c, utf8)));
  return key;
}

std::optional<KeyStroke> key_stroke(const GdkEventKey& event) {
  return key_stroke(event.keyval, static_cast<GdkModifierType>(event.state));
}

std::optional<PointerInput> pointer_input(const GdkEvent& event) {
  PointerInput in;
  switch (event.type) {
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
      // GDK reports the second press of a double click as a plain press followed by a double
      // press, so the double_down comes after a down at the same spot.
      in.action = event.type == GDK_BUTTON_PRESS    ? PointerAction::down
                  : event.type == GDK_2BUTTON_PRESS ? PointerAction::double_down
                                                    : PointerAction::up;
      in.button = static_cast<int32_t>(event.button.button);
      in.shift = (event.button.state & GDK_SHIFT_MASK) != 0;
      in.at = pixel(event.button.x, event.button.y);
      return in;
    case GDK_MOTION_NOTIFY:
      in.action = PointerAction::motion;
      in.shift = (event.motion.state & GDK_SHIFT_MASK) != 0;
      in.at = pixel(event.motion.x, event.motion.y);
      return in;
    default: return std::nullopt;
  }
}

std::optional<WheelInput> wheel_input(const GdkEventScroll& event) {
  WheelInput wheel;
  wheel.at = pixel(event.x, event.y);
  // With Shift held, up and down steps drive the column bar instead of the row bar.
  bool sideways = (event.state & GDK_SHIFT_MASK) != 0;
  switch (event.direction) {
    case GDK_SCROLL_UP:
    case GDK_SCROLL_DOWN:
      wheel.vertical = !sideways;
      // Up and left are a step back (1); down and right are a step forward (2).
      wheel.action = event.direction == GDK_SCROLL_UP ? 1 : 2;
      return wheel;
    case GDK_SCROLL_LEFT:
    case GDK_SCROLL_RIGHT:
      wheel.vertical = false;
      wheel.action = event.direction == GDK_SCROLL_LEFT ? 1 : 2;
      return wheel;
    case GDK_SCROLL_SMOOTH: {
      // The axis with the larger movement wins: dx 0.2 and dy -1.0 give a vertical step back. Each
      // event is judged alone, so deltas under 0.5 are dropped rather than added up.
      bool across = std::fabs(event.delta_x) > std::fabs(event.delta_y);
      double delta = across ? event.delta_x : event.delta_y;
      if (std::fabs(delta) < 0.5) return std::nullopt;
      wheel.vertical = !across && !sideways;
      wheel.action = delta < 0 ? 1 : 2;
      return wheel;
    }
  }
  // Reached for any direction not listed above.
  return std::nullopt;
}

int32_t scroll_bar_action(GtkScrollType type) {
  switch (type) {
    case GTK_SCROLL_STEP_BACKWARD:
    case GTK_SCROLL_STEP_UP:
    case GTK_SCROLL_STEP_LEFT: return 1;
    case GTK_SCROLL_STEP_FORWARD:
    case GTK_SCROLL_STEP_DOWN:
    case GTK_SCROLL_STEP_RIGHT: return 2;
    case GTK_SCROLL_PAGE_BACKWARD:
    case GTK_SCROLL_PAGE_UP:
    case GTK_SCROLL_PAGE_LEFT: return 3;
    case GTK_SCROLL_PAGE_FORWARD:
    case GTK_SCROLL_PAGE_DOWN:
    case GTK_SCROLL_PAGE_RIGHT: return 4;
    case GTK_SCROLL_START: return 5;
    case GTK_SCROLL_END: return 6;
    // Every other type, including a jump or a slider drag, becomes 7; the caller then supplies the
    // bar's position.
    default: return 7;
  }
}

}  // namespace qor::windows
