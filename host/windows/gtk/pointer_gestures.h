// Turns a window's raw button and motion input into the model's pointer events: a press is
// delivered only once the button has moved 3 pixels (at the point where it went down), a button
// that comes up before that gives a click, the second press of a double click gives the double
// click and swallows its release, and button 3 asks for help at once (the context click).
//
// Invariants: at most one button is followed at a time; every event carries the point it
// belongs to in the window's pixels; the machine knows nothing of panes or of the display, so it
// is driven the same way by the backend and by tests.
#pragma once

#include <cstdint>
#include <optional>

#include "host/windows/model/units.h"

namespace qor::windows {

enum class PointerAction { down, double_down, motion, up };

struct PointerInput {
  PointerAction action = PointerAction::motion;
  int32_t button = 0;  // 1 left, 2 middle, 3 right (down, double_down, up)
  bool shift = false;
  PxPoint at;  // window pixels
};

// A model event (frame.h codes) at a point in window pixels.
struct PointerEvent {
  int32_t code = 0;
  PxPoint at;
};

struct GestureOutcome {
  std::optional<PointerEvent> event;
  // The input also counts after the event: a motion that started a press is a motion too.
  bool replay = false;
};

class PointerGestures {
 public:
  static constexpr int32_t kPressThreshold = 3;  // pixels a held button moves before a press

  GestureOutcome feed(const PointerInput& input);
  // True while a button is down (a press may be pending or delivered).
  bool held() const { return state_ != State::idle; }
  // True once the press of the held button has been delivered (a drag may follow).
  bool pressed() const { return state_ == State::pressed; }
  int32_t button() const { return button_; }
  // A drag call took the release.
  void drag_released() { state_ = State::idle; }
  // A drag ended without the release (Escape, a lost grab): the release, when it comes, is
  // swallowed.
  void drag_abandoned();

 private:
  enum class State { idle, down, pressed, swallow };
  State state_ = State::idle;
  int32_t button_ = 0;
  bool shift_ = false;
  PxPoint down_at_;
};

}  // namespace qor::windows
