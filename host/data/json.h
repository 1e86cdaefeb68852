// Implements a small JSON document model (RFC 8259) for the metadata sidecars: parsing with
// line and column in errors, and writing with two-space indentation.
//
// Invariants:
//  (1) Objects keep their members in the order in which they were read or added.
//  (2) Numbers are doubles; write() gives the shortest text that reads back to the same double.
//  (3) Strings are UTF-8; \uXXXX escapes (surrogate pairs included) are decoded on reading,
//      and only the characters JSON requires are escaped on writing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qor::data {

class JsonValue {
 public:
  enum class Kind { null, boolean, number, string, array, object };

  JsonValue() = default;
  static JsonValue make_bool(bool b);
  static JsonValue make_number(double n);
  static JsonValue make_string(std::string s);
  static JsonValue make_array();
  static JsonValue make_object();

  Kind kind() const { return kind_; }
  bool is(Kind k) const { return kind_ == k; }
  bool as_bool() const { return boolean_; }
  double as_number() const { return number_; }
  const std::string& as_string() const { return string_; }
  const std::vector<JsonValue>& items() const { return items_; }
  const std::vector<std::pair<std::string, JsonValue>>& members() const { return members_; }

  // The member called `key`, or null when this is not an object or has no such member.
  const JsonValue* find(std::string_view key) const;

  void push(JsonValue v) { items_.push_back(std::move(v)); }
  void set(std::string key, JsonValue v) { members_.emplace_back(std::move(key), std::move(v)); }

 private:
  Kind kind_ = Kind::null;
  bool boolean_ = false;
  double number_ = 0.0;
  std::string string_;
  std::vector<JsonValue> items_;
  std::vector<std::pair<std::string, JsonValue>> members_;
};

struct JsonParseError {
  int64_t line = 0;    // 1-based
  int32_t column = 0;  // 1-based, in bytes
  std::string what;
};

// Parses a whole document. False (with `error` filled) when the text is not valid JSON.
bool parse_json(std::string_view text, JsonValue& result, JsonParseError& error);

// Writes a document with two-space indentation and a final line end.
std::string write_json(const JsonValue& value);

}  // namespace qor::data
