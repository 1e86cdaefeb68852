// Implements the document's notices to its windows (see document_windows.h).
#include "interactive/core/document_windows.h"

#include "interactive/core/project_document.h"

namespace zq {

void document_windows_call(ProjectDocument* document, WindowOp op) {
  // Walks the chain from the document's first window through next_window, calling the window
  // class's function that `op` selects with the window itself; a document with no window calls
  // nothing.
  for (WindowBase* w = document->window; w != nullptr; w = w->next_window) (window_class(w)->*op)(w);
}

void document_windows_call(ProjectDocument* document, WindowLinkOp op, int32_t link) {
  for (WindowBase* w = document->window; w != nullptr; w = w->next_window) (window_class(w)->*op)(w, link);
}

void document_windows_redraw(ProjectDocument* document) {
  for (WindowBase* w = document->window; w != nullptr; w = w->next_window) w->redraw_requested = 1;
}

void document_menu_item(ProjectDocument* document, int32_t item, bool available) {
  WindowBase* first = document->window;
  // No window or no frame means no menu to change.
  if (first == nullptr || first->frame == nullptr) return;
  // The host's flag is inverted: 0 enables the item, 1 greys it.
  host_menu_enable(first->frame, item, available ? 0 : 1);
}

}  // namespace zq
