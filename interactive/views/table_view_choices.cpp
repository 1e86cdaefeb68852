// Implements the table's choice lists (see table_view.h): the values a column with
// COL_CHOICE_LIST offers to pick from, built once per run and kept in the column, and the
// popup that offers them at the current cell, a page of at most ten entries at a time.
//
// Alignment columns offer the alignment types; calendar columns offer the project's
// calendars, by id in an id column and by name in the name column, so that every entry is one
// that the column's own validator accepts. A chosen entry counts only once that validator has
// accepted it.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/missing_value.h"
#include "calendar/calendar_context.h"
#include "input/project_context.h"
#include "interactive/core/column_record.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list.h"
#include "interactive/core/window_base.h"
#include "interactive/views/table_view.h"
#include "qor/host_calls.h"

namespace zq {
namespace {

constexpr int32_t kPopupLimit = 10;
constexpr int32_t kPageEntries = 9;
constexpr char kMore[] = "More ...";
constexpr int32_t kIdLength = 8;
constexpr int32_t kNameLimit = 200;
constexpr int32_t kAnchorColumns = 4;

// The alignment entries and the 3-character type each one stands for.
struct AlignmentChoice {
  const char* text;
  const char* type;
};
constexpr AlignmentChoice kAlignments[] = {
    {"Default Alignment", "SGE"},          {"SGE -- Start on or After", "SGE"},  {"SEQ -- Start on", "SEQ"},
    {"SLE -- Start on or Before", "SLE"},  {"FGE -- Finish on or After", "FGE"}, {"FEQ -- Finish on", "FEQ"},
    {"FLE -- Finish on or Before", "FLE"}, {"MS -- Mandatory Start", "MS "},     {"MF -- Mandatory Finish", "MF "},
    {"Remove Alignment", "NUL"},
};

// A column's cached list: the popup items, the texts they point into and, for numeric calendar
// columns, each entry's calendar id. One allocation from the main pool, kept for the run.
struct ChoiceList {
  int32_t count;
  QorPopupItem* items;
  double* values;
};

bool is_name_column(const ColumnRecord& column) { return std::strncmp(column.name, "CALNAME ", 8) == 0; }

std::string_view trimmed(const char* text, size_t length) {
  std::string_view view(text, length);
  while (!view.empty() && (view.back() == ' ' || view.back() == '\0')) view.remove_suffix(1);
  while (!view.empty() && view.front() == ' ') view.remove_prefix(1);
  return view;
}

// The texts and values of a calendar column's entries, DEFAULT first.
void calendar_entries(const TableView* self, const ColumnRecord& column, std::vector<std::string>* texts,
                      std::vector<double>* values) {
  const zep::CalendarContext& calendars = self->document->context->calendar;
  const int32_t name_length = std::clamp(calendars.calname_length, 0, kNameLimit);
  for (const zep::CalendarEntry* e = calendars.calendar_list; e != nullptr; e = e->next) {
    double value = zep::MISSING_VALUE;
    std::string text;
    if (column.value_type == COLUMN_NUMERIC) {
      char buffer[64];
      const int32_t width = std::clamp(column.display_width, 1, static_cast<int32_t>(sizeof buffer) - 1);
      std::memset(buffer, ' ', sizeof buffer);
      host_format_value(e->id.number, width, column.format_handle, column.decimals, buffer, sizeof buffer);
      text = trimmed(buffer, static_cast<size_t>(width));
      value = e->id.number;
    } else if (is_name_column(column)) {
      if (e->display_name != nullptr) text = trimmed(e->display_name, static_cast<size_t>(name_length));
    } else {
      text = trimmed(e->id.text, kIdLength);
    }
    texts->push_back(text);
    values->push_back(value);
  }
}

// Builds the column's list into one pool block; null when memory is short.
ChoiceList* build_list(TableView* self, const ColumnRecord& column) {
  std::vector<std::string> texts;
  std::vector<double> values;
  if ((column.flags & COL_GROUP_ALIGNMENT) != 0) {
    for (const AlignmentChoice& a : kAlignments) {
      texts.emplace_back(a.text);
      values.push_back(0.0);
    }
  } else if ((column.flags & COL_CALENDAR) != 0 && self->document != nullptr && self->document->context != nullptr) {
    calendar_entries(self, column, &texts, &values);
  }
  const auto count = static_cast<int64_t>(texts.size());
  int64_t text_bytes = 0;
  for (const std::string& t : texts) text_bytes += static_cast<int64_t>(t.size()) + 1;
  const int64_t size = static_cast<int64_t>(sizeof(ChoiceList)) + count * static_cast<int64_t>(sizeof(QorPopupItem)) +
                       count * static_cast<int64_t>(sizeof(double)) + text_bytes;
  auto* block = static_cast<char*>(self->class_record->alloc(self, size));
  if (block == nullptr) return nullptr;
  auto* list = reinterpret_cast<ChoiceList*>(block);
  list->count = static_cast<int32_t>(count);
  list->items = reinterpret_cast<QorPopupItem*>(block + sizeof(ChoiceList));
  list->values = reinterpret_cast<double*>(list->items + count);
  char* text = reinterpret_cast<char*>(list->values + count);
  for (int64_t i = 0; i < count; ++i) {
    const std::string& t = texts[static_cast<size_t>(i)];
    std::memcpy(text, t.data(), t.size());
    list->items[i].text = text;
    list->items[i].length = static_cast<int32_t>(t.size());
    list->values[i] = values[static_cast<size_t>(i)];
    text += t.size() + 1;
  }
  return list;
}

ChoiceList* list_of(TableView* self, ColumnRecord* column) {
  if (column->choice_list == nullptr) column->choice_list = build_list(self, *column);
  return static_cast<ChoiceList*>(column->choice_list);
}

// Anchors the popup beside the current cell, in character cells of the display.
void anchor_popup(TableView* self, const ColumnRecord& column) {
  QorPaneRecord* pane = self->pane_state;
  const WindowBase* window = self->window;
  if (pane == nullptr || window == nullptr) return;
  const int32_t char_width = std::max<int32_t>(1, static_cast<int32_t>(window->char_width));
  const int32_t char_height = std::max<int32_t>(1, static_cast<int32_t>(window->char_height));
  const int32_t row_height = std::max(1, self->task_list->row_height);
  pane->popup_column = (column.x - self->x) / char_width + kAnchorColumns;
  pane->popup_row = ((self->current_row - 1) * row_height - self->y) / char_height;
}

// Offers the list page by page; the 0-based index of the chosen entry, or -1 when dismissed.
int32_t choose(TableView* self, const ChoiceList& list) {
  std::vector<QorPopupItem> page_items;
  for (int32_t page = 1;; ++page) {
    const ChoicePage p = choice_page(list.count, page);
    if (p.shown <= 0) return -1;
    page_items.assign(list.items + p.first, list.items + p.first + p.shown);
    if (p.more) page_items.push_back(QorPopupItem{kMore, static_cast<int32_t>(std::strlen(kMore)), {}});
    const int32_t k = host_popup_choice(self->pane_state, page_items.data(), static_cast<int32_t>(page_items.size()));
    if (k < 1 || k > static_cast<int32_t>(page_items.size())) return -1;
    if (p.more && k == static_cast<int32_t>(page_items.size())) continue;
    return p.first + k - 1;
  }
}

}  // namespace

ChoicePage choice_page(int32_t count, int32_t page) {
  ChoicePage p{};
  p.first = (page - 1) * kPageEntries;
  const int32_t remaining = count - p.first;
  // a page exists only when the page before it ended with "More ..."
  const bool after_last = page > 1 && remaining + kPageEntries <= kPopupLimit;
  if (page < 1 || remaining <= 0 || after_last) return ChoicePage{p.first, 0, false};
  if (remaining <= kPopupLimit) return ChoicePage{p.first, remaining, false};
  return ChoicePage{p.first, kPageEntries, true};
}

std::string_view alignment_choice_type(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(std::size(kAlignments))) return {};
  return kAlignments[index].type;
}

bool tableview_choice_list_keyboard(TableView* self, TableChoice* choice) {
  ColumnRecord* column = tableview_column(self, self->current_column);
  if (column == nullptr || (column->flags & COL_CHOICE_LIST) == 0 || self->pane_state == nullptr) return false;
  const ChoiceList* list = list_of(self, column);
  if (list == nullptr || list->count == 0) return false;
  anchor_popup(self, *column);
  const int32_t index = choose(self, *list);
  if (index < 0) return false;
  const std::string_view text =
      (column->flags & COL_GROUP_ALIGNMENT) != 0
          ? alignment_choice_type(index)
          : std::string_view(list->items[index].text, static_cast<size_t>(list->items[index].length));
  std::memset(choice->text, ' ', sizeof choice->text);
  choice->length = static_cast<int32_t>(std::min(text.size(), sizeof choice->text));
  std::memcpy(choice->text, text.data(), static_cast<size_t>(choice->length));
  choice->value = (column->flags & COL_GROUP_ALIGNMENT) != 0 ? 0.0 : list->values[index];
  if ((column->flags & COL_VALIDATED) == 0 || column->validator == nullptr) return true;
  return column->validator(self->task_list, column, choice->text, choice->length, choice->value) == 0;
}

}  // namespace zq
