// The Edit Lag dialog on the host's window system: builds the modal dialog for one link (ends
// of the arc, lag value, lag type and, with calendars, the lag calendar with a list to choose
// from), runs its events, and hands an accepted OK to the chart's pending lag.
//
// The host keeps pointers into the dialog's text buffers while it is shown, so they live in
// one record for the whole command. Cancel, the close event and the end commands end the
// dialog without an edit.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "calendar/calendar_context.h"
#include "input/activity_record.h"
#include "input/link_lags.h"
#include "input/project_context.h"
#include "interactive/core/message_dialog.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list.h"
#include "interactive/core/window_base.h"
#include "interactive/core/window_commands.h"
#include "interactive/views/dialog_texts.h"
#include "interactive/views/edit_lag_dialog.h"
#include "interactive/views/gantt_chart_view.h"
#include "qor/host_calls.h"
#include "qor/window_events.h"

namespace zq {

namespace {

// When host_dialog_create returns non-zero, the result still counts as created if it equals
// DIALOG_CREATED_TOO after masking with DIALOG_RESULT_MASK (see build).
constexpr int32_t DIALOG_KIND = 4096;
constexpr int32_t DIALOG_CREATED_TOO = 0x80b;
constexpr uint32_t DIALOG_RESULT_MASK = 0x803fffff;
constexpr int32_t STYLE_TEXT = 16, STYLE_ENTRY = 2, STYLE_TYPE_ENTRY = 258;
// The ids the host reports in `fired_item`; run compares each fired item against them.
constexpr int32_t OK_ID = 0, CANCEL_ID = 1, CALENDAR_LIST_ID = 2;
constexpr int32_t NOTICE_TITLE = 17;
// Each buffer in LagDialog holds FIELD + 1 bytes, so a full 40-character text still ends in a
// terminating zero.
constexpr int32_t FIELD = 40;  // characters of each text buffer

// One line of the calendar list. `index` is the calendar's own index, which is not its position in
// the list.
struct Calendar {
  std::string name;
  zep::CalendarDefinition* definition;
  int32_t index;
};

// Everything the dialog holds while it is shown.
struct LagDialog {
  QorFrameRecord* frame = nullptr;
  QorPaneRecord* area = nullptr;
  // There are nine slots, one per text item: 0 to 5 are the arc, labels and entries, and 6 to 8
  // are the calendar items. The host points into them while the dialog is shown, so the array must
  // not move during the command.
  std::array<std::array<char, FIELD + 1>, 9> texts{};  // buffers handed to the host
  QorDialogItem* value = nullptr;
  QorDialogItem* type = nullptr;
  QorDialogItem* calendar_name = nullptr;
  QorDialogItem* list = nullptr;
  std::vector<Calendar> calendars;
  // These are pointers into the `name` strings of `calendars`, so `calendars` must not change
  // after list_calendars fills this vector.
  std::vector<const char*> list_items;
  // The column of the value and type entries: 14, or 17 when the dialog has calendars.
  int32_t value_column = 14;
  int32_t current_calendar = 0;  // 0-based position in `calendars`
  // The host's modified flag is cleared at each OK, so these flags remember that a field was typed
  // in before a refused OK.
  bool value_touched = false;    // the fields keep counting as typed after a refused OK
  bool type_touched = false;
  LagEntries entries;
  // Read once in edit_lag_command before the dialog is built.
  zep::LagSpec lag;  // the link's lag as the dialog opened
};

char* text_buffer(LagDialog& d, int32_t slot, const std::string& text) {
  auto& buffer = d.texts[static_cast<size_t>(slot)];
  // The buffer is cleared first so a shorter text leaves no tail. A text longer than FIELD keeps
  // only its first 40 characters.
  buffer.fill('\0');
  std::memcpy(buffer.data(), text.data(), std::min<size_t>(text.size(), FIELD));
  return buffer.data();
}

std::string item_text(const QorDialogItem* item) {
  if (item == nullptr || item->text == nullptr) return {};
  // strnlen stops at FIELD, so a buffer without a terminating zero is still read within bounds.
  return std::string(item->text, strnlen(item->text, FIELD));
}

std::string catalogue_label(int32_t number) {
  char buffer[FIELD + 1] = {};
  int32_t length = host_message_text(ZQ_CATALOGUE, number, 0, nullptr, buffer, FIELD);
  // Gives an empty label when the catalogue lookup returns no length, and never more than FIELD
  // characters.
  return length > 0 ? std::string(buffer, static_cast<size_t>(std::min(length, FIELD))) : std::string();
}

std::string centred(const std::string& label, int32_t width) {
  std::string field(static_cast<size_t>(width), ' ');
  const int32_t length = std::min(static_cast<int32_t>(label.size()), width);
  // Centres the label in `width` blanks, with the odd blank on the right; for example, "OK" in 5
  // cells gives " OK  ". A label longer than the width is cut to the width.
  field.replace(static_cast<size_t>((width - length) / 2), static_cast<size_t>(length), label, 0,
                static_cast<size_t>(length));
  return field;
}

void list_calendars(const zep::CalendarContext& context, LagDialog& d) {
  // The list order follows the calendar list's `next` chain, so a list position and the calendar's
  // `index` can differ.
  for (const zep::CalendarEntry* e = context.calendar_list; e != nullptr; e = e->next)
    d.calendars.push_back({calendar_listed_name(context, &e->id, e->display_name, e->index), e->definition, e->index});
  // The name pointers are taken only after every push_back, so no reallocation can leave them
  // pointing at freed storage.
  for (const Calendar& c : d.calendars) d.list_items.push_back(c.name.c_str());
}

int32_t shown_number(const GanttView* view, int32_t row) {
  const int32_t number = view->task_list->rows[row].number;
  // When the document has project variables, the stored row number is one above the number shown.
  return view->document->project_var_count != 0 ? number - 1 : number;
}

bool add_item(LagDialog& d, QorDialogItem** item, int32_t row, int32_t column, int32_t width, int32_t style,
              int32_t slot, const std::string& text) {
  QorDialogItem* made = nullptr;
  // The first host failure makes build stop; the item pointer is stored only when the item was
  // made.
  if (host_window_add_frame(d.area, &made, row, column, width, 9, style, text_buffer(d, slot, text)) != 0) return false;
  if (item != nullptr) *item = made;
  return true;
}

void select_calendar(LagDialog& d) {
  const int32_t i = d.current_calendar;
  const int32_t count = static_cast<int32_t>(d.calendars.size());
  // Host list positions count from 1, hence i + 1. From the eighth calendar on, a second attribute
  // is also set to i + 1, capped at count - 6; for example, i 9 of 12 calendars gives 6.
  host_control_set_attribute(d.list, 3, nullptr, i + 1, 1);
  if (i >= 7) host_control_set_attribute(d.list, 5, nullptr, std::min(i + 1, count - 6), 1);
}

// Builds and shows the dialog. False on any host failure.
bool build(LagDialog& d, const GanttView* view, const zep::PrecedenceLink& link) {
  const zep::ProjectContext& context = *view->document->context;
  const LagDialogTexts texts =
      lag_dialog_texts(link, d.lag, context, shown_number(view, link.predecessor), shown_number(view, link.successor));
  std::string ok = catalogue_label(BUTTON_OK_TEXT), cancel = catalogue_label(BUTTON_CANCEL_TEXT);
  // Both buttons are as wide as the longer label, rounded up to an even width; for example, labels
  // of 2 and 5 characters give 6.
  int32_t b = static_cast<int32_t>(std::max(ok.size(), cancel.size()));
  b += b % 2;
  const bool with_calendars = project_has_calendars(context.calendar);
  // `r` is the last content row above the buttons (7, or 9 with calendars). The width is at least
  // 42 and wide enough for both buttons. `m`, the width of the widest calendar name, is at least
  // 3.
  int32_t r = 7, width = std::max(42, 2 * b + 13), lc = 0, lw = 0, m = 3;
  if (with_calendars) {
    r = 9;
    d.value_column = 17;
    list_calendars(context.calendar, d);
    for (const Calendar& c : d.calendars) m = std::max(m, static_cast<int32_t>(c.name.size()));
    // For a longest calendar name of 12 characters, the list is 15 wide (lw) at column 38 (lc),
    // and the dialog is at least 58 wide.
    lw = std::max(8, m + 3);
    lc = std::max(38, m + 18);
    width = std::max(width, lw + 5 + lc);
    // Uses the same rule as lag_dialog_texts: a link without a lag block uses calendar index 0.
    const int32_t index = (link.lag_flags & zep::LAG_PRESENT) != 0 ? d.lag.calendar_index : 0;
    // If no listed calendar has this index, the selection stays on the first line.
    for (size_t i = 0; i < d.calendars.size(); ++i)
      if (d.calendars[i].index == index) d.current_calendar = static_cast<int32_t>(i);
  }
  const int32_t rc = host_dialog_create(&d.frame, DIALOG_KIND, "Edit Lag", 0);
  if ((rc != 0 && (static_cast<uint32_t>(rc) & DIALOG_RESULT_MASK) != DIALOG_CREATED_TOO) || d.frame == nullptr)
    return false;
  // A failure after the dialog exists leaves `frame` set, and edit_lag_command destroys it.
  if (host_window_create(d.frame, &d.area, 1, 1, 9999, 9999, 0) != 0) return false;
  const int32_t vc = d.value_column;
  // The && chain stops at the first item the host fails to make; slots 0 to 5 are filled in
  // display order.
  bool made = add_item(d, nullptr, 2, 2, static_cast<int32_t>(texts.arc.size()), STYLE_TEXT, 0, texts.arc) &&
              add_item(d, nullptr, 5, 2, 10, STYLE_TEXT, 1, "Lag Value:") &&
              add_item(d, &d.value, 5, vc, std::max(static_cast<int32_t>(texts.value.size()), 5), STYLE_ENTRY, 2,
                       texts.value) &&
              add_item(d, nullptr, 7, 2, 9, STYLE_TEXT, 3, "Lag Type:") &&
              add_item(d, &d.type, 7, vc, 2, STYLE_TYPE_ENTRY, 4, texts.type) &&
              add_item(d, nullptr, 7, 21, 16, STYLE_TEXT, 5, "(FS, SS, SF, FF)");
  // the value entry shows a few cells but takes a number typed whole into its buffer
  if (made) d.value->capacity = FIELD;
  // The calendar items are added only when every earlier item was made.
  if (made && with_calendars)
    made = add_item(d, nullptr, 2, lc, 9, STYLE_TEXT, 6, "Calendar:") &&
           add_item(d, nullptr, 9, 2, 13, STYLE_TEXT, 7, "Lag Calendar:") &&
           add_item(d, &d.calendar_name, 9, vc, m, STYLE_TEXT, 8, texts.calendar);
  if (!made) return false;
  QorDialogItem* button = nullptr;
  const std::string ok_label = centred(ok, b), cancel_label = centred(cancel, b);
  // OK sits left of the centre and Cancel right of it, three rows below `r`. The label strings
  // live until both calls have returned.
  if (host_control_create_field(d.area, &button, OK_ID, r + 3, width / 2 - b - 4, 0, ok_label.c_str(), b) != 0 ||
      host_control_create_field(d.area, &button, CANCEL_ID, r + 3, width / 2 + 2, 0, cancel_label.c_str(), b) != 0)
    return false;
  const QorWindowSession* session = host_window_session();
  // Without a session the display is taken to be exactly the dialog's size, so both offsets below
  // come out as 1.
  const int32_t rows = session != nullptr ? session->display_rows : r + 5;
  const int32_t columns = session != nullptr ? session->display_columns : width;
  // Centres the dialog on the display; for example, 24 rows with `r` 7 place it at row (24 - 10 -
  // 2) / 2 = 6.
  if (host_window_position(d.frame, std::max(1, (rows - (r + 3) - 2) / 2), std::max(1, (columns - width) / 2), r + 5,
                           width) != 0 ||
      host_window_run_modal(d.frame) != 0)
    return false;
  host_window_set_state(d.frame, 2);
  // The cursor starts on the value entry, the position next_field compares against.
  d.area->cursor_row = 5;
  d.area->cursor_column = vc;
  if (!with_calendars) return true;
  const int32_t count = static_cast<int32_t>(d.list_items.size());
  // The list is created only after the modal run has started. It gets `list_items`' storage, which
  // must stay valid while the dialog is shown.
  if (host_control_create_label(d.area, &d.list, "", 3, lc, 8, lw, 0, 0, 9, CALENDAR_LIST_ID, nullptr, 0) != 0 ||
      host_control_set_attribute(d.list, 1, d.list_items.data(), 1, count) != 0)
    return false;
  // Highlights the link's own lag calendar as the dialog opens.
  select_calendar(d);
  return true;
}

void choose_calendar(LagDialog& d) {
  int32_t k = 0;
  const int32_t count = static_cast<int32_t>(d.calendars.size());
  // If the read fails or gives a position outside the list, the highlight is put back on the
  // current calendar and the entries stay as they were.
  if (host_control_get_value(d.list, 1, &k) != 0 || k < 1 || k > count) {
    select_calendar(d);
    return;
  }
  d.current_calendar = k - 1;
  // `k` is the host's 1-based list position.
  const Calendar& chosen = d.calendars[static_cast<size_t>(k - 1)];
  d.entries.calendar_chosen = true;
  d.entries.calendar = chosen.definition;
  d.entries.calendar_index = chosen.index;
  // Slot 8 is the calendar name item's buffer; it is rewritten in place and marked for redisplay,
  // so no new item is needed.
  text_buffer(d, 8, chosen.name);
  d.calendar_name->flags |= QOR_ITEM_REDISPLAY;
}

bool too_long(const QorDialogItem* field) { return (field->flags & QOR_ITEM_TOO_LONG) != 0; }

// Marks `field` refused. A text too long for its buffer stays shown as typed (the buffer holds
// only its start, which is not read back).
void refuse(LagDialog& d, QorDialogItem* field, int32_t notice) {
  dialog_notice(ZQ_CATALOGUE, NOTICE_TITLE, notice, nullptr, 0);
  field->flags |= QOR_ITEM_ERROR;
  // A text too long for its buffer is not redisplayed, so the user still sees what they typed
  // rather than the cut start held in the buffer.
  if (!too_long(field)) field->flags |= QOR_ITEM_REDISPLAY;
  // Moves the cursor to the refused field so the user can correct it.
  d.area->cursor_row = field->row;
  d.area->cursor_column = field->column;
}

// OK: the entries are checked against the link; true when the dialog ends. An entry typed
// longer than its buffer is refused as it stands, never read cut.
bool press_ok(LagDialog& d, GanttView* view, int32_t link_number, const zep::PrecedenceLink& link) {
  for (QorDialogItem* field : {d.value, d.type}) {
    // Latches the typed state before the host's modified flag is cleared.
    if ((field->flags & QOR_ITEM_MODIFIED) != 0) (field == d.value ? d.value_touched : d.type_touched) = true;
    // Clearing MODIFIED means a later OK sees only new typing. Clearing ERROR drops the mark left
    // by a refused OK.
    field->flags &= ~(QOR_ITEM_MODIFIED | QOR_ITEM_ERROR);
  }
  // Overlong entries are refused before anything is read, the value entry first.
  for (QorDialogItem* field : {d.value, d.type})
    if (too_long(field)) {
      refuse(d, field, field == d.value ? NOTICE_BAD_LAG_VALUE : NOTICE_BAD_LAG_TYPE);
      return false;
    }
  d.entries.value = item_text(d.value);
  d.entries.value_modified = d.value_touched;
  d.entries.type = item_text(d.type);
  d.entries.type_modified = d.type_touched;
  // decide_lag_edit sees the latched typed flags together with any calendar chosen earlier in the
  // dialog.
  const LagDecision decision = decide_lag_edit(link, d.lag, *view->document->context, d.entries);
  if (decision.notice != 0) {
    // Only the value and type notices exist, so any notice other than the value's goes to the type
    // entry.
    refuse(d, decision.notice == NOTICE_BAD_LAG_VALUE ? d.value : d.type, decision.notice);
    return false;
  }
  // This is the only place the dialog sets the pending lag. Every other way out of run leaves it
  // untouched.
  set_pending_lag(view, link_number, decision);
  return true;
}

void next_field(LagDialog& d, bool back) {
  QorPaneRecord* a = d.area;
  // The cursor counts as on the value entry only at that entry's exact row and column. From the
  // value entry the cursor goes to the type entry; from anywhere else it goes to the value entry.
  const bool on_value = a->cursor_row == d.value->row && a->cursor_column == d.value->column;
  const QorDialogItem* target = back ? (on_value ? d.type : d.value) : (on_value ? d.type : d.value);
  a->cursor_row = target->row;
  a->cursor_column = target->column;
}

// Runs the dialog's events until it ends.
void run(LagDialog& d, GanttView* view, int32_t link_number, const zep::PrecedenceLink& link) {
  for (;;) {
    // The value entry is redisplayed on every turn unless its text is too long for the buffer.
    if (!too_long(d.value)) d.value->flags |= QOR_ITEM_REDISPLAY;
    const int32_t event = host_event_take(d.frame);
    // A negative event or the close event ends the dialog without an edit.
    if (event < 0 || event == QOR_EVENT_CLOSE_DIALOG) return;
    if (event == QOR_EVENT_ITEM_FIRED) {
      const int32_t item = d.frame->fired_item;
      if (item == CALENDAR_LIST_ID && d.list != nullptr) {
        choose_calendar(d);
      } else if (item == OK_ID) {
        if (press_ok(d, view, link_number, link)) return;
      } else {
        // Any other fired item, Cancel included, ends the dialog without an edit.
        return;
      }
    } else if (event == QOR_EVENT_NEXT_FIELD || event == QOR_EVENT_ENTRY_RETURN || event == QOR_EVENT_RETURN_KEY ||
               event == QOR_EVENT_KEYPAD_ENTER) {
      next_field(d, false);
    } else if (event == QOR_EVENT_PREVIOUS_FIELD) {
      next_field(d, true);
    } else if (event == QOR_EVENT_COMMAND) {
      const QorCommandContext* context = host_command_context();
      const int32_t command = context != nullptr ? context->command : 0;
      // Commands other than these are ignored and the dialog stays open.
      if (command == QOR_COMMAND_END || command == COMMAND_EXIT || command == QOR_COMMAND_CLOSE_WINDOW) return;
    }
  }
}

}  // namespace

int32_t edit_lag_command(GanttView* view, int32_t link_number) {
  // If an open table edit is refused, the command stops before reading anything.
  if (window_class(view->window)->commit_edits(view->window) != 0) return 0;
  const ProjectDocument* document = view->document;
  // Links are records `link_record_size` bytes apart. The chosen one is copied, so the dialog
  // works on a copy of it.
  const zep::PrecedenceLink link = *reinterpret_cast<const zep::PrecedenceLink*>(
      reinterpret_cast<const char*>(document->links) + static_cast<int64_t>(link_number) * document->link_record_size);
  LagDialog d;
  d.lag = zep::link_lag(document->context, link);
  const bool built = build(d, view, link);
  if (built) run(d, view, link_number, link);
  // The frame is destroyed whenever it was created, whether or not build succeeded.
  if (d.frame != nullptr) host_window_destroy(d.frame);
  if (!built) return 0;
  // The commit runs after every built dialog, Cancel included; what it applies depends on whether
  // press_ok set the pending lag.
  ganttview_commit(view);
  return 1;
}

}  // namespace zq
