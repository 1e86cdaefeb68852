// Keeps docs/REFERENCE.md complete: every statement keyword (with its aliases) and every option
// name (with its aliases) of grammar/zep.grammar and grammar/zq.grammar must appear in the
// reference, written in backquotes as the grammar spells it (`ACTIVITY`, `DATA=`, `NODISPLAY`).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qor::grammar_test {
namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line.substr(0, line.find('#')));
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// A quoted keyword ("ACTIVITY", "S_NODE"): letters, digits and underscores, at least one letter.
bool is_quoted_keyword(const std::string& word) {
  if (word.size() < 3 || word.front() != '"' || word.back() != '"') return false;
  bool letter = false;
  for (size_t i = 1; i + 1 < word.size(); ++i) {
    char c = word[i];
    if (c >= 'A' && c <= 'Z') {
      letter = true;
    } else if (!(c == '_' || (c >= '0' && c <= '9'))) {
      return false;
    }
  }
  return letter;
}

// The names a planner writes, as the grammar source `grammar` spells them: the keywords of the
// rule `statement`, of the rules named `..._kw` and of `procedure_begin`, and every name of every
// option line (value options with their "=").
std::vector<std::string> planner_names(const std::string& grammar) {
  std::vector<std::string> names;
  std::istringstream in(grammar);
  bool in_options = false;
  bool in_statement_rule = false;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> words = words_of(line);
    if (words.empty()) continue;
    if (in_options) {
      if (words[0] == "end") {
        in_options = false;
        continue;
      }
      for (const std::string& word : words) {
        if (word == "slot" || word == "bit") break;
        names.push_back(word);
      }
      continue;
    }
    if (words[0] == "options") {
      in_options = true;
      continue;
    }
    size_t first = words[0] == "replace" && words.size() > 1 ? 1 : 0;
    const std::string& rule = words[first];
    bool starts_rule = words.size() > first + 1 && words[first + 1] == ":";
    if (starts_rule || (first == 0 && words[0] == "statement" && words.size() == 1)) {
      in_statement_rule = rule == "statement" || rule == "procedure_begin" ||
                          (rule.size() > 3 && rule.compare(rule.size() - 3, 3, "_kw") == 0);
    }
    if (!in_statement_rule) continue;
    for (const std::string& word : words)
      if (is_quoted_keyword(word)) names.push_back(word.substr(1, word.size() - 2));
    if (words.back().back() == ';') in_statement_rule = false;
  }
  return names;
}

// The names of `grammar` that `reference` does not show in backquotes.
std::vector<std::string> missing_from_reference(const std::string& grammar, const std::string& reference) {
  std::vector<std::string> missing;
  for (const std::string& name : planner_names(grammar))
    if (reference.find("`" + name + "`") == std::string::npos) missing.push_back(name);
  return missing;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += " " + name;
  return text;
}

TEST(ReferenceComplete, NamesAreReadFromStatementRulesAndOptionTables) {
  const std::string grammar =
      "# a comment naming \"IGNORED\"\n"
      "statement\n"
      "  : procedure_begin proc_options {end}\n"
      "  | \"ID\" {begin_shared} variable_list {end}\n"
      "  | act_kw variable_list \"/\" {end}\n"
      "  ;\n"
      "procedure_begin : \"ZEP\" {begin_proc 45} ;\n"
      "act_kw : \"ACTIVITY\" | \"ACT\" ;\n"
      "name : NAMEX | \"NUMERIC\" ;\n"
      "options proc_option\n"
      "  DATA= IN=        slot 11  dataset input 1 2\n"
      "  COLLAPSE         bit 2\n"
      "end\n";
  EXPECT_EQ(planner_names(grammar),
            (std::vector<std::string>{"ID", "ZEP", "ACTIVITY", "ACT", "DATA=", "IN=", "COLLAPSE"}));
  EXPECT_EQ(missing_from_reference(grammar, "`ID` `ZEP` `ACTIVITY` `ACT` `DATA=` `IN=` `COLLAPSE`"),
            std::vector<std::string>{});
  // a name written without its "=", or only in running text, does not count
  EXPECT_EQ(missing_from_reference(grammar, "`ID` `ZEP` ACTIVITY `ACT` `DATA` `IN=` `COLLAPSE`"),
            (std::vector<std::string>{"ACTIVITY", "DATA="}));
}

TEST(ReferenceComplete, EveryStatementAndOptionOfBothLanguagesIsInTheReference) {
  const std::string reference = read_file(QOR_REFERENCE);
  ASSERT_FALSE(reference.empty()) << "cannot read " << QOR_REFERENCE;
  for (const char* file : {"zep.grammar", "zq.grammar"}) {
    const std::string grammar = read_file(std::string(QOR_GRAMMAR_DIR) + "/" + file);
    ASSERT_FALSE(grammar.empty()) << "cannot read " << file;
    EXPECT_GT(planner_names(grammar).size(), 3u) << file;
    std::vector<std::string> missing = missing_from_reference(grammar, reference);
    EXPECT_TRUE(missing.empty()) << file << " has names that docs/REFERENCE.md does not describe:" << joined(missing);
  }
}

}  // namespace
}  // namespace qor::grammar_test
