// Implements the loading of the gtk display's module (see gtk_display.h).
#include "host/windows/loading/gtk_display.h"

#include <dlfcn.h>

#include <string>

#include "host/log/log.h"
#include "host/runtime/module_loader.h"

namespace qor::windows {
namespace {

// The module's entry, or null after logging why the module cannot serve.
GtkDisplayOpen load_gtk_module() {
  const std::string name = std::string(kGtkDisplayModuleName) + ".so";
  const std::string path = runtime::module_file(kGtkDisplayModuleName);
  if (path.empty()) {
    log::note("The gtk display module " + name + " is not found in " + runtime::module_search_path() + ".");
    return nullptr;
  }
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    log::note("The gtk display module " + path + " cannot be loaded (" + (why ? why : "unknown error") + ").");
    return nullptr;
  }
  auto open = reinterpret_cast<GtkDisplayOpen>(dlsym(library, kGtkDisplayEntry));
  if (open == nullptr) log::note("The gtk display module " + path + " has no " + kGtkDisplayEntry + ".");
  return open;
}

}  // namespace

std::unique_ptr<Backend> open_gtk_display() {
  static const GtkDisplayOpen open = load_gtk_module();  // loaded once, kept for the run
  if (open == nullptr) {
    log::warning("The gtk display is not part of this build of qor; the run goes on without a display.");
    return nullptr;
  }
  return std::unique_ptr<Backend>(open());
}

}  // namespace qor::windows
