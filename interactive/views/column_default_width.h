// The width a task-table column takes until the user or restored settings give it another: room
// for its two heading lines and for what its cells show, plus the padding the table keeps
// around a cell's text (a text fits a column when it is at most the width less 10 pixels, and a
// number ends 20 pixels before the right border).
//
// A date column is as wide as its widest date. A text column is as wide as its widest value,
// but at most as wide as about 30 characters of the font, so that one long name does not push
// the chart out of the window; longer values are cut at the cell as before.
#pragma once

#include <cstdint>

struct QorFont;

namespace zq {

struct ColumnRecord;
struct TaskList;

inline constexpr int32_t kColumnPadding = 20;  // pixels beside a column's widest text
inline constexpr int32_t kLevelMarkStep = 10;  // pixels from one level mark of a tree's row number to the next

// The default width in pixels of `column` of `list`, measured in `font`; `wbs_width` is the
// project's WBS code width.
int32_t default_column_width(QorFont* font, const TaskList* list, const ColumnRecord& column, int32_t wbs_width);

}  // namespace zq
