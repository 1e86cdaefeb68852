// Implements the fitting of a cell's text to its column (see cell_text_fit.h).
#include "interactive/views/cell_text_fit.h"

#include <algorithm>

namespace zq {
namespace {

constexpr double kColumnSlack = 10;  // the text room is the width less this
constexpr double kNumberRoom = 20;   // numbers end this far left of the column's right border
// The fill mark of a number too wide for its column: at most one "*" per character of the
// number, fewer when the room takes fewer.
constexpr std::string_view kFillMark = "********************************";

}  // namespace

FittedCellText fit_cell_text(std::string_view text, CellText kind, double column_x, double width, double scale,
                             const TextMeasure& measure, const LetterStart& letter_start) {
  const double room = (width - kColumnSlack) * scale;
  double measured = text.empty() ? 0.0 : measure(text);
  if (kind == CellText::ROW_NUMBER && measured <= room) return {text, column_x * scale, measured};
  if (kind != CellText::CHARACTERS && kind != CellText::ROW_NUMBER && measured <= room)
    return {text, (column_x + width - kNumberRoom) * scale - measured, measured};
  if (kind == CellText::NUMBER || kind == CellText::ROW_NUMBER) {
    text = kFillMark.substr(0, std::min(text.size(), kFillMark.size()));
    measured = text.empty() ? 0.0 : measure(text);
  }
  while (!text.empty() && measured > room) {
    text = text.substr(0, letter_start(text, text.size() - 1));
    measured = text.empty() ? 0.0 : measure(text);
  }
  return {text, column_x * scale, measured};
}

}  // namespace zq
