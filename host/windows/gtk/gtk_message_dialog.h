// A question or notice of the procedure as the desktop shows one: a dialog made of nothing but
// lines of static text and one to three buttons is a message, and the gtk display shows it as a
// GtkMessageDialog (a question when it offers a choice, an information message for a lone
// button) with the module's own button labels in the order the module made them.
//
// Invariants:
//  (1) Button i of the message (0-based, creation order) answers with response_of_button(m, i)
//      (Yes, No, Cancel for a question; OK for a notice) and button_of_response() maps that
//      response back to i; every other response (the window's close button, Escape) maps to
//      -1, which the backend hands the module as closing the dialog. So the module receives
//      exactly the events the drawn dialog would give it.
//  (2) message_shape() reads the model only; it needs no display.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

#include "host/windows/model/frame.h"

namespace qor::windows {

struct MessageShape {
  std::string text;                  // the static lines joined by blanks, top to bottom
  std::vector<std::string> buttons;  // labels in creation order
  bool question = false;             // more than one button: the user chooses
};

// The message a dialog's shown items make, or nullopt when they are anything else (an entry, a
// list, no text, no button or more than three buttons).
std::optional<MessageShape> message_shape(const std::vector<DialogItem*>& shown);

gint response_of_button(const MessageShape& message, int32_t index);
int32_t button_of_response(const MessageShape& message, gint response);

// A GtkMessageDialog for `message`, titled `title`, transient for `parent` (may be null). Not
// GTK-modal: the window system keeps the other frames from input itself.
GtkWidget* message_dialog_new(GtkWindow* parent, const std::string& title, const MessageShape& message);

}  // namespace qor::windows
