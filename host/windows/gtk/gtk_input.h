// What the user did in a GTK frame window, as the backend's signal handlers note it, and the
// translation of GDK events into those notes. The handlers only append notes; the backend
// applies them to the model between main-loop iterations, so neither model nor module code
// ever runs from a signal handler.
//
// The translations are pure: they read the event's fields and need no display.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <optional>

#include "host/windows/gtk/pointer_gestures.h"
#include "host/windows/model/keys.h"

namespace qor::windows {

// A wheel turn: which scroll bar it drives and the scroll action (1 a step back, 2 forward).
struct WheelInput {
  bool vertical = true;
  int32_t action = 0;
  PxPoint at;  // window pixels
};

// A move of a pane's scroll bar widget: the pane (index in its frame), which bar, the scroll
// action (1-6, or 7 to `position`).
struct ScrollBarInput {
  int32_t pane = 0;
  bool vertical = false;
  int32_t action = 0;
  int32_t position = 0;
};

struct UserInput {
  enum class Kind { pointer, key, wheel, scroll_bar, menu_item, answer, list_choice, close, notice, resize, grab_lost };
  Kind kind = Kind::pointer;
  int32_t frame_id = 0;
  PointerInput pointer;
  KeyStroke key;
  WheelInput wheel;
  ScrollBarInput scroll_bar;
  int32_t item = 0;      // menu_item: its number; answer: the button (0-based); list_choice: the list's item number
  int32_t position = 0;  // list_choice: the 1-based row chosen
  int32_t rows = 0;      // resize: the whole cells the window's drawing area holds
  int32_t columns = 0;
  guint32 time = 0;  // the X server's time of a pointer or key event
};

// The key as the model names it; nullopt for keys it has no name for (modifiers alone, most
// function keys, anything with Alt or Super held).
std::optional<KeyStroke> key_stroke(guint keyval, GdkModifierType state);
std::optional<KeyStroke> key_stroke(const GdkEventKey& event);

// Button presses (also the double-click press), releases and motion; nullopt for others
// (triple clicks, scroll, crossing).
std::optional<PointerInput> pointer_input(const GdkEvent& event);

// A wheel step; Shift turns the wheel sideways. Nullopt for a smooth scroll too small to count.
std::optional<WheelInput> wheel_input(const GdkEventScroll& event);

// The scroll action of a GtkRange's move: 1 a step back, 2 forward, 3 a page back, 4 forward,
// 5 to the start, 6 to the end; 7 (to a position) for a drag of the slider or a jump.
int32_t scroll_bar_action(GtkScrollType type);

}  // namespace qor::windows
