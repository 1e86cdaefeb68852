// The export of the gtk display's module `qorwindows_gtk.so` (see loading/gtk_display.h): opens
// the display and hands its backend to the window system, or logs why it cannot.
#include "host/log/log.h"
#include "host/windows/gtk/gtk_backend.h"
#include "host/windows/loading/gtk_display.h"

extern "C" qor::windows::Backend* qor_gtk_display_open() {
  using namespace qor;
  try {
    std::unique_ptr<windows::GtkBackend> backend = windows::GtkBackend::open();
    if (!backend) {
      log::warning("The gtk display cannot open a display (is DISPLAY set?); the run goes on without a display.");
      return nullptr;
    }
    return backend.release();
  } catch (const windows::FontStackError& e) {
    log::error(std::string("The gtk display cannot start: ") + e.what() + ".");
    return nullptr;
  }
}
