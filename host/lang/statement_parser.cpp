// Implements the table-driven LL(1) parser of one statement (see statement_parser.h).
#include "host/lang/statement_parser.h"

#include <string>
#include <string_view>
#include <vector>

#include "host/lang/error_repair.h"
#include "host/lang/syntax_error_text.h"
#include "host/lang/token_stream.h"

namespace qor::lang {
namespace {

// Guards against damaged tables only; a real statement stays far below both.
constexpr long kMaxSteps = 1000000;
constexpr size_t kMaxStackDepth = 4096;
// After an error, the real tokens to accept before the next error is a new mistake: the token
// the repair kept and the one after it.
constexpr int kQuietTokens = 2;

const char* action_name(int kind) {
  switch (kind) {
    case GRAMMAR_ACTION_BEGIN_PROC: return "BEGIN_PROC";
    case GRAMMAR_ACTION_BEGIN_SHARED: return "BEGIN_SHARED";
    case GRAMMAR_ACTION_BEGIN_NODE: return "BEGIN_NODE";
    case GRAMMAR_ACTION_END: return "END";
    case GRAMMAR_ACTION_SET_BIT: return "SET_BIT";
    case GRAMMAR_ACTION_STORE_VALUE: return "STORE_VALUE";
    case GRAMMAR_ACTION_VARIABLES: return "VARIABLES";
    case GRAMMAR_ACTION_VARIABLE_NAME: return "VARIABLE_NAME";
    case GRAMMAR_ACTION_VARIABLE_FORM: return "VARIABLE_FORM";
    case GRAMMAR_ACTION_DATASET_NAME: return "DATASET_NAME";
    case GRAMMAR_ACTION_NAME_VALUE: return "NAME_VALUE";
    case GRAMMAR_ACTION_DATASET: return "DATASET";
    case GRAMMAR_ACTION_DEFAULT_DATASET: return "DEFAULT_DATASET";
    case GRAMMAR_ACTION_TEXT_END: return "TEXT_END";
    case GRAMMAR_ACTION_TEXT_BEGIN: return "TEXT_BEGIN";
    case GRAMMAR_ACTION_LEXER_MODE: return "LEXER_MODE";
    case GRAMMAR_ACTION_VARIABLES_FROM: return "VARIABLES_FROM";
    case GRAMMAR_ACTION_DATASET_OPTIONS: return "DATASET_OPTIONS";
    case GRAMMAR_ACTION_LITERAL_CALLBACK: return "LITERAL_CALLBACK";
    default: return "UNKNOWN";
  }
}

// The text in double quotes, built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) about
// a literal put before a temporary string.
std::string quoted(std::string_view text) {
  std::string out(1, '"');
  out += text;
  out += '"';
  return out;
}

// The error's text ended by what becomes of the statement: repaired, or given up from here.
std::string with_outcome(const std::string& message, bool repaired) {
  const bool question = !message.empty() && message.back() == '?';
  if (repaired) return question ? message : message + ".";
  return message + (question ? " The rest of the statement is ignored." : "; the rest of the statement is ignored.");
}

LexerMode mode_of(int parameter) {
  switch (parameter) {
    case GRAMMAR_LEXER_DATASET_NAME: return LexerMode::data_set_name;
    case GRAMMAR_LEXER_DATASET_OPTIONS: return LexerMode::data_set_options;
    default: return LexerMode::normal;
  }
}

class Parser {
 public:
  Parser(ParserState& state, std::string_view text, size_t start, ParseDiagnostics& diagnostics, ParseActions& actions,
         int trace)
      : tables_(*state.tables),
        repair_(*state.repair),
        tokens_(tables_, text, start, diagnostics),
        diagnostics_(diagnostics),
        actions_(actions),
        trace_(trace) {}

  void run();

 private:
  bool step();
  void run_action(int action);
  void predict(int symbol, int rule);
  void accept();
  bool recover();
  bool repair(RepairPlan& plan);
  std::string describe(int terminal) const;
  size_t here() const;

  const GrammarTables& tables_;
  RepairCosts& repair_;
  TokenStream tokens_;
  ParseDiagnostics& diagnostics_;
  ParseActions& actions_;
  int trace_;
  std::vector<int> stack_;                  // items, top last
  bool repaired_without_progress_ = false;  // a repair deleted nothing and no real token
                                            // was consumed since
  int quiet_tokens_ = 0;                    // real tokens still to accept before another error is reported
};

void Parser::run() {
  stack_.push_back(tables_.start_symbol());
  long steps = 0;
  while (!stack_.empty() && !diagnostics_.exhausted()) {
    if (++steps > kMaxSteps || stack_.size() > kMaxStackDepth) {
      diagnostics_.blocking_error(here(),
                                  "the statement is too complex to parse; the rest of "
                                  "it is ignored.");
      return;
    }
    if (!step()) return;
  }
}

// One move of the parser; false when the statement is given up.
bool Parser::step() {
  int item = stack_.back();
  if (item < 0) {
    stack_.pop_back();
    run_action(-item);
    return true;
  }
  const Token& token = tokens_.peek();
  if (tables_.is_terminal(item)) {
    if (token.terminal != item) return recover();
    stack_.pop_back();
    accept();
    return true;
  }
  int rule = tables_.predict(item - tables_.first_nonterminal(), token.terminal);
  if (rule < 0) return recover();
  predict(item, rule);
  return true;
}

void Parser::run_action(int action) {
  if (action > tables_.action_count()) return;
  int kind = tables_.action_kind(action);
  std::span<const int16_t> params = tables_.action_params(action);
  if (kind == GRAMMAR_ACTION_LEXER_MODE) {
    tokens_.set_mode(mode_of(params.empty() ? 0 : params[0]));
  } else if (diagnostics_.blocked()) {
    return;
  }
  if (trace_ & kTraceSemantics) {
    std::string text = std::string("action ") + std::to_string(action) + " " + action_name(kind) + " (";
    for (size_t i = 0; i < params.size(); ++i) text += (i ? ", " : "") + std::to_string(params[i]);
    diagnostics_.trace("SEM", here(), text + ")");
  }
  if (kind != GRAMMAR_ACTION_LEXER_MODE) actions_.action(kind, params, tokens_.last_real());
}

void Parser::predict(int symbol, int rule) {
  if (trace_ & kTraceSyntax) {
    const Token& token = tokens_.peek();
    diagnostics_.trace("SYN", token.position,
                       "nonterminal " + std::to_string(symbol) + " predicts rule " + std::to_string(rule) + " on " +
                           describe(token.terminal));
  }
  stack_.pop_back();
  for (int16_t item : tables_.rule_items(rule)) stack_.push_back(item);  // last item first
}

void Parser::accept() {
  if (trace_ & kTraceSyntax) {
    const Token& token = tokens_.peek();
    std::string text = "token ";
    text += describe(token.terminal);
    if (token.source.empty()) {
      text += " (inserted)";
    } else {
      text += ' ';
      text += found_text(tables_, token);
    }
    diagnostics_.trace("SYN", token.position, text);
  }
  if (!tokens_.consume()) return;
  repaired_without_progress_ = false;
  if (quiet_tokens_ > 0) --quiet_tokens_;
  if (!diagnostics_.blocked()) actions_.token(*tokens_.last_real());
}

// Reports the error and repairs it. An error before the parse has accepted the token the last
// repair kept and one more is the same mistake seen again: a misspelled option is repaired into
// a name that some option takes, and its "=" then fails too. It is repaired without a report.
bool Parser::recover() {
  // An inserted token that does not fit means the repair went wrong: forget the rest of it.
  tokens_.drop_inserted();
  const Token& token = tokens_.peek_real(0);
  size_t at = token.position;
  std::string message = syntax_error_text(tables_, token, expected_terminals(tables_, stack_));
  RepairPlan plan;
  bool repaired = repair(plan);
  if (quiet_tokens_ == 0) diagnostics_.blocking_error(at, with_outcome(message, repaired));
  quiet_tokens_ = kQuietTokens;
  if (!repaired) return false;
  for (size_t i = 0; i < plan.deletions; ++i) {
    if (trace_ & kTraceSyntax)
      diagnostics_.trace("SYN", tokens_.peek_real(0).position, "deleted " + found_text(tables_, tokens_.peek_real(0)));
    tokens_.consume();
  }
  tokens_.insert(plan.insertions);
  repaired_without_progress_ = plan.deletions == 0;
  return true;
}

// Plans the repair. Right after a repair that deleted nothing and let no real token through,
// only deleting the next token is allowed, so that every second repair at the latest makes
// progress.
bool Parser::repair(RepairPlan& plan) {
  if (repaired_without_progress_) {
    if (tokens_.peek_real(0).terminal == tables_.end_marker()) return false;
    plan = RepairPlan{1, {}, 0};
    return true;
  }
  auto ahead = [this](size_t k) { return tokens_.peek_real(k).terminal; };
  return repair_.plan(stack_, ahead, plan);
}

std::string Parser::describe(int terminal) const {
  if (!tables_.is_terminal(terminal)) return "?";
  std::string_view text = tables_.text(terminal);
  if (terminal <= GRAMMAR_TOKEN_CLASS_COUNT || terminal == tables_.end_marker()) return std::string(text);
  return quoted(text);
}

size_t Parser::here() const {
  const Token* last = tokens_.last_real();
  return last == nullptr ? 0 : last->end;
}

}  // namespace

void parse_statement(ParserState& state, std::string_view text, size_t start, ParseDiagnostics& diagnostics,
                     ParseActions& actions, int trace) {
  Parser parser(state, text, start, diagnostics, actions, trace);
  parser.run();
}

}  // namespace qor::lang
