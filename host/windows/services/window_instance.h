// The process's window system: made at the first window service call when the session's
// --display asks for one, and emptied of everything a step made when that step ends.
//
// --display none gives no window system; headless reads --events (an absent file name means an
// empty script); gtk opens the default display, and runs as none after a warning when no
// display can be opened or the build has no gtk display. A display that cannot start (an
// invalid script, missing fonts) is logged once as an error and the run goes on without a
// display.
#pragma once

#include <memory>

#include "host/windows/window_system.h"

namespace qor::windows {

// The window system, or null when the run has no display.
WindowSystem* current_windows();

// Tests: runs later service calls on `windows` (null: none), replacing any earlier one.
void install_windows(std::unique_ptr<WindowSystem> windows);

// Tests: drops the window system; the next call starts one again from the session's options.
void restart_windows();

}  // namespace qor::windows
