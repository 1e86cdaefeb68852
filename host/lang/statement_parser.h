// Implements the table-driven LL(1) parser of one statement.
//
// The parser keeps a stack of grammar items (symbols, and actions as negative numbers) that
// starts with the start symbol. On top:
//   an action     is popped and run: LEXER_MODE by the parser itself (it shapes the tokens, so
//                 it runs even after an error), every other kind through `ParseActions`
//                 unless the diagnostics are blocked (no semantic action after the first error);
//   a terminal    must equal the next token's terminal, which is then consumed;
//   a nonterminal is replaced by the items of the rule the prediction table gives for it and the
//                 next token (rows overlap: the rule must have the nonterminal on its left).
// A mismatch is a syntax error: one ERROR line with the line, the column, what was found and
// what would have been accepted (syntax_error_text.h), then the least-cost repair
// (error_repair.h). When no repair within the cost limit exists, the rest of the statement is
// given up. Errors met before the parse has gone two real tokens past a repair are the same
// mistake seen from further on: they are repaired without an ERROR line of their own.
//
// Termination: every repair deletes a token or inserts a string after which the next real token
// is consumed; a repair that follows another without any real token consumed in between must
// delete one. Since the tokens of a statement are finite, so are the repairs. The step and stack
// limits below only guard against damaged tables.
//
// Traces (`trace` bits): 2 (SYN) logs each token consumed and each prediction, 1 (SEM) each
// action run; both as NOTE lines.
#pragma once

#include <span>
#include <string_view>

#include "host/lang/parse_diagnostics.h"
#include "host/lang/parser_state.h"
#include "host/lang/statement_lexer.h"

namespace qor::lang {

constexpr int kTraceSemantics = 1;
constexpr int kTraceSyntax = 2;

// The semantic side of a parse.
class ParseActions {
 public:
  virtual ~ParseActions() = default;
  // Action `kind` (GRAMMAR_ACTION_*, never LEXER_MODE) with its parameters. `last` is the real
  // token consumed last (null before the first).
  virtual void action(int kind, std::span<const int16_t> params, const Token* last) = 0;
  // A real token just consumed (only while the diagnostics are not blocked).
  virtual void token(const Token& token) = 0;
};

// Parses `text` from offset `start` (the statement's text without its semicolon) as one
// statement: the grammar's start symbol, which ends with ENDJB and the end marker. Errors go to
// `diagnostics`, which must already be on this statement.
void parse_statement(ParserState& state, std::string_view text, size_t start, ParseDiagnostics& diagnostics,
                     ParseActions& actions, int trace);

}  // namespace qor::lang
