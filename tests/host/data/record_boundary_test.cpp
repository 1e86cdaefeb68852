// Tests the search for a cut between records: line ends inside quotes are never cuts, doubled
// quotes keep the count right, and a CR at the very end waits for the byte after it.
#include "host/data/record_boundary.h"

#include <gtest/gtest.h>

#include <string>

namespace qor::data {
namespace {

TEST(RecordBoundary, CutsAfterTheLastRecordEndOutsideQuotes) {
  struct Case {
    const char* name;
    std::string text;
    size_t cut;
  };
  const std::string long_quoted = "\"" + std::string(20, 'x') + "\n" + std::string(20, 'y') + "\"";
  const Case cases[] = {
      {"two records", "a,b\nc,d\n", 8},
      {"an unfinished record after one", "a,b\nc,d", 4},
      {"no line end", "a,b", 0},
      {"line end inside quotes", "\"x\ny\",1", 0},
      {"line end after a quoted one", "\"x\ny\",1\n2", 8},
      {"doubled quotes inside a quoted cell", "\"a\"\"\n\"\n", 7},
      {"quoted cell of a quote and a line end", "\"\"\"\n\"\nz", 6},
      {"CRLF", "a\r\nb", 3},
      {"lone CR", "a\rb", 2},
      {"CR as the last byte", "a\nb\r", 2},
      {"long quoted cell across blocks", long_quoted + "\n" + long_quoted, long_quoted.size() + 1},
      {"line ends in the second block", std::string(30, 'a') + "\n" + std::string(5, 'b'), 31},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(complete_records_length(c.text.data(), c.text.size()), c.cut) << c.name;
  }
}

}  // namespace
}  // namespace qor::data
