// The examples of docs/REFERENCE.md as a test reads them. An example is a group of fenced
// blocks whose info strings name it (`example=NAME`); the rest of a block's info string says
// what the block is:
//
//   ```qor example=NAME [exit=N] [events=FILE]   the program; qor's exit status is N (0 when
//                                                 not given); with events= it runs on the
//                                                 headless display with that event script
//   ```csv example=NAME file=F                   an input file F beside the program; example=A,B
//                                                 gives the same file to the examples A and B
//   ```csv example=NAME result=M                 data set M after the run: the columns that its
//                                                 first line names, every row, in order
//   ```text example=NAME log                     lines that appear in the log, in this order
//
// The first word of the info string is the block's language, which only the reader of the
// document sees. Every other fenced block is text for the reader alone.
//
// Invariants of a parse:
//  (1) the examples are in the order their first block appears; each keeps its blocks in the
//      order they appear;
//  (2) every fenced `qor` block is a program of an example, or a fault of the document is
//      recorded, so that no program of the reference goes unchecked.
#pragma once

#include <string>
#include <vector>

namespace qor::docs_test {

struct ExampleFile {
  std::string name;
  std::string text;
};

struct ExampleResult {
  std::string member;  // data set name, as its CSV file is named
  std::string text;    // header line of the columns to compare, then the rows
};

struct Example {
  std::string name;
  int line = 0;      // line of the document where its first block starts
  int programs = 0;  // number of program blocks (one is right)
  std::string program;
  int exit_status = 0;
  std::string events;  // event script of a headless run; empty for a batch run
  std::vector<ExampleFile> files;
  std::vector<ExampleResult> results;
  std::vector<std::string> log;  // expected log lines, in order
};

struct ReferenceExamples {
  std::vector<Example> examples;
  std::vector<std::string> faults;  // what is wrong with the document's examples, by line
};

ReferenceExamples parse_reference_examples(const std::string& markdown);

// The cells of each line of a CSV text (quoted cells unquoted, doubled quotes made single).
std::vector<std::vector<std::string>> csv_rows(const std::string& text);

}  // namespace qor::docs_test
