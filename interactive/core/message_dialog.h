// Message dialogs: the interactive procedure's questions (two buttons) and notices (one button),
// built from message catalogue texts and run modally until the user answers.
//
// Uses only services reached through the service root.
//
// Invariants:
//  (1) a dialog is destroyed before its routine returns, whatever the event that ended it;
//  (2) nothing is shown when building the dialog fails (the partly built frame is destroyed);
//  (3) a question answers 1 only when its first button fired; every other ending answers 0.
//
// Called only on the module thread; the caller's window gets no events while a dialog runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qor/window_records.h"

namespace zq {

// The interactive procedure's message catalogue.
inline constexpr int32_t ZQ_CATALOGUE = 443;
// Catalogue numbers of the button labels. A question's two buttons answer it: Yes goes on, No
// refuses. A notice's one button only closes it, and the dialogs that edit values end with OK
// or Cancel: they have texts of their own, which Yes and No would misname.
inline constexpr int32_t BUTTON_YES_TEXT = 9;
inline constexpr int32_t BUTTON_NO_TEXT = 10;
inline constexpr int32_t BUTTON_OK_TEXT = 86;
inline constexpr int32_t BUTTON_CANCEL_TEXT = 87;

// The message text cut into dialog lines.
struct MessageLayout {
  std::vector<std::string> lines;  // at most 2000 / line_width lines, each at most line_width long
  int32_t line_width = 0;          // text length / 10, kept within 50 .. 76
  int32_t longest = 0;             // length of the longest line
};

// Breaks `text` into lines at blanks, each at most the line width long; a word longer than the
// line width is cut at the width.
MessageLayout message_layout(std::string_view text);

// Asks the question `text_number` of `catalogue` (with `insert` as its argument when
// insert_length > 0) under the title `title_number`. *answer := 1 when the first button was
// chosen, else 0. A catalogue or text number of 0 shows the insert itself.
// Returns 0 when the dialog ran, 1 when it could not be built (*answer is then unchanged).
int32_t dialog_question(int32_t catalogue, int32_t title_number, int32_t text_number, const char* insert,
                        int32_t insert_length, int32_t* answer);

// Shows the notice `text_number` of `catalogue` with one button; as dialog_question otherwise.
int32_t dialog_notice(int32_t catalogue, int32_t title_number, int32_t text_number, const char* insert,
                      int32_t insert_length);

// The number typed into a menu prompt, from a command argument that is present: true with
// *value set when it reads whole as a number from `smallest` to `largest`. Otherwise false
// after the notice 443/17/33 that names those values, so that the command changes nothing.
bool typed_number_accepted(const QorCommandContext& argument, int32_t smallest, int32_t largest, int32_t* value);

}  // namespace zq
