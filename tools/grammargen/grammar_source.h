// The grammar source as read from a .grammar file, before symbols are numbered: nonterminal
// definitions with their alternatives (options tables already expanded into alternatives) and
// the cost lines. The file format is described at the top of grammar/zep.grammar.
//
// Invariants: (1) each nonterminal has exactly one definition, in order of first definition;
// (2) items keep their source spelling; numbering happens in numbered_grammar.cpp.
#pragma once

#include <string>
#include <vector>

#include "grammar_error.h"

namespace qor::grammargen {

enum class ItemKind {
  nonterminal,  // lower-case word
  token_class,  // upper-case word: ENDJB, NAMEX, ...
  quoted,       // "text": punctuation, the end marker or a keyword
  action,       // {kind parameters...}
  any_keyword,  // <keyword except "A" ...>: one alternative per keyword, as the sole item
};

struct SourceItem {
  ItemKind kind = ItemKind::nonterminal;
  std::string text;                 // the word, the quoted text or the action's name
  std::vector<long> params;         // action parameters
  std::vector<std::string> except;  // keywords left out of any_keyword
};

struct SourceAlternative {
  std::vector<SourceItem> items;  // empty: the alternative derives nothing
  SourceLocation where;
};

struct NonterminalDefinition {
  std::string name;
  std::vector<SourceAlternative> alternatives;
  SourceLocation where;
};

struct CostLine {
  std::vector<std::string> terminals;  // token-class names, "quoted" texts, keywords, default
  int insert_cost = 0;
  int delete_cost = 0;
  SourceLocation where;
};

struct GrammarSource {
  std::vector<NonterminalDefinition> definitions;
  std::vector<CostLine> costs;
};

}  // namespace qor::grammargen
