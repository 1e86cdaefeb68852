// Implements the text of a character cell (see character_cell_text.h).
#include "interactive/views/character_cell_text.h"

#include <algorithm>
#include <cstring>

#include "input/activity_record.h"
#include "interactive/core/column_record.h"
#include "interactive/core/task_list.h"
#include "interactive/core/task_list_parts.h"

namespace zq {
namespace {

// Drops blanks and NULs from both ends; the view points into the caller's storage, so the result
// lives only as long as that buffer.
std::string_view trimmed(const char* text, size_t length) {
  std::string_view view(text, length);
  while (!view.empty() && (view.front() == ' ' || view.front() == '\0')) view.remove_prefix(1);
  while (!view.empty() && (view.back() == ' ' || view.back() == '\0')) view.remove_suffix(1);
  return view;
}

}  // namespace

std::string_view character_cell_text(const TaskList* list, const ColumnRecord& column, int32_t row, int32_t wbs_width,
                                     char* buffer, int32_t capacity) {
  // Rows run from 1 to row_capacity; an offset of 0 or less means the column has no value in the
  // record.
  if (row < 1 || row > list->row_capacity || column.value_offset <= 0 || capacity <= 0) return {};
  const zep::ActivityRecord* task = tasklist_activity(list, row);
  // The blank fill lets a shorter copy leave only blanks behind, which trimmed then drops.
  std::memset(buffer, ' ', static_cast<size_t>(capacity));
  const char* field = reinterpret_cast<const char*>(task) + column.value_offset;
  if ((column.flags & COL_POINTER_VALUE) != 0) {
    zep::WbsCodeBlock code{};
    // The block is copied bytewise out of the record, so the field's alignment does not matter.
    std::memcpy(&code, field, sizeof code);
    const int32_t width = std::min(wbs_width, capacity);
    if (code.text == nullptr || width <= 0) return {};
    // The stored length is kept within 0..width: a 12-byte code with a width of 8 copies 8 bytes,
    // and a negative length copies none.
    std::memcpy(buffer, code.text, static_cast<size_t>(std::clamp(code.length, 0, width)));
    return trimmed(buffer, static_cast<size_t>(width));
  }
  // A value longer than the buffer is cut to `capacity` bytes.
  const int32_t length = std::min(column.value_length, capacity);
  std::memcpy(buffer, field, static_cast<size_t>(length));
  return trimmed(buffer, static_cast<size_t>(length));
}

}  // namespace zq
