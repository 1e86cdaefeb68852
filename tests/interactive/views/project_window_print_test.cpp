// Tests the project window's print on the headless window system as a user meets it: a print of
// a few pages prints without a word; a longer one says its page count and asks first; declined,
// or cancelled while it runs (before its first page or after a few), it is discarded whole and
// no file is left.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/runtime/services.h"
#include "interactive/views/gantt_chart_view.h"
#include "tests/interactive/views/project_window_fixture.h"

namespace zq {
namespace {

constexpr int32_t kQuestionManyPages = 64;
constexpr int32_t kNoticeCancelled = 50;

class ProjectWindowPrintTest : public test::ProjectWindowFixture {
 protected:
  // Opens the window over `tasks` chained tasks with its Gantt chart on `script`, recording the
  // dialog texts asked for (number and insert) and the pages begun, and runs it to its end.
  void print_with(int32_t tasks, const std::vector<std::string>& script) {
    const int32_t days = 5 * tasks;
    project("DATE", 0, days, zep::INTERVAL_DAY);
    context_->calendar.interval_code = zep::INTERVAL_DAY;
    context_->unit_length = 1.0;
    with_tasks(tasks);
    with_gantt_chart();
    messages_.clear();
    new_pages_ = 0;
    open(script);
    host_.hooks.host_message_text = [this](int32_t catalogue, int32_t number, int32_t count, const QorMessageArg* args,
                                           char* buffer, int32_t capacity) {
      messages_.push_back({number, count > 0 ? std::string(args[0].text, static_cast<size_t>(args[0].length)) : ""});
      return qor::svc::host_message_text(catalogue, number, count, args, buffer, capacity);
    };
    host_.hooks.host_printer_new_page = [this](void* target) {
      ++new_pages_;
      return qor::svc::host_printer_new_page(target);
    };
    ASSERT_GT(run(), 0);
  }

  // The insert of the message `number` asked for, or "-" when it was not asked for.
  std::string asked(int32_t number) const {
    for (const auto& m : messages_)
      if (m.number == number) return m.insert;
    return "-";
  }

  int32_t layout_pages() const { return window->print.pages_across * window->print.pages_down; }

  struct Message {
    int32_t number;
    std::string insert;
  };
  std::vector<Message> messages_;
  int new_pages_ = 0;
};

TEST_F(ProjectWindowPrintTest, ALongPrintSaysItsPageCountAndPrintsOnlyWhenTheUserAgrees) {
  struct Case {
    const char* name;
    int32_t tasks;
    const char* width;                 // second switch of command 7052: e whole chart, s the shown part
    std::vector<std::string> answers;  // after the print command
    bool asked;
    bool printed;
    bool cancelled_notice;
  } cases[] = {
      {"a few pages print unasked", 20, "s", {}, false, true, false},
      {"many pages, the user agrees", 100, "e", {R"({"answer": "yes"})"}, true, true, false},
      {"many pages, the user declines", 100, "e", {R"({"answer": "no"})"}, true, false, false},
      {"cancelled before its first page",
       100,
       "e",
       {R"({"answer": "yes"})", R"({"answer": "cancel"})"},
       true,
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pdf = path(std::string("plan-") + std::to_string(&c - cases) + ".pdf");
    std::vector<std::string> script = {"{\"print_to\": \"" + pdf + "\"}",
                                       R"({"command": 7052, "args": ["a", ")" + std::string(c.width) + R"(", "p"]})",
                                       R"({"command": 3045})"};
    script.insert(script.end(), c.answers.begin(), c.answers.end());
    script.push_back(R"({"command": 3001})");
    print_with(c.tasks, script);
    const int32_t pages = layout_pages();
    if (c.asked) {
      EXPECT_GT(pages, 36);
      EXPECT_EQ(asked(kQuestionManyPages), std::to_string(pages));
    } else {
      EXPECT_LE(pages, 36);
      EXPECT_EQ(asked(kQuestionManyPages), "-");
    }
    EXPECT_EQ(std::filesystem::exists(pdf), c.printed);
    if (c.printed)
      EXPECT_EQ(test::pdf_page_count(pdf), pages);
    else
      EXPECT_EQ(new_pages_, 0);
    EXPECT_EQ(transcript_has("print " + pdf + ": discarded"), !c.printed);
    EXPECT_EQ(asked(kNoticeCancelled) != "-", c.cancelled_notice);
  }
}

// The host is told before each page how far the print has gone; a cancel there stops the print
// after the pages already drawn and discards them with the file.
TEST_F(ProjectWindowPrintTest, ACancelWhileThePagesPrintDiscardsThePrint) {
  const std::string pdf = path("plan.pdf");
  std::vector<std::pair<int32_t, int32_t>> progress;
  host_.hooks.host_printer_progress = [&](QorSurface* printer, int32_t page, int32_t pages) {
    progress.emplace_back(page, pages);
    return page == 4 ? QOR_PRINT_CANCELLED : qor::svc::host_printer_progress(printer, page, pages);
  };
  print_with(100, {"{\"print_to\": \"" + pdf + "\"}", R"({"command": 7052, "args": ["a", "e", "p"]})",
                   R"({"command": 3045})", R"({"answer": "yes"})", R"({"command": 3001})"});
  const int32_t pages = layout_pages();
  EXPECT_EQ(progress, (std::vector<std::pair<int32_t, int32_t>>{{1, pages}, {2, pages}, {3, pages}, {4, pages}}));
  EXPECT_EQ(new_pages_, 3);
  EXPECT_FALSE(std::filesystem::exists(pdf));
  EXPECT_TRUE(transcript_has("print " + pdf + ": discarded"));
  EXPECT_NE(asked(kNoticeCancelled), "-");
  EXPECT_EQ(main_.printing, 0);
  EXPECT_EQ(main_.scale_x, 1.0);
  EXPECT_EQ(window->chart_print_index, nullptr);
}

}  // namespace
}  // namespace zq
