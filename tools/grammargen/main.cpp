// grammargen: turns a statement-grammar source into the constant parser tables of one language.
//
//   grammargen --variant NAME --output TABLES.cpp [--listing LISTING.txt] GRAMMAR
//
// Reads GRAMMAR (format: the top of grammar/zep.grammar), checks it (undefined, unproductive or
// unreachable nonterminals, left recursion, LL(1) conflicts, values too wide for their tables)
// and writes the tables as C++ source defining qor_grammar_NAME and qor_grammar_NAME_template.
// Exit status: 0 written; 1 the grammar was refused (the message names the rules and symbols at
// fault, and no output is left behind); 2 bad command line or an output that cannot be written.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>

#include "cheapest_strings.h"
#include "grammar_checks.h"
#include "ll1_analysis.h"
#include "numbered_grammar.h"
#include "prediction_packing.h"
#include "source_reader.h"
#include "statement_tables.h"
#include "table_writer.h"

namespace {

using namespace qor::grammargen;

struct Options {
  std::string variant;
  std::string output;
  std::string listing;
  std::string grammar;
};

bool is_identifier(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return !(text[0] >= '0' && text[0] <= '9');
}

bool parse_options(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string* target = arg == "--variant"   ? &options.variant
                          : arg == "--output"  ? &options.output
                          : arg == "--listing" ? &options.listing
                                               : nullptr;
    if (target && i + 1 < argc) {
      *target = argv[++i];
    } else if (!target && options.grammar.empty() && arg.rfind("--", 0) != 0) {
      options.grammar = arg;
    } else {
      return false;
    }
  }
  return is_identifier(options.variant) && !options.output.empty() && !options.grammar.empty();
}

// Writes through a temporary file beside path, so a reader never sees half a file.
bool write_file(const std::string& path, const std::function<void(std::ostream&)>& write) {
  std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    if (!out) return false;
    write(out);
    out.flush();
    if (!out) return false;
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse_options(argc, argv, options)) {
    std::cerr << "usage: grammargen --variant NAME --output TABLES.cpp [--listing FILE] GRAMMAR\n"
                 "       (NAME: lower-case letters, digits and _)\n";
    return 2;
  }
  std::error_code ignored;  // no earlier output is fine
  std::filesystem::remove(options.output, ignored);
  try {
    Grammar grammar = number_grammar(read_grammar_source(options.grammar));
    check_productive(grammar);
    check_reachable(grammar);
    Ll1Sets sets = compute_ll1_sets(grammar);
    check_left_recursion(grammar, sets.nullable);
    PackedPrediction prediction = pack_prediction(build_prediction(grammar, sets), grammar.terminal_count());
    std::vector<std::vector<int>> cheapest = cheapest_strings(grammar);
    StatementTables tables = build_statement_tables(grammar, prediction, cheapest);

    std::string source_name = std::filesystem::path(options.grammar).filename().string();
    bool written = write_file(
        options.output, [&](std::ostream& out) { write_table_source(out, tables, options.variant, source_name); });
    if (written && !options.listing.empty())
      written = write_file(options.listing, [&](std::ostream& out) { write_listing(out, grammar, tables, cheapest); });
    if (!written) {
      std::cerr << "grammargen: cannot write " << options.output << " or its listing\n";
      std::filesystem::remove(options.output, ignored);
      return 2;
    }
  } catch (const GrammarError& error) {
    std::cerr << "grammargen: " << options.grammar << ": grammar refused: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
