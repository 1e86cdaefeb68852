// Implements the rendering of plain numbers: w.d (also named F) and BESTw, and the field
// helpers that every renderer shares.
//
// Overflow rule: a value that w.d cannot show in w characters is shown as BESTw would show
// it (fewer decimals, then E notation); only a value that not even BESTw can show becomes w
// asterisks. BESTw shows the value exactly (to 15 significant digits) when that fits, else the
// form, fixed or E notation, that keeps more significant digits.
//
// Invariants: every function returns exactly `width` characters (width >= 1), numbers
// right-aligned; a negative value that rounds to zero shows without its sign.
#pragma once

#include <string>
#include <string_view>

namespace qor::formats {

// BEST never looks at more than this many characters; wider fields are padded on the left.
constexpr int kMaxNumberWidth = 32;

// w.d: `decimals` digits after the point, rounded half away from zero.
std::string render_fixed(double v, int width, int decimals);

// BESTw: the most informative form that fits.
std::string render_best(double v, int width);

// `text` right-aligned in `width` characters. REQUIRES: text.size() <= width.
std::string right_align(std::string_view text, int width);

// `text` right-aligned when it fits, else `width` asterisks.
std::string fit_or_stars(std::string_view text, int width);

}  // namespace qor::formats
