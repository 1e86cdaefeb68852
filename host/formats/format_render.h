// Implements rendering a value with a format: the choice of the width and decimals, missing
// values, and the hand-over to the renderer of the format's family.
//
// Rules shared by every format:
//  - Width 0 means the format spec's width, or the format's default when the format spec has none; decimals
//    below 0 mean the format spec's decimals. Decimals beyond what the format can show are ignored
//    (DATE9. shows no fraction of a day).
//  - A missing value shows as "." right-aligned; a special missing value as its letter (A..Z)
//    or "_".
//  - A name the host cannot render (FormatId::kUnknown) shows the value as w.d when it has
//    decimals and as BESTw otherwise, so that a procedure can carry any format through.
//  - Character values ($w.) are left-aligned, cut or blank-padded to the width; with no width
//    the text keeps its own length.
//
// Invariants: render_value gives exactly the effective width in characters, also on failure
// (then asterisks) unless that width is 0 or negative (then it gives an empty text).
#pragma once

#include <string>
#include <string_view>

#include "host/formats/format_spec.h"

namespace qor::formats {

enum class RenderStatus {
  kOk = 0,
  kWidthOutOfRange = 1,  // the width is outside the format's range: the text is asterisks
  kNotNumeric = 2,       // a character format was given a number: the text is BESTw
};

// The width used for `width` (0: the format spec's, else the default).
int effective_width(const FormatSpec& spec, int width);

// Renders a numeric value. *out receives the text (see invariants).
RenderStatus render_value(const FormatSpec& spec, double value, int width, int decimals, std::string* out);

// Renders a character value with a $ format (any other spec is treated as $w.).
std::string render_text(const FormatSpec& spec, std::string_view text, int width);

}  // namespace qor::formats
