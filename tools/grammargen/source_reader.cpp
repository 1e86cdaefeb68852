// Reads a .grammar file into a GrammarSource (see source_reader.h; the format is described at
// the top of grammar/zep.grammar).
//
// The file is read line by line. Outside a rule a line is an include, a cost line, the start of
// an options table, or the start of a rule; a rule runs over as many lines as it needs up to its
// ";"; an options table runs up to a line "end". Invariants: (1) a nonterminal is defined once,
// by a rule or by options tables (which add to it); "replace" redefines an existing one in place;
// (2) includes nest at most kIncludeDepth deep, which also stops an include cycle.
#include "source_reader.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

#include "qor/grammar.h"

#include "option_line.h"

namespace qor::grammargen {
namespace {

// read_include refuses once depth + 1 reaches 8, so a chain can hold files at depths 0 to 7, eight
// files in all.
constexpr int kIncludeDepth = 8;

enum class TokenKind { word, quoted, colon, bar, semicolon, action, any_keyword };

struct Token {
  TokenKind kind;
  std::string text;
  std::vector<std::string> inner;  // words of an action, quoted texts after "except"
  SourceLocation where;
};

// Word characters are anything but whitespace and the delimiters listed, so "width=", "-3" and
// "number-or-missing" are each one word.
bool is_word_char(char c) {
  return !std::isspace(static_cast<unsigned char>(c)) && std::string("\"{}<>:|;#").find(c) == std::string::npos;
}

// at points at the opening quote and is left just past the closing one; there is no escape, so
// quoted text cannot hold a quote or run across lines.
std::string read_quoted(const std::string& line, size_t& at, const SourceLocation& where) {
  size_t close = line.find('"', at + 1);
  if (close == std::string::npos) throw GrammarError(where, "unterminated quoted text");
  std::string text = line.substr(at + 1, close - at - 1);
  if (text.empty()) throw GrammarError(where, "empty quoted text");
  at = close + 1;
  return text;
}

// Splits the inside of {...} or <...> into words, quoted texts kept with their quotes.
std::vector<std::string> read_bracketed(const std::string& line, size_t& at, char close, const SourceLocation& where) {
  std::vector<std::string> parts;
  ++at;
  while (true) {
    while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
    // A bracket must close on its own line.
    if (at >= line.size()) throw GrammarError(where, std::string("missing \"") + close + "\"");
    if (line[at] == close) {
      ++at;
      return parts;
    }
    if (line[at] == '"') {
      std::string part(1, '"');  // appended: GCC 12 at -O3 warns falsely about a literal + a temporary
      part += read_quoted(line, at, where);
      part += '"';
      parts.push_back(std::move(part));
      continue;
    }
    size_t start = at;
    while (at < line.size() && is_word_char(line[at])) ++at;
    // The character is a delimiter other than the closing bracket or a quote, for example ":" or
    // "#" inside braces.
    if (at == start) throw GrammarError(where, std::string("unexpected \"") + line[at] + "\"");
    parts.push_back(line.substr(start, at - start));
  }
}

// A "#" starts a comment only here, outside quotes and brackets, which read their own characters.
std::vector<Token> tokenize_line(const std::string& line, const SourceLocation& where) {
  std::vector<Token> tokens;
  size_t at = 0;
  while (at < line.size()) {
    char c = line[at];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++at;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      tokens.push_back({TokenKind::quoted, read_quoted(line, at, where), {}, where});
    } else if (c == ':' || c == '|' || c == ';') {
      TokenKind kind = c == ':' ? TokenKind::colon : c == '|' ? TokenKind::bar : TokenKind::semicolon;
      tokens.push_back({kind, std::string(1, c), {}, where});
      ++at;
    } else if (c == '{') {
      tokens.push_back({TokenKind::action, "", read_bracketed(line, at, '}', where), where});
    } else if (c == '<') {
      tokens.push_back({TokenKind::any_keyword, "", read_bracketed(line, at, '>', where), where});
    } else if (is_word_char(c)) {
      size_t start = at;
      while (at < line.size() && is_word_char(line[at])) ++at;
      tokens.push_back({TokenKind::word, line.substr(start, at - start), {}, where});
    } else {
      throw GrammarError(where, std::string("unexpected \"") + c + "\"");
    }
  }
  return tokens;
}

// Only the first character is tested, so "a_B" counts as a lower word and names a nonterminal.
bool is_lower_word(const std::string& word) {
  return !word.empty() && std::islower(static_cast<unsigned char>(word[0]));
}

long parse_long(const std::string& text, const SourceLocation& where, const std::string& what) {
  long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size())
    throw GrammarError(where, "\"" + text + "\" is not a number (" + what + ")");
  return value;
}

// {variables 3 1} gives the kind "variables" and the parameters 3 and 1, and a parameter that is
// not a number throws.
SourceItem action_item(const Token& token) {
  if (token.inner.empty() || !is_lower_word(token.inner[0]))
    throw GrammarError(token.where, "an action is written {kind parameters...}");
  SourceItem item{ItemKind::action, token.inner[0], {}, {}};
  for (size_t i = 1; i < token.inner.size(); ++i)
    item.params.push_back(parse_long(token.inner[i], token.where, "parameter of {" + token.inner[0] + "}"));
  return item;
}

SourceItem any_keyword_item(const Token& token) {
  const auto& inner = token.inner;
  bool well_formed =
      !inner.empty() && inner[0] == "keyword" && (inner.size() == 1 || (inner.size() > 2 && inner[1] == "except"));
  if (!well_formed) throw GrammarError(token.where, "write <keyword> or <keyword except \"A\" \"B\" ...>");
  SourceItem item{ItemKind::any_keyword, "keyword", {}, {}};
  for (size_t i = 2; i < inner.size(); ++i) {
    // Listed keywords keep their quotes from read_bracketed, so a word without quotes fails here,
    // and the quotes are stripped below.
    if (inner[i].front() != '"') throw GrammarError(token.where, "<keyword except ...> lists quoted keywords");
    item.except.push_back(inner[i].substr(1, inner[i].size() - 2));
  }
  return item;
}

SourceItem rule_item(const Token& token) {
  switch (token.kind) {
    case TokenKind::quoted: return {ItemKind::quoted, token.text, {}, {}};
    case TokenKind::action: return action_item(token);
    case TokenKind::any_keyword: return any_keyword_item(token);
    case TokenKind::word:
      if (is_lower_word(token.text)) return {ItemKind::nonterminal, token.text, {}, {}};
      // A word that starts with neither a lowercase nor an uppercase letter, for example "3" or
      // "=", drops through to the error below.
      if (std::isupper(static_cast<unsigned char>(token.text[0]))) return {ItemKind::token_class, token.text, {}, {}};
      break;
    default: break;
  }
  throw GrammarError(token.where, "unexpected \"" + token.text + "\" in a rule");
}

class SourceReader {
 public:
  GrammarSource read(const std::string& path) {
    read_file(path, 0);
    // This is checked once, after the top file and all its includes, because pending_rule_ is
    // shared by every nested read_file.
    if (!pending_rule_.empty()) throw GrammarError(pending_rule_.front().where, "rule without its closing \";\"");
    return std::move(source_);
  }

 private:
  GrammarSource source_;
  // Rules and options tables both find a nonterminal's definition through this map; the indices
  // stay valid because definitions are only appended.
  std::map<std::string, size_t> defined_;  // nonterminal -> index in source_.definitions
  std::vector<Token> pending_rule_;        // tokens of a rule not yet closed by ";"
  std::string options_group_;              // nonempty inside an options table
  SourceLocation options_start_;

  // Line numbers count from 1, and a file that cannot be opened gives an error with no location.
  void read_file(const std::string& path, int depth) {
    std::ifstream in(path);
    if (!in) throw GrammarError("cannot read grammar file " + path);
    std::string line;
    SourceLocation where{path, 0};
    while (std::getline(in, line)) {
      ++where.line;
      read_line(line, where, depth);
    }
    // The check runs at the end of every file, so an options table must close in the file that
    // opened it.
    if (!options_group_.empty())
      throw GrammarError(options_start_, "options table \"" + options_group_ + "\" has no closing \"end\"");
  }

  void read_line(const std::string& line, const SourceLocation& where, int depth) {
    std::vector<Token> tokens = tokenize_line(line, where);
    if (tokens.empty()) return;
    // Inside an options table every line goes to the table, so include, cost and options are read
    // there as option words.
    if (!options_group_.empty()) return read_options_line(tokens, where);
    // The directives are recognized only as the first word of a line with no rule open, so a rule
    // for a nonterminal named include, cost or options must begin with "replace".
    if (pending_rule_.empty() && tokens[0].kind == TokenKind::word) {
      const std::string& first = tokens[0].text;
      if (first == "include") return read_include(tokens, where, depth);
      if (first == "cost") return read_cost(tokens, where);
      if (first == "options") return begin_options(tokens, where);
    }
    // Tokens after a ";" start the next rule, so "a : X ; b : Y ;" on one line defines two rules.
    for (Token& token : tokens) {
      pending_rule_.push_back(std::move(token));
      if (pending_rule_.back().kind == TokenKind::semicolon) {
        finish_rule();
        pending_rule_.clear();
      }
    }
  }

  void read_include(const std::vector<Token>& tokens, const SourceLocation& where, int depth) {
    if (tokens.size() != 2 || tokens[1].kind != TokenKind::quoted) throw GrammarError(where, "write include \"FILE\"");
    if (depth + 1 >= kIncludeDepth) throw GrammarError(where, "includes nest too deep (an include cycle?)");
    // An include path is taken relative to the directory of the file that names it.
    std::filesystem::path included = std::filesystem::path(where.file).parent_path() / tokens[1].text;
    read_file(included.string(), depth + 1);
  }

  // A cost is never or a whole number from 0 to GRAMMAR_COST_NEVER - 1, which keeps the never
  // value apart from real costs.
  static int cost_value(const std::vector<Token>& tokens, size_t at, const SourceLocation& where) {
    if (at >= tokens.size() || tokens[at].kind != TokenKind::word)
      throw GrammarError(where, "a cost line ends with insert N delete N");
    if (tokens[at].text == "never") return GRAMMAR_COST_NEVER;
    long value = parse_long(tokens[at].text, where, "cost");
    if (value < 0 || value >= GRAMMAR_COST_NEVER)
      throw GrammarError(where, "cost " + tokens[at].text + " is out of range: costs are 0 to " +
                                    std::to_string(GRAMMAR_COST_NEVER - 1) + ", or never");
    return static_cast<int>(value);
  }

  void read_cost(const std::vector<Token>& tokens, const SourceLocation& where) {
    CostLine cost;
    cost.where = where;
    size_t at = 1;
    // The terminal names run up to the first token whose text is "insert"; for cost INT "," insert
    // 2 delete 1, this gives INT and "," (quoted again so it is not read as a token class), with
    // costs 2 and 1.
    while (at < tokens.size() && tokens[at].text != "insert") {
      const Token& token = tokens[at++];
      cost.terminals.push_back(token.kind == TokenKind::quoted ? "\"" + token.text + "\"" : token.text);
    }
    if (cost.terminals.empty()) throw GrammarError(where, "a cost line names no terminal");
    cost.insert_cost = cost_value(tokens, at + 1, where);
    if (at + 2 >= tokens.size() || tokens[at + 2].text != "delete")
      throw GrammarError(where, "a cost line ends with insert N delete N");
    cost.delete_cost = cost_value(tokens, at + 3, where);
    // The line must end just after the delete cost.
    if (at + 4 != tokens.size()) throw GrammarError(where, "unexpected text after the costs");
    source_.costs.push_back(std::move(cost));
  }

  void begin_options(const std::vector<Token>& tokens, const SourceLocation& where) {
    if (tokens.size() != 2 || tokens[1].kind != TokenKind::word || !is_lower_word(tokens[1].text))
      throw GrammarError(where, "write options NONTERMINAL");
    // No definition is made yet; definition_for creates it at the first option line, so a table
    // without lines adds nothing.
    options_group_ = tokens[1].text;
    options_start_ = where;
  }

  void read_options_line(const std::vector<Token>& tokens, const SourceLocation& where) {
    std::vector<std::string> words;
    for (const Token& token : tokens) {
      if (token.kind != TokenKind::word) throw GrammarError(where, "an option line holds words only");
      words.push_back(token.text);
    }
    // Only a line holding the single word end closes the table.
    if (words.size() == 1 && words[0] == "end") {
      options_group_.clear();
      return;
    }
    // An existing definition is reused, so several tables, or a rule followed by a table, add
    // alternatives to one nonterminal, while a rule written after a table for the same name throws
    // in finish_rule as defined twice.
    NonterminalDefinition& definition = definition_for(options_group_, where);
    for (SourceAlternative& alternative : expand_option_line(words, where))
      definition.alternatives.push_back(std::move(alternative));
  }

  NonterminalDefinition& definition_for(const std::string& name, const SourceLocation& where) {
    auto found = defined_.find(name);
    if (found != defined_.end()) return source_.definitions[found->second];
    defined_[name] = source_.definitions.size();
    source_.definitions.push_back({name, {}, where});
    return source_.definitions.back();
  }

  // pending_rule_: [replace] NAME ":" alternative ("|" alternative)* ";"
  void finish_rule() {
    const SourceLocation& where = pending_rule_.front().where;
    size_t at = 0;
    bool replace = pending_rule_[0].kind == TokenKind::word && pending_rule_[0].text == "replace";
    if (replace) ++at;
    // The rule needs a lower word NAME and a ":" after it, and the size test keeps at + 1 in
    // range.
    if (at + 1 >= pending_rule_.size() || pending_rule_[at].kind != TokenKind::word ||
        !is_lower_word(pending_rule_[at].text) || pending_rule_[at + 1].kind != TokenKind::colon)
      throw GrammarError(where, "a rule is written name : alternatives ;");
    std::string name = pending_rule_[at].text;
    // The alternatives run to the ";" that called finish_rule, which is always the last pending
    // token.
    NonterminalDefinition definition{name, read_alternatives(at + 2), where};
    auto found = defined_.find(name);
    if (replace) {
      if (found == defined_.end())
        throw GrammarError(where, "replace " + name + ": there is no rule " + name + " to replace");
      // Replacing keeps the definition's index and so its place in definition order, and only the
      // alternatives and the location change.
      source_.definitions[found->second].alternatives = std::move(definition.alternatives);
      source_.definitions[found->second].where = where;
    } else {
      if (found != defined_.end()) {
        const SourceLocation& first = source_.definitions[found->second].where;
        throw GrammarError(where, "nonterminal " + name + " is defined twice (first at " + first.file + ":" +
                                      std::to_string(first.line) + "); write \"replace " + name +
                                      " : ...\" to replace it");
      }
      defined_[name] = source_.definitions.size();
      source_.definitions.push_back(std::move(definition));
    }
  }

  std::vector<SourceAlternative> read_alternatives(size_t at) {
    // Reading starts with one empty alternative, so "a : ;" gives one empty alternative and "a : X
    // | ;" gives X and an empty one; an empty alternative takes the location of its ":" or "|".
    std::vector<SourceAlternative> alternatives(1);
    alternatives.back().where = pending_rule_[at - 1].where;
    for (; pending_rule_[at].kind != TokenKind::semicolon; ++at) {
      const Token& token = pending_rule_[at];
      if (token.kind == TokenKind::bar) {
        alternatives.emplace_back();
        alternatives.back().where = token.where;
      } else if (token.kind == TokenKind::colon) {
        // A ":" inside a rule usually belongs to the next rule, after a missing ";".
        throw GrammarError(token.where, "unexpected \":\" (missing \";\" before this rule?)");
      } else {
        if (alternatives.back().items.empty()) alternatives.back().where = token.where;
        alternatives.back().items.push_back(rule_item(token));
      }
    }
    for (const SourceAlternative& alternative : alternatives)
      for (const SourceItem& item : alternative.items)
        if (item.kind == ItemKind::any_keyword && alternative.items.size() != 1)
          throw GrammarError(alternative.where, "<keyword> must be an alternative on its own");
    return alternatives;
  }
};

}  // namespace

// Each call uses a new reader, so no definitions or pending state carry over from one file to the
// next.
GrammarSource read_grammar_source(const std::string& path) { return SourceReader().read(path); }

}  // namespace qor::grammargen
