// A dialog's list as the desktop shows one: a one-column GtkTreeView without a header in a
// GtkScrolledWindow, in the desktop's font. (The list's title is a label of the caller's.)
//
// Invariants:
//  (1) The widget shows the model's list: its rows, its selection and, each time the module
//      moves it, its top row; the user's own scrolling is left alone until then.
//  (2) Showing the model never counts as the user's choice: selection signals are ignored while
//      ListShown::showing is set, which show_list_state() sets while it runs and the caller
//      sets while it moves the focus.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "host/windows/model/frame.h"

namespace qor::windows {

// What a list widget was last given from the model.
struct ListShown {
  GtkWidget* tree = nullptr;  // the GtkTreeView inside the scrolled window
  std::vector<std::string> rows;
  int32_t top = 0;       // the module's top row last scrolled to, 0 none yet
  bool showing = false;  // the model is being shown: selection changes are not the user's
};

// The scrolled window holding a new tree view (stored in shown.tree).
GtkWidget* dialog_list_new(ListShown& shown);

// Makes the widget show the list item's rows, selection and top row (invariant 1).
void show_list_state(ListShown& shown, const DialogItem& list);

// The 1-based row the tree view has selected, 0 none.
int32_t list_row_selected(GtkTreeView* tree);

}  // namespace qor::windows
