// Splits program text into statements (see program_text.h).
#include "host/lang/program_text.h"

#include <cctype>

#include "host/util/ascii_case.h"

namespace qor::lang {
namespace {

// Walks the program one character at a time and keeps the line and column.
struct Cursor {
  std::string_view text;
  size_t pos = 0;
  int line = 1;
  int column = 1;

  bool done() const { return pos >= text.size(); }
  // Reading past the end yields '\0', so a two-character lookahead such as peek(1) on the last
  // character stays in bounds.
  char peek(size_t ahead = 0) const { return pos + ahead < text.size() ? text[pos + ahead] : '\0'; }
  char take() {
    char c = text[pos++];
    if (c == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
    return c;
  }
};

bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

SplitResult split_statements(std::string_view program) {
  SplitResult result;
  Cursor cur{program};
  std::string text;
  int start_line = 0, start_column = 0;
  bool in_star_comment = false;

  auto begin_if_needed = [&](char c) {
    // A statement starts at its first character that is neither blank nor ';'. When that character
    // is '*', the whole statement is a comment up to its semicolon.
    if (text.empty() && start_line == 0 && !is_blank(c) && c != ';') {
      start_line = cur.line;
      start_column = cur.column;
      in_star_comment = (c == '*');
    }
  };

  while (!cur.done()) {
    char c = cur.peek();
    if (c == '/' && cur.peek(1) == '*') {
      int line = cur.line;
      cur.take();
      cur.take();
      while (!cur.done() && !(cur.peek() == '*' && cur.peek(1) == '/')) cur.take();
      // An unclosed comment ends the split at once and reports the line where the comment opened.
      // Statements collected before it stay in the result.
      if (cur.done()) {
        result.error = "A comment that begins here is never closed.";
        result.error_line = line;
        return result;
      }
      cur.take();
      cur.take();
      if (!text.empty()) text += ' ';
      continue;
    }
    begin_if_needed(c);
    // Inside a star comment a quote is an ordinary character, so an apostrophe there never raises
    // the unclosed-quote error.
    if ((c == '\'' || c == '"') && !in_star_comment) {
      int line = cur.line;
      text += cur.take();
      for (;;) {
        if (cur.done()) {
          result.error = "A quoted string that begins here is never closed.";
          result.error_line = line;
          return result;
        }
        char q = cur.take();
        text += q;
        if (q == c) {
          // In a doubled quote both characters stay in the text: 'it''s' is kept exactly as
          // written, and its contents are read later.
          if (cur.peek() == c) {
            text += cur.take();
            continue;
          }
          break;
        }
      }
      continue;
    }
    cur.take();
    if (c == ';') {
      // A semicolon with no statement begun, as in ";;", adds nothing.
      if (!in_star_comment && start_line != 0) result.statements.push_back({text, start_line, start_column});
      text.clear();
      start_line = 0;
      in_star_comment = false;
      continue;
    }
    if (start_line != 0) text += c;
  }
  for (char c : text)
    if (!is_blank(c)) result.trailing_text = !in_star_comment;
  if (result.trailing_text) result.statements.push_back({text, start_line, start_column});
  return result;
}

std::string first_word(std::string_view statement, std::string_view* rest) {
  size_t i = 0;
  while (i < statement.size() && is_blank(statement[i])) ++i;
  size_t start = i;
  // A '%' counts only as a word's first character, so "%let x" gives "%LET". A statement that
  // starts with other punctuation gives an empty word.
  if (i < statement.size() && statement[i] == '%') ++i;
  while (i < statement.size() && (std::isalnum(static_cast<unsigned char>(statement[i])) || statement[i] == '_')) ++i;
  std::string word = util::upper_ascii(statement.substr(start, i - start));
  if (rest != nullptr) *rest = statement.substr(i);
  return word;
}

}  // namespace qor::lang
