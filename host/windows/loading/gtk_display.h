// The meeting point of the window library and the gtk display's module `qorwindows_gtk.so`,
// built apart so that the window library links only cairo, Pango and fontconfig and a run
// that never asks for the gtk display never maps GTK and what it brings (GDK, ATK, GIO...).
//
// The module links the window library itself: loaded from it, the module's calls of the window
// system bind to the copy already there. Once loaded it stays loaded for the run (its backend's
// code lives there).
#pragma once

#include <memory>

#include "host/windows/backend.h"

namespace qor::windows {

// The module's one export: opens the default display and gives its backend (the caller owns
// it), or null after logging why no display could be opened.
extern "C" Backend* qor_gtk_display_open();
using GtkDisplayOpen = Backend* (*)();

inline constexpr const char* kGtkDisplayEntry = "qor_gtk_display_open";
inline constexpr const char* kGtkDisplayModuleName = "qorwindows_gtk";

// Loads the module and opens the gtk display. Null when no display was opened: when the module
// is not found or cannot be loaded, a line says which file and why, and the warning of a build
// without the gtk display follows.
std::unique_ptr<Backend> open_gtk_display();

}  // namespace qor::windows
