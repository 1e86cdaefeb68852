// Implements the pointer gesture machine (see pointer_gestures.h).
#include "host/windows/gtk/pointer_gestures.h"

#include <cstdlib>

#include "host/windows/model/frame.h"

namespace qor::windows {
namespace {

// Button 2 has a press code of its own with no shift variant, so shift changes only a button 1
// press.
int32_t press_code(int32_t button, bool shift) {
  if (button == 2) return QOR_EVENT_PRESSED_2;
  return shift ? QOR_EVENT_SHIFT_PRESSED : QOR_EVENT_PRESSED;
}

int32_t click_code(int32_t button, bool shift) {
  if (button == 2) return QOR_EVENT_CLICK_2;
  return shift ? QOR_EVENT_SHIFT_CLICK : QOR_EVENT_CLICK;
}

// Only buttons 1 and 2 go through the machine; button 3 is answered at once on its down, and any
// other button is ignored.
bool followed(int32_t button) { return button == 1 || button == 2; }

}  // namespace

// Only a delivered press turns into swallow; a button still below the threshold stays down, so its
// release still gives a click.
void PointerGestures::drag_abandoned() {
  if (state_ == State::pressed) state_ = State::swallow;
}

GestureOutcome PointerGestures::feed(const PointerInput& in) {
  switch (in.action) {
    case PointerAction::down:
      if (in.button == 3) return {PointerEvent{QOR_EVENT_CONTEXT_CLICK, in.at}};
      // A down while another button is down or pressed is ignored, so one button at most is
      // followed; a swallowed release still pending does not block a new down.
      if (followed(in.button) && (state_ == State::idle || state_ == State::swallow)) {
        state_ = State::down;
        button_ = in.button;
        shift_ = in.shift;
        down_at_ = in.at;
      }
      return {};
    case PointerAction::double_down:
      if (!followed(in.button)) return {};
      // Swallow makes the release of the double click give nothing: up moves it to idle and
      // returns no event.
      state_ = State::swallow;
      button_ = in.button;
      return {PointerEvent{in.button == 2 ? QOR_EVENT_DOUBLE_CLICK_2 : QOR_EVENT_DOUBLE_CLICK, in.at}};
    case PointerAction::motion:
      if (state_ == State::down) {
        // Both offsets must stay below the threshold: down at (10, 10) and motion at (12, 12)
        // stays a down, while (13, 10) delivers the press at (10, 10) with replay, so the caller
        // also takes the motion as a move.
        if (std::abs(in.at.x - down_at_.x) < kPressThreshold && std::abs(in.at.y - down_at_.y) < kPressThreshold)
          return {};
        state_ = State::pressed;
        return {PointerEvent{press_code(button_, shift_), down_at_}, true};
      }
      return {PointerEvent{QOR_EVENT_POINTER_MOVED, in.at}};
    case PointerAction::up:
      // A release of a button other than the followed one is dropped and leaves the state as it
      // was.
      if (state_ == State::idle || in.button != button_) return {};
      State was = state_;
      state_ = State::idle;
      if (was == State::down) return {PointerEvent{click_code(button_, shift_), in.at}};
      if (was == State::pressed) return {PointerEvent{QOR_EVENT_RELEASED, in.at}};
      return {};
  }
  return {};
}

}  // namespace qor::windows
