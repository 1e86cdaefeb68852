// Implements the statement lexer (see statement_lexer.h).
#include "host/lang/statement_lexer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "host/data/missing_value.h"
#include "host/data/utf8.h"
#include "host/formats/date_literal.h"

namespace qor::lang {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_start(char c) { return is_letter(c) || c == '_'; }
bool is_name_char(char c) { return is_name_start(c) || is_digit(c); }

// Reads the token's characters; `text` and `at` stay in bounds through every helper.
struct Scanner {
  std::string_view text;
  size_t at;

  char peek(size_t ahead = 0) const { return at + ahead < text.size() ? text[at + ahead] : '\0'; }
  bool more(size_t ahead = 0) const { return at + ahead < text.size(); }
  void skip_name_chars() {
    while (more() && is_name_char(text[at])) ++at;
  }
  void skip_digits() {
    while (more() && is_digit(text[at])) ++at;
  }
};

Token make_token(std::string_view text, size_t begin, size_t end, int terminal) {
  Token token;
  token.terminal = terminal;
  token.token_class = terminal;
  token.begin = begin;
  token.position = begin;
  token.end = end;
  token.source = text.substr(begin, end - begin);
  token.text = std::string(token.source);
  return token;
}

Token end_token(const GrammarTables& tables, std::string_view text, bool ended) {
  return make_token(text, text.size(), text.size(), ended ? tables.end_marker() : GRAMMAR_TOKEN_ENDJB);
}

// The first character of `bytes` when they begin with one in UTF-8, and its code point.
bool first_utf8_character(std::string_view bytes, std::string_view& character, uint32_t& code_point) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || bytes.size() < length || !data::valid_utf8(bytes.substr(0, length))) return false;
  code_point = lead & (0x7Fu >> length);
  for (size_t i = 1; i < length; ++i) code_point = (code_point << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3Fu);
  character = bytes.substr(0, length);
  return true;
}

}  // namespace

Token invalid_character(std::string_view text, size_t begin) {
  size_t end = begin + 1;
  while (end < text.size() && static_cast<unsigned char>(text[begin]) >= 0x80 &&
         static_cast<unsigned char>(text[end]) >= 0x80)
    ++end;
  Token token = make_token(text, begin, end, 0);
  token.skip = true;
  unsigned char c = static_cast<unsigned char>(text[begin]);
  std::string_view character;
  uint32_t code_point = 0;
  if (c >= 0x21 && c < 0x7F) {
    token.error = std::string("The character \"") + static_cast<char>(c) + "\" is not valid here.";
  } else if (first_utf8_character(token.source, character, code_point)) {
    // a letter of another script typed into a name, say: shown as the planner typed it
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(code_point));
    token.error = "The character \"" + std::string(character) + "\" (" + code +
                  ") is not valid here: outside quotes, a program is written in ASCII.";
  } else {
    char code[8];
    std::snprintf(code, sizeof code, "%02X", c);
    token.error = std::string("The byte 0x") + code + " is not valid here.";
  }
  return token;
}

namespace {

void check_name_length(Token& token, std::string_view name) {
  if (name.size() > kMaxNameLength)
    token.error =
        "The name " + std::string(name) + " is longer than " + std::to_string(kMaxNameLength) + " characters.";
}

// name, name$, lib.member or a format name such as DATE9. or BEST12.2
Token lex_word(const GrammarTables& tables, Scanner& s, LexerMode mode) {
  size_t begin = s.at;
  s.skip_name_chars();
  bool dollar = s.peek() == '$';
  if (dollar) ++s.at;
  size_t word_end = s.at;
  if (s.peek() == '.' && is_name_start(s.peek(1))) {
    ++s.at;
    size_t member = s.at;
    s.skip_name_chars();
    Token token = make_token(s.text, begin, s.at, GRAMMAR_TOKEN_COMPOUND);
    check_name_length(token, s.text.substr(begin, word_end - begin));
    if (token.error.empty()) check_name_length(token, s.text.substr(member, s.at - member));
    return token;
  }
  if (s.peek() == '.') {
    ++s.at;
    s.skip_digits();
    return make_token(s.text, begin, s.at, GRAMMAR_TOKEN_FMT);
  }
  Token token = make_token(s.text, begin, word_end, GRAMMAR_TOKEN_NAMEX);
  check_name_length(token, dollar ? token.text.substr(0, token.text.size() - 1) : token.text);
  if (mode != LexerMode::normal) return token;
  std::string upper = upper_ascii(token.text);
  int keyword = tables.keyword(upper);
  if (keyword == 0 && !dollar) keyword = tables.keyword(upper + "$");
  if (keyword != 0) token.terminal = keyword;
  return token;
}

// $CHAR10. and $10. : character format names.
Token lex_character_format(Scanner& s) {
  size_t begin = s.at++;
  s.skip_name_chars();
  if (s.peek() != '.' || s.at == begin + 1) return invalid_character(s.text, begin);
  ++s.at;
  s.skip_digits();
  return make_token(s.text, begin, s.at, GRAMMAR_TOKEN_FMT);
}

// The end of a time of day written after a date without quotes (01MAR2027:08:30 or
// 01MAR2027:08:30:15): the offset after its last digit, or `at` when none follows.
size_t unquoted_time_end(std::string_view text, size_t at) {
  size_t end = at;
  for (int part = 0; part < 3 && end + 1 < text.size() && text[end] == ':' && is_digit(text[end + 1]); ++part) {
    ++end;
    while (end < text.size() && is_digit(text[end])) ++end;
  }
  return end;
}

// A literal written without its quotes and suffix, read as the literal it was meant to be, with
// the error that shows how to write it; false when `word` is no such value.
bool unquoted_literal(Token& token, formats::LiteralKind kind) {
  double value = 0;
  if (formats::read_time_literal(token.source, kind, &value) != formats::ReadStatus::kOk) return false;
  const bool date = kind == formats::LiteralKind::kDate;
  token.terminal = token.token_class = date ? GRAMMAR_TOKEN_DATE : GRAMMAR_TOKEN_DATETIME;
  token.value = value;
  token.error = std::string("The ") + (date ? "date " : "datetime ") + token.text + " is written as a " +
                (date ? "date" : "datetime") + " literal, in quotes and followed by " + (date ? "d" : "dt") + ": '" +
                token.text + (date ? "'d." : "'dt.");
  return true;
}

// A word of digits and letters: 12abc is neither a number nor a name, and the whole word is
// dropped with one message. A date written without its quotes and its d (01MAR2027, or with a
// time of day 01MAR2027:08:30) is read as the literal it was meant to be, with a message that
// shows how to write it: the statement is in error, but the value stands where a date is
// expected and gives no second error.
Token number_and_letters(std::string_view text, size_t begin, size_t end) {
  const size_t time_end = unquoted_time_end(text, end);
  if (time_end > end) {
    Token token = make_token(text, begin, time_end, 0);
    if (unquoted_literal(token, formats::LiteralKind::kDatetime)) return token;
  }
  Token token = make_token(text, begin, end, 0);
  if (unquoted_literal(token, formats::LiteralKind::kDate)) return token;
  token.skip = true;
  token.error = "The text " + token.text + " is neither a number nor a name.";
  return token;
}

bool starts_number(const Scanner& s, bool after_equals) {
  size_t i = 0;
  if (after_equals && (s.peek() == '-' || s.peek() == '+')) i = 1;
  return is_digit(s.peek(i)) || (s.peek(i) == '.' && is_digit(s.peek(i + 1)));
}

Token lex_number(Scanner& s) {
  size_t begin = s.at;
  if (s.peek() == '-' || s.peek() == '+') ++s.at;
  s.skip_digits();
  bool integer = true;
  if (s.peek() == '.') {
    integer = false;
    ++s.at;
    s.skip_digits();
  }
  if ((s.peek() == 'e' || s.peek() == 'E') &&
      (is_digit(s.peek(1)) || ((s.peek(1) == '-' || s.peek(1) == '+') && is_digit(s.peek(2))))) {
    integer = false;
    s.at += 2;
    s.skip_digits();
  }
  if (is_name_char(s.peek())) {
    s.skip_name_chars();
    return number_and_letters(s.text, begin, s.at);
  }
  Token token = make_token(s.text, begin, s.at, integer ? GRAMMAR_TOKEN_INT : GRAMMAR_TOKEN_NBR);
  std::string_view digits = token.source;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), token.value);
  if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(token.value)) {
    token.value = data::missing_value();
    token.error = "The number " + token.text + " is out of range.";
  }
  return token;
}

// "." alone, or .A to .Z and ._ : missing values.
Token lex_missing(Scanner& s) {
  size_t begin = s.at++;
  char code = '.';
  if (is_name_start(s.peek()) && !is_name_char(s.peek(1))) {
    char c = s.peek();
    code = c == '_' ? '_' : static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
    ++s.at;
  } else if (is_name_start(s.peek())) {
    s.skip_name_chars();
    Token token = make_token(s.text, begin, s.at, 0);
    token.skip = true;
    token.error = "The text " + token.text + " is not a missing value.";
    return token;
  }
  Token token = make_token(s.text, begin, s.at, GRAMMAR_TOKEN_MISSING);
  token.value = data::missing_value(code);
  return token;
}

// A quoted string and the literal suffix after it, if any.
Token lex_quoted(Scanner& s) {
  size_t begin = s.at;
  char quote = s.text[s.at++];
  std::string contents;
  bool closed = false;
  while (s.more()) {
    char c = s.text[s.at++];
    if (c != quote) {
      contents += c;
    } else if (s.peek() == quote) {
      contents += quote;
      ++s.at;
    } else {
      closed = true;
      break;
    }
  }
  size_t suffix_begin = s.at;
  while (s.more() && is_letter(s.peek())) ++s.at;
  std::string_view suffix = s.text.substr(suffix_begin, s.at - suffix_begin);
  formats::LiteralKind kind{};
  int terminal = GRAMMAR_TOKEN_QS;
  if (suffix == "n" || suffix == "N") {
    terminal = GRAMMAR_TOKEN_VLITERAL;
  } else if (formats::literal_kind_of_suffix(suffix, &kind)) {
    terminal = kind == formats::LiteralKind::kDate   ? GRAMMAR_TOKEN_DATE
               : kind == formats::LiteralKind::kTime ? GRAMMAR_TOKEN_TIME
                                                     : GRAMMAR_TOKEN_DATETIME;
  } else if (!suffix.empty()) {
    Token token = make_token(s.text, begin, s.at, 0);
    token.skip = true;
    token.error = "The suffix " + std::string(suffix) +
                  " after a quoted string is not one of "
                  "d, t, dt or n.";
    return token;
  }
  Token token = make_token(s.text, begin, s.at, terminal);
  token.text = contents;
  if (!closed) {
    token.error = "A quoted string is not closed.";
  } else if (terminal == GRAMMAR_TOKEN_VLITERAL) {
    check_name_length(token, contents);
  } else if (terminal != GRAMMAR_TOKEN_QS &&
             formats::read_time_literal(contents, kind, &token.value) != formats::ReadStatus::kOk) {
    token.value = data::missing_value();
    token.error = "The literal " + std::string(token.source) + " is not a valid " +
                  (terminal == GRAMMAR_TOKEN_DATE   ? "date"
                   : terminal == GRAMMAR_TOKEN_TIME ? "time"
                                                    : "datetime") +
                  ".";
  }
  return token;
}

int punctuation(char c) {
  switch (c) {
    case '(': return GRAMMAR_PUNCT_LPAREN;
    case ')': return GRAMMAR_PUNCT_RPAREN;
    case '-': return GRAMMAR_PUNCT_MINUS;
    case '/': return GRAMMAR_PUNCT_SLASH;
    case ':': return GRAMMAR_PUNCT_COLON;
    case '=': return GRAMMAR_PUNCT_EQUALS;
    default: return 0;
  }
}

// The data-set options mode: everything up to the ")" that closes the options.
Token lex_data_set_options(const GrammarTables& tables, std::string_view text, size_t from, bool ended) {
  int depth = 0;
  size_t at = from;
  while (at < text.size()) {
    char c = text[at];
    if (c == '\'' || c == '"') {
      ++at;
      while (at < text.size() && text[at] != c) ++at;  // a doubled quote reads as two strings
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && depth-- == 0) {
      break;
    }
    if (at < text.size()) ++at;
  }
  Token token = at < text.size() ? make_token(text, at, at + 1, GRAMMAR_PUNCT_RPAREN) : end_token(tables, text, ended);
  token.begin = from;
  token.text = std::string(text.substr(from, at - from));
  size_t first = token.text.find_first_not_of(" \t\r\n\f\v");
  size_t last = token.text.find_last_not_of(" \t\r\n\f\v");
  token.text = first == std::string::npos ? "" : token.text.substr(first, last - first + 1);
  return token;
}

}  // namespace

Token lex_token(const GrammarTables& tables, std::string_view text, size_t from, LexerMode mode, bool after_equals,
                bool ended) {
  if (mode == LexerMode::data_set_options)
    return lex_data_set_options(tables, text, std::min(from, text.size()), ended);
  Scanner s{text, from};
  while (s.more() && is_space(s.peek())) ++s.at;
  if (!s.more()) return end_token(tables, text, ended);
  char c = s.peek();
  if (is_name_start(c)) return lex_word(tables, s, mode);
  if (starts_number(s, after_equals)) return lex_number(s);
  if (c == '.') return lex_missing(s);
  if (c == '\'' || c == '"') return lex_quoted(s);
  if (c == '$') return lex_character_format(s);
  if (int p = punctuation(c)) return make_token(text, s.at, s.at + 1, p);
  return invalid_character(text, s.at);
}

}  // namespace qor::lang
