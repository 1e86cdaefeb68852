// Dialogs, controls, the host's prompts and help as a module uses them.
#include <cairo.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/host/windows/window_test_support.h"

namespace qor::windows {
namespace {

// A notice or question the way the procedure builds one: text lines and one or two buttons.
QorFrameRecord* open_message_dialog(const char* title, std::vector<const char*> buttons) {
  // Builds the dialog on one pane, adds a static line and one button per label with ids 0, 1 in
  // creation order, then positions it, runs it modally and sets state 2. A script's first answer
  // thus maps to id 0 and its second to id 1.
  QorFrameRecord* dialog = nullptr;
  QorPaneRecord* area = nullptr;
  QorDialogItem* item = nullptr;
  EXPECT_EQ(host_dialog_create(&dialog, 4096, title, 0), 0);
  EXPECT_EQ(host_window_create(dialog, &area, 1, 1, 9999, 9999, 0), 0);
  // Static, so the text stays valid for as long as the dialog may read it after this call.
  static char line[] = "The schedule has a cycle.";
  // The width leaves out the terminating NUL.
  EXPECT_EQ(host_window_add_frame(area, &item, 2, 2, static_cast<int32_t>(sizeof line - 1), 9, 16, line), 0);
  for (size_t i = 0; i < buttons.size(); ++i)
    EXPECT_EQ(host_control_create_field(area, &item, static_cast<int32_t>(i), 4, 10 + 12 * static_cast<int32_t>(i), 0,
                                        buttons[i], static_cast<int32_t>(std::strlen(buttons[i]))),
              0);
  EXPECT_EQ(host_window_position(dialog, 10, 20, 6, 50), 0);
  EXPECT_EQ(host_window_run_modal(dialog), 0);
  EXPECT_EQ(host_window_set_state(dialog, 2), 0);
  return dialog;
}

TEST_F(WindowServices, AnswersFireTheFirstOrSecondButtonMade) {
  // Script entries are taken in order: the notice takes "ok" and the question takes "no".
  start({R"({"answer": "ok"})", R"({"answer": "no"})"});
  MiniWindow w;
  open_mini_window(w);
  QorFrameRecord* notice = open_message_dialog("Notice", {"  OK  "});
  ASSERT_EQ(host_event_take(notice), QOR_EVENT_ITEM_FIRED);
  EXPECT_EQ(notice->fired_item, 0);
  ASSERT_EQ(host_window_destroy(notice), 0);
  QorFrameRecord* question = open_message_dialog("Question", {" Yes ", " No "});
  ASSERT_EQ(host_event_take(question), QOR_EVENT_ITEM_FIRED);
  EXPECT_EQ(question->fired_item, 1);
}

TEST_F(WindowServices, AnEntryThatDoesNotFitTheDialogEndsItAndWaitsForTheWindow) {
  // The only entry is a click on the chart, which the dialog cannot take. The dialog ends with
  // command 3001, the transcript notes it, and the click waits in the queue for the main window.
  start({R"({"click": "chart", "at": [5, 6]})"});
  MiniWindow w;
  open_mini_window(w);
  QorFrameRecord* question = open_message_dialog("Question", {"Yes", "No"});
  ASSERT_EQ(host_event_take(question), QOR_EVENT_COMMAND);
  EXPECT_EQ(host_command_context()->command, 3001);
  EXPECT_TRUE(transcript_has("unanswered: dialog \"Question\" ended with command 3001"));
  ASSERT_EQ(host_window_destroy(question), 0);
  ASSERT_EQ(host_event_take(w.frame), QOR_EVENT_CLICK);  // the entry was kept for the window
  EXPECT_EQ(w.frame->pointer_x, 5);
}

// The entries edit these buffers in place: the value entry shows five cells of "2.50", and
// type_text holds two characters and a NUL.
struct LagDialog {
  QorFrameRecord* frame = nullptr;
  QorPaneRecord* area = nullptr;
  QorDialogItem* value = nullptr;
  QorDialogItem* type = nullptr;
  QorDialogItem* list = nullptr;
  char value_text[16] = "2.50";
  char type_text[3] = "FS";
};

// A dialog like Edit Lag: labels, two entries, a calendar list and OK / Cancel, with the text
// cursor in the value field.
void open_lag_dialog(LagDialog& d) {
  // Items are numbered in creation order: the two labels are i1 and i2, value is i3, type is i4,
  // OK and Cancel are i5 and i6, and the list is i7 with id 2, as the dump below shows.
  QorDialogItem* item = nullptr;
  ASSERT_EQ(host_dialog_create(&d.frame, 4096, "Edit Lag", 0), 0);
  ASSERT_EQ(host_window_create(d.frame, &d.area, 1, 1, 9999, 9999, 0), 0);
  static char arc[] = "Arc from 3 to 4";
  static char lag[] = "Lag Value:";
  ASSERT_EQ(host_window_add_frame(d.area, &item, 2, 2, 15, 9, 16, arc), 0);
  ASSERT_EQ(host_window_add_frame(d.area, &item, 5, 2, 10, 9, 16, lag), 0);
  ASSERT_EQ(host_window_add_frame(d.area, &d.value, 5, 17, 5, 9, 2, d.value_text), 0);
  ASSERT_EQ(host_window_add_frame(d.area, &d.type, 7, 17, 2, 9, 258, d.type_text), 0);
  ASSERT_EQ(host_control_create_field(d.area, &item, 0, 12, 16, 0, "  OK  ", 6), 0);
  ASSERT_EQ(host_control_create_field(d.area, &item, 1, 12, 28, 0, "Cancel", 6), 0);
  const char* calendars[] = {"Default", "NIGHT"};
  ASSERT_EQ(host_control_create_label(d.area, &d.list, "", 3, 38, 8, 10, 0, 0, 9, 2, nullptr, 0), 0);
  ASSERT_EQ(host_control_set_attribute(d.list, 1, calendars, 1, 2), 0);
  ASSERT_EQ(host_control_set_attribute(d.list, 3, nullptr, 1, 1), 0);
  ASSERT_EQ(host_window_position(d.frame, 8, 23, 14, 53), 0);
  ASSERT_EQ(host_window_run_modal(d.frame), 0);
  ASSERT_EQ(host_window_set_state(d.frame, 2), 0);
  // Row 5, column 17 is where the value entry sits, so it starts with the focus.
  d.area->cursor_row = 5;  // the module puts the text cursor in the value field
  d.area->cursor_column = 17;
}

TEST_F(WindowServices, DialogEntriesListsAndButtonsWorkAsTheModuleExpects) {
  // The script replaces the value with 3, chooses the second list entry, fires OK and presses Tab,
  // then dumps the window tree and saves a picture of the dialog.
  std::string dump = path("dialog.txt"), picture = path("dialog.png");
  start({R"({"type": "3", "item": 3, "replace": true})", R"({"choose_list": [7, 2]})", R"({"fire": "OK"})",
         R"({"key": "Tab"})", R"({"dump": ")" + dump + R"("})",
         R"({"snapshot": "dialog", "png": ")" + picture + R"("})"});
  MiniWindow w;
  open_mini_window(w);
  LagDialog d;
  open_lag_dialog(d);

  ASSERT_EQ(host_event_take(d.frame), QOR_EVENT_ITEM_FIRED);
  // Choosing in the list fires the list itself, id 2, before OK is reached.
  EXPECT_EQ(d.frame->fired_item, 2);
  int32_t k = 0;
  ASSERT_EQ(host_control_get_value(d.list, 1, &k), 0);
  EXPECT_EQ(k, 2);
  EXPECT_EQ(std::string(d.value_text, 5), "3    ");  // the user's edit, blank-padded to the width
  EXPECT_TRUE(d.value->flags & QOR_ITEM_MODIFIED);

  ASSERT_EQ(host_event_take(d.frame), QOR_EVENT_ITEM_FIRED);
  EXPECT_EQ(d.frame->fired_item, 0);

  // Plays the module's part between events: it clears the modified mark, flags the type entry as
  // an error to redisplay and changes its text. Tab then clears the redisplay flag, and the dump
  // shows SX with its error mark.
  d.value->flags &= ~static_cast<uint32_t>(QOR_ITEM_MODIFIED);
  d.type->flags |= QOR_ITEM_ERROR | QOR_ITEM_REDISPLAY;
  std::memcpy(d.type_text, "SX", 2);
  ASSERT_EQ(host_event_take(d.frame), QOR_EVENT_NEXT_FIELD);
  EXPECT_FALSE(d.type->flags & QOR_ITEM_REDISPLAY);
  ASSERT_EQ(host_event_take(d.frame), QOR_EVENT_COMMAND);  // the script ended: the dialog ends on 3001
  EXPECT_EQ(host_command_context()->command, 3001);

  // The picture is the dialog's 14 rows by 53 columns from host_window_position, measured in cells
  // of the window cell size.
  CellSize cell = windows().cell();
  cairo_surface_t* shown = cairo_image_surface_create_from_png(picture.c_str());
  ASSERT_EQ(cairo_surface_status(shown), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(shown), 53 * cell.width);
  EXPECT_EQ(cairo_image_surface_get_height(shown), 14 * cell.height);
  cairo_surface_destroy(shown);

  std::ifstream in(dump);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  // The dump before the first "dialog " belongs to the main window and is not compared.
  std::string dialog = s.substr(s.find("dialog "));
  EXPECT_EQ(dialog,
            "dialog 2 \"Edit Lag\" 14x53 at 8,23 modal active\n"
            "  i1 static r2c2 \"Arc from 3 to 4\"\n"
            "  i2 static r5c2 \"Lag Value:\"\n"
            "  i3 entry r5c17 w5 \"3\"\n"
            "  i4 entry r7c17 w2 \"SX\" error\n"
            "  i5 button r12c16 w6 \"OK\" id=0\n"
            "  i6 button r12c28 w6 \"Cancel\" id=1\n"
            "  i7 list r3c38 8x10 id=2 [\"Default\",\"NIGHT\"] selected=2 top=1\n"
            "  focus i4\n");
}

// An entry that takes the focus has its text selected: typing replaces it, so the full
// two-character type field takes a new type at once; a second entry of typing appends.
TEST_F(WindowServices, TypingIntoAFocusedEntryReplacesItsText) {
  // 7 replaces the selected 2.50 and 5 is appended; Tab moves the focus to the type entry, whose
  // FS is selected, and SS replaces it; OK then fires.
  start({R"({"type": "7"})", R"({"type": "5"})", R"({"key": "Tab"})", R"({"type": "SS"})", R"({"fire": "OK"})"});
  MiniWindow w;
  open_mini_window(w);
  LagDialog d;
  open_lag_dialog(d);
  ASSERT_EQ(host_event_take(d.frame), QOR_EVENT_NEXT_FIELD);
  EXPECT_EQ(std::string(d.value_text, 5), "75   ");
  ASSERT_EQ(host_event_take(d.frame), QOR_EVENT_ITEM_FIRED);
  EXPECT_EQ(std::string(d.type_text, 2), "SS");
  EXPECT_TRUE(d.type->flags & QOR_ITEM_MODIFIED);
}

// An entry keeps the text as typed: in a buffer of the module's capacity (more than the cells it
// shows), cut only between characters; a text longer than the buffer is marked too long, so that
// the module refuses it instead of reading its start. BackSpace takes a whole character.
TEST_F(WindowServices, EntriesTakeTextsWholeByCharacterOrMarkThemTooLong) {
  // é is two bytes in UTF-8. It cannot fit in the type entry's two bytes after FS. Fourteen digits
  // and é make 16 bytes, one over 15, so only the digits are kept. Typed alone, é fits, and
  // BackSpace removes both of its bytes.
  start({R"({"type": "123456789", "item": 3, "replace": true})", R"({"fire": "OK"})",
         R"({"type": "FSé", "item": 4, "replace": true})", R"({"fire": "OK"})",
         R"({"type": "12345678901234é", "item": 3, "replace": true})", R"({"fire": "OK"})",
         R"({"type": "é", "item": 3, "replace": true})", R"({"key": "BackSpace"})", R"({"fire": "OK"})"});
  MiniWindow w;
  open_mini_window(w);
  LagDialog d;
  open_lag_dialog(d);
  // Set after the dialog is open, so the value entry holds up to 15 bytes while showing five
  // cells.
  d.value->capacity = 15;  // the buffer holds 15 bytes and a NUL, the entry shows 5 cells
  ASSERT_EQ(host_event_take(d.frame), QOR_EVENT_ITEM_FIRED);
  EXPECT_EQ(std::string(d.value_text, 15), "123456789      ");  // kept whole
  EXPECT_EQ(d.value->flags & QOR_ITEM_TOO_LONG, 0u);
  ASSERT_EQ(host_event_take(d.frame), QOR_EVENT_ITEM_FIRED);
  EXPECT_EQ(std::string(d.type_text, 2), "FS");  // é does not fit: the buffer holds no part of it
  EXPECT_NE(d.type->flags & QOR_ITEM_TOO_LONG, 0u);
  ASSERT_EQ(host_event_take(d.frame), QOR_EVENT_ITEM_FIRED);
  EXPECT_EQ(std::string(d.value_text, 15), "12345678901234 ");  // 16 bytes typed: é cut whole
  EXPECT_NE(d.value->flags & QOR_ITEM_TOO_LONG, 0u);
  ASSERT_EQ(host_event_take(d.frame), QOR_EVENT_ITEM_FIRED);       // the value entry has the focus
  EXPECT_EQ(std::string(d.value_text, 15), std::string(15, ' '));  // é typed over it, then erased whole
  EXPECT_EQ(d.value->flags & QOR_ITEM_TOO_LONG, 0u);
}

// Each sample is made only to be measured by host_control_set_limit. Eight X's measure wider than
// eight, and the shown-item count at the end proves that none of the samples appeared.
TEST_F(WindowServices, SampleControlsAreMeasuredAndNeverShown) {
  start({R"({"answer": "ok"})"});
  QorFrameRecord* dialog = nullptr;
  QorPaneRecord* area = nullptr;
  ASSERT_EQ(host_dialog_create(&dialog, 4096, "Task Information", 0), 0);
  ASSERT_EQ(host_window_create(dialog, &area, 1, 1, 9999, 9999, 0), 0);
  QorDialogItem* sample = nullptr;
  QorControlSize size{};
  const char* four[] = {"XXXXXXXX", "XXXXXXXX", "XXXXXXXX", "XXXXXXXX"};
  ASSERT_EQ(host_control_create_field(area, &sample, 1, 1, 1, 0, "XXXXXXXX", 8), 0);
  ASSERT_EQ(host_control_set_limit(&size, 8, sample), 0);
  EXPECT_GT(size.width, 8);
  EXPECT_GE(size.height, 1);
  ASSERT_EQ(host_control_create_label(area, &sample, "", 1, 1, 1, 8, 0, 0, 0x8000000d, 1, four, 4), 0);
  ASSERT_EQ(host_control_set_limit(&size, 10, sample), 0);
  EXPECT_GT(size.width, 8);
  ASSERT_EQ(host_control_create_entry(area, &sample, 1, 1, 1, 0, "XXXXXXXX", 8), 0);
  ASSERT_EQ(host_control_set_limit(&size, 9, sample), 0);
  QorDialogItem* container = nullptr;
  ASSERT_EQ(host_control_create_static(area, &container, 1, 1, 1, 1, 12, 0), 0);
  ASSERT_EQ(host_control_create_entry_alt(container, &sample, 1, 1, 1, 0, "XXXXXXXX", 8), 0);
  ASSERT_EQ(host_control_refresh(sample), 0);

  QorDialogItem* ok = nullptr;
  ASSERT_EQ(host_control_create_field(area, &ok, 0, 13, 10, 0, "  OK  ", 6), 0);
  host_window_position(dialog, 5, 5, 15, 40);
  host_window_run_modal(dialog);
  host_window_set_state(dialog, 2);
  ASSERT_EQ(host_event_take(dialog), QOR_EVENT_ITEM_FIRED);  // "ok" fires the first button shown, not a sample
  EXPECT_EQ(dialog->fired_item, 0);
  EXPECT_EQ(windows().shown_items(*windows().frame(dialog)).size(), 1u);
}

TEST_F(WindowServices, PromptsTakeTheirAnswersOrTheirDefaults) {
  // Popups return the 1-based position of the chosen label, and 0 when dismissed; the message box
  // copies the reply blank-padded and sets its length.
  start({R"({"choose": "two"})", R"({"reply": "R1"})", R"({"font": {"family": "DejaVu Serif", "size": 12}})",
         R"({"choose": 0})"});
  MiniWindow w;
  open_mini_window(w);
  QorPopupItem items[3] = {};
  const char* labels[] = {"One", "Two", "Three"};
  // Each label's length comes from strlen, so the popup reads no terminator.
  for (int i = 0; i < 3; ++i) items[i] = QorPopupItem{labels[i], static_cast<int32_t>(std::strlen(labels[i])), {}};
  EXPECT_EQ(host_popup_choice(w.panes[1], items, 3), 2);

  char reply[32];
  int32_t length = -1;
  ASSERT_EQ(host_message_box(3, "Show tasks that use Resource:", "Using Resource", reply, &length, 32), 0);
  EXPECT_EQ(length, 2);
  // The reply R1 comes back with length 2 and blanks after it.
  EXPECT_EQ(std::string(reply, 4), "R1  ");

  QorFontDescription chosen{};
  ASSERT_EQ(host_font_choose(w.frame, nullptr, &chosen, 1), 0);
  EXPECT_STREQ(chosen.face, "DejaVu Serif");
  EXPECT_EQ(chosen.size, 12);
  EXPECT_STREQ(chosen.name, "DejaVu Serif 12");

  EXPECT_EQ(host_popup_choice(w.panes[1], items, 3), 0);  // dismissed
  length = -1;
  // No script entries remain, so the prompt counts as cancelled and its length is set to 0.
  ASSERT_EQ(host_message_box(3, "Zoom:", "Zoom", reply, &length, 32), 0);  // nothing left: cancelled
  EXPECT_EQ(length, 0);
  EXPECT_TRUE(transcript_has("unanswered: prompt \"Zoom:\" cancelled"));
  EXPECT_EQ(host_popup_choice(w.panes[1], items, 11), 0);  // more than ten items are refused
}

TEST_F(WindowServices, HelpEntriesOpenHelpOrTheirContextMenu) {
  // HGMAIN opens its help with no menu, so the three choices go to the three later attaches in
  // order.
  start({R"({"choose": 2829})", R"({"choose": "help"})", R"({"choose": "Task information"})"});
  MiniWindow w;
  open_mini_window(w);
  QorName32 zq{}, entry{};
  name32(zq, "ZQ");
  QorHelpEntry* h = nullptr;
  name32(entry, "HGMAIN");
  // Names are blank-padded to eight characters; a different library name or an unknown entry makes
  // the lookup return nonzero.
  ASSERT_EQ(host_catalog_entry_find(w.frame, 0, "QORHELP ", &zq, &entry, &h), 0);
  ASSERT_EQ(host_catalog_entry_attach(w.frame, h), 0);
  EXPECT_TRUE(transcript_has("help HGMAIN: The project window"));
  EXPECT_NE(host_catalog_entry_find(w.frame, 0, "OTHER   ", &zq, &entry, &h), 0);
  name32(entry, "NOSUCH");
  EXPECT_NE(host_catalog_entry_find(w.frame, 0, "QORHELP ", &zq, &entry, &h), 0);

  name32(entry, "HGAVIEW");
  ASSERT_EQ(host_catalog_entry_find(w.frame, 0, "QORHELP ", &zq, &entry, &h), 0);
  ASSERT_EQ(host_catalog_entry_attach(w.frame, h), 0);  // chooses Edit lag...
  ASSERT_EQ(host_catalog_entry_attach(w.frame, h), 0);  // chooses help
  EXPECT_TRUE(transcript_has("help HGAVIEW: Link"));
  // Choosing Edit lag from the menu queued a command, taken here as 7124.
  ASSERT_EQ(host_event_take(w.frame), QOR_EVENT_COMMAND);
  EXPECT_EQ(host_command_context()->command, 7124);

  host_menu_enable(w.frame, 2831, 1);
  name32(entry, "HGBVIEW");
  ASSERT_EQ(host_catalog_entry_find(w.frame, 0, "QORHELP ", &zq, &entry, &h), 0);
  ASSERT_EQ(host_catalog_entry_attach(w.frame, h), 0);  // a greyed entry sends nothing
  ASSERT_EQ(host_event_take(w.frame), QOR_EVENT_COMMAND);
  // Nothing was queued, so the spent script ends the wait with 3001.
  EXPECT_EQ(host_command_context()->command, 3001);

  QorHelpRequest request{};
  // Showing help directly needs only the blank-padded entry name and opens no menu.
  std::memcpy(request.entry, "GVIEW   ", 8);
  ASSERT_EQ(host_help_show(&request), 0);
  EXPECT_TRUE(transcript_has("help GVIEW: The Gantt chart"));
}

// The catalogue message stays through a click and is cleared by the press that follows.
TEST_F(WindowServices, MessageLineShowsCatalogueTextUntilTheNextPress) {
  start({R"({"click": "chart", "at": [1, 1]})", R"({"press": "chart", "at": [1, 1]})"});
  MiniWindow w;
  open_mini_window(w);
  ASSERT_EQ(host_window_message_line(w.frame, 0, 1, 443, 5), 0);
  EXPECT_FALSE(windows().frame(w.frame)->message_line.empty());
  host_event_take(w.frame);
  EXPECT_FALSE(windows().frame(w.frame)->message_line.empty());
  host_event_take(w.frame);
  EXPECT_TRUE(windows().frame(w.frame)->message_line.empty());
}

}  // namespace
}  // namespace qor::windows
