// Checks every option name and alias of the grammar sources against the generated tables: each
// option line of an options table is read from the .grammar file here, a statement using the
// name is parsed with the tables, and the actions the parse passes after the name must store the
// value where the line says (slot or bit, value form, variable type and data set, data-set
// parameters, literal callback).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "qor/grammar.h"

#include "table_recogniser.h"

namespace qor::grammar_test {
namespace {

struct OptionLine {
  std::string where;  // file:line
  std::string group;  // nonterminal of the options table
  std::vector<std::string> names;
  std::vector<std::string> spec;  // "bit N" or "slot N FORM ..."
};

// Reads the option lines of path and of the files it includes (include "FILE" beside it).
void read_option_lines(const std::string& path, std::vector<OptionLine>& lines) {
  std::ifstream in(path);
  ASSERT_TRUE(in) << "cannot read " << path;
  std::string group;
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    std::istringstream words(text.substr(0, text.find('#')));
    std::vector<std::string> line;
    for (std::string word; words >> word;) line.push_back(word);
    if (line.empty()) continue;
    if (group.empty() && line[0] == "include") {
      std::string file = line[1].substr(1, line[1].size() - 2);
      read_option_lines(path.substr(0, path.rfind('/') + 1) + file, lines);
    } else if (group.empty() && line[0] == "options") {
      group = line[1];
    } else if (!group.empty() && line[0] == "end") {
      group.clear();
    } else if (!group.empty()) {
      OptionLine option{path + ":" + std::to_string(number), group, {}, {}};
      size_t i = 0;
      for (; line[i] != "bit" && line[i] != "slot"; ++i) option.names.push_back(line[i]);
      option.spec.assign(line.begin() + static_cast<long>(i), line.end());
      lines.push_back(option);
    }
  }
}

using Call = std::pair<int, std::vector<int>>;

int type_code(const std::string& type) {
  return type == "numeric" ? 1 : type == "character" ? 2 : type == "either" ? 3 : -1;
}

// The value written after "NAME =" and the calls that must store it, from the line's spec.
std::pair<std::string, std::vector<Call>> expected_value(const std::vector<std::string>& spec) {
  int slot = std::stoi(spec[1]);
  const std::string& form = spec[2];
  std::vector<Call> calls;
  std::string value;
  if (form == "dataset") {
    std::vector<int> params = {slot, spec[3] == "input" ? 1 : 2};
    for (size_t i = 4; i < spec.size(); ++i) params.push_back(std::stoi(spec[i]));
    return {"<COMPOUND>", {{GRAMMAR_ACTION_DATASET, params}}};
  }
  if (form == "variable" || form == "variable-or-list") {
    calls = {{GRAMMAR_ACTION_VARIABLES_FROM, {std::stoi(spec[5])}},
             {GRAMMAR_ACTION_VARIABLES, {slot, type_code(spec[3])}}};
    return {form == "variable" ? "v" : "( v1 - v3 )", calls};
  }
  const std::map<std::string, std::pair<std::string, int>> values = {
      {"number", {"<DATE>", GRAMMAR_VALUE_NUMBER}}, {"number-or-missing", {"<MISSING>", GRAMMAR_VALUE_NUMBER}},
      {"integer", {"<INT>", GRAMMAR_VALUE_NUMBER}}, {"time", {"<TIME>", GRAMMAR_VALUE_NUMBER}},
      {"name8", {"early", GRAMMAR_VALUE_NAME8}},    {"text", {"weekday", GRAMMAR_VALUE_TEXT}},
      {"string", {"<QS>", GRAMMAR_VALUE_TEXT}}};
  auto found = values.find(form);
  if (found == values.end()) return {"", {}};
  calls = {{GRAMMAR_ACTION_STORE_VALUE, {slot, found->second.second}}};
  if (form == "name8") calls.push_back({GRAMMAR_ACTION_NAME_VALUE, {1, 1, 1}});
  if (spec.size() == 5 && spec[3] == "callback")
    calls.push_back({GRAMMAR_ACTION_LITERAL_CALLBACK, {std::stoi(spec[4])}});
  return {found->second.first, calls};
}

// The calls that say where a value goes; the parse's other actions (names, lexer modes) are
// checked by the statement tests.
std::vector<Call> storing_calls(const Recognition& recognition, size_t after_tokens) {
  const int kinds[] = {GRAMMAR_ACTION_SET_BIT,         GRAMMAR_ACTION_STORE_VALUE, GRAMMAR_ACTION_NAME_VALUE,
                       GRAMMAR_ACTION_VARIABLES_FROM,  GRAMMAR_ACTION_VARIABLES,   GRAMMAR_ACTION_DATASET,
                       GRAMMAR_ACTION_LITERAL_CALLBACK};
  std::vector<Call> calls;
  for (const ActionCall& call : recognition.actions)
    if (call.tokens_matched > after_tokens &&
        std::find(std::begin(kinds), std::end(kinds), call.kind) != std::end(kinds))
      calls.push_back({call.kind, call.params});
  return calls;
}

struct Language {
  const char* file;
  const StatementGrammar* grammar;
  const char* procedure;
};

// The statement each options table belongs to, written up to where its options start.
std::string statement_prefix(const std::string& group, const Language& language) {
  const std::map<std::string, std::string> prefixes = {
      {"duration_option", "DURATION d /"}, {"project_option", "PROJECT p /"}, {"successor_option", "SUCCESSOR s /"},
      {"holiday_option", "HOLIDAY h /"},   {"actual_option", "ACTUAL /"},     {"baseline_option", "BASELINE /"},
      {"resource_option", "RESOURCE r /"}};
  if (group == "proc_option") return language.procedure;
  auto found = prefixes.find(group);
  return found == prefixes.end() ? "" : found->second;
}

void check_option_line(const OptionLine& line, const Language& language) {
  SCOPED_TRACE(line.where);
  std::string prefix = statement_prefix(line.group, language);
  ASSERT_FALSE(prefix.empty()) << "no statement known for options table " << line.group;
  bool is_flag = line.spec[0] == "bit";
  std::vector<Call> expected;
  std::string value;
  if (is_flag) {
    expected = {{GRAMMAR_ACTION_SET_BIT, {std::stoi(line.spec[1])}}};
  } else {
    std::tie(value, expected) = expected_value(line.spec);
    ASSERT_FALSE(expected.empty()) << "unknown value form " << line.spec[2];
  }
  size_t alias_at = tokens_from(*language.grammar, prefix).size();
  for (std::string name : line.names) {
    SCOPED_TRACE(name);
    if (!is_flag) name = name.substr(0, name.size() - 1) + " = " + value;
    Recognition recognition = recognise(*language.grammar, tokens_from(*language.grammar, prefix + " " + name + " ;"));
    ASSERT_TRUE(recognition.accepted);
    EXPECT_EQ(storing_calls(recognition, alias_at), expected);
  }
}

TEST(GrammarOptions, EveryOptionNameStoresWhereItsLineSays) {
  const Language languages[] = {{"zep.grammar", &qor_grammar_zep, "ZEP"}, {"zq.grammar", &qor_grammar_zq, "ZQ"}};
  for (const Language& language : languages) {
    std::vector<OptionLine> lines;
    read_option_lines(std::string(QOR_GRAMMAR_DIR) + "/" + language.file, lines);
    size_t names = 0;
    for (const OptionLine& line : lines) {
      check_option_line(line, language);
      names += line.names.size();
    }
    EXPECT_GT(names, 200u) << language.file << ": the option tables were not found";
  }
}

}  // namespace
}  // namespace qor::grammar_test
