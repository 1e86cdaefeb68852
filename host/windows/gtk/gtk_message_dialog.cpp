// Implements the procedure's messages as GtkMessageDialogs (see gtk_message_dialog.h).
#include "host/windows/gtk/gtk_message_dialog.h"

#include <algorithm>

namespace qor::windows {
namespace {

constexpr size_t kMostButtons = 3;
constexpr gint kQuestionResponses[kMostButtons] = {GTK_RESPONSE_YES, GTK_RESPONSE_NO, GTK_RESPONSE_CANCEL};

}  // namespace

std::optional<MessageShape> message_shape(const std::vector<DialogItem*>& shown) {
  std::vector<const DialogItem*> lines;
  MessageShape message;
  for (const DialogItem* item : shown) {
    switch (item->record.kind) {
      case QOR_ITEM_STATIC:
        if (!item->text.empty()) lines.push_back(item);
        break;
      case QOR_ITEM_BUTTON: message.buttons.push_back(item->text); break;
      default: return std::nullopt;
    }
  }
  if (lines.empty() || message.buttons.empty() || message.buttons.size() > kMostButtons) return std::nullopt;
  std::stable_sort(lines.begin(), lines.end(), [](const DialogItem* a, const DialogItem* b) {
    return a->record.row != b->record.row ? a->record.row < b->record.row : a->record.column < b->record.column;
  });
  // The lines were broken at blanks to fit the cell grid; the desktop's label wraps them anew.
  for (const DialogItem* line : lines) message.text += (message.text.empty() ? "" : " ") + line->text;
  message.question = message.buttons.size() > 1;
  return message;
}

gint response_of_button(const MessageShape& message, int32_t index) {
  return message.question ? kQuestionResponses[index] : GTK_RESPONSE_OK;
}

int32_t button_of_response(const MessageShape& message, gint response) {
  for (int32_t i = 0; i < static_cast<int32_t>(message.buttons.size()); ++i)
    if (response_of_button(message, i) == response) return i;
  return -1;
}

GtkWidget* message_dialog_new(GtkWindow* parent, const std::string& title, const MessageShape& message) {
  // Destroyed with its frame only: the window system, not GTK, ends a dialog.
  GtkWidget* dialog =
      gtk_message_dialog_new(parent, GtkDialogFlags(0), message.question ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
                             GTK_BUTTONS_NONE, "%s", message.text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
  for (int32_t i = 0; i < static_cast<int32_t>(message.buttons.size()); ++i) {
    GtkWidget* button =
        gtk_dialog_add_button(GTK_DIALOG(dialog), message.buttons[i].c_str(), response_of_button(message, i));
    gtk_button_set_use_underline(GTK_BUTTON(button), FALSE);  // the module's label as it stands
  }
  // Return answers with the first button, as it does in the drawn dialog, where it has the focus.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), response_of_button(message, 0));
  return dialog;
}

}  // namespace qor::windows
