// Implements the reading of the reference's examples (see reference_examples.h).
#include "tests/docs/reference_examples.h"

#include <sstream>

namespace qor::docs_test {
namespace {

// A fenced block as read from the document: line is the 1-based line of its opening fence, and
// body holds each line up to the closing fence, each ending in "\n".
struct Fence {
  int line = 0;
  std::vector<std::string> words;  // the info string, split at blanks
  std::string body;
};

// Empty parts are dropped, so repeated, leading or trailing separators give nothing: split("a,,b",
// ',') gives {"a", "b"}, and an empty text gives an empty list.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator))
    if (!part.empty()) parts.push_back(part);
  return parts;
}

// A line that begins with three backquotes opens a block when none is open and closes the open one
// otherwise, so a closing fence's trailing text is ignored; a block never closed keeps every line
// to the end of the text.
std::vector<Fence> fences_of(const std::string& markdown) {
  std::vector<Fence> fences;
  std::istringstream in(markdown);
  Fence* open = nullptr;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (open != nullptr) {
      if (line.rfind("```", 0) == 0)
        open = nullptr;
      else
        open->body += line + "\n";
    } else if (line.rfind("```", 0) == 0) {
      fences.push_back(Fence{number, split(line.substr(3), ' '), ""});
      // The pointer is set only after push_back and cleared at the closing fence, and no other
      // block is added while it is set.
      open = &fences.back();
    }
  }
  return fences;
}

// The value of `key=` among the words, or `fallback` when absent.
std::string value_of(const Fence& fence, const std::string& key, const std::string& fallback = "") {
  // Takes the first word that begins with key followed by "=": with words {"qor", "exit=2"},
  // value_of(f, "exit", "0") gives "2"; a word "exit=" gives "", the same as an absent key with no
  // fallback.
  for (const std::string& word : fence.words)
    if (word.rfind(key + "=", 0) == 0) return word.substr(key.size() + 1);
  return fallback;
}

bool has_word(const Fence& fence, const std::string& word) {
  for (const std::string& w : fence.words)
    if (w == word) return true;
  return false;
}

// Blocks that name the same example gather into one Example, wherever they stand; a new name is
// appended with the line of its first block, which keeps examples in first-appearance order.
Example& example_named(ReferenceExamples& all, const std::string& name, int line) {
  for (Example& e : all.examples)
    if (e.name == name) return e;
  all.examples.push_back(Example{});
  all.examples.back().name = name;
  all.examples.back().line = line;
  return all.examples.back();
}

void add_block(ReferenceExamples& all, const Fence& fence, const std::string& name) {
  Example& example = example_named(all, name, fence.line);
  const std::string where = "line " + std::to_string(fence.line) + ": ";
  // The kind is chosen in this order: qor program, file=, result=, then the bare word log; a block
  // such as "csv file=t result=s" counts only as a file.
  if (!fence.words.empty() && fence.words.front() == "qor") {
    // Every program block is counted so that the parse can report a second one, while program,
    // exit status and events keep the last block's values.
    ++example.programs;
    example.program = fence.body;
    // A value such as "exit=abc" makes std::stoi throw, which ends the parse.
    example.exit_status = std::stoi(value_of(fence, "exit", "0"));
    example.events = value_of(fence, "events");
  } else if (!value_of(fence, "file").empty()) {
    example.files.push_back({value_of(fence, "file"), fence.body});
  } else if (!value_of(fence, "result").empty()) {
    example.results.push_back({value_of(fence, "result"), fence.body});
  } else if (has_word(fence, "log")) {
    std::istringstream lines(fence.body);
    for (std::string line; std::getline(lines, line);) example.log.push_back(line);
  } else {
    all.faults.push_back(where + "a block of example " + name + " is no program, file, result or log");
  }
}

}  // namespace

// Each comma-separated name in example= receives the whole block, so "example=a,b file=t.csv"
// gives the same file to a and b; a block without example= is skipped, and a qor block of that
// kind is recorded as a fault.
ReferenceExamples parse_reference_examples(const std::string& markdown) {
  ReferenceExamples all;
  for (const Fence& fence : fences_of(markdown)) {
    const std::string names = value_of(fence, "example");
    const bool program = !fence.words.empty() && fence.words.front() == "qor";
    if (names.empty()) {
      if (program) all.faults.push_back("line " + std::to_string(fence.line) + ": a program that is no example");
      continue;
    }
    for (const std::string& name : split(names, ',')) add_block(all, fence, name);
  }
  // These checks run only after every block is read, so their faults follow the block faults; each
  // needs exactly one program and at least one result or log line.
  for (const Example& e : all.examples) {
    const std::string where = "line " + std::to_string(e.line) + ": example " + e.name;
    if (e.programs != 1) all.faults.push_back(where + " has " + std::to_string(e.programs) + " programs");
    if (e.results.empty() && e.log.empty()) all.faults.push_back(where + " states no result and no log line");
  }
  return all;
}

// Outside quotes, commas end cells and '\r' is dropped, so CRLF reads like LF; inside quotes,
// commas and newlines stay in the cell and a doubled quote gives one quote; a line with no content
// is skipped, so "a\n\nb\n" gives {{"a"}, {"b"}}.
std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string cell;
  bool quoted = false;
  bool any = false;  // the current line has content
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c == '"') {
      // Setting any here and at a comma makes a line such as "," still give a row, {"", ""}.
      quoted = any = true;
    } else if (c == ',') {
      row.push_back(cell);
      cell.clear();
      any = true;
    } else if (c == '\n') {
      if (any || !cell.empty()) {
        row.push_back(cell);
        rows.push_back(row);
      }
      row.clear();
      cell.clear();
      any = false;
    } else if (c != '\r') {
      cell += c;
      any = true;
    }
  }
  // A last line without a newline is still a row: "a\r\nb" ends with the row {"b"}.
  if (any || !cell.empty()) {
    row.push_back(cell);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace qor::docs_test
