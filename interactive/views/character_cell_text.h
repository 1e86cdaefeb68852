// The text a character column of the task table shows for a row: the blank-padded value at the
// column's offset in the activity record, or, for the WBS code (a pointer and a length in the
// record), the code cut to the project's code width. Shared by painting, editing and the
// default column widths so that all three see the same text.
#pragma once

#include <cstdint>
#include <string_view>

namespace zq {

struct ColumnRecord;
struct TaskList;

// The trimmed text of row `row` in character column `column`, built in `buffer` (`capacity`
// bytes); empty for a row outside the list or a column without a value in the record.
// `wbs_width` is the project's WBS code width.
std::string_view character_cell_text(const TaskList* list, const ColumnRecord& column, int32_t row, int32_t wbs_width,
                                     char* buffer, int32_t capacity);

}  // namespace zq
