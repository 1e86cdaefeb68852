// Tests the message dialogs: the line layout of their text, and questions and notices run on
// the headless window system with answers from an event script.
#include "interactive/core/message_dialog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "qor/window_events.h"

#include "host/runtime/services.h"
#include "tests/host/windows/window_test_support.h"

namespace zq {
namespace {

// Each case fills the text with repeated "word " and cuts it to the given length, so the text may
// end mid-word or on a blank; the line width stays 50 up to 300 characters and then grows,
// reaching 60 at 600 and 76 at 900.
TEST(MessageLayout, LineWidthFollowsTheTextLength) {
  struct Case {
    const char* name;
    size_t length;
    int32_t width;
  } cases[] = {
      {"short text", 40, 50}, {"300 characters", 300, 50}, {"600 characters", 600, 60}, {"900 characters", 900, 76}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    while (text.size() < c.length) text += "word ";
    text.resize(c.length);
    MessageLayout layout = message_layout(text);
    EXPECT_EQ(layout.line_width, c.width);
    std::string joined;
    for (const std::string& line : layout.lines) {
      EXPECT_LE(static_cast<int32_t>(line.size()), c.width);
      // Joining the lines with one blank each rebuilds the text only if every break used up
      // exactly one blank and no word was split, so the prefix check below catches both a lost
      // word and a split one.
      joined += line + " ";
    }
    EXPECT_EQ(joined.substr(0, text.size()), text);  // no word is lost or split
  }
}

// 45 a's, a blank and 10 b's make 56 characters, over the width of 50, so the break falls at the
// blank after the a's and " c" still fits on the second line.
TEST(MessageLayout, BreaksAtTheLastBlankThatFits) {
  std::string text = std::string(45, 'a') + " " + std::string(10, 'b') + " c";
  MessageLayout layout = message_layout(text);
  ASSERT_EQ(layout.lines.size(), 2u);
  EXPECT_EQ(layout.lines[0], std::string(45, 'a'));
  EXPECT_EQ(layout.lines[1], std::string(10, 'b') + " c");
  EXPECT_EQ(layout.longest, 45);
}

// With no blank inside the first 120 characters, the word is cut into pieces of 50, 50 and 20, and
// the last 20 x's leave room for " end" on the same line.
TEST(MessageLayout, AWordLongerThanTheLineIsCutAtTheWidth) {
  MessageLayout layout = message_layout(std::string(120, 'x') + " end");
  ASSERT_EQ(layout.lines.size(), 3u);
  EXPECT_EQ(layout.lines[0], std::string(50, 'x'));
  EXPECT_EQ(layout.lines[1], std::string(50, 'x'));
  EXPECT_EQ(layout.lines[2], std::string(20, 'x') + " end");
}

TEST(MessageLayout, TheNumberOfLinesIsLimited) {
  std::string text;
  // Each piece is 48 letters and a blank, so two never fit on a line of 76: without a limit there
  // would be 100 lines, and the count expected is 2000 / 76, which is 26 in integer division.
  for (int i = 0; i < 100; ++i) text += std::string(48, 'y') + " ";
  MessageLayout layout = message_layout(text);  // 4900 characters: lines of 76
  EXPECT_EQ(static_cast<int32_t>(layout.lines.size()), 2000 / 76);
}

// Dialogs on the headless window system, with the catalogue texts given by the test.
class MessageDialogTest : public qor::windows::WindowServices {
 protected:
  // The hook answers only the test's own catalogue numbers, gives "?" for any other, and puts the
  // single argument in place of "%1"; snprintf cuts the copy to the buffer's capacity while the
  // full text length is still returned.
  void SetUp() override {
    WindowServices::SetUp();
    texts_ = {{9, "Yes"},
              {10, "No"},
              {86, "OK"},
              {87, "Cancel"},
              {17, "Question"},
              {45, "Delete the task?"},
              {46, "Task %1 has no name."}};
    host_.hooks.host_message_text = [this](int32_t catalogue, int32_t number, int32_t argc, const QorMessageArg* args,
                                           char* buffer, int32_t capacity) {
      auto it = texts_.find(number);
      std::string text = catalogue == ZQ_CATALOGUE && it != texts_.end() ? it->second : "?";
      size_t at = text.find("%1");
      if (at != std::string::npos && argc == 1) text.replace(at, 2, std::string(args[0].text, args[0].length));
      std::snprintf(buffer, static_cast<size_t>(capacity), "%s", text.c_str());
      return static_cast<int32_t>(text.size());
    };
  }

  // The dialog part of a dump the script wrote.
  std::string dialog_dump(const std::string& name) {
    // The text before the first "dialog " is skipped; if the dump has no dialog the result is
    // empty, so the comparisons fail instead of reading past the end.
    std::ifstream in(path(name));
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    size_t at = text.find("dialog ");
    return at == std::string::npos ? "" : text.substr(at);
  }

  // This script entry has the window system write its frames to the named file at that point in
  // the event stream.
  std::string dump_entry(const std::string& name) { return R"({"dump": ")" + path(name) + R"("})"; }

  std::map<int32_t, std::string> texts_;
};

TEST_F(MessageDialogTest, QuestionAnswersFollowTheButtonOrTheEnding) {
  struct Case {
    const char* name;
    std::vector<std::string> script;
    int32_t answer;
  } cases[] = {
      {"yes fires the first button", {R"({"answer": "yes"})"}, 1},
      {"no fires the second button", {R"({"answer": "no"})"}, 0},
      {"closing the dialog answers no", {R"({"close": true})"}, 0},
      {"the end of the script ends it with 3001", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.script);
    // Starting at -1 shows whether the dialog wrote an answer at all, since every case expects 0
    // or 1.
    int32_t answer = -1;
    ASSERT_EQ(dialog_question(ZQ_CATALOGUE, 17, 45, nullptr, 0, &answer), 0);
    EXPECT_EQ(answer, c.answer);
    EXPECT_TRUE(windows().frames().empty());  // the dialog is gone
  }
}

TEST_F(MessageDialogTest, AOneLineQuestionIsCentredWithItsButtonsBelow) {
  start({dump_entry("q.txt"), R"({"answer": "yes"})"});
  int32_t answer = 0;
  ASSERT_EQ(dialog_question(ZQ_CATALOGUE, 17, 45, nullptr, 0, &answer), 0);
  // "Yes" and "No": buttons of 8; width max(16 + 2, 2 * 8 + 13) = 29; 5 rows centred on 30 x 100
  EXPECT_EQ(dialog_dump("q.txt"),
            "dialog 1 \"Question\" 5x29 at 13,36 modal active\n"
            "  i1 static r2c7 \"Delete the task?\"\n"
            "  i2 button r3c2 w8 \"Yes\" id=0\n"
            "  i3 button r3c16 w8 \"No\" id=1\n"
            "  focus i2\n");
}

TEST_F(MessageDialogTest, ALongNoticeIsLeftAlignedWithOneCentredButton) {
  // 81 characters fall within the width of 50, so the text breaks at its one blank into two lines
  // of 40.
  texts_[50] = std::string(40, 'a') + " " + std::string(40, 'b');
  start({dump_entry("n.txt"), R"({"answer": "ok"})"});
  ASSERT_EQ(dialog_notice(ZQ_CATALOGUE, 17, 50, nullptr, 0), 0);
  std::string dump = dialog_dump("n.txt");
  EXPECT_NE(dump.find("6x42 at"), std::string::npos) << dump;  // 2 lines + 4 rows; 40 + 2 columns
  EXPECT_NE(dump.find("i1 static r2c2 \"" + std::string(40, 'a')), std::string::npos) << dump;
  EXPECT_NE(dump.find("i2 static r3c2 \"" + std::string(40, 'b')), std::string::npos) << dump;
  // A notice's one button closes it: "OK", not the "Yes" of a question; (42 - 6) / 2 + 1 = 19.
  EXPECT_NE(dump.find("i3 button r4c19 w6 \"OK\" id=0"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("\"Yes\""), std::string::npos) << dump;
  EXPECT_EQ(dump.find("\"No\""), std::string::npos) << dump;
}

TEST_F(MessageDialogTest, TheInsertIsTheArgumentOrTheWholeTextWithoutACatalogue) {
  start({dump_entry("a.txt"), R"({"answer": "ok"})", dump_entry("b.txt"), R"({"answer": "ok"})"});
  // Text 46 holds "%1", so the three-character argument "B12" is put in its place.
  ASSERT_EQ(dialog_notice(ZQ_CATALOGUE, 17, 46, "B12", 3), 0);
  EXPECT_NE(dialog_dump("a.txt").find("\"Task B12 has no name.\""), std::string::npos);
  // With catalogue 0 and number 0, the argument itself is shown as the whole message.
  ASSERT_EQ(dialog_notice(0, 17, 0, "Plain words", 11), 0);
  EXPECT_NE(dialog_dump("b.txt").find("\"Plain words\""), std::string::npos);
}

TEST_F(MessageDialogTest, AFailedBuildShowsNothingAndLeavesTheAnswer) {
  start({R"({"answer": "yes"})"});
  // Making every field creation fail stops the build after the frame exists: the test expects that
  // frame destroyed once, no modal run and the caller's answer of 7 untouched.
  host_.hooks.host_control_create_field = [](QorPaneRecord*, QorDialogItem**, int32_t, int32_t, int32_t, int32_t,
                                             const char*, int32_t) { return 1; };
  int32_t answer = 7;
  EXPECT_EQ(dialog_question(ZQ_CATALOGUE, 17, 45, nullptr, 0, &answer), 1);
  EXPECT_EQ(answer, 7);
  EXPECT_TRUE(windows().frames().empty());
  EXPECT_EQ(std::count(host_.calls.begin(), host_.calls.end(), "host_window_destroy"), 1);
  EXPECT_EQ(std::count(host_.calls.begin(), host_.calls.end(), "host_window_run_modal"), 0);

  host_.hooks.host_control_create_field = nullptr;
  // The failing create hook returns 5, yet the notice is expected to return 1.
  host_.hooks.host_dialog_create = [](QorFrameRecord**, int32_t, const char*, int32_t) { return 5; };
  EXPECT_EQ(dialog_notice(ZQ_CATALOGUE, 17, 45, nullptr, 0), 1);
}

TEST_F(MessageDialogTest, OtherCommandsAndEventsDoNotEndTheDialog) {
  start({R"({"answer": "yes"})"});
  // The lambda below captures nothing, so the context it returns must be static to outlive the
  // call.
  static QorCommandContext print{};
  print.command = 3045;
  int32_t first = 0;
  // The first take gives a command and the second a pointer move; neither may end the dialog, so
  // the third take reaches the script's "yes" and the counter ends at 3.
  host_.hooks.host_event_take = [&first](QorFrameRecord* frame) -> int32_t {
    if (++first == 1) return QOR_EVENT_COMMAND;
    if (first == 2) return QOR_EVENT_POINTER_MOVED;
    return qor::svc::host_event_take(frame);
  };
  host_.hooks.host_command_context = [] { return &print; };
  int32_t answer = 0;
  ASSERT_EQ(dialog_question(ZQ_CATALOGUE, 17, 45, nullptr, 0, &answer), 0);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(first, 3);
}

// A host that refuses to wait (event code -1) used to keep the dialog loop spinning forever.
TEST_F(MessageDialogTest, ARefusedWaitEndsTheDialogWithNo) {
  start({R"({"answer": "yes"})"});
  // Every take returns -1; the answer starts at 1 so that the expected answer of 0 shows the
  // dialog itself wrote "no".
  host_.hooks.host_event_take = [](QorFrameRecord*) { return -1; };
  int32_t answer = 1;
  EXPECT_EQ(dialog_question(ZQ_CATALOGUE, 17, 45, nullptr, 0, &answer), 0);
  EXPECT_EQ(answer, 0);
}

}  // namespace
}  // namespace zq
