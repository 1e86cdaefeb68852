// Implements the resolution of one element of a variable list to variable numbers of a data
// set, in the nine element forms of the grammars:
//   1 a            one variable
//   2 a1-a5        a numbered range: the same prefix, numbers from the first to the last
//   3 a--b         every variable from a to b in the data set's order
//   4 a-NUMERIC-b  the numeric ones among them      5 a-CHARACTER-b  the character ones
//   6 a:           every variable whose name begins with a
//   7 _NUMERIC_    every numeric variable           8 _CHARACTER_    every character one
//   9 _ALL_        every variable
// Names compare without regard to ASCII case. Variables are numbered from 1 in the data set's
// order. Every variable the element selects must have the type the list needs (numeric,
// character or either), or an open type, which the caller settles; a missing or mistyped one
// is a problem that names it, and is left out.
//
// Invariants: (1) numbers appended are in 1..variables.size(); (2) the work done is bounded by
// the number of variables (a numbered range stops at its first missing name).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/lang/data_set_resolver.h"

namespace qor::lang {

enum class VariableNeed { numeric, character, either };

struct ElementName {
  std::string text;   // the name as written (a name literal without its quotes)
  size_t offset = 0;  // where it stands in the statement
};

struct VariableProblem {
  size_t offset = 0;      // the name the problem concerns
  std::string message;    // a sentence naming the variable and the data set
  int32_t character = 0;  // the variable (1-based) that is character where a number is
                          // needed; 0 for every other problem
};

struct ListElement {
  int form = 0;                    // GRAMMAR_ELEMENT_*
  std::vector<ElementName> names;  // one name, or the two ends of a range; none for 7 to 9
  size_t offset = 0;               // where the element ends (problems without a name point here)
};

// Appends the numbers of the variables that `element` selects.
//   data_set  the data set's name as messages show it
void resolve_element(const ListElement& element, const std::vector<VariableInfo>& variables, VariableNeed need,
                     std::string_view data_set, std::vector<int32_t>& numbers, std::vector<VariableProblem>& problems);

}  // namespace qor::lang
