// Implements the GTK menu bar (see gtk_menus.h).
#include "host/windows/gtk/gtk_menus.h"

namespace qor::windows {
namespace {

// Each item widget stores its model number under this key, and menu_item_number reads it back.
constexpr const char* kItemKey = "qor-menu-item";

// This is declared ahead because make_menu and make_item call each other to build nested submenus.
GtkWidget* make_item(const MenuBar& bar, int32_t number, GCallback activated, gpointer data,
                     std::map<int32_t, GtkWidget*>& widgets);

// The menu holding `numbers` (0 = separator).
GtkWidget* make_menu(const MenuBar& bar, const std::vector<int32_t>& numbers, GCallback activated, gpointer data,
                     std::map<int32_t, GtkWidget*>& widgets) {
  GtkWidget* menu = gtk_menu_new();
  for (int32_t number : numbers) {
    // A number bar.find does not know gives a null item, which is skipped, so the menu simply
    // lacks it.
    GtkWidget* item = number == 0 ? gtk_separator_menu_item_new() : make_item(bar, number, activated, data, widgets);
    if (item) gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  return menu;
}

GtkWidget* make_item(const MenuBar& bar, int32_t number, GCallback activated, gpointer data,
                     std::map<int32_t, GtkWidget*>& widgets) {
  const MenuItem* m = bar.find(number);
  if (m == nullptr) return nullptr;
  GtkWidget* item =
      m->check ? gtk_check_menu_item_new_with_label(m->label.c_str()) : gtk_menu_item_new_with_label(m->label.c_str());
  g_object_set_data(G_OBJECT(item), kItemKey, GINT_TO_POINTER(number));
  // Every item is recorded, including those that open a submenu. A number that appears twice keeps
  // only its last widget in the map.
  widgets[number] = item;
  if (!m->accel.empty()) {
    guint key = 0;
    GdkModifierType mods{};
    gtk_accelerator_parse(m->accel.c_str(), &key, &mods);
    // This only shows the accelerator text in the label; no accel group is attached here. A string
    // that fails to parse leaves key at 0 and shows nothing.
    if (key != 0) gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(item))), key, mods);
  }
  // An item with children gets a submenu and no handler. A leaf whose command is 0 gets no handler
  // either, so activating it notes nothing.
  if (!m->children.empty()) {
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), make_menu(bar, m->children, activated, data, widgets));
  } else if (m->command != 0) {
    g_signal_connect(item, "activate", activated, data);
  }
  return item;
}

}  // namespace

GtkWidget* build_menu_bar(const MenuBar& bar, GCallback activated, gpointer data,
                          std::map<int32_t, GtkWidget*>& widgets) {
  GtkWidget* menu_bar = gtk_menu_bar_new();
  // There is one top item per menu, in bar.menus order. Top items are not in `widgets`, so they
  // are never greyed and carry no number.
  for (const auto& [label, numbers] : bar.menus) {
    GtkWidget* top = gtk_menu_item_new_with_label(label.c_str());
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), make_menu(bar, numbers, activated, data, widgets));
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_bar), top);
  }
  return menu_bar;
}

void show_menu_states(const Frame& frame, const MenuBar& bar, const std::map<int32_t, GtkWidget*>& widgets,
                      GCallback activated, gpointer data) {
  for (const auto& [number, widget] : widgets) {
    gtk_widget_set_sensitive(widget, !menu_item_greyed(frame, bar, number));
    if (!GTK_IS_CHECK_MENU_ITEM(widget)) continue;
    auto checked = frame.checked.find(number);
    // A number missing from frame.checked counts as unchecked.
    gboolean on = checked != frame.checked.end() && checked->second;
    if (gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget)) == on) continue;
    // The handler is blocked so that setting the tick from the model does not emit activate as if
    // the user had chosen the item. An item whose tick already matches is skipped before this.
    g_signal_handlers_block_by_func(widget, reinterpret_cast<gpointer>(activated), data);
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), on);
    g_signal_handlers_unblock_by_func(widget, reinterpret_cast<gpointer>(activated), data);
  }
}

// A widget without the stored number, such as a top item, gives 0.
int32_t menu_item_number(GtkMenuItem* item) { return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), kItemKey)); }

}  // namespace qor::windows
