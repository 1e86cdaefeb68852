// Implements the message dialogs: text from the catalogue, laid out in lines of 50 to 76
// characters, a title, one or two centred buttons, and a modal event loop.
//
// Uses only services reached through the service root.
#include "interactive/core/message_dialog.h"

#include <algorithm>
#include <array>
#include <string>

#include "qor/host_calls.h"
#include "qor/window_events.h"

#include "interactive/core/window_commands.h"

namespace zq {
namespace {

constexpr int32_t TITLE_LIMIT = 40;  // characters of a dialog title
constexpr int32_t QUESTION_TEXT_LIMIT = 256;
constexpr int32_t NOTICE_TEXT_LIMIT = 1000;
constexpr int32_t LINE_TEXT_LIMIT = 2000;  // lines * line width never exceeds this
constexpr int32_t DIALOG_KIND = 4096;
constexpr int32_t DIALOG_CREATED_TOO = 2059;  // a creation result whose low bits say "made"
constexpr int32_t TEXT_STYLE = 16;            // static text item
constexpr int32_t FIRST_BUTTON_ID = 0;
constexpr int32_t SECOND_BUTTON_ID = 1;
constexpr int32_t NOTICE_TITLE = 17;
constexpr int32_t NOTICE_VALUE_REFUSED = 33;

// Catalogue text (catalogue, number) with `insert` as its only argument when one is given.
// False when the host gives no text.
bool catalogue_text(int32_t catalogue, int32_t number, const char* insert, int32_t insert_length, int32_t capacity,
                    std::string& text) {
  QorMessageArg arg{};
  arg.kind = QOR_ARG_TEXT_N;
  arg.length = insert_length;
  arg.text = insert;
  const bool with_insert = insert != nullptr && insert_length > 0;
  std::string buffer(static_cast<size_t>(capacity), '\0');
  int32_t length =
      host_message_text(catalogue, number, with_insert ? 1 : 0, with_insert ? &arg : nullptr, buffer.data(), capacity);
  if (length < 0) return false;
  text.assign(buffer.data(), static_cast<size_t>(std::min(length, capacity - 1)));
  return true;
}

// The message shown: the insert itself, or the catalogue text (formatted with the insert).
bool message_text(int32_t catalogue, int32_t number, const char* insert, int32_t insert_length, int32_t capacity,
                  std::string& text) {
  if (catalogue == 0 || number == 0) {
    text.assign(insert != nullptr ? insert : "", static_cast<size_t>(std::max(insert_length, 0)));
    return true;
  }
  return catalogue_text(catalogue, number, insert, insert_length, capacity, text);
}

// A button label centred in `width` characters.
std::string centred(const std::string& label, int32_t width) {
  int32_t length = std::min(static_cast<int32_t>(label.size()), width);
  int32_t left = (width - length) / 2;
  std::string field(static_cast<size_t>(width), ' ');
  field.replace(static_cast<size_t>(left), static_cast<size_t>(length), label, 0, static_cast<size_t>(length));
  return field;
}

// Everything a dialog holds while it is shown: the host keeps pointers into these buffers.
struct MessageDialog {
  std::string title;
  MessageLayout layout;
  std::array<std::string, 2> labels;  // centred button labels; the second is empty for a notice
  int32_t button_width = 0;
  int32_t width = 0;  // dialog columns
  QorFrameRecord* frame = nullptr;
};

// Reads the title and button labels and sizes the dialog. False when a text is missing.
bool dialog_texts(int32_t catalogue, int32_t title_number, bool question, MessageDialog& d) {
  std::string first, second;
  if (!catalogue_text(catalogue, title_number, nullptr, 0, TITLE_LIMIT + 1, d.title)) return false;
  const int32_t first_text = question ? BUTTON_YES_TEXT : BUTTON_OK_TEXT;
  if (!catalogue_text(catalogue, first_text, nullptr, 0, TITLE_LIMIT + 1, first)) return false;
  if (question && !catalogue_text(catalogue, BUTTON_NO_TEXT, nullptr, 0, TITLE_LIMIT + 1, second)) return false;
  int32_t label = std::max(first.size(), second.size());
  d.button_width = label + 4 + (label % 2);  // + 4, raised to the next even number
  int32_t buttons = (question ? 2 : 1) * d.button_width + 13;
  d.width = std::max(d.layout.longest + 2, buttons);
  d.labels[0] = centred(first, d.button_width);
  if (question) d.labels[1] = centred(second, d.button_width);
  return true;
}

// Creates the dialog frame with its text lines and buttons. False on any host failure.
bool dialog_build(MessageDialog& d, bool question) {
  int32_t rc = host_dialog_create(&d.frame, DIALOG_KIND, d.title.c_str(), 0);
  if (rc != 0 && (rc & 0xFFFF) != DIALOG_CREATED_TOO) return false;
  if (d.frame == nullptr) return false;
  QorPaneRecord* area = nullptr;
  if (host_window_create(d.frame, &area, 1, 1, 9999, 9999, 0) != 0) return false;
  const int32_t n_lines = static_cast<int32_t>(d.layout.lines.size());
  for (int32_t i = 0; i < n_lines; ++i) {
    std::string& line = d.layout.lines[static_cast<size_t>(i)];
    int32_t length = static_cast<int32_t>(line.size());
    int32_t column = n_lines == 1 ? std::max(2, (d.width - length) / 2 + 1) : 2;
    QorDialogItem* item = nullptr;
    if (length > 0 && host_window_add_frame(area, &item, 2 + i, column, length, 9, TEXT_STYLE, line.data()) != 0)
      return false;
  }
  const int32_t row = 2 + n_lines;
  const int32_t b = d.button_width;
  QorDialogItem* button = nullptr;
  if (question) {
    if (host_control_create_field(area, &button, FIRST_BUTTON_ID, row, d.width / 2 - b - 4, 0, d.labels[0].c_str(),
                                  b) != 0)
      return false;
    return host_control_create_field(area, &button, SECOND_BUTTON_ID, row, d.width / 2 + 2, 0, d.labels[1].c_str(),
                                     b) == 0;
  }
  return host_control_create_field(area, &button, FIRST_BUTTON_ID, row, (d.width - b) / 2 + 1, 0, d.labels[0].c_str(),
                                   b) == 0;
}

// Centres the dialog on the display and shows it modally. False on a host failure.
bool dialog_show(MessageDialog& d) {
  const QorWindowSession* session = host_window_session();
  int32_t rows = static_cast<int32_t>(d.layout.lines.size()) + 4;
  int32_t display_rows = session != nullptr ? session->display_rows : rows;
  int32_t display_columns = session != nullptr ? session->display_columns : d.width;
  int32_t top = std::max(1, (display_rows - rows) / 2 + 1);
  int32_t left = std::max(1, (display_columns - d.width) / 2 + 1);
  if (host_window_position(d.frame, top, left, rows, d.width) != 0) return false;
  if (host_window_run_modal(d.frame) != 0) return false;
  host_window_set_state(d.frame, 2);
  return true;
}

// Waits for the dialog's answer. A refused wait (negative code) ends the dialog with answer 0,
// so that a host that can no longer deliver events never keeps the procedure in this loop.
int32_t dialog_wait(QorFrameRecord* frame, bool question) {
  for (;;) {
    int32_t event = host_event_take(frame);
    if (event < 0) return 0;
    if (event == QOR_EVENT_ITEM_FIRED) return question && frame->fired_item == FIRST_BUTTON_ID ? 1 : 0;
    if (event == QOR_EVENT_CLOSE_DIALOG && question) return 0;
    if (event == QOR_EVENT_COMMAND) {
      const QorCommandContext* context = host_command_context();
      int32_t command = context != nullptr ? context->command : 0;
      if (command == QOR_COMMAND_END || command == COMMAND_EXIT || command == QOR_COMMAND_CLOSE_WINDOW) return 0;
    }
  }
}

// Builds, shows and runs one dialog; 1 when it could not be built or shown.
int32_t dialog_run(int32_t catalogue, int32_t title_number, int32_t text_number, const char* insert,
                   int32_t insert_length, bool question, int32_t* answer) {
  MessageDialog d;
  std::string text;
  int32_t capacity = question ? QUESTION_TEXT_LIMIT : NOTICE_TEXT_LIMIT;
  if (!message_text(catalogue, text_number, insert, insert_length, capacity, text)) return 1;
  d.layout = message_layout(text);
  if (!dialog_texts(catalogue, title_number, question, d)) return 1;
  if (!dialog_build(d, question) || !dialog_show(d)) {
    if (d.frame != nullptr) host_window_destroy(d.frame);  // invariant (2)
    return 1;
  }
  int32_t result = dialog_wait(d.frame, question);
  host_window_destroy(d.frame);
  if (answer != nullptr) *answer = result;
  return 0;
}

}  // namespace

MessageLayout message_layout(std::string_view message) {
  MessageLayout layout;
  std::string text(message);
  text += ' ';
  const int32_t n = static_cast<int32_t>(text.size());
  const int32_t w = std::clamp(static_cast<int32_t>(message.size()) / 10, 50, 76);
  layout.line_width = w;
  int32_t start = 0;
  while (start < n - 1 && static_cast<int32_t>(layout.lines.size()) < LINE_TEXT_LIMIT / w) {
    int32_t end = std::min(start + w, n - 1);
    int32_t blank = end;
    while (blank >= start && text[static_cast<size_t>(blank)] != ' ') --blank;
    int32_t next = blank >= start ? blank + 1 : start + w;  // no blank: cut the word at the width
    int32_t stop = blank >= start ? blank : start + w;
    layout.lines.push_back(text.substr(static_cast<size_t>(start), static_cast<size_t>(stop - start)));
    layout.longest = std::max(layout.longest, stop - start);
    start = next;
  }
  return layout;
}

int32_t dialog_question(int32_t catalogue, int32_t title_number, int32_t text_number, const char* insert,
                        int32_t insert_length, int32_t* answer) {
  return dialog_run(catalogue, title_number, text_number, insert, insert_length, true, answer);
}

int32_t dialog_notice(int32_t catalogue, int32_t title_number, int32_t text_number, const char* insert,
                      int32_t insert_length) {
  return dialog_run(catalogue, title_number, text_number, insert, insert_length, false, nullptr);
}

bool typed_number_accepted(const QorCommandContext& argument, int32_t smallest, int32_t largest, int32_t* value) {
  if (argument.argument_kind == QOR_ARGUMENT_INTEGER && argument.argument_integer >= smallest &&
      argument.argument_integer <= largest) {
    *value = argument.argument_integer;
    return true;
  }
  const std::string accepted = "a whole number from " + std::to_string(smallest) + " to " + std::to_string(largest);
  dialog_notice(ZQ_CATALOGUE, NOTICE_TITLE, NOTICE_VALUE_REFUSED, accepted.data(),
                static_cast<int32_t>(accepted.size()));
  return false;
}

}  // namespace zq
