// The window services of `qor` itself: each forwards to the window library `qorwindows.so`,
// which the first of them loads (from the module folders, beside `qor` first). A run that never
// calls a window service never loads the library, nor GTK, cairo and Pango with it.
//
// When the library cannot be loaded the error is logged once and every window service answers
// as without a display: host_window_environment and the other int32 services 1 (no display,
// failed), pointers null, nothing else.
#include <dlfcn.h>

#include <string>
#include <type_traits>

#include "host/log/log.h"
#include "host/runtime/module_loader.h"
#include "host/runtime/services.h"
#include "host/windows/loading/window_library.h"

namespace qor::windows {
namespace {

using ServiceLookup = QorServiceFn (*)(int family, int entry);

ServiceLookup load_window_library() {
  const std::string name = std::string(kWindowLibraryName) + ".so";
  std::string path = runtime::module_file(kWindowLibraryName);
  if (path.empty()) {
    log::error("The window library " + name + " is not found in " + runtime::module_search_path() +
               "; the run goes on without a display.");
    return nullptr;
  }
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    log::error("The window library " + path + " cannot be loaded (" + (why ? why : "unknown error") +
               "); the run goes on without a display.");
    return nullptr;
  }
  auto lookup = reinterpret_cast<ServiceLookup>(dlsym(library, kWindowLibraryEntry));
  if (lookup == nullptr)
    log::error("The window library " + path + " has no " + kWindowLibraryEntry +
               "; the run goes on without a display.");
  return lookup;
}

QorServiceFn window_service(int family, int entry) {
  static const ServiceLookup lookup = load_window_library();  // loaded once, kept for the run
  return lookup ? lookup(family, entry) : nullptr;
}

template <typename Result>
Result without_display() {
  if constexpr (std::is_same_v<Result, int32_t>)
    return 1;
  else if constexpr (!std::is_void_v<Result>)
    return Result{};
}

}  // namespace
}  // namespace qor::windows

namespace qor::svc {

#define QOR_SERVICE(F, E, RESULT, NAME, PARAMS, ARGS)                                                    \
  RESULT NAME PARAMS {                                                                                   \
    using Fn = RESULT(*) PARAMS;                                                                         \
    if (QorServiceFn service = windows::window_service(F, E)) return reinterpret_cast<Fn>(service) ARGS; \
    return windows::without_display<RESULT>();                                                           \
  }
#include "qor/window_services.def"
#undef QOR_SERVICE

}  // namespace qor::svc
