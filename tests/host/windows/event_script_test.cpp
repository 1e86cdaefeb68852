// Reading event scripts.
#include "host/windows/headless/event_script.h"

#include <gtest/gtest.h>

namespace qor::windows {
namespace {

// The first line is the header; every line after it that is not blank becomes one entry, in file
// order.
TEST(EventScript, ReadsTheHeaderAndEveryKindOfEntry) {
  const char* text = R"({"display": {"rows": 30, "columns": 100}, "transcript": "out/run.txt", "strict": true}
{"press": "chart", "at": [100, 13]}
{"click": "table", "at": [150, 39], "button": 2}

{"item": 1964, "args": [4]}
{"command": 7052, "args": ["a", "s", "u"]}
{"key": "Ctrl+Home"}
{"type": "2.5", "item": 4, "replace": true}
{"fire": "OK"}
{"choose_list": [12, 2]}
{"answer": "no"}
{"choose": "Edit lag"}
{"reply": null}
{"font": {"family": "dejavu serif", "size": 12, "bold": true}}
{"resize": {"rows": 20, "columns": 80}}
{"scroll": "chart", "to": 12}
{"snapshot": "frame", "png": "out/f.png"}
{"print_to": "out/p.pdf", "paper": "letter", "orientation": "portrait"}
{"print": "cancel"}
)";
  EventScript s;
  std::string error;
  ASSERT_TRUE(parse_event_script(text, s, error)) << error;
  EXPECT_EQ(s.display_rows, 30);
  EXPECT_EQ(s.display_columns, 100);
  EXPECT_TRUE(s.strict);
  EXPECT_EQ(s.transcript, "out/run.txt");
  // The 18 lines after the header include one blank line, which yields no entry, so 17 entries
  // remain.
  ASSERT_EQ(s.entries.size(), 17u);
  EXPECT_EQ(s.entries[0].kind, EntryKind::pointer);
  EXPECT_EQ(s.entries[0].at, (PxPoint{100, 13}));
  EXPECT_EQ(s.entries[1].button, 2);
  EXPECT_EQ(s.entries[2].line, 5);  // blank lines keep their numbers
  // A number in "args" is kept as its decimal text, so [4] becomes "4".
  EXPECT_EQ(*s.entries[2].args, (std::vector<std::string>{"4"}));
  EXPECT_EQ(s.entries[5].kind, EntryKind::type);
  // For a "type" entry, the "item" value goes into number.
  EXPECT_EQ(s.entries[5].number, 4);
  EXPECT_TRUE(s.entries[5].replace);
  // Entry 10 is the "reply": null line, which sets is_null.
  EXPECT_TRUE(s.entries[10].is_null);
  // The family is stored in the form "DejaVu Serif" however it was written, and "bold": true
  // becomes weight 700.
  EXPECT_EQ(s.entries[11].font.family, "DejaVu Serif");
  EXPECT_EQ(s.entries[11].font.weight, 700);
  // The "to" value goes into position; with no "action" key, action stays 0.
  EXPECT_EQ(s.entries[13].position, 12);
  EXPECT_EQ(s.entries[13].action, 0);
  // "portrait" leaves landscape false.
  EXPECT_FALSE(s.entries[15].print.landscape);
  // The value "cancel" picks its own entry kind, print_cancel, rather than a print entry.
  EXPECT_EQ(s.entries[16].kind, EntryKind::print_cancel);
}

TEST(EventScript, ReadsTheDesignExample) {
  const char* text = R"({"display": {"rows": 30, "columns": 100}, "transcript": "out/run.txt", "strict": true}
{"snapshot": "frame", "png": "out/open.png"}
{"press": "chart", "at": [100, 13]}
{"move": "chart", "at": [130, 13]}
{"move": "chart", "at": [148, 13]}
{"release": "chart", "at": [148, 13]}
{"click": "table", "at": [150, 39]}
{"type": "4"}
{"key": "Return"}
{"press": "chart", "at": [250, 65]}
{"move": "chart", "at": [250, 40]}
{"release": "chart", "at": [130, 13]}
{"answer": "ok"}
{"dump": "out/after-undo.txt"}
{"print_to": "out/plan.pdf"}
{"item": 2801}
{"close": true}
{"answer": "yes"}
)";
  EventScript s;
  std::string error;
  ASSERT_TRUE(parse_event_script(text, s, error)) << error;
  ASSERT_EQ(s.entries.size(), 17u);
  // A snapshot entry counts as a directive.
  EXPECT_TRUE(s.entries[0].is_directive());
  EXPECT_EQ(s.entries[15].kind, EntryKind::close);
  EXPECT_EQ(s.entries[16].describe(), "line 18: answer yes");
}

TEST(EventScript, ErrorsNameTheLineAndTheFault) {
  // Each case pairs a script with a substring its error must contain; for example, 99999 lies
  // beyond the range 16383, and a cut-off line reports a column as well as a line.
  const std::pair<const char*, const char*> cases[] = {
      {"{\"press\": \"chart\"}", "line 1: \"at\" must be [x, y]"},
      {"{\"press\": \"chart\", \"at\": [1, 2]}\n{\"key\": \"Hyper+Q\"}", "line 2: no key is called"},
      {"{\"answer\": \"maybe\"}", "line 1: \"answer\" must be yes, no, ok or cancel"},
      {"{\"scroll\": \"rows\", \"action\": 9}", "must lie in 1..6"},
      {"{\"font\": {\"family\": \"Comic\"}}", "\"family\" must be"},
      {"{\"print_to\": \"x.pdf\", \"paper\": \"b5\"}", "\"paper\" must be"},
      {"{\"frobnicate\": 1}", "no known kind of entry"},
      {"{\"press\": ", "line 1, column"},
      {"{\"press\": \"chart\", \"at\": [1, 99999]}", "must lie in -16384..16383"},
  };
  // Each case parses into a new script and error string, so no case sees another's results.
  for (const auto& [text, reason] : cases) {
    EventScript s;
    std::string error;
    EXPECT_FALSE(parse_event_script(text, s, error)) << text;
    EXPECT_NE(error.find(reason), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace qor::windows
