// Implements the conversion of a text into a fixed-width field (see text_convert.h).
#include "host/formats/text_convert.h"

#include <cstring>

namespace qor::formats {
namespace {

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The longest prefix of `text` of at most `limit` bytes that ends on a character boundary.
size_t boundary_cut(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text.size();
  size_t cut = limit;
  while (cut > 0 && is_continuation_byte(text[cut])) --cut;
  return cut;
}

}  // namespace

size_t convert_text_into_field(std::string_view text, char* field, size_t field_length) {
  if (field == nullptr || field_length == 0) return 0;
  size_t copied = boundary_cut(text, field_length);
  if (copied > 0) std::memmove(field, text.data(), copied);
  std::memset(field + copied, ' ', field_length - copied);
  return copied;
}

}  // namespace qor::formats
