// Implements the token stream of one statement (see token_stream.h).
#include "host/lang/token_stream.h"

namespace qor::lang {

TokenStream::TokenStream(const GrammarTables& tables, std::string_view text, size_t start,
                         ParseDiagnostics& diagnostics)
    : tables_(tables), text_(text), start_(start), diagnostics_(diagnostics) {}

// Makes tape_[index] a token read in the current mode (or the end marker, invariant 3).
void TokenStream::read_at(size_t index) {
  // When the token already at `index` was read in another mode than the current one, it and every
  // token after it are dropped, so the loop below reads them again from that token's start in the
  // current mode.
  if (index < tape_.size() && tape_[index].mode != mode_) tape_.resize(index);
  while (tape_.size() <= index) {
    // Once the end marker is on the tape nothing more is read, so the tape may stay shorter than
    // `index + 1`; callers check the size rather than assume the entry exists.
    if (!tape_.empty() && tape_.back().token.terminal == tables_.end_marker()) return;
    const Token* before = tape_.empty() ? nullptr : &tape_.back().token;
    size_t from = before == nullptr ? start_ : before->end;
    // The lexer is told whether the previous token was an equals sign or ENDJB, so the first token
    // of the statement is read with neither.
    bool after_equals = before != nullptr && before->terminal == GRAMMAR_PUNCT_EQUALS;
    bool ended = before != nullptr && before->terminal == GRAMMAR_TOKEN_ENDJB;
    Token token = lex_token(tables_, text_, from, mode_, after_equals, ended);
    // A skipped token is reported and lexing resumes at its end, so it never reaches the tape.
    while (token.skip) {
      diagnostics_.lexical_error(token.position, token.error);
      token = lex_token(tables_, text_, token.end, mode_, after_equals, ended);
    }
    // A token with an error that is not marked skip is reported but still kept as a real token.
    if (!token.error.empty()) diagnostics_.lexical_error(token.position, token.error);
    tape_.push_back(Entry{std::move(token), mode_});
  }
}

const Token& TokenStream::peek_real(size_t k) {
  for (size_t i = next_; i <= next_ + k; ++i) {
    read_at(i);
    if (i >= tape_.size()) break;
  }
  // When the end marker comes before the k-th token, the last entry is returned; e.g. next_ 3, a
  // tape of 5 ending in the end marker and k 4 give min(7, 4) = 4.
  size_t index = std::min(next_ + k, tape_.size() - 1);
  return tape_[index].token;
}

const Token& TokenStream::peek() {
  if (!inserted_.empty()) return inserted_.front();
  return peek_real(0);
}

bool TokenStream::consume() {
  // Inserted tokens are consumed first and report false, so real_consumed() counts only tokens of
  // the text.
  if (!inserted_.empty()) {
    inserted_.pop_front();
    return false;
  }
  read_at(next_);
  // Past the end marker nothing is left to consume; peek_real keeps giving the end marker.
  if (next_ < tape_.size()) ++next_;
  return true;
}

void TokenStream::insert(const std::vector<int>& terminals) {
  std::deque<Token> tokens;
  // Inserted tokens have no width and stand at the next real token's position, or at the end of
  // the text when that token has not been read yet.
  size_t at = next_ < tape_.size() ? tape_[next_].token.position : text_.size();
  for (int terminal : terminals) {
    Token token;
    token.terminal = terminal;
    token.token_class = terminal;
    token.begin = token.end = token.position = at;
    tokens.push_back(std::move(token));
  }
  // New insertions go in front of any inserted tokens still waiting.
  inserted_.insert(inserted_.begin(), tokens.begin(), tokens.end());
}

}  // namespace qor::lang
