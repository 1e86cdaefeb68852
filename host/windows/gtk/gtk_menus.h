// The GTK menu bar of a main frame, built from the model's bar: a menu item per numbered item,
// check items for the items that carry a check mark, accelerator labels, and greying and
// check marks shown from the model (never from GTK's own toggling).
#pragma once

#include <gtk/gtk.h>

#include <map>

#include "host/windows/model/menu_bar.h"

namespace qor::windows {

// Builds the bar; every command item calls `activated` (void (GtkMenuItem*, gpointer)) with
// `data`, and `widgets` receives every numbered item.
GtkWidget* build_menu_bar(const MenuBar& bar, GCallback activated, gpointer data,
                          std::map<int32_t, GtkWidget*>& widgets);

// Shows the frame's greying and check marks; `activated` and `data` are blocked meanwhile, so
// setting a check mark sends no command.
void show_menu_states(const Frame& frame, const MenuBar& bar, const std::map<int32_t, GtkWidget*>& widgets,
                      GCallback activated, gpointer data);

// The model's item number of a menu item built here.
int32_t menu_item_number(GtkMenuItem* item);

}  // namespace qor::windows
