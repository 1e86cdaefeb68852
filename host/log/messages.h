// Formats numbered messages: the catalogue text with its arguments put in place.
#pragma once

#include <cstdint>
#include <string>

#include "host/log/log.h"
#include "qor/abi.h"

namespace qor::log {

struct FormattedMessage {
  Severity severity;
  std::string text;
};

// Renders one argument as a message shows it (texts without their trailing blanks).
std::string message_argument_text(const QorMessageArg& arg);

// The message's text with its arguments. A message that the catalogue lacks still shows its
// catalogue, number and arguments, so nothing a procedure says is lost. A place argument with a
// known line starts the text with "At line L, column C: ", as the parser's own errors start.
FormattedMessage format_message(int32_t catalogue, int32_t number, int32_t arg_count, const QorMessageArg* args);

}  // namespace qor::log
