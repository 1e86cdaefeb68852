// Implements the process's window system (see window_instance.h).
#include "host/windows/services/window_instance.h"

#include "host/log/log.h"
#include "host/runtime/session.h"
#include "host/runtime/step_runner.h"
#include "host/windows/headless/headless_backend.h"
#ifdef QOR_HAVE_GTK
#include "host/windows/loading/gtk_display.h"
#endif

namespace qor::windows {
namespace {

// `decided` records that a start was tried. Without it, a run whose display failed to start (null
// `windows`) would try again, and log again, at every service call.
struct Instance {
  bool decided = false;
  std::unique_ptr<WindowSystem> windows;
  bool hook_installed = false;
};

// A function-local static, built on first use and shared by every function in this file.
Instance& instance() {
  static Instance i;
  return i;
}

// Frames and surfaces belong to the step that made them; the backend takes down the windows
// that showed them.
void install_step_hook() {
  Instance& i = instance();
  // The hook is added at most once per process. `hook_installed` is never reset, not even by
  // restart_windows.
  if (i.hook_installed) return;
  i.hook_installed = true;
  runtime::add_step_end_hook([](int64_t, int32_t code) {
    // The hook looks up the instance each time it runs, so it acts on whatever window system is
    // current when the step ends, including one installed or restarted later.
    Instance& now = instance();
    // With no window system the step's code passes through untouched.
    if (!now.windows) return code;
    // The model drops the step's frames and surfaces first; then the backend is told, with the
    // emptied model, so it can take down the windows that showed them.
    now.windows->end_step();
    now.windows->backend().step_ended(*now.windows);
    return code;
  });
}

// Returns null when open_gtk_display gives no backend, or when building the window system throws
// FontStackError, which is logged as an error.
std::unique_ptr<WindowSystem> start_gtk() {
#ifdef QOR_HAVE_GTK
  try {
    std::unique_ptr<Backend> backend = open_gtk_display();
    if (!backend) return nullptr;
    return std::make_unique<WindowSystem>(std::move(backend));
  } catch (const FontStackError& e) {
    log::error(std::string("The gtk display cannot start: ") + e.what() + ".");
    return nullptr;
  }
#else
  log::warning("The gtk display is not part of this build of qor; the run goes on without a display.");
  return nullptr;
#endif
}

std::unique_ptr<WindowSystem> start_display() {
  const runtime::Session& s = runtime::session();
  if (s.display == "gtk") return start_gtk();
  // Any display other than gtk or headless, such as none, gives null without a log line.
  if (s.display != "headless") return nullptr;
  EventScript script;
  std::string error;
  // An empty events file name skips loading and leaves the script empty. A script that fails to
  // load stops the start, and its error is logged.
  if (!s.events_file.empty() && !load_event_script(s.events_file, script, error)) {
    log::error("The headless display cannot start: " + error + ".");
    return nullptr;
  }
  try {
    return std::make_unique<WindowSystem>(std::make_unique<HeadlessBackend>(std::move(script)));
  } catch (const FontStackError& e) {
    log::error(std::string("The headless display cannot start: ") + e.what() + ".");
    return nullptr;
  }
}

}  // namespace

WindowSystem* current_windows() {
  Instance& i = instance();
  // Only the first call starts a display. Later calls return the same pointer, which is null for a
  // run without a display.
  if (!i.decided) {
    i.decided = true;
    i.windows = start_display();
    if (i.windows) install_step_hook();
  }
  return i.windows.get();
}

void install_windows(std::unique_ptr<WindowSystem> windows) {
  Instance& i = instance();
  // Marking the instance decided keeps current_windows from starting a display over the installed
  // one. A null argument means the run has no display.
  i.decided = true;
  i.windows = std::move(windows);
  if (i.windows) install_step_hook();
}

void restart_windows() {
  Instance& i = instance();
  // The old window system is destroyed first. Clearing `decided` then lets the next
  // current_windows call start a fresh one from the session.
  i.windows.reset();
  i.decided = false;
}

}  // namespace qor::windows
