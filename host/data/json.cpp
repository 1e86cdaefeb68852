// Implements the small JSON document model (see json.h): a recursive-descent parser with a
// nesting limit, so that a hostile file cannot exhaust the stack, and an indenting writer.
#include "host/data/json.h"

#include <charconv>
#include <cmath>

namespace qor::data {
namespace {

// The outermost value has depth 0 and each array or object gives its elements one more. So 65
// nested brackets parse, and a value inside a 66th fails with "nested too deeply".
constexpr int kMaxDepth = 64;

// One forward pass over text_, with pos_ as the cursor. Every step that fails returns false
// straight up the recursion, and error_ keeps the first failure.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // Whitespace may surround the document, but any other byte after the first complete value fails.
  // On failure `result` may already hold part of the document, so callers look only at the return
  // value.
  bool document(JsonValue& result, JsonParseError& error) {
    skip_space();
    bool ok = value(result, 0);
    if (ok) {
      skip_space();
      if (pos_ != text_.size()) ok = fail("unexpected text after the document");
    }
    if (!ok) error = error_;
    return ok;
  }

 private:
  bool fail(const char* what) {
    if (error_.what.empty()) {
      error_.line = 1;
      error_.column = 1;
      for (size_t i = 0; i < pos_ && i < text_.size(); ++i) {
        if (text_[i] == '\n') {
          ++error_.line;
          error_.column = 1;
        } else {
          ++error_.column;
        }
      }
      error_.what = what;
    }
    return false;
  }

  // Only the four whitespace bytes that JSON allows are skipped.
  void skip_space() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }

  // Only the word itself is checked. In "trueX" the 'X' is left for the caller, which then reports
  // unexpected text or a missing separator. substr clamps at the end, so a cut-off word fails
  // here.
  bool literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return fail("unknown word");
    pos_ += word.size();
    return true;
  }

  // Dispatches on the first byte. Anything that is not a container, string or literal goes to
  // number(), which rejects what is not numeric.
  bool value(JsonValue& out, int depth) {
    if (depth > kMaxDepth) return fail("nested too deeply");
    if (pos_ >= text_.size()) return fail("a value is missing");
    char c = text_[pos_];
    if (c == '{') return object(out, depth);
    if (c == '[') return array(out, depth);
    if (c == '"') {
      std::string s;
      if (!string(s)) return false;
      out = JsonValue::make_string(std::move(s));
      return true;
    }
    // out is set before the word is checked; on a failure the whole parse fails anyway.
    if (c == 't') {
      out = JsonValue::make_bool(true);
      return literal("true");
    }
    if (c == 'f') {
      out = JsonValue::make_bool(false);
      return literal("false");
    }
    if (c == 'n') {
      out = JsonValue();
      return literal("null");
    }
    return number(out);
  }

  // First takes a loose run of digits, signs, points and exponents after a required leading digit,
  // then lets from_chars decide, and the whole run must be used. For example, "1-2" stops
  // from_chars at '-', so it fails. Out-of-range values such as "1e999" fail too. pos_ is reset so
  // the error points at the number's start.
  bool number(JsonValue& out) {
    size_t start = pos_;
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    if (pos_ >= text_.size() || text_[pos_] < '0' || text_[pos_] > '9') {
      return fail("not a JSON value");
    }
    while (pos_ < text_.size() && std::string_view("0123456789.eE+-").find(text_[pos_]) != std::string_view::npos) {
      ++pos_;
    }
    double d = 0.0;
    auto [end, ec] = std::from_chars(text_.data() + start, text_.data() + pos_, d);
    if (ec != std::errc() || end != text_.data() + pos_ || !std::isfinite(d)) {
      pos_ = start;
      return fail("not a valid number");
    }
    out = JsonValue::make_number(d);
    return true;
  }

  bool hex4(uint32_t& code) {
    if (pos_ + 4 > text_.size()) return fail("short \\u escape");
    code = 0;
    for (int i = 0; i < 4; ++i) {
      char c = text_[pos_++];
      uint32_t digit = (c >= '0' && c <= '9')   ? static_cast<uint32_t>(c - '0')
                       : (c >= 'a' && c <= 'f') ? static_cast<uint32_t>(c - 'a' + 10)
                       : (c >= 'A' && c <= 'F') ? static_cast<uint32_t>(c - 'A' + 10)
                                                : 16u;
      if (digit == 16) return fail("bad \\u escape");
      code = code * 16 + digit;
    }
    return true;
  }

  // Encodes one code point, which is at most 0x10FFFF when it comes from unicode_escape. For
  // example, 0xE9 gives 0xC3 0xA9.
  static void append_utf8(std::string& s, uint32_t code) {
    if (code < 0x80) {
      s.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      s.push_back(static_cast<char>(0xC0 | (code >> 6)));
      s.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      s.push_back(static_cast<char>(0xE0 | (code >> 12)));
      s.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      s.push_back(static_cast<char>(0xF0 | (code >> 18)));
      s.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }

  bool unicode_escape(std::string& s) {
    uint32_t code = 0;
    if (!hex4(code)) return false;
    if (code >= 0xD800 && code <= 0xDBFF) {  // high surrogate: a low one must follow
      uint32_t low = 0;
      if (text_.substr(pos_, 2) != "\\u") return fail("lone surrogate");
      pos_ += 2;
      if (!hex4(low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) return fail("lone surrogate");
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    } else if (code >= 0xDC00 && code <= 0xDFFF) {
      return fail("lone surrogate");
    }
    append_utf8(s, code);
    return true;
  }

  // Called with pos_ on the opening quote. Bytes of 0x20 and above, UTF-8 sequences included, are
  // copied unchanged. For a raw control byte, pos_ is stepped back so the error column points at
  // it.
  bool string(std::string& s) {
    ++pos_;  // opening quote
    for (;;) {
      if (pos_ >= text_.size()) return fail("string not closed");
      char c = text_[pos_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) {
        --pos_;
        return fail("control character in a string");
      }
      if (c != '\\') {
        s.push_back(c);
        continue;
      }
      if (pos_ >= text_.size()) return fail("string not closed");
      char e = text_[pos_++];
      switch (e) {
        case '"': s.push_back('"'); break;
        case '\\': s.push_back('\\'); break;
        case '/': s.push_back('/'); break;
        case 'b': s.push_back('\b'); break;
        case 'f': s.push_back('\f'); break;
        case 'n': s.push_back('\n'); break;
        case 'r': s.push_back('\r'); break;
        case 't': s.push_back('\t'); break;
        case 'u':
          if (!unicode_escape(s)) return false;
          break;
        default: return fail("bad escape in a string");
      }
    }
  }

  // The empty form is handled before the loop because the loop requires a value. A trailing comma,
  // as in "[1,]", reaches value() with ']' and fails as "not a JSON value".
  bool array(JsonValue& out, int depth) {
    out = JsonValue::make_array();
    ++pos_;
    skip_space();
    if (pos_ < text_.size() && text_[pos_] == ']') {
      ++pos_;
      return true;
    }
    for (;;) {
      JsonValue item;
      skip_space();
      if (!value(item, depth + 1)) return false;
      out.push(std::move(item));
      skip_space();
      if (pos_ >= text_.size()) return fail("array not closed");
      char c = text_[pos_++];
      if (c == ']') return true;
      if (c != ',') {
        --pos_;
        return fail("expected , or ] in an array");
      }
    }
  }

  // Member names go through string(), so escapes in them are decoded. A repeated name is appended
  // again by set(), so both copies are kept and find() returns the first.
  bool object(JsonValue& out, int depth) {
    out = JsonValue::make_object();
    ++pos_;
    skip_space();
    if (pos_ < text_.size() && text_[pos_] == '}') {
      ++pos_;
      return true;
    }
    for (;;) {
      skip_space();
      if (pos_ >= text_.size() || text_[pos_] != '"') return fail("expected a member name");
      std::string key;
      if (!string(key)) return false;
      skip_space();
      if (pos_ >= text_.size() || text_[pos_] != ':') return fail("expected : after a name");
      ++pos_;
      skip_space();
      JsonValue member;
      if (!value(member, depth + 1)) return false;
      out.set(std::move(key), std::move(member));
      skip_space();
      if (pos_ >= text_.size()) return fail("object not closed");
      char c = text_[pos_++];
      if (c == '}') return true;
      if (c != ',') {
        --pos_;
        return fail("expected , or } in an object");
      }
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
  JsonParseError error_;
};

void write_string(std::string& out, const std::string& s) {
  static const char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out.push_back(kHex[(c >> 4) & 0xF]);
          out.push_back(kHex[c & 0xF]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

// indent is the column of the line the value starts on: elements go on their own lines at indent +
// 2, and the closing bracket goes at indent. [1,2] at the top gives "[\n  1,\n  2\n]". Empty
// containers stay on one line.
void write_value(std::string& out, const JsonValue& v, int indent) {
  const std::string pad(static_cast<size_t>(indent + 2), ' ');
  switch (v.kind()) {
    case JsonValue::Kind::null: out += "null"; break;
    case JsonValue::Kind::boolean: out += v.as_bool() ? "true" : "false"; break;
    case JsonValue::Kind::number: {
      char buf[32];
      // Without a format argument, to_chars writes the shortest text that reads back to the same
      // double.
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v.as_number());
      out.append(buf, ec == std::errc() ? static_cast<size_t>(end - buf) : 0);
      break;
    }
    case JsonValue::Kind::string: write_string(out, v.as_string()); break;
    case JsonValue::Kind::array:
      if (v.items().empty()) {
        out += "[]";
        break;
      }
      out += "[\n";
      for (size_t i = 0; i < v.items().size(); ++i) {
        out += pad;
        write_value(out, v.items()[i], indent + 2);
        out += i + 1 < v.items().size() ? ",\n" : "\n";
      }
      out += std::string(static_cast<size_t>(indent), ' ') + "]";
      break;
    case JsonValue::Kind::object:
      if (v.members().empty()) {
        out += "{}";
        break;
      }
      out += "{\n";
      for (size_t i = 0; i < v.members().size(); ++i) {
        out += pad;
        write_string(out, v.members()[i].first);
        out += ": ";
        write_value(out, v.members()[i].second, indent + 2);
        out += i + 1 < v.members().size() ? ",\n" : "\n";
      }
      out += std::string(static_cast<size_t>(indent), ' ') + "}";
      break;
  }
}

}  // namespace

// Each factory sets only its kind and its own field; the others keep their defaults.
JsonValue JsonValue::make_bool(bool b) {
  JsonValue v;
  v.kind_ = Kind::boolean;
  v.boolean_ = b;
  return v;
}

JsonValue JsonValue::make_number(double n) {
  JsonValue v;
  v.kind_ = Kind::number;
  v.number_ = n;
  return v;
}

JsonValue JsonValue::make_string(std::string s) {
  JsonValue v;
  v.kind_ = Kind::string;
  v.string_ = std::move(s);
  return v;
}

JsonValue JsonValue::make_array() {
  JsonValue v;
  v.kind_ = Kind::array;
  return v;
}

JsonValue JsonValue::make_object() {
  JsonValue v;
  v.kind_ = Kind::object;
  return v;
}

// A linear search that returns the first member with that name. A non-object has no members, so it
// gives null.
const JsonValue* JsonValue::find(std::string_view key) const {
  for (const auto& [name, value] : members_) {
    if (name == key) return &value;
  }
  return nullptr;
}

bool parse_json(std::string_view text, JsonValue& result, JsonParseError& error) {
  Parser parser(text);
  return parser.document(result, error);
}

// The final newline is added only here, after the outermost value.
std::string write_json(const JsonValue& value) {
  std::string out;
  write_value(out, value, 0);
  out.push_back('\n');
  return out;
}

}  // namespace qor::data
