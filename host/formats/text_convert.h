// Implements the conversion of a text into a fixed-width field: the host's character values
// are fixed-width and blank-padded, and its texts are UTF-8 throughout, so converting a text
// for a field means copying it, cutting it at a character boundary when it is too long, and
// padding the rest of the field with blanks.
//
// Invariants: exactly `field_length` bytes of the field are written, never more; a cut never
// splits a multibyte UTF-8 character (its bytes are replaced by blanks instead).
#pragma once

#include <cstddef>
#include <string_view>

namespace qor::formats {

// Copies `text` into field[0 .. field_length) as above; returns the number of bytes of the
// text that were copied. Text and field may overlap.
size_t convert_text_into_field(std::string_view text, char* field, size_t field_length);

}  // namespace qor::formats
