// Tests the JSON model of the sidecars: what it reads, what it writes, and where it reports a
// syntax error.
#include "host/data/json.h"

#include <gtest/gtest.h>

namespace qor::data {
namespace {

TEST(Json, ReadsWritesAndReadsBackTheSameDocument) {
  const std::string text =
      "{\"a\": [1, -2.5e3, true, false, null], \"s\": \"q\\\"\\\\\\n\\u00e9\\ud83d\\ude00\","
      " \"o\": {}, \"e\": []}";
  JsonValue doc;
  JsonParseError error;
  ASSERT_TRUE(parse_json(text, doc, error)) << error.what;
  ASSERT_TRUE(doc.is(JsonValue::Kind::object));
  EXPECT_EQ(doc.members()[0].first, "a");  // member order is kept
  EXPECT_EQ(doc.find("a")->items()[1].as_number(), -2500.0);
  EXPECT_EQ(doc.find("s")->as_string(), "q\"\\\n\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(doc.find("missing"), nullptr);

  // The written text is compared with a rewrite of its own parse, not with the input, so only the
  // writer's stability is checked and its spacing choices can change.
  const std::string written = write_json(doc);
  JsonValue again;
  ASSERT_TRUE(parse_json(written, again, error)) << error.what;
  EXPECT_EQ(write_json(again), written);
}

TEST(Json, SyntaxErrorsGiveLineAndColumn) {
  struct Case {
    const char* text;
    int64_t line;
    int32_t column;
  };
  const Case cases[] = {
      {"{\"a\": 1,\n  \"b\" 2}", 2, 7}, {"[1, 2", 1, 6}, {"{\"a\": tru}", 1, 7}, {"\"\\ud800\"", 1, 8}, {"{} x", 1, 4},
      {"\"line\nbreak\"", 1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JsonValue doc;
    JsonParseError error;
    EXPECT_FALSE(parse_json(c.text, doc, error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_EQ(error.column, c.column);
    EXPECT_FALSE(error.what.empty());
  }
}

TEST(Json, DeepNestingIsRefusedNotOverflowed) {
  JsonValue doc;
  JsonParseError error;
  // Only the refusal is checked; a parser that recursed per bracket would overflow the stack here
  // instead.
  EXPECT_FALSE(parse_json(std::string(100000, '['), doc, error));
}

}  // namespace
}  // namespace qor::data
