// Implements the default widths of the task table's columns (see column_default_width.h).
// Measuring text is not free (a layout per call), so of a text column only the values with the
// most characters are measured: in a proportional font a value with fewer characters is
// seldom the wider one, and the cap cuts the rare exception short anyway.
#include "interactive/views/column_default_width.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "qor/time_values.h"

#include "base/host_access.h"
#include "input/activity_record.h"
#include "interactive/core/column_record.h"
#include "interactive/core/task_list.h"
#include "interactive/core/task_list_parts.h"
#include "interactive/views/character_cell_text.h"

namespace zq {
namespace {

constexpr int32_t kDateTextCapacity = 32;
constexpr int32_t kCellTextCapacity = 256;
constexpr int32_t kWidestTextCharacters = 30;  // the cap of a text column, in widths of "n"
constexpr size_t kMeasuredValues = 32;         // the longest values of a text column measured

std::string_view trimmed(const char* text, size_t length) {
  std::string_view view(text, length);
  while (!view.empty() && view.front() == ' ') view.remove_prefix(1);
  while (!view.empty() && (view.back() == ' ' || view.back() == '\0')) view.remove_suffix(1);
  return view;
}

int32_t text_width(QorFont* font, std::string_view text) {
  return text.empty() ? 0 : host_text_extent(font, text.data(), static_cast<int32_t>(text.size()));
}

// A format that shows a day: the project's date formats of every interval counted in days
// (DATE, and MONYY, YYQ and YYMMDD of whole months, quarters and years) and DATETIME.
bool shows_a_day(const ColumnRecord& column) {
  for (const char* name : {"DATE", "DATETIME", "MONYY", "YYQ", "YYMMDD"})
    if (column_format_is(column, name)) return true;
  return false;
}

// A format that shows a time of day: the project's date formats of runs in seconds, minutes and
// hours of a day (TIME, HHMM).
bool shows_a_time(const ColumnRecord& column) {
  return column_format_is(column, "TIME") || column_format_is(column, "HHMM");
}

int32_t formatted_width(QorFont* font, const ColumnRecord& column, double value) {
  char buffer[kDateTextCapacity];
  const int32_t width = std::clamp(column.display_width, 1, kDateTextCapacity);
  std::memset(buffer, ' ', sizeof buffer);
  host_format_value(value, width, column.format_handle, column.decimals, buffer, kDateTextCapacity);
  return text_width(font, trimmed(buffer, static_cast<size_t>(width)));
}

// The widest text a column in a date or time format shows; 0 for other columns. The headings
// alone ("Early" over "Start") are narrower than a date or a time. One sample date per month
// stands for all: the day and year digits are equally wide, the month letters are not; times of
// one, two and three hour digits stand for every time (a narrow display width may drop the
// seconds of the longer ones but not of the shorter).
int32_t widest_date(QorFont* font, const ColumnRecord& column) {
  constexpr double kFirstSampleDay = 14;             // mid January of the first year of the date scale
  constexpr double kMonthStep = 30.44;               // from the middle of one month to the next
  constexpr double kSampleMinutes = 58 * 60 + 58.5;  // h:58:58.50, no carry when rounded
  if (column.value_type != COLUMN_NUMERIC) return 0;
  if (shows_a_time(column)) {
    int32_t widest = 0;
    for (double hours : {9.0, 23.0, 999.0})
      widest = std::max(widest, formatted_width(font, column, hours * 3600 + kSampleMinutes));
    return widest;
  }
  if (!shows_a_day(column)) return 0;
  const bool datetime = column_format_is(column, "DATETIME");
  int32_t widest = 0;
  for (int32_t month = 0; month < 12; ++month) {
    const double day = std::floor(kFirstSampleDay + kMonthStep * month);
    widest = std::max(widest, formatted_width(font, column, datetime ? (day + 1) * QOR_SECONDS_PER_DAY - 1 : day));
  }
  return widest;
}

// The widest value of a character column over every row of the list, at most `cap`; 0 for
// other columns. Only the kMeasuredValues longest values are measured (the earlier row wins
// between values of one length): measuring every value of a large project took long.
int32_t widest_text(QorFont* font, const TaskList* list, const ColumnRecord& column, int32_t wbs_width, int32_t cap) {
  if (column.value_type != COLUMN_CHARACTER || list == nullptr || list->rows == nullptr) return 0;
  std::vector<std::string> longest;
  auto shortest_of = [&longest] {
    return std::min_element(longest.begin(), longest.end(),
                            [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
  };
  auto shortest = longest.end();  // once kMeasuredValues are kept: the first of the shortest
  char buffer[kCellTextCapacity];
  for (int32_t r = list->first_row; r != 0; r = list->rows[r].next) {
    const std::string_view text = character_cell_text(list, column, r, wbs_width, buffer, kCellTextCapacity);
    if (text.empty()) continue;
    if (longest.size() < kMeasuredValues) {
      longest.emplace_back(text);
      if (longest.size() == kMeasuredValues) shortest = shortest_of();
    } else if (text.size() > shortest->size()) {
      shortest->assign(text);
      shortest = shortest_of();
    }
  }
  int32_t widest = 0;
  for (size_t i = 0; i < longest.size() && widest < cap; ++i) widest = std::max(widest, text_width(font, longest[i]));
  return std::min(widest, cap);
}

// The width of the largest row number the row-number column shows (column 1), measured in
// `font`, after the level marks of the deepest task of a project tree (one per level, every
// kLevelMarkStep pixels); 0 for other columns. The heading "Row" alone is narrower than a number of
// four digits, and a column too narrow for its numbers shows fill marks instead of them.
int32_t widest_row_number(QorFont* font, const TaskList* list, const ColumnRecord& column) {
  if (list == nullptr || &column != &list->columns[1]) return 0;
  const int32_t largest = std::max({1, list->row_count, list->sequence_counter});
  char digits[16];
  const int32_t length = host_int_to_text(largest, digits, static_cast<int32_t>(sizeof digits));
  if (length <= 0) return 0;
  int32_t deepest = 0;
  if (list->rows != nullptr)
    for (int32_t r = list->first_row; r != 0; r = list->rows[r].next)
      deepest = std::max(deepest, tasklist_activity(list, r)->tree_block.level);
  return kLevelMarkStep * deepest + text_width(font, std::string_view(digits, static_cast<size_t>(length)));
}

std::string_view line1(const ColumnRecord& c) { return trimmed(c.heading1, sizeof c.heading1); }
std::string_view line2(const ColumnRecord& c) {
  return trimmed(c.heading2, std::min<size_t>(c.heading2_length, sizeof c.heading2));
}

}  // namespace

int32_t default_column_width(QorFont* font, const TaskList* list, const ColumnRecord& column, int32_t wbs_width) {
  const int32_t cap = kWidestTextCharacters * text_width(font, "n");
  return std::max({text_width(font, line1(column)), text_width(font, line2(column)), widest_date(font, column),
                   widest_text(font, list, column, wbs_width, cap), widest_row_number(font, list, column)}) +
         kColumnPadding;
}

}  // namespace zq
