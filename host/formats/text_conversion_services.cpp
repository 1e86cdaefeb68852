// Implements the host services of the text family that convert between texts and numbers or
// fields (entries 2 to 5 of family 5 in include/qor/services.def, where each contract is
// written): prefix comparison, integer to text, informat reading and text into a field.
// Upper-casing and comparison (entries 0 and 1) live with the service root in host/runtime.
//
// Invariants: no service writes outside the buffer it is given; *value is missing after any
// failure to read.
#include <cstring>
#include <string>
#include <string_view>

#include "host/data/missing_value.h"
#include "host/formats/format_registry.h"
#include "host/formats/informat_read.h"
#include "host/formats/text_convert.h"
#include "host/formats/text_prefix.h"
#include "host/runtime/services.h"

namespace qor::svc {
namespace {

constexpr int32_t kReadUnknownHandle = 4;
constexpr int32_t kReadBadArguments = 5;

}  // namespace

int32_t host_text_prefix_equal(const char* text, const char* prefix, int64_t length) {
  if (length <= 0) return 0;
  if (text == nullptr || prefix == nullptr) return text == prefix ? 0 : (text == nullptr ? -1 : 1);
  return formats::prefix_compare(text, prefix, static_cast<size_t>(length));
}

int32_t host_int_to_text(int64_t value, char* buffer, int32_t capacity) {
  if (buffer == nullptr || capacity <= 0) return -1;
  std::string digits = std::to_string(value);
  int32_t length = static_cast<int32_t>(digits.size());
  if (length > capacity) {
    std::memset(buffer, '*', static_cast<size_t>(capacity));
    return -1;
  }
  std::memcpy(buffer, digits.data(), digits.size());
  std::memset(buffer + length, ' ', static_cast<size_t>(capacity - length));
  return length;
}

int32_t host_text_to_number(const char* text, int64_t length, int32_t decimals, int32_t informat, double* value) {
  if (value == nullptr) return kReadBadArguments;
  *value = data::missing_value();
  if (length < 0 || (text == nullptr && length > 0)) return kReadBadArguments;
  formats::FormatSpec spec;  // no informat: plain numbers
  if (informat != 0) {
    std::optional<formats::FormatSpec> found = formats::format_of_handle(informat);
    if (!found) return kReadUnknownHandle;
    spec = *found;
  }
  std::string_view view = text == nullptr ? std::string_view{} : std::string_view(text, static_cast<size_t>(length));
  return static_cast<int32_t>(formats::read_value(spec, view, decimals > 0 ? decimals : -1, value));
}

int64_t host_text_convert(const char* text, int64_t text_length, char* field, int64_t field_length) {
  if (field == nullptr || field_length <= 0) return 0;
  std::string_view view;
  if (text != nullptr && text_length > 0) view = std::string_view(text, static_cast<size_t>(text_length));
  return static_cast<int64_t>(formats::convert_text_into_field(view, field, static_cast<size_t>(field_length)));
}

}  // namespace qor::svc
