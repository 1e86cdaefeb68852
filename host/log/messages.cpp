// Implements numbered messages, message groups, fixed log lines and status reports: the
// services of family 2.
//
// A message group collects lines between group mode -1 and a flush, so that a procedure's
// two-line report (for example both ends of a cycle) prints together. Invariant: outside a
// group, lines print at once; a group that ends without a flush still prints its lines.
#include "host/log/messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/catalogues/catalogue.h"
#include "host/runtime/services.h"

namespace qor::log {
namespace {

// One group serves the whole process: `open` is set by group mode -1 and cleared by any other
// mode. While it is open, `lines` holds the messages that were issued, in order.
struct MessageGroup {
  bool open = false;
  std::vector<FormattedMessage> lines;
};

// A function-local static, so the group is built on first use and every caller shares it.
MessageGroup& group() {
  static MessageGroup the_group;
  return the_group;
}

// Writes each held line in the order it was issued, then empties the list so that a later flush or
// mode change cannot print it again.
void print_group() {
  for (const FormattedMessage& m : group().lines) write(m.severity, m.text);
  group().lines.clear();
}

// A value whose exponent bits are all set (an infinity or a NaN) prints as a dot. Any other value
// prints with up to 15 significant digits, so 0.1 shows as 0.1 and not as 0.100000000000000.
std::string number_text(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  if ((bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull) return ".";  // missing
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  return buffer;
}

}  // namespace

// Counted texts copy exactly `length` bytes and drop trailing blanks, so "AB  " with length 4
// gives "AB". An all-blank text, a null text or a length of 0 or less gives an empty string.
std::string message_argument_text(const QorMessageArg& arg) {
  switch (arg.kind) {
    case QOR_ARG_INT: return std::to_string(arg.integer);
    case QOR_ARG_DOUBLE: return number_text(arg.number);
    case QOR_ARG_TEXT: return arg.text != nullptr ? std::string(arg.text) : std::string();
    case QOR_ARG_TEXT_N: {
      if (arg.text == nullptr || arg.length <= 0) return std::string();
      std::string text(arg.text, static_cast<size_t>(arg.length));
      size_t end = text.find_last_not_of(' ');
      return end == std::string::npos ? std::string() : text.substr(0, end + 1);
    }
    default: return "?";  // a place is no value of the text (format_message)
  }
}

// Place arguments are not counted among the values, so %1 names the first argument that is not a
// place. A place whose line is 0 or less adds nothing, and a later place replaces an earlier one.
// Null `args` is read as no arguments.
FormattedMessage format_message(int32_t catalogue, int32_t number, int32_t arg_count, const QorMessageArg* args) {
  std::vector<std::string> values;
  std::string place;
  for (int32_t i = 0; i < arg_count && args != nullptr; ++i) {
    if (args[i].kind != QOR_ARG_PLACE) {
      values.push_back(message_argument_text(args[i]));
    } else if (args[i].integer > 0) {
      place = "At line " + std::to_string(args[i].integer) + ", column " + std::to_string(args[i].length) + ": ";
    }
  }
  const catalogues::CatalogueEntry* entry = catalogues::catalogue_find(catalogue, number);
  // For catalogue 3, number 17 and values A and B, with no entry, this builds the warning "Message
  // 3-17 (no text in the catalogue): A, B.".
  if (entry == nullptr) {
    std::string text =
        "Message " + std::to_string(catalogue) + "-" + std::to_string(number) + " (no text in the catalogue)";
    for (size_t i = 0; i < values.size(); ++i) text += (i == 0 ? ": " : ", ") + values[i];
    return {Severity::Warning, text + "."};
  }
  std::string text = place;
  // "%%" gives one '%', and "%1" to "%9" give the matching value, or "?" when there are fewer
  // values. For example, "%1 of %3" with two values gives "X of ?". A '%' before any other
  // character is kept as it stands.
  for (const char* p = entry->text; *p != '\0'; ++p) {
    if (*p == '%' && p[1] == '%') {
      text += '%';
      ++p;
    } else if (*p == '%' && p[1] >= '1' && p[1] <= '9') {
      size_t index = static_cast<size_t>(p[1] - '1');
      text += index < values.size() ? values[index] : std::string("?");
      ++p;
    } else {
      text += *p;
    }
  }
  return {entry->severity, text};
}

}  // namespace qor::log

namespace qor::svc {

void host_message_issue(int32_t catalogue, int32_t number, int32_t arg_count, const QorMessageArg* args) {
  log::FormattedMessage m = log::format_message(catalogue, number, arg_count, args);
  // While a group is open the message waits in it; otherwise it is written at once.
  if (log::group().open)
    log::group().lines.push_back(m);
  else
    log::write(m.severity, m.text);
}

int32_t host_message_group_mode(void* group, int32_t mode) {
  (void)group;
  // Mode -1 opens the group. Every other mode prints what was held and closes the group. The
  // result is 0 in both cases.
  if (mode == -1) {
    log::group().open = true;
  } else {
    log::print_group();
    log::group().open = false;
  }
  return 0;
}

void host_message_group_line(int32_t catalogue, int32_t number, int32_t arg_count, const QorMessageArg* args) {
  // Takes the same path as any issued message, so the line joins the group only while a group is
  // open.
  host_message_issue(catalogue, number, arg_count, args);
}

void host_message_group_flush(void* group) {
  (void)group;
  // Prints the held lines but leaves the group open, so later lines keep collecting.
  log::print_group();
}

void host_log_vprintf(const char* format, va_list args) {
  va_list copy;
  // The first vsnprintf measures the text on a copy, because it consumes the va_list and the
  // second call still needs the original.
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length < 0) return;
  // One extra byte holds the terminator that vsnprintf writes; it is popped after the call. A
  // format error (negative length) logs nothing.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.pop_back();
  while (!text.empty() && text.back() == '\n') text.pop_back();
  log::line(text);
}

void host_log_diagnostic(const char* text) { log::line(text != nullptr ? text : ""); }

void host_status_report(void* context, int32_t status) {
  (void)context;
  log::error("A host service failed with status " + std::to_string(status) + ".");
}

int32_t host_message_text(int32_t catalogue, int32_t number, int32_t arg_count, const QorMessageArg* args, char* buffer,
                          int32_t capacity) {
  std::string text = log::format_message(catalogue, number, arg_count, args).text;
  if (buffer != nullptr && capacity > 0) {
    // At most capacity-1 bytes are copied, plus a terminator. The full length is returned, so a
    // 10-character text with capacity 4 fills "abc" and returns 10, and a caller can detect the
    // cut. A null buffer or a capacity of 0 or less writes nothing.
    size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<int32_t>(text.size());
}

}  // namespace qor::svc
