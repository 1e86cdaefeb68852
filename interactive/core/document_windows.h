// How the project document tells its windows about a change: every window that shows the
// document (the first, then those chained through WindowBase.next_window) and the menu of the
// first one. A document without a window (no display) has nothing to tell.
//
// Called only on the module thread.
#pragma once

#include <cstdint>

#include "interactive/core/window_base.h"

namespace zq {

struct ProjectDocument;

using WindowOp = int32_t (*WindowClass::*)(WindowBase* self);
using WindowLinkOp = int32_t (*WindowClass::*)(WindowBase* self, int32_t link);

// Calls the operation `op` of every window of the document.
void document_windows_call(ProjectDocument* document, WindowOp op);

// Calls the link operation `op` (add_link or remove_link) with `link` on every window.
void document_windows_call(ProjectDocument* document, WindowLinkOp op, int32_t link);

// Marks every window for a redraw before its next event.
void document_windows_redraw(ProjectDocument* document);

// Makes menu item `item` of the first window available or greys it.
void document_menu_item(ProjectDocument* document, int32_t item, bool available);

}  // namespace zq
