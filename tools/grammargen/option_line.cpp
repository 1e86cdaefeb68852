// Expands a line of an options table into alternatives (see option_line.h).
//
// Invariants: (1) every alternative starts with the option's keyword; a value option's keyword
// is followed by "=" and then by the store action of its slot; (2) the names of one line are
// all flags or all value options.
#include "option_line.h"

#include <charconv>
#include <map>

#include "qor/grammar.h"

namespace qor::grammargen {
namespace {

// Reads the words of the line front to back; every read names what it expected on failure.
struct LineReader {
  // The words are read by index through next; both members are references, so the caller's vector
  // and location must outlive the reader.
  const std::vector<std::string>& words;
  const SourceLocation& where;
  size_t next = 0;

  bool at_end() const { return next >= words.size(); }

  // Every read goes through here, so a line that stops early throws a message naming what was
  // expected, and callers need not test at_end first.
  std::string word(const char* expected) {
    if (at_end()) throw GrammarError(where, std::string("option line ends where ") + expected + " was expected");
    return words[next++];
  }

  // The whole word must parse as a decimal long: "12" gives 12 and "-4" gives -4, while "3x", "+3"
  // or a value beyond long's range throw.
  long number(const char* expected) {
    std::string text = word(expected);
    long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
      throw GrammarError(where, std::string("\"") + text + "\" is not a number (" + expected + ")");
    return value;
  }
};

SourceItem action(const std::string& name, std::vector<long> params = {}) {
  return SourceItem{ItemKind::action, name, std::move(params), {}};
}

SourceItem nonterminal(const std::string& name) { return SourceItem{ItemKind::nonterminal, name, {}, {}}; }

SourceItem token_class(const std::string& name) { return SourceItem{ItemKind::token_class, name, {}, {}}; }

SourceItem quoted(const std::string& text) { return SourceItem{ItemKind::quoted, text, {}, {}}; }

// Any word but the three listed, for example "text", throws, and the message names the accepted
// choices.
long variable_type(LineReader& line) {
  static const std::map<std::string, long> types = {{"numeric", GRAMMAR_VARIABLES_NUMERIC},
                                                    {"character", GRAMMAR_VARIABLES_CHARACTER},
                                                    {"either", GRAMMAR_VARIABLES_EITHER}};
  std::string name = line.word("a variable type");
  auto found = types.find(name);
  if (found == types.end())
    throw GrammarError(line.where, "unknown variable type \"" + name + "\" (numeric, character or either)");
  return found->second;
}

// {variables_from D} {variables slot type} and the nonterminal that reads the variables.
std::vector<SourceItem> variable_value(LineReader& line, long slot, const char* reader) {
  // The words after the form are TYPE from D: with slot 3, "variable numeric from 2" gives
  // {variables_from 2} {variables 3 NUMERIC} and then the reader nonterminal.
  long type = variable_type(line);
  if (line.word("\"from\"") != "from")
    throw GrammarError(line.where, "a variable option needs \"from SLOT\" after its type");
  long from = line.number("the data-set slot after \"from\"");
  return {action("variables_from", {from}), action("variables", {slot, type}), nonterminal(reader)};
}

// Every word left on the line is taken as a host parameter: with slot 4, "dataset output 7 9"
// gives {dataset 4 OUTPUT 7 9} and then dataset_ref.
std::vector<SourceItem> dataset_value(LineReader& line, long slot) {
  std::string mode_word = line.word("input or output");
  long mode = 0;
  if (mode_word == "input") {
    mode = GRAMMAR_DATASET_INPUT;
  } else if (mode_word == "output") {
    mode = GRAMMAR_DATASET_OUTPUT;
  } else {
    throw GrammarError(line.where, "a data-set option is \"input\" or \"output\", not \"" + mode_word + "\"");
  }
  std::vector<long> params = {slot, mode};
  while (!line.at_end()) params.push_back(line.number("a host parameter of the data set"));
  return {action("dataset", params), nonterminal("dataset_ref")};
}

// A literal stored as a number, and the procedure's literal callback when "callback K" follows.
std::vector<SourceItem> literal_value(LineReader& line, long slot, const SourceItem& reader) {
  // The store action comes before the item that reads the value.
  std::vector<SourceItem> items = {action("store_value", {slot, GRAMMAR_VALUE_NUMBER}), reader};
  // The next word is only peeked at and is consumed only when it is "callback", which then needs a
  // number after it; any other word is left for value_items to reject.
  if (!line.at_end() && line.words[line.next] == "callback") {
    ++line.next;
    items.push_back(action("literal_callback", {line.number("the callback id")}));
  }
  return items;
}

// The items after KEYWORD "=" for the form at the reader's position, which must end the line.
std::vector<SourceItem> value_items(LineReader& line, long slot) {
  // Each form yields the store action for the slot and the items that read the value; the dataset
  // and variable forms instead build their own actions from the words that follow.
  std::string form = line.word("a value form");
  std::vector<SourceItem> items;
  if (form == "number") {
    items = literal_value(line, slot, nonterminal("number"));
  } else if (form == "number-or-missing") {
    items = literal_value(line, slot, nonterminal("number_or_missing"));
  } else if (form == "integer") {
    items = literal_value(line, slot, token_class("INT"));
  } else if (form == "time") {
    items = literal_value(line, slot, token_class("TIME"));
  } else if (form == "name8") {
    items = {action("store_value", {slot, GRAMMAR_VALUE_NAME8}), action("name_value", {1, 1, 1}), nonterminal("name")};
  } else if (form == "text") {
    items = {action("store_value", {slot, GRAMMAR_VALUE_TEXT}), action("text_begin"), nonterminal("name"),
             action("text_end", {1})};
  } else if (form == "string") {
    // A string is a single QS token stored as text, with no text_begin or text_end around it.
    items = {action("store_value", {slot, GRAMMAR_VALUE_TEXT}), token_class("QS")};
  } else if (form == "dataset") {
    items = dataset_value(line, slot);
  } else if (form == "variable") {
    items = variable_value(line, slot, "one_variable");
  } else if (form == "variable-or-list") {
    items = variable_value(line, slot, "one_or_list");
  } else {
    throw GrammarError(line.where, "unknown value form \"" + form + "\"");
  }
  // A form must take the rest of the line, so "number extra" throws and names "extra".
  if (!line.at_end())
    throw GrammarError(line.where,
                       "unexpected \"" + line.words[line.next] + "\" after the value form \"" + form + "\"");
  return items;
}

}  // namespace

// The words before the first "bit" or "slot" are option names, so neither word can itself be an
// option name.
std::vector<SourceAlternative> expand_option_line(const std::vector<std::string>& words, const SourceLocation& where) {
  LineReader line{words, where};
  std::vector<std::string> names;
  while (!line.at_end() && words[line.next] != "bit" && words[line.next] != "slot")
    names.push_back(line.word("an option name"));
  // This happens when the line starts with "bit" or "slot".
  if (names.empty()) throw GrammarError(where, "option line without an option name");
  // A line of names only ends here, because word throws at the end of the line.
  std::string what = line.word("\"bit N\" or \"slot N FORM\"");
  bool is_value = what == "slot";
  long number = line.number(is_value ? "the slot number" : "the bit number");

  // The tail is built once and copied after the keyword of each name.
  std::vector<SourceItem> tail;
  if (is_value) {
    tail = value_items(line, number);
  } else {
    tail = {action("set_bit", {number})};
    if (!line.at_end()) throw GrammarError(where, "unexpected \"" + words[line.next] + "\" after the bit number");
  }

  std::vector<SourceAlternative> alternatives;
  for (const std::string& name : names) {
    // A lone "=" has size 1 and counts as a flag name, so on a bit line it becomes the keyword "="
    // and on a slot line it throws.
    bool has_equals = name.size() > 1 && name.back() == '=';
    if (has_equals != is_value)
      throw GrammarError(where, "option \"" + name + "\": " +
                                    (is_value ? "a value option is written NAME=" : "a flag is written without \"=\""));
    // For "width= w= slot 5 integer", this gives two alternatives: "width" "=" {store_value 5
    // NUMBER} INT, and the same starting with "w".
    SourceAlternative alternative{{quoted(is_value ? name.substr(0, name.size() - 1) : name)}, where};
    if (is_value) alternative.items.push_back(quoted("="));
    alternative.items.insert(alternative.items.end(), tail.begin(), tail.end());
    alternatives.push_back(std::move(alternative));
  }
  return alternatives;
}

}  // namespace qor::grammargen
