// Implements a dialog's list as a GtkTreeView (see gtk_dialog_list.h).
#include "host/windows/gtk/gtk_dialog_list.h"

namespace qor::windows {
namespace {

// Model rows are 1-based and tree paths 0-based, so row 3 becomes the path with index 2; the -1
// ends the index list.
GtkTreePath* row_path(int32_t row) { return gtk_tree_path_new_from_indices(row - 1, -1); }

}  // namespace

GtkWidget* dialog_list_new(ListShown& shown) {
  GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
  shown.tree = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  // The tree view holds its own reference to the store, so dropping ours here leaves the view as
  // the store's only owner.
  g_object_unref(store);
  GtkCellRenderer* text = gtk_cell_renderer_text_new();
  g_object_set(text, "ypad", 0, nullptr);  // rows as close as the desktop's font allows
  gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(shown.tree), -1, "", text, "text", 0, nullptr);
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(shown.tree), FALSE);
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(shown.tree), FALSE);
  gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(shown.tree)), GTK_SELECTION_SINGLE);
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  // There is never a horizontal bar; a vertical one appears only when the rows do not fit in the
  // item's height.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
  gtk_container_add(GTK_CONTAINER(scrolled), shown.tree);
  gtk_widget_show_all(scrolled);
  return scrolled;
}

void show_list_state(ListShown& shown, const DialogItem& list) {
  shown.showing = true;
  GtkTreeView* tree = GTK_TREE_VIEW(shown.tree);
  // The rows are rebuilt only when their texts differ. After a rebuild, shown.top goes back to 0,
  // so the module's top row is scrolled to again below even if its number is unchanged.
  if (shown.rows != list.list) {
    GtkListStore* store = GTK_LIST_STORE(gtk_tree_view_get_model(tree));
    gtk_list_store_clear(store);
    for (const std::string& row : list.list) gtk_list_store_insert_with_values(store, nullptr, -1, 0, row.c_str(), -1);
    shown.rows = list.list;
    shown.top = 0;
  }
  const int32_t count = static_cast<int32_t>(list.list.size());
  GtkTreeSelection* selection = gtk_tree_view_get_selection(tree);
  // The check compares against the view's own selection, so a selection that already matches is
  // left untouched. A model selection outside 1..count, such as 0, clears the view's selection
  // instead.
  if (list_row_selected(tree) != list.selected) {
    if (list.selected >= 1 && list.selected <= count) {
      // The cursor goes with the selection, so that the arrow keys move on from the row shown.
      GtkTreePath* path = row_path(list.selected);
      gtk_tree_view_set_cursor(tree, path, nullptr, FALSE);
      gtk_tree_path_free(path);
    } else {
      gtk_tree_selection_unselect_all(selection);
    }
  }
  // Scrolling happens only when the module's top row changed since it was last scrolled to, which
  // leaves the user's own scrolling alone. TRUE with alignment 0 puts that row at the top edge. A
  // top row out of range is ignored and shown.top keeps its old value.
  if (list.list_top != shown.top && list.list_top >= 1 && list.list_top <= count) {
    GtkTreePath* path = row_path(list.list_top);
    gtk_tree_view_scroll_to_cell(tree, path, nullptr, TRUE, 0, 0);
    gtk_tree_path_free(path);
    shown.top = list.list_top;
  }
  shown.showing = false;
}

int32_t list_row_selected(GtkTreeView* tree) {
  GtkTreeModel* model = nullptr;
  GtkTreeIter at;
  // In single-selection mode at most one row is selected; with none selected, the answer is 0.
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(tree), &model, &at)) return 0;
  GtkTreePath* path = gtk_tree_model_get_path(model, &at);
  int32_t row = gtk_tree_path_get_indices(path)[0] + 1;
  gtk_tree_path_free(path);
  return row;
}

}  // namespace qor::windows
