// Runs the built grammargen on small grammars: a well-formed one must be turned into tables, and
// each faulty one refused with exit status 1, a message naming the fault and the rules or
// symbols involved, and no output file left behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qor::grammar_test {
namespace {

// The status stays -1 when the generator does not exit normally, for example when a signal kills
// it. A -1 never equals any expected status.
struct GeneratorRun {
  int status = -1;
  std::string message;
  bool output_written = false;
};

// Each grammar file gets its own output folder, named after the file. Any earlier tables.cpp there
// is removed first, so output_written reflects only this run.
GeneratorRun run_grammargen(const std::string& grammar_file) {
  std::filesystem::path out_dir = std::filesystem::path(QOR_GRAMMAR_TEST_OUTPUT) / grammar_file;
  std::filesystem::create_directories(out_dir);
  std::filesystem::path output = out_dir / "tables.cpp";
  std::filesystem::path errors = out_dir / "stderr.txt";
  std::filesystem::remove(output);
  // Paths are single-quoted for the shell. Standard error goes to a file so that the message can
  // be read back after the run.
  std::string command = std::string("'") + QOR_GRAMMARGEN + "' --variant test --output '" + output.string() + "' '" +
                        QOR_GRAMMAR_TEST_DATA + "/" + grammar_file + "' 2> '" + errors.string() + "'";
  int raw = std::system(command.c_str());
  GeneratorRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  // If the error file cannot be opened, the message stays empty, and every expected part is then
  // reported as missing.
  std::ifstream in(errors);
  std::stringstream text;
  text << in.rdbuf();
  run.message = text.str();
  run.output_written = std::filesystem::exists(output);
  return run;
}

// One run of the generator: the grammar file, its expected exit status, and the texts that the
// message must contain, in any order.
struct Case {
  const char* grammar_file;
  int status;
  std::vector<const char*> message_parts;
};

const Case kCases[] = {
    {"minimal.grammar", 0, {}},
    {"ll1_conflict.grammar",
     1,
     {"LL(1) conflict in item on lookahead \"A\"", "item : \"A\" NAMEX", "item : \"A\" INT", "ll1_conflict.grammar:4"}},
    {"left_recursion.grammar",
     1,
     {"left recursion: list begins with itself", "list : lead list NAMEX", "left_recursion.grammar:4"}},
    {"unreachable.grammar", 1, {"unreachable nonterminals", "orphan"}},
    {"unproductive.grammar", 1, {"unproductive nonterminals", "loop"}},
    {"value_out_of_range.grammar", 1, {"{set_bit 40000}", "40000", "16 bits signed"}},
    {"undefined_nonterminal.grammar",
     1,
     {"undefined_nonterminal.grammar:3", "nonterminal missing is used but never defined"}},
    {"dollar_keyword_clash.grammar", 1, {"\"NACTID$\"", "\"NACTID\"", "final \"$\""}},
    {"bad_option_form.grammar", 1, {"bad_option_form.grammar:6", "unknown value form \"decimal\""}},
};

TEST(GrammargenRefusal, FaultyGrammarsAreRefusedWithTheirFaultNamed) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.grammar_file);
    GeneratorRun run = run_grammargen(c.grammar_file);
    EXPECT_EQ(run.status, c.status) << run.message;
    // An output file must exist exactly when success is expected. A refusal that still leaves
    // tables behind fails here.
    EXPECT_EQ(run.output_written, c.status == 0);
    for (const char* part : c.message_parts)
      EXPECT_NE(run.message.find(part), std::string::npos) << "missing: " << part << "\n" << run.message;
  }
}

TEST(GrammargenRefusal, MissingGrammarFileIsRefused) {
  GeneratorRun run = run_grammargen("no_such.grammar");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.message.find("cannot read grammar file"), std::string::npos) << run.message;
  EXPECT_FALSE(run.output_written);
}

}  // namespace
}  // namespace qor::grammar_test
