// Numbers a grammar source (see numbered_grammar.h).
//
// Keywords are every quoted text that is not punctuation or the end marker. A keyword is written
// in upper case (the host matches upper-cased words), and "X$" may not live beside "X" because the
// host accepts a keyword without its final "$".
#include "numbered_grammar.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

#include "qor/grammar.h"

#include "action_kinds.h"

namespace qor::grammargen {
namespace {

// Each name's position here, counting from 1, is its terminal number, since number_terminals adds
// them first and in this order. item_text prints terminals up to GRAMMAR_TOKEN_CLASS_COUNT without
// quotes.
constexpr const char* kTokenClasses[GRAMMAR_TOKEN_CLASS_COUNT] = {
    "ENDJB",     "NAMEX",     "QS",        "INT",       "NBR",      "COMPOUND", "FMT",
    "DATE",      "TIME",      "DATETIME",  "MISSING",   "VLITERAL", "CATNAME",  "QORDS",
    "RESERVED1", "RESERVED2", "RESERVED3", "RESERVED4", "RESERVED5"};
// Punctuation takes the terminal numbers right after the token classes, keywords follow, and the
// end marker comes last.
constexpr const char* kPunctuation[] = {"(", ")", "-", "/", ":", "="};
constexpr const char* kEndMarker = "$$$";

// These asserts tie this numbering to the constants in qor/grammar.h. The first punctuation must
// come right after the token classes, and the first keyword right after the last punctuation.
// Adding a punctuation entry here without changing the header fails to compile.
static_assert(GRAMMAR_PUNCT_LPAREN == GRAMMAR_TOKEN_CLASS_COUNT + 1);
static_assert(GRAMMAR_FIRST_KEYWORD == GRAMMAR_PUNCT_LPAREN + std::size(kPunctuation));

// Separates the fixed quoted terminals from keywords; any other quoted text becomes a keyword.
bool is_punctuation_or_end(const std::string& text) {
  if (text == kEndMarker) return true;
  return std::find(std::begin(kPunctuation), std::end(kPunctuation), text) != std::end(kPunctuation);
}

// Compares as unsigned bytes, so the keyword order, and with it the keyword terminal numbers, does
// not depend on whether char is signed.
bool byte_less(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

// Rejects any character outside A-Z, 0-9, _ and $. An empty keyword passes because the loop never
// runs.
void check_keyword_spelling(const std::string& keyword, const SourceLocation& where) {
  for (char c : keyword) {
    bool allowed = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
    if (!allowed)
      throw GrammarError(where, "keyword \"" + keyword +
                                    "\": keywords are written in upper case "
                                    "with letters, digits, \"_\" and \"$\" only");
  }
}

// Collects the distinct keyword spellings from every alternative and checks each one where it is
// used. The set drops duplicates, so a keyword used in many rules still gets one terminal.
std::vector<std::string> collect_keywords(const GrammarSource& source) {
  std::set<std::string> seen;
  for (const NonterminalDefinition& definition : source.definitions)
    for (const SourceAlternative& alternative : definition.alternatives)
      for (const SourceItem& item : alternative.items)
        if (item.kind == ItemKind::quoted && !is_punctuation_or_end(item.text)) {
          check_keyword_spelling(item.text, alternative.where);
          seen.insert(item.text);
        }
  // Example: if both "SET$" and "SET" appear, "SET$" is longer than one character, ends in $, and
  // its prefix is in seen, so the grammar is refused. A lone "$" is skipped by the size test.
  for (const std::string& keyword : seen)
    if (keyword.size() > 1 && keyword.back() == '$' && seen.count(keyword.substr(0, keyword.size() - 1)))
      throw GrammarError("keywords \"" + keyword + "\" and \"" + keyword.substr(0, keyword.size() - 1) +
                         "\" would match the same word: the host accepts a keyword without its "
                         "final \"$\"");
  std::vector<std::string> keywords(seen.begin(), seen.end());
  // Sorting makes keyword terminal numbers follow byte order rather than source order.
  std::sort(keywords.begin(), keywords.end(), byte_less);
  return keywords;
}

class Numberer {
 public:
  explicit Numberer(const GrammarSource& source) : source_(source) {}

  // The order matters. Terminals are numbered first. Every nonterminal then gets its index before
  // any rule is built, so a body may name a nonterminal defined later. Costs come last because
  // they need the full terminal list.
  Grammar run() {
    number_terminals();
    std::vector<const NonterminalDefinition*> order = start_first();
    for (const NonterminalDefinition* definition : order) {
      // Indices follow start_first's order, so start, listed first, is numbered before any other
      // nonterminal.
      nonterminals_[definition->name] = grammar_.nonterminal_count();
      grammar_.nonterminal_names.push_back(definition->name);
    }
    for (const NonterminalDefinition* definition : order)
      for (const SourceAlternative& alternative : definition->alternatives)
        add_rules(nonterminals_.at(definition->name), alternative);
    assign_costs();
    return std::move(grammar_);
  }

 private:
  const GrammarSource& source_;
  Grammar grammar_;
  std::map<std::string, int> terminals_;                      // source spelling -> terminal number
  std::map<std::string, int> nonterminals_;                   // name -> nonterminal index
  // Actions with the same kind and the same parameter list share one number, so a repeated action
  // adds only one Action.
  std::map<std::pair<int, std::vector<long>>, int> actions_;  // -> action number
  // Holds the keyword terminal numbers in ascending order. add_keyword_rules walks it, and
  // assign_costs uses it to find which terminals may take the keywords cost line.
  std::vector<int> keyword_terminals_;                        // keyword terminals in order

  void number_terminals() {
    for (const char* name : kTokenClasses) add_terminal(name, name);
    for (const char* text : kPunctuation) add_terminal(text, std::string("\"") + text + "\"");
    for (const std::string& keyword : collect_keywords(source_)) {
      add_terminal(keyword, "\"" + keyword + "\"");
      // Read right after add_terminal, the count is the same number add_terminal just stored for
      // this keyword.
      keyword_terminals_.push_back(grammar_.terminal_count());
    }
    // Added last, the end marker takes the highest terminal number.
    add_terminal(kEndMarker, std::string("\"") + kEndMarker + "\"");
  }

  // Token classes are looked up by name, everything else by its quoted spelling.
  void add_terminal(const std::string& text, const std::string& spelling) {
    grammar_.terminal_names.push_back(text);
    terminals_[spelling] = grammar_.terminal_count();
  }

  // The start symbol is nonterminal 0 and its rules come first; the others follow in order of
  // definition.
  std::vector<const NonterminalDefinition*> start_first() const {
    std::vector<const NonterminalDefinition*> order;
    for (const NonterminalDefinition& definition : source_.definitions)
      if (definition.name == "start") order.push_back(&definition);
    // A grammar without start is refused here, before any rule is numbered.
    if (order.empty()) throw GrammarError("the grammar has no rule for the start symbol \"start\"");
    for (const NonterminalDefinition& definition : source_.definitions)
      if (definition.name != "start") order.push_back(&definition);
    return order;
  }

  void add_rules(int lhs, const SourceAlternative& alternative) {
    // A <keyword> alternative is replaced by one single-terminal rule per keyword. Anywhere else
    // in a body, item_number refuses it.
    if (alternative.items.size() == 1 && alternative.items[0].kind == ItemKind::any_keyword)
      return add_keyword_rules(lhs, alternative);
    Rule rule{lhs, {}, alternative.where};
    for (const SourceItem& item : alternative.items) rule.items.push_back(item_number(item, alternative.where));
    grammar_.rules.push_back(std::move(rule));
  }

  void add_keyword_rules(int lhs, const SourceAlternative& alternative) {
    const std::vector<std::string>& except = alternative.items[0].except;
    // Every excluded word must be a keyword of this grammar. A punctuation text or the end marker
    // is refused, even though each has a quoted terminal.
    for (const std::string& keyword : except)
      if (!terminals_.count("\"" + keyword + "\"") || is_punctuation_or_end(keyword))
        throw GrammarError(alternative.where,
                           "<keyword except \"" + keyword + "\">: \"" + keyword + "\" is not a keyword of the grammar");
    // Example: with keywords A, B and C and <keyword except "B">, the rules lhs : "A" and lhs :
    // "C" are added, in terminal order.
    for (int terminal : keyword_terminals_) {
      const std::string& keyword = grammar_.terminal_names[terminal - 1];
      if (std::find(except.begin(), except.end(), keyword) == except.end())
        grammar_.rules.push_back(Rule{lhs, {terminal}, alternative.where});
    }
  }

  int item_number(const SourceItem& item, const SourceLocation& where) {
    switch (item.kind) {
      case ItemKind::nonterminal: {
        auto found = nonterminals_.find(item.text);
        if (found == nonterminals_.end())
          throw GrammarError(where, "nonterminal " + item.text + " is used but never defined");
        // Nonterminal items are offset by first_nonterminal, so a single int can name either a
        // terminal or a nonterminal.
        return grammar_.first_nonterminal() + found->second;
      }
      case ItemKind::token_class: {
        auto found = terminals_.find(item.text);
        if (found == terminals_.end() || found->second > GRAMMAR_TOKEN_CLASS_COUNT)
          throw GrammarError(where, "unknown token class " + item.text);
        return found->second;
      }
      // number_terminals registered every quoted text, as punctuation, a keyword or the end
      // marker, so at() finds each one.
      case ItemKind::quoted: return terminals_.at("\"" + item.text + "\"");
      // Actions are stored as negative numbers, starting at -1. This keeps them apart from symbols
      // and lets item_text read actions[-item - 1].
      case ItemKind::action: return -action_number(item, where);
      case ItemKind::any_keyword: break;
    }
    // Reached only for any_keyword, which add_rules handles when it is the sole item.
    throw GrammarError(where, "<keyword> must be an alternative on its own");
  }

  int action_number(const SourceItem& item, const SourceLocation& where) {
    const ActionKindInfo* info = find_action_kind(item.text);
    if (!info) throw GrammarError(where, "unknown action {" + item.text + "}");
    int count = static_cast<int>(item.params.size());
    // A max_params below 0 means there is no upper limit. Example: {dataset 1}, whose minimum is
    // 2, gives "takes 2 or more parameters, not 1".
    if (count < info->min_params || (info->max_params >= 0 && count > info->max_params))
      throw GrammarError(where,
                         "action {" + item.text + "} takes " + std::to_string(info->min_params) +
                             (info->max_params < 0                   ? " or more"
                              : info->max_params == info->min_params ? ""
                                                                     : " to " + std::to_string(info->max_params)) +
                             " parameters, not " + std::to_string(count));
    auto key = std::make_pair(info->kind, item.params);
    auto found = actions_.find(key);
    if (found != actions_.end()) return found->second;
    // A new action's number is the vector size after the push, so numbers run from 1 in order of
    // first use.
    grammar_.actions.push_back(Action{info->kind, item.params});
    int number = static_cast<int>(grammar_.actions.size());
    actions_[key] = number;
    return number;
  }

  // Each terminal takes the cost line that names it, else "keywords" (for a keyword), else
  // "default".
  void assign_costs() {
    int count = grammar_.terminal_count();
    // Indexed by terminal number; slot 0 is unused.
    std::vector<const CostLine*> explicit_line(count + 1, nullptr);
    const CostLine* keywords_line = nullptr;
    const CostLine* default_line = nullptr;
    for (const CostLine& line : source_.costs)
      for (const std::string& name : line.terminals) {
        if (name == "default" || name == "keywords") {
          const CostLine*& group = name == "default" ? default_line : keywords_line;
          // default and keywords may each appear on only one cost line; a repeat anywhere is
          // refused.
          if (group) throw GrammarError(line.where, "a second cost line for " + name);
          group = &line;
          continue;
        }
        auto found = terminals_.find(name);
        if (found == terminals_.end())
          throw GrammarError(line.where, "cost line names " + name + ", which is no terminal");
        if (explicit_line[found->second]) throw GrammarError(line.where, "a second cost line for " + name);
        explicit_line[found->second] = &line;
      }
    for (int t = 1; t <= count; ++t) {
      bool is_keyword = std::find(keyword_terminals_.begin(), keyword_terminals_.end(), t) != keyword_terminals_.end();
      // The precedence is: a line naming the terminal, then the keywords line for a keyword, then
      // default. Example: if a keyword and a token class are both unnamed, the keyword takes the
      // keywords line and the token class takes the default line.
      const CostLine* line = explicit_line[t]              ? explicit_line[t]
                             : is_keyword && keywords_line ? keywords_line
                                                           : default_line;
      if (!line)
        throw GrammarError("terminal " + grammar_.item_text(t) +
                           " has no cost: add a cost line for it or a \"cost default\" line");
      // Costs are appended in terminal order, so insert_costs[t - 1] and delete_costs[t - 1]
      // belong to terminal t.
      grammar_.insert_costs.push_back(line->insert_cost);
      grammar_.delete_costs.push_back(line->delete_cost);
    }
  }
};

}  // namespace

// Renders an item as a grammar would spell it. Actions print as {name params}, nonterminals by
// name, token classes bare, and every other terminal in quotes.
std::string Grammar::item_text(int item) const {
  if (item < 0) {
    const Action& action = actions[-item - 1];
    std::string text = std::string("{") + action_kind_name(action.kind);
    for (long param : action.params) {
      text += ' ';  // appended: GCC 12 at -O3 warns falsely about " " + a temporary string
      text += std::to_string(param);
    }
    return text + "}";
  }
  if (is_nonterminal(item)) return nonterminal_names[nonterminal_of(item)];
  if (item <= GRAMMAR_TOKEN_CLASS_COUNT) return terminal_names[item - 1];
  return "\"" + terminal_names[item - 1] + "\"";
}

std::string Grammar::rule_text(int rule) const {
  std::string text = nonterminal_names[rules[rule].lhs] + " :";
  for (int item : rules[rule].items) {
    text += ' ';
    text += item_text(item);
  }
  // An empty body is shown as (empty), so the rule line does not end at the colon.
  if (rules[rule].items.empty()) text += " (empty)";
  return text;
}

// Builds a Numberer over source and returns its finished grammar.
Grammar number_grammar(const GrammarSource& source) { return Numberer(source).run(); }

}  // namespace qor::grammargen
