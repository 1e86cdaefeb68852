// Implements the variable attribute records (see variable_attributes.h).
#include "host/data/variable_attributes.h"

#include <algorithm>
#include <cstring>

namespace qor::data {
namespace {

// Blanks the whole field, then copies at most capacity bytes; the text is cut off and no
// terminator is written.
void put_padded(char* field, size_t capacity, const std::string& text) {
  std::memset(field, ' ', capacity);
  std::memcpy(field, text.data(), std::min(text.size(), capacity));
}

// The first `length` bytes of `field` without trailing blanks; false when `length` is out of
// [0, capacity].
bool take_text(const char* field, size_t capacity, int32_t length, std::string& out) {
  // A length outside the field is rejected; otherwise trailing blanks and NULs are dropped, so "AB
  // " with length 5 gives "AB".
  if (length < 0 || static_cast<size_t>(length) > capacity) return false;
  size_t n = static_cast<size_t>(length);
  while (n > 0 && (field[n - 1] == ' ' || field[n - 1] == '\0')) --n;
  out.assign(field, n);
  return true;
}

void to_format_ref(const FormatSpec& f, QorFormatRef& ref) {
  put_padded(ref.name, sizeof ref.name, f.name);
  // Clamped to the field size, so reading the record back never reaches past the name field.
  ref.name_length = static_cast<int32_t>(std::min(f.name.size(), sizeof ref.name));
  ref.width = f.width;
  ref.decimals = f.decimals;
  ref.reserved = 0;
}

// The fields are assigned before the range check, so on false f is partly filled. Width must be 0
// to 32767 and decimals 0 to 99.
bool from_format_ref(const QorFormatRef& ref, FormatSpec& f) {
  if (!take_text(ref.name, sizeof ref.name, ref.name_length, f.name)) return false;
  f.name = upper_name(f.name);
  f.width = ref.width;
  f.decimals = ref.decimals;
  return ref.width >= 0 && ref.width <= kMaxCharLength && ref.decimals >= 0 && ref.decimals <= 99;
}

}  // namespace

void to_attribute_record(const Variable& v, QorVariableAttributes& record) {
  record.type = v.type == VarType::numeric ? QOR_VAR_NUMERIC : QOR_VAR_CHARACTER;
  record.length = v.length;
  record.name_length = static_cast<int32_t>(v.name.size());
  // The label length is clamped to the field, like the text copied into it; the name length and
  // the variable length are copied unchecked.
  record.label_length = static_cast<int32_t>(std::min(v.label.size(), sizeof record.label));
  put_padded(record.name, sizeof record.name, v.name);
  put_padded(record.label, sizeof record.label, v.label);
  to_format_ref(v.format, record.format);
  to_format_ref(v.informat, record.informat);
}

bool from_attribute_record(const QorVariableAttributes& record, Variable& v, std::string& problem) {
  // Checks run in order (name, type, length, then label and formats); the first failure sets
  // problem and returns, leaving v partly written.
  if (!take_text(record.name, sizeof record.name, record.name_length, v.name) || !valid_name(v.name)) {
    problem = "the variable name is not valid";
    return false;
  }
  if (record.type != QOR_VAR_NUMERIC && record.type != QOR_VAR_CHARACTER) {
    problem = "the type of " + v.name + " is neither numeric nor character";
    return false;
  }
  v.type = record.type == QOR_VAR_NUMERIC ? VarType::numeric : VarType::character;
  // A numeric variable must be exactly 8 bytes, and a character variable must be 1 to 32767 bytes.
  const bool length_ok = v.type == VarType::numeric ? record.length == kNumericLength
                                                    : record.length >= 1 && record.length <= kMaxCharLength;
  if (!length_ok) {
    problem = "the length " + std::to_string(record.length) + " of " + v.name + " is not valid";
    return false;
  }
  v.length = record.length;
  if (!take_text(record.label, sizeof record.label, record.label_length, v.label) ||
      !from_format_ref(record.format, v.format) || !from_format_ref(record.informat, v.informat)) {
    problem = "the label or a format of " + v.name + " is not valid";
    return false;
  }
  return true;
}

// Uses the defaults of Variable: numeric, length 8, empty name, label and formats.
void clear_attribute_record(QorVariableAttributes& record) { to_attribute_record(Variable{}, record); }

}  // namespace qor::data
