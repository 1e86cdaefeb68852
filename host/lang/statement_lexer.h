// Implements the statement lexer: reads one token of a statement's text at a given offset.
//
// A statement's text has no semicolon; after its last token the lexer gives ENDJB once, then
// the end marker "$$$" for ever. Tokens of the normal mode:
//   names          letters, digits and "_", not starting with a digit, optionally ended by "$";
//                  a name is a keyword when its upper-cased bytes are a keyword's text, or when
//                  they are a keyword's text less its final "$" (NACTID= is NACTID$=). Only the
//                  keyword terminals are searched, never the token-class names.
//   name literals  'x y'n                           VLITERAL
//   strings        'text' or "text", a doubled quote standing for itself    QS
//   numbers        123 (INT), 1.5 .5 1e3 (NBR); right after "=" a leading "-" or "+" belongs
//                  to the number, since the grammars have no unary minus
//   date literals  '01JAN2027'd  '08:30't  '01JAN2027:08:30'dt   DATE, TIME, DATETIME
//   missing        .  and the special missing values .A to .Z and ._   MISSING
//   compound names lib.member                        COMPOUND
//   format names   DATE9.  $CHAR10.  BEST12.2        FMT
//   punctuation    ( ) - / : =
// In the data-set name mode a name is never a keyword (data=out names a data set OUT). In the
// data-set options mode the lexer reads everything up to the ")" that closes the options
// (quotes and nested parentheses respected) and returns that ")" with the options as its text.
//
// Invariants: (1) a token always advances (end > from) except ENDJB and "$$$" at the end of the
// text; (2) the lexer never reads outside `text`; (3) a token with `skip` set is not a token of
// the grammar (an invalid character or word): its `error` says why and the caller drops it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/lang/grammar_tables.h"
#include "host/util/ascii_case.h"

namespace qor::lang {

enum class LexerMode { normal, data_set_name, data_set_options };

// Longest name the language accepts (variable and data-set names).
constexpr size_t kMaxNameLength = 32;

struct Token {
  int terminal = 0;         // terminal number: a keyword's own number for a keyword
  int token_class = 0;      // GRAMMAR_TOKEN_* or punctuation; NAMEX for a keyword
  std::string text;         // name as written, string contents, or data-set options text
  double value = 0;         // numbers and date, time and datetime literals; MISSING's value
  std::string_view source;  // the token's characters as written in the statement
  size_t begin = 0;         // offset where the token starts (in the options mode: where they start)
  size_t end = 0;           // offset just after the token
  size_t position = 0;      // offset that messages point at
  std::string error;        // a lexical error, empty when none
  bool skip = false;        // invariant (3)
};

// Reads the token that starts at or after offset `from` of `text`.
//   after_equals  the previous token was "=" (a sign then belongs to a number)
//   ended         ENDJB was already given (the end of text then gives "$$$")
Token lex_token(const GrammarTables& tables, std::string_view text, size_t from, LexerMode mode, bool after_equals,
                bool ended);

// The character at offset `begin`, which starts no token: a token with `skip` set and the error
// naming it (invariant 3). A run of non-ASCII bytes is one such character (a UTF-8 sequence).
Token invalid_character(std::string_view text, size_t begin);

// ASCII upper case of a word (host/util/ascii_case.h).
using util::upper_ascii;

}  // namespace qor::lang
