// Implements the wording of a syntax error for the person who wrote the statement: what was
// found, and what would have been accepted there, in the words of the language rather than the
// names of the grammar's token classes.
//
// The token classes read as phrases ("a number", "a quoted string", "a date such as
// '01MAR2027'd"); a whole and a decimal number are one phrase, and so are the date, time and
// datetime literals when a date is among them. Keywords and punctuation are shown in double
// quotes; the list is complete, never cut, but where a name is expected "a name" stands for the
// keywords, which are all written as names. When a name was found where keywords were expected
// and one of them is spelled almost like it, the message names that keyword instead of the
// list. Keywords that end in "$" are internal and never shown.
//
// Invariants: (1) no text this file builds contains a token-class name (ENDJB, NAMEX, INT, ...)
// or the end marker; (2) every phrase of the expected list stands for at least one terminal
// of `expected`.
#pragma once

#include <string>
#include <vector>

#include "host/lang/grammar_tables.h"
#include "host/lang/statement_lexer.h"

namespace qor::lang {

// The token as the message shows it: its characters in double quotes (long ones shortened), or
// "the end of the statement".
std::string found_text(const GrammarTables& tables, const Token& token);

// "found X; expected Y" for the error at `found`, where the parser would have accepted the
// terminals `expected` (in terminal order, from expected_terminals).
std::string syntax_error_text(const GrammarTables& tables, const Token& found, const std::vector<int>& expected);

// The keyword among `expected` spelled most like `word` (letters compared without regard to
// case), or 0 when none is close: at most one slip (a letter left out, added, changed or two
// swapped) in a word of up to five letters, at most two in a longer one.
int closest_keyword(const GrammarTables& tables, std::string_view word, const std::vector<int>& expected);

}  // namespace qor::lang
