// Which dialogs the gtk display shows as message dialogs, what they say, and how their GTK
// responses map back to the module's buttons. No display is needed.
#include "host/windows/gtk/gtk_message_dialog.h"

#include <gtest/gtest.h>

#include <memory>

namespace qor::windows {
namespace {

// One item to place in a test dialog: a kind constant, the row and column it sits at, and its
// text, all copied into a DialogItem by the Dialog constructor.
struct Item {
  int32_t kind;
  int32_t row;
  int32_t column;
  const char* text;
};

// The shown items of a dialog made of `items`, numbered in order.
class Dialog {
 public:
  // Each item is heap-allocated and owned through a unique_ptr in items_, so the raw pointer kept
  // in shown_ keeps pointing at the same DialogItem when items_ grows.
  explicit Dialog(std::initializer_list<Item> items) {
    for (const Item& i : items) {
      auto made = std::make_unique<DialogItem>();
      // Items are numbered from 1 in the order given: the size before the push plus one, so the
      // third item made gets 3.
      made->number = static_cast<int32_t>(items_.size()) + 1;
      made->record.kind = i.kind;
      made->record.row = i.row;
      made->record.column = i.column;
      made->text = i.text;
      // The pointer must be taken before the move on the next line, since after std::move the
      // unique_ptr is empty and get() would return null.
      shown_.push_back(made.get());
      items_.push_back(std::move(made));
    }
  }
  // Every item made is pushed here, so a test dialog shows all its items.
  const std::vector<DialogItem*>& shown() const { return shown_; }

 private:
  std::vector<std::unique_ptr<DialogItem>> items_;
  std::vector<DialogItem*> shown_;
};

// Static lines join in row order with a space, not in the order they were made (the second case
// lists row 3 first). An entry, a list, empty text, no button or four buttons each make the dialog
// something other than a message.
TEST(MessageShape, TextLinesAndOneToThreeButtonsMakeAMessage) {
  struct Case {
    const char* name;
    Dialog dialog;
    bool message;
    const char* text;
    std::vector<std::string> buttons;
    bool question;
  } cases[] = {
      {"question",
       Dialog{{QOR_ITEM_STATIC, 2, 2, "Save the project"},
              {QOR_ITEM_STATIC, 3, 2, "and close the window?"},
              {QOR_ITEM_BUTTON, 5, 8, "Yes"},
              {QOR_ITEM_BUTTON, 5, 20, "No"}},
       true,
       "Save the project and close the window?",
       {"Yes", "No"},
       true},
      {"notice, lines made out of order",
       Dialog{{QOR_ITEM_STATIC, 3, 2, "cannot be edited."},
              {QOR_ITEM_STATIC, 2, 2, "This column"},
              {QOR_ITEM_BUTTON, 5, 10, "OK"}},
       true,
       "This column cannot be edited.",
       {"OK"},
       false},
      {"an entry",
       Dialog{{QOR_ITEM_STATIC, 2, 2, "Lag"}, {QOR_ITEM_ENTRY, 2, 8, "2"}, {QOR_ITEM_BUTTON, 4, 2, "OK"}},
       false,
       "",
       {},
       false},
      {"a list",
       Dialog{{QOR_ITEM_STATIC, 2, 2, "Calendar"}, {QOR_ITEM_LIST, 3, 2, ""}, {QOR_ITEM_BUTTON, 9, 2, "OK"}},
       false,
       "",
       {},
       false},
      {"no text", Dialog{{QOR_ITEM_STATIC, 2, 2, ""}, {QOR_ITEM_BUTTON, 4, 2, "OK"}}, false, "", {}, false},
      {"no button", Dialog{{QOR_ITEM_STATIC, 2, 2, "Working..."}}, false, "", {}, false},
      {"four buttons",
       Dialog{{QOR_ITEM_STATIC, 2, 2, "Which?"},
              {QOR_ITEM_BUTTON, 4, 2, "A"},
              {QOR_ITEM_BUTTON, 4, 8, "B"},
              {QOR_ITEM_BUTTON, 4, 14, "C"},
              {QOR_ITEM_BUTTON, 4, 20, "D"}},
       false,
       "",
       {},
       false},
  };
  for (const Case& c : cases) {
    std::optional<MessageShape> shape = message_shape(c.dialog.shown());
    // ASSERT stops the whole test on a mismatch, so later cases go unchecked once one fails.
    ASSERT_EQ(shape.has_value(), c.message) << c.name;
    // Non-message cases carry empty text and buttons only to fill the struct; their fields are not
    // compared.
    if (!shape) continue;
    EXPECT_EQ(shape->text, c.text) << c.name;
    EXPECT_EQ(shape->buttons, c.buttons) << c.name;
    EXPECT_EQ(shape->question, c.question) << c.name;
  }
}

TEST(MessageShape, EachButtonHasItsOwnResponseAndOthersCloseTheDialog) {
  MessageShape question{"Go on?", {"Yes", "No", "Cancel"}, true};
  MessageShape notice{"Done.", {"OK"}, false};
  EXPECT_EQ(response_of_button(question, 0), GTK_RESPONSE_YES);
  EXPECT_EQ(response_of_button(question, 1), GTK_RESPONSE_NO);
  EXPECT_EQ(response_of_button(question, 2), GTK_RESPONSE_CANCEL);
  EXPECT_EQ(response_of_button(notice, 0), GTK_RESPONSE_OK);
  // Round trip: the response made for each button index must map back to that same index.
  for (const MessageShape* m : {&question, &notice})
    for (int32_t i = 0; i < static_cast<int32_t>(m->buttons.size()); ++i)
      EXPECT_EQ(button_of_response(*m, response_of_button(*m, i)), i);
  // A response that belongs to no button, such as the window being deleted, or YES on a dialog
  // that has only OK, gives -1.
  EXPECT_EQ(button_of_response(question, GTK_RESPONSE_DELETE_EVENT), -1);
  EXPECT_EQ(button_of_response(notice, GTK_RESPONSE_YES), -1);
}

}  // namespace
}  // namespace qor::windows
