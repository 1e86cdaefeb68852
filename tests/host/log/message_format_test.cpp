// Formatting numbered messages from the catalogues.
#include "host/log/messages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qor::log {
namespace {

QorMessageArg int_arg(int64_t v) {
  QorMessageArg a{};
  a.kind = QOR_ARG_INT;
  a.integer = v;
  return a;
}
QorMessageArg text_n(const char* t, int32_t n) {
  QorMessageArg a{};
  a.kind = QOR_ARG_TEXT_N;
  a.text = t;
  a.length = n;
  return a;
}
QorMessageArg number(double v) {
  QorMessageArg a{};
  a.kind = QOR_ARG_DOUBLE;
  a.number = v;
  return a;
}

TEST(MessageFormat, ArgumentsRenderAsAUserReadsThem) {
  EXPECT_EQ(message_argument_text(int_arg(-12)), "-12");
  EXPECT_EQ(message_argument_text(number(2.5)), "2.5");
  EXPECT_EQ(message_argument_text(number(std::nan(""))), ".");
  EXPECT_EQ(message_argument_text(number(HUGE_VAL)), ".");          // every all-ones exponent is missing
  EXPECT_EQ(message_argument_text(text_n("ACT1    ", 8)), "ACT1");  // fixed-width: no padding
  EXPECT_EQ(message_argument_text(text_n("        ", 8)), "");
}

TEST(MessageFormat, PutsArgumentsInPlace) {
  QorMessageArg args[] = {int_arg(7)};
  FormattedMessage m = format_message(187, 19, 1, args);
  EXPECT_EQ(m.severity, Severity::Warning);
  EXPECT_NE(m.text.find("observation 7 "), std::string::npos);
}

TEST(MessageFormat, UnknownMessagesStillShowTheirArguments) {
  QorMessageArg args[] = {int_arg(5), text_n("AB  ", 4)};
  FormattedMessage m = format_message(224, 99999, 2, args);
  EXPECT_NE(m.text.find("224-99999"), std::string::npos);
  EXPECT_NE(m.text.find("5, AB"), std::string::npos);
  EXPECT_NE(format_message(777, 1, 0, nullptr).text.find("777-1"), std::string::npos);
}

}  // namespace
}  // namespace qor::log
