// The meeting point of `qor` and its window library `qorwindows.so`: the one function the library
// exports, which gives the window services by (family, entry).
#pragma once

#include "qor/abi.h"

// The library's service (family, entry) of include/qor/window_services.def, or null when it has
// none there.
extern "C" QorServiceFn qor_window_service(int family, int entry);

inline constexpr const char* kWindowLibraryEntry = "qor_window_service";
inline constexpr const char* kWindowLibraryName = "qorwindows";
