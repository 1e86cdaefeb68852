// Pictures and text of the model for scripts: a frame composited from its panes (with the
// message line and scroll-bar row of a main frame, or a dialog's items drawn on its cell grid),
// and the textual dump of frames, panes, menu states and dialogs.
#pragma once

#include <memory>
#include <string>

#include "host/windows/window_system.h"

namespace qor::windows {

// Whether a frame picture draws a dialog's items (the gtk display shows them as widgets of its
// own).
enum class ItemsDrawn { all, none };

std::unique_ptr<Canvas> paint_frame(WindowSystem& windows, const Frame& frame, ItemsDrawn items = ItemsDrawn::all);

// The dump: every frame with its panes, greyed and checked items, message line and pointer
// shapes, and every dialog with its items in creation order.
std::string dump_windows(WindowSystem& windows);

}  // namespace qor::windows
