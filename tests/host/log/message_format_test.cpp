// Formatting numbered messages from the catalogues.
#include "host/log/messages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qor::log {
namespace {

// Each builder value-initialises the argument, so the members its kind does not use stay zero.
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

// Missing numbers print as ".": a NaN and an infinity alike. Fixed-width text loses its trailing
// blanks, so eight blanks print as nothing.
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
  // The arguments are two catalogue numbers, the argument count and the argument array; 187-19 is
  // a warning whose text shows the integer as "observation 7 ".
  FormattedMessage m = format_message(187, 19, 1, args);
  EXPECT_EQ(m.severity, Severity::Warning);
  EXPECT_NE(m.text.find("observation 7 "), std::string::npos);
}

// A place keeps its line in `integer` and its column in `length`.
QorMessageArg place(int64_t line, int32_t column) {
  QorMessageArg a{};
  a.kind = QOR_ARG_PLACE;
  a.integer = line;
  a.length = column;
  return a;
}

// A place starts the message as the parser's errors start, wherever it stands among the
// arguments, and is none of the text's values; an unknown place (line 0) is left out.
TEST(MessageFormat, APlaceStartsTheMessage) {
  QorMessageArg placed_last[] = {text_n("MAXOBS", 6), number(-3), place(3, 21)};
  EXPECT_EQ(format_message(224, 125, 3, placed_last).text,
            "At line 3, column 21: The value -3 of MAXOBS= is too small; its default is used.");
  QorMessageArg placed_first[] = {place(3, 21), text_n("MAXOBS", 6), number(-3)};
  // The place's position among the arguments does not change the text.
  EXPECT_EQ(format_message(224, 125, 3, placed_first).text, format_message(224, 125, 3, placed_last).text);
  QorMessageArg unknown[] = {text_n("MAXOBS", 6), number(-3), place(0, 0)};
  EXPECT_EQ(format_message(224, 125, 3, unknown).text, "The value -3 of MAXOBS= is too small; its default is used.");
}

// For a number absent from the catalogue, the text still shows "224-99999" and the arguments
// joined by ", ", with text trimmed ("AB  " gives "AB"). Zero arguments with a null array is
// accepted.
TEST(MessageFormat, UnknownMessagesStillShowTheirArguments) {
  QorMessageArg args[] = {int_arg(5), text_n("AB  ", 4)};
  FormattedMessage m = format_message(224, 99999, 2, args);
  EXPECT_NE(m.text.find("224-99999"), std::string::npos);
  EXPECT_NE(m.text.find("5, AB"), std::string::npos);
  EXPECT_NE(format_message(777, 1, 0, nullptr).text.find("777-1"), std::string::npos);
}

}  // namespace
}  // namespace qor::log
