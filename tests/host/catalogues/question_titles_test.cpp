// The window's questions about a progress edit share one title (443/15): the questions when an
// actual start, an actual finish, a remaining duration or a percentage conflicts with the other
// values, and when a bar is stretched past time-now. The title fits every one of them, so it
// names none of the values alone ("Actual Finish" over a question about the actual start).
#include <gtest/gtest.h>

#include <string>

#include "host/catalogues/catalogue.h"

namespace {

TEST(QuestionTitles, TheProgressQuestionsTitleNamesNoSingleValue) {
  const qor::catalogues::CatalogueEntry* title = qor::catalogues::catalogue_find(443, 15);
  ASSERT_NE(title, nullptr);
  const std::string text = title->text;
  for (int32_t question : {26, 27, 28, 29, 30, 31, 58})
    EXPECT_NE(qor::catalogues::catalogue_find(443, question), nullptr);
  for (const char* value : {"Start", "Finish", "Remaining", "Percent", "Duration"})
    EXPECT_EQ(text.find(value), std::string::npos) << text;
}

}  // namespace
