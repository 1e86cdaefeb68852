// The reading of the reference's examples: a document whose examples could not all be checked
// (a program outside any example, an example without a program or without a stated result) is
// reported, so that the examples test never passes on examples it did not run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/docs/reference_examples.h"

namespace qor::docs_test {
namespace {

// what labels the case in failures; faults is the exact list expected, in order.
struct ParseCase {
  const char* what;
  std::string markdown;
  size_t examples;
  std::vector<std::string> faults;
};

const char* const kFence = "```";

// The body must end in a newline so that the closing fence starts a line of its own: fenced("qor",
// "x\n") gives "```qor\nx\n```\n".
std::string fenced(const std::string& info, const std::string& body) {
  return std::string(kFence) + info + "\n" + body + kFence + "\n";
}

TEST(ReferenceExamplesParse, ReportsWhatCannotBeChecked) {
  const std::string program = "proc zep data=t; run;\n";
  const std::string result = "act,E_START\na,2027-03-01\n";
  const std::vector<ParseCase> cases = {
      {"a complete example has no fault",
       fenced("csv example=a file=t.csv", "act\n") + fenced("qor example=a", program) +
           fenced("csv example=a result=s", result),
       1,
       {}},
      {"a program outside any example is a fault", fenced("qor", program), 0, {"line 1: a program that is no example"}},
      {"text blocks without an example are the reader's", fenced("text", "anything\n"), 0, {}},
      {"an example without a stated result is a fault",
       fenced("qor example=a", program),
       1,
       {"line 1: example a states no result and no log line"}},
      {"an example without a program is a fault",
       fenced("text example=a log", "NOTE: x\n"),
       1,
       {"line 1: example a has 0 programs"}},
      {"an example with two programs is a fault",
       fenced("qor example=a", program) + fenced("qor example=a", program) + fenced("text example=a log", "NOTE: x\n"),
       1,
       {"line 1: example a has 2 programs"}},
      {"a block of an example that is nothing known is a fault",
       fenced("qor example=a", program) + fenced("csv example=a", result),
       1,
       {"line 4: a block of example a is no program, file, result or log",
        "line 1: example a states no result and no log line"}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ReferenceExamples parsed = parse_reference_examples(c.markdown);
    EXPECT_EQ(parsed.examples.size(), c.examples);
    // Comparing the whole vector checks the count and the order of faults.
    EXPECT_EQ(parsed.faults, c.faults);
  }
}

// Shared names on a file block and a log block give both examples the same file and log, while
// exit= and events= belong to each program alone.
TEST(ReferenceExamplesParse, SharedFileGoesToEachExampleNamed) {
  const std::string markdown =
      fenced("csv example=a,b file=t.csv", "act\nx\n") + fenced("qor example=a exit=1", "proc a;\n") +
      fenced("qor example=b events=e.jsonl", "proc b;\n") + fenced("text example=a,b log", "NOTE: x\n");
  const ReferenceExamples parsed = parse_reference_examples(markdown);
  // ASSERT stops here before examples[0] and examples[1] are indexed on a wrong count.
  ASSERT_EQ(parsed.examples.size(), 2u);
  EXPECT_TRUE(parsed.faults.empty());
  for (const Example& e : parsed.examples) {
    ASSERT_EQ(e.files.size(), 1u) << e.name;
    EXPECT_EQ(e.files[0].name, "t.csv");
    EXPECT_EQ(e.files[0].text, "act\nx\n");
    EXPECT_EQ(e.log, std::vector<std::string>{"NOTE: x"});
  }
  // The shared file block names a before b, so a is examples[0].
  EXPECT_EQ(parsed.examples[0].exit_status, 1);
  EXPECT_EQ(parsed.examples[0].events, "");
  EXPECT_EQ(parsed.examples[1].exit_status, 0);
  EXPECT_EQ(parsed.examples[1].events, "e.jsonl");
}

TEST(ReferenceExamplesParse, CsvCellsAsWritten) {
  struct CsvCase {
    const char* text;
    std::vector<std::vector<std::string>> rows;
  };
  // The cases cover empty cells between and after commas, quoted commas and doubled quotes, CRLF,
  // a missing final newline and a blank line.
  const std::vector<CsvCase> cases = {
      {"a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}},
      {"a,,c\n", {{"a", "", "c"}}},
      {"a,\n", {{"a", ""}}},
      {"\"x, y\",\"say \"\"hi\"\"\"\n", {{"x, y", "say \"hi\""}}},
      {"a\r\nb", {{"a"}, {"b"}}},
      {"a\n\nb\n", {{"a"}, {"b"}}},
  };
  for (const CsvCase& c : cases) EXPECT_EQ(csv_rows(c.text), c.rows) << c.text;
}

}  // namespace
}  // namespace qor::docs_test
