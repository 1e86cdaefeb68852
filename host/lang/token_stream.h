// Implements the token stream of one statement: the lexer's tokens read lazily in the current
// lexer mode, with room to look ahead (for error repair) and to insert tokens (the repair's
// insertions) in front of the next real one.
//
// The parser switches the lexer mode between tokens (LEXER_MODE actions). A token is read only
// when the parser needs it, but error repair may have read ahead; so every token remembers the
// mode it was read in, and a token read in another mode than the current one is read again from
// its start, together with everything after it.
//
// Invariants: (1) tape_[0 .. next_) are the real tokens consumed, in order; (2) every token on
// the tape from next_ on was read in the mode recorded with it; (3) the tape never grows past
// the end marker; (4) tokens the lexer marks `skip` are reported through the diagnostics and
// never reach the tape.
#pragma once

#include <deque>
#include <string_view>
#include <vector>

#include "host/lang/grammar_tables.h"
#include "host/lang/parse_diagnostics.h"
#include "host/lang/statement_lexer.h"

namespace qor::lang {

class TokenStream {
 public:
  // Reads `text` from offset `start`; lexical errors go to `diagnostics`.
  TokenStream(const GrammarTables& tables, std::string_view text, size_t start, ParseDiagnostics& diagnostics);

  void set_mode(LexerMode mode) { mode_ = mode; }

  // The next token: the first inserted one, else the next real one.
  const Token& peek();
  // The k-th real token from the next one on (0 is the next), read in the current mode.
  const Token& peek_real(size_t k);
  // Consumes the token that peek() gives; true when it was a real one.
  bool consume();

  // Puts `terminals` (in order) before the next real token.
  void insert(const std::vector<int>& terminals);
  bool has_inserted() const { return !inserted_.empty(); }
  void drop_inserted() { inserted_.clear(); }

  // The real token consumed last (null before the first).
  const Token* last_real() const { return next_ == 0 ? nullptr : &tape_[next_ - 1].token; }
  size_t real_consumed() const { return next_; }

 private:
  struct Entry {
    Token token;
    LexerMode mode;
  };
  void read_at(size_t index);

  const GrammarTables& tables_;
  std::string_view text_;
  size_t start_;
  ParseDiagnostics& diagnostics_;
  LexerMode mode_ = LexerMode::normal;
  std::vector<Entry> tape_;
  size_t next_ = 0;
  std::deque<Token> inserted_;
};

}  // namespace qor::lang
