// Implements the table view's settings rows (see table_view.h): the column count TV_CNO, and
// for each position i of the display chain the column's name TV_CN<i> and width TV_WI<i>.
// Restoring puts the named columns first in the saved order with their saved widths; columns
// the rows do not name keep their relative order after them, and names that no longer exist
// are skipped.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/host_access.h"
#include "interactive/core/column_record.h"
#include "interactive/core/message_dialog.h"
#include "interactive/core/project_document.h"
#include "interactive/core/settings_rows.h"
#include "interactive/core/task_list.h"
#include "interactive/views/table_view.h"

namespace zq {
namespace {

// Message number in ZQ_CATALOGUE, issued when the saved column count differs from the list's
// current count.
constexpr int32_t kMessageColumnCount = 54;
constexpr int32_t kLargestPosition = 999;  // keys are 8 characters: "TV_CN" and three digits

// Appends the decimal position to the prefix, so prefix TV_WI with position 12 gives TV_WI12.
std::string key(const char* prefix, int32_t position) { return prefix + std::to_string(position); }

std::string_view name_of(const ColumnRecord& column) {
  // The name is bounded by both its recorded length and the field's size, and trailing blanks are
  // then dropped. A padded name therefore compares equal to the trimmed text read back on load.
  std::string_view name(column.name, std::min<size_t>(column.name_length, sizeof column.name));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

std::vector<int32_t> chain_of(const TaskList* list) {
  std::vector<int32_t> chain;
  // Index 0 ends the chain, so column record 0 is never part of it; the result lists column
  // indexes in display order.
  for (int32_t c = list->first_column; c != 0; c = list->columns[c].next) chain.push_back(c);
  return chain;
}

void relink(TaskList* list, const std::vector<int32_t>& chain) {
  list->first_column = chain.empty() ? 0 : chain.front();
  // Each index's next points to the one after it and the last gets 0; an empty chain leaves
  // first_column at 0.
  for (size_t i = 0; i < chain.size(); ++i) list->columns[chain[i]].next = i + 1 < chain.size() ? chain[i + 1] : 0;
}

zep::ProjectContext* context_of(const ViewBase* view) {
  return view->document != nullptr ? view->document->context : nullptr;
}

}  // namespace

int32_t tableview_save_settings(ViewBase* view) {
  TaskList* list = view->task_list;
  zep::ProjectContext* context = context_of(view);
  if (list == nullptr || list->columns == nullptr) return 0;
  settings_row_write(context, "TV_CNO", list->column_count);
  int32_t position = 0;
  for (int32_t c : chain_of(list)) {
    // Positions past kLargestPosition are not written, so the rest of the chain goes unsaved.
    if (++position > kLargestPosition) break;
    const ColumnRecord& column = list->columns[c];
    const std::string_view name = name_of(column);
    settings_row_write(context, key("TV_CN", position).c_str(), name.data(), static_cast<int32_t>(name.size()));
    settings_row_write(context, key("TV_WI", position).c_str(), column.width);
  }
  return 0;
}

int32_t tableview_load_settings(ViewBase* view) {
  TaskList* list = view->task_list;
  zep::ProjectContext* context = context_of(view);
  if (list == nullptr || list->columns == nullptr || context == nullptr) return 0;
  int32_t count = list->column_count;
  double stored = 0;
  // If TV_CNO is absent, not finite, or equal to the current count after truncation, count stays
  // column_count. Otherwise the saved count, clamped to 0..999, sets how many positions are read,
  // and the notice is issued.
  if (settings_row_read(context, "TV_CNO", &stored) && std::isfinite(stored) &&
      static_cast<int32_t>(std::trunc(stored)) != count) {
    count = std::clamp(static_cast<int32_t>(std::trunc(stored)), 0, kLargestPosition);
    zep::message_issue(ZQ_CATALOGUE, kMessageColumnCount);
  }
  std::vector<int32_t> remaining = chain_of(list), placed;
  bool changed = false;
  char text[SETTING_TEXT_LENGTH];
  for (int32_t position = 1; position <= count; ++position) {
    if (!settings_row_read(context, key("TV_CN", position).c_str(), text)) continue;
    // Blanks are trimmed from both ends of the fixed-length text before it is matched against the
    // trimmed column names.
    std::string_view wanted(text, 32);
    while (!wanted.empty() && wanted.front() == ' ') wanted.remove_prefix(1);
    while (!wanted.empty() && wanted.back() == ' ') wanted.remove_suffix(1);
    // Only columns not yet placed are searched, so a name saved twice places its column once and
    // the later position is skipped.
    auto found = std::find_if(remaining.begin(), remaining.end(),
                              [&](int32_t c) { return name_of(list->columns[c]) == wanted; });
    if (found == remaining.end()) continue;
    ColumnRecord& column = list->columns[*found];
    double width = 0;
    // A width is applied only when it is present, finite and different after truncation; for
    // example, 12.7 stored over a width of 10 gives 12 and marks a change.
    if (settings_row_read(context, key("TV_WI", position).c_str(), &width) && std::isfinite(width) &&
        static_cast<int32_t>(std::trunc(width)) != column.width) {
      column.width = static_cast<int32_t>(std::trunc(width));
      changed = true;
    }
    // Taking any column but the first remaining one changes the order. With chain 4,7,9 and saved
    // names for 7 then 4, column 7 sets changed, and 4 is then at the front.
    changed |= found != remaining.begin();
    placed.push_back(*found);
    remaining.erase(found);
  }
  // Unnamed columns keep their original relative order after the placed ones.
  placed.insert(placed.end(), remaining.begin(), remaining.end());
  relink(list, placed);
  if (changed) list->dirty = 1;
  return 0;
}

}  // namespace zq
