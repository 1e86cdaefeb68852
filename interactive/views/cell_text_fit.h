// Fitting a table cell's text to its column, alike on screen and on paper.
//
// Character text starts at the column's x and loses letters from its end while it is wider
// than the column width less 10; letters are dropped whole (a UTF-8 sequence is never split, nor
// a letter drawn of several characters: a conjunct, a letter with its vowel sign, a flag), so no
// glyph is clipped and no cut text shows another letter than the one written. A number ends 20
// pixels left of the column's right border; when it is wider than the width less 10 it is shown
// as a fill mark instead, as many "*" as the room takes, starting at the column's x: its leading
// digits alone would read as another number (10000 cut to 1000). A row number after the level
// marks of a project tree starts at its x like character text, but too wide it is a fill mark
// like any number (row 10 cut to 1 would name another task). Text being typed into a numeric
// cell is placed as a number but, too wide, is cut like character text: it is not a value yet,
// and the caret needs its characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace zq {

// Width in device pixels of a text in the font that will draw it.
using TextMeasure = std::function<double(std::string_view)>;

// Where the letter that holds byte `at` of a text starts (text_letters.h).
using LetterStart = std::function<size_t(std::string_view, size_t)>;

enum class CellText { CHARACTERS, NUMBER, ROW_NUMBER, TYPED_NUMBER };

struct FittedCellText {
  std::string_view text;  // the part of the text that is drawn, or the fill mark
  double x;               // device x of its start, in the scaled table coordinates
  double width;           // its measured width
};

// Fits `text` to the column that starts at table x `column_x` (text start) and is `width`
// table pixels wide, at `scale` device pixels per table pixel.
FittedCellText fit_cell_text(std::string_view text, CellText kind, double column_x, double width, double scale,
                             const TextMeasure& measure, const LetterStart& letter_start);

}  // namespace zq
