// The GTK cursor of a pane's pointer shape: 0 and 2 the arrow, 3 crosshair, 5 grabbing hand,
// 10 column resize, 12 move; any other shape is the arrow.
#pragma once

#include <cstdint>

namespace qor::windows {

// The CSS cursor name, or null for the arrow (the window's default cursor).
constexpr const char* cursor_name(int32_t shape) {
  switch (shape) {
    case 3: return "crosshair";
    case 5: return "grabbing";
    case 10: return "col-resize";
    case 12: return "move";
    default: return nullptr;
  }
}

}  // namespace qor::windows
