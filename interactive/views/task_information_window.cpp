// The Task Information dialog on the host's window system: the task's number, duration (an
// entry unless the task is a summary without USEPROJDUR) and unit, calendar, and the lists of
// its predecessors and successors, with OK and Cancel. OK with a changed duration that is not
// acceptable shows notice 443/17/33 and keeps the dialog open; a menu command or the close
// event ends it like Cancel.
//
// The host keeps pointers into the dialog's buffers while it is shown, so they live in one
// record for the whole command.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "frame/project_context.h"
#include "input/activity_record.h"
#include "input/record_access.h"
#include "interactive/core/event_codes.h"
#include "interactive/core/message_dialog.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list.h"
#include "interactive/core/window_base.h"
#include "interactive/core/zq_exit.h"
#include "interactive/views/gantt_chart_view.h"
#include "interactive/views/task_information_dialog.h"
#include "qor/host_calls.h"

namespace zq {

namespace {

constexpr int32_t DIALOG_KIND = 4096;
constexpr int32_t DIALOG_CREATED_TOO = 0x80b;
constexpr uint32_t DIALOG_RESULT_MASK = 0x803fffff;
constexpr int32_t STYLE_TEXT = 16, STYLE_ENTRY = 2;
constexpr int32_t OK_ID = 0, CANCEL_ID = 1, SUCCESSOR_LIST_ID = 2, PREDECESSOR_LIST_ID = 3;
constexpr uint32_t LIST_STYLE = 0x80000009;
constexpr int32_t NOTICE_TITLE = 17;
constexpr int32_t TEXT_TASK = 76, TEXT_DURATION = 80, TEXT_CALENDAR = 81, TEXT_SUCCESSORS = 77,
                  TEXT_PREDECESSORS = 78;
constexpr int32_t FIELD = 40;
constexpr int32_t LIST_WIDTH = 9, LIST_ROWS = 5, BUTTON_WIDTH = 8;

enum class Outcome { running, ok, cancel };

struct TaskDialog {
  QorFrameRecord* frame = nullptr;
  QorPaneRecord* area = nullptr;
  std::array<std::array<char, FIELD + 1>, 8> texts{};
  QorDialogItem* duration = nullptr;
  QorDialogItem* lists[2] = {nullptr, nullptr};
  TaskInfoContent content;
  std::vector<const char*> items[2];  // predecessors, successors
  int32_t duration_column = 0;
  std::optional<double> new_duration;
};

char* text_buffer(TaskDialog& d, int32_t slot, const std::string& text) {
  auto& buffer = d.texts[static_cast<size_t>(slot)];
  buffer.fill('\0');
  std::memcpy(buffer.data(), text.data(), std::min<size_t>(text.size(), FIELD));
  return buffer.data();
}

std::string catalogue_label(int32_t number) {
  char buffer[FIELD + 1] = {};
  int32_t length = host_message_text(ZQ_CATALOGUE, number, 0, nullptr, buffer, FIELD);
  return length > 0 ? std::string(buffer, static_cast<size_t>(std::min(length, FIELD))) : std::string();
}

// A label followed by its value on one dialog row; the value's item in *value when asked.
bool labelled(TaskDialog& d, int32_t row, int32_t column, int32_t slot, const std::string& label,
              const std::string& value, int32_t style, int32_t width, QorDialogItem** value_item, int32_t* value_column) {
  QorDialogItem* item = nullptr;
  const int32_t length = static_cast<int32_t>(label.size());
  if (host_window_add_frame(d.area, &item, row, column, std::max(length, 1), 9, STYLE_TEXT,
                            text_buffer(d, slot, label)) != 0)
    return false;
  const int32_t at = column + 1 + length;
  if (value_column != nullptr) *value_column = at;
  return host_window_add_frame(d.area, value_item != nullptr ? value_item : &item, row, at, width, 9, style,
                               text_buffer(d, slot + 1, value)) == 0;
}

bool build(TaskDialog& d) {
  const TaskInfoContent& c = d.content;
  const int32_t rows = c.has_calendar_row ? 17 : 15;
  const int32_t width = std::max(2 * LIST_WIDTH + 3 * 4, 2 * BUTTON_WIDTH + 6);
  const int32_t gap = (width - 2 * LIST_WIDTH) / 3;
  const int32_t c1 = gap + 1;
  const int32_t rc = host_dialog_create(&d.frame, DIALOG_KIND, "Task Information", 0);
  if ((rc != 0 && (static_cast<uint32_t>(rc) & DIALOG_RESULT_MASK) != DIALOG_CREATED_TOO) || d.frame == nullptr)
    return false;
  if (host_window_create(d.frame, &d.area, 1, 1, 9999, 9999, 0) != 0) return false;
  const int32_t duration_style = c.duration_editable ? STYLE_ENTRY : STYLE_TEXT;
  bool made = labelled(d, 2, c1, 0, catalogue_label(TEXT_TASK), c.number, STYLE_TEXT,
                       static_cast<int32_t>(c.number.size()), nullptr, nullptr) &&
              labelled(d, 4, c1, 2, catalogue_label(TEXT_DURATION), c.duration, duration_style, c.duration_width,
                       &d.duration, &d.duration_column);
  QorDialogItem* item = nullptr;
  if (made && !c.unit.empty())
    made = host_window_add_frame(d.area, &item, 4, d.duration_column + c.duration_width + 1,
                                 static_cast<int32_t>(c.unit.size()), 9, STYLE_TEXT, text_buffer(d, 4, c.unit)) == 0;
  if (made && c.has_calendar_row)
    made = labelled(d, 6, c1, 5, catalogue_label(TEXT_CALENDAR), c.calendar, STYLE_TEXT,
                    static_cast<int32_t>(c.calendar.size()), nullptr, nullptr);
  if (!made) return false;
  const std::vector<std::string>* lists[2] = {&c.predecessors, &c.successors};
  const int32_t titles[2] = {TEXT_PREDECESSORS, TEXT_SUCCESSORS};
  const int32_t ids[2] = {PREDECESSOR_LIST_ID, SUCCESSOR_LIST_ID};
  const int32_t columns[2] = {c1, 2 * gap + 1 + LIST_WIDTH};
  for (int32_t i = 0; i < 2; ++i) {
    for (const std::string& number : *lists[i]) d.items[i].push_back(number.c_str());
    const std::string title = catalogue_label(titles[i]);
    if (host_control_create_label(d.area, &d.lists[i], title.c_str(), rows - 9, columns[i], LIST_ROWS, LIST_WIDTH, 0,
                                  0, LIST_STYLE, ids[i], d.items[i].data(),
                                  static_cast<int32_t>(d.items[i].size())) != 0)
      return false;
  }
  const std::string ok = catalogue_label(BUTTON_FIRST_TEXT), cancel = catalogue_label(BUTTON_SECOND_TEXT);
  QorDialogItem* button = nullptr;
  if (host_control_create_field(d.area, &button, OK_ID, rows - 2, width / 2 - BUTTON_WIDTH - 1, 0, ok.c_str(),
                                BUTTON_WIDTH) != 0 ||
      host_control_create_field(d.area, &button, CANCEL_ID, rows - 2, width / 2 + 2, 0, cancel.c_str(),
                                BUTTON_WIDTH) != 0)
    return false;
  const QorWindowSession* session = host_window_session();
  const int32_t display_rows = session != nullptr ? session->display_rows : rows;
  const int32_t display_columns = session != nullptr ? session->display_columns : width;
  if (host_window_position(d.frame, std::max(1, (display_rows - rows) / 2), std::max(1, (display_columns - width) / 2),
                           rows, width) != 0 ||
      host_window_run_modal(d.frame) != 0)
    return false;
  host_window_set_state(d.frame, 2);
  d.area->cursor_row = 4;
  d.area->cursor_column = d.duration_column;
  return true;
}

// OK: an untouched duration ends the dialog without a change; a changed one must be acceptable.
Outcome press_ok(TaskDialog& d) {
  if ((d.duration->flags & QOR_ITEM_MODIFIED) == 0) return Outcome::ok;
  d.duration->flags &= ~QOR_ITEM_ERROR;
  const std::string text(d.duration->text, strnlen(d.duration->text, FIELD));
  d.new_duration = read_task_duration(text);
  d.duration->flags |= QOR_ITEM_REDISPLAY;
  if (d.new_duration) return Outcome::ok;
  dialog_notice(ZQ_CATALOGUE, NOTICE_TITLE, NOTICE_BAD_DURATION, nullptr, 0);
  d.duration->flags |= QOR_ITEM_ERROR;
  d.area->cursor_row = 4;
  d.area->cursor_column = d.duration_column;
  return Outcome::running;
}

Outcome run(TaskDialog& d) {
  for (;;) {
    const int32_t event = host_event_take(d.frame);
    if (event < 0 || event == EVENT_CLOSE || event == EVENT_COMMAND) return Outcome::cancel;
    if (event != EVENT_ITEM_FIRED) continue;
    const int32_t item = d.frame->fired_item;
    if (item == CANCEL_ID) return Outcome::cancel;
    if (item == OK_ID && press_ok(d) == Outcome::ok) return Outcome::ok;
    for (QorDialogItem* list : d.lists) {
      int32_t k = 0;
      if (list != nullptr && item == list->id && host_control_get_value(list, 1, &k) == 0)
        host_control_set_attribute(list, 4, nullptr, k, 1);
    }
  }
}

}  // namespace

int32_t task_information_command(GanttView* view, int32_t row) {
  if (window_class(view->window)->commit_edits(view->window) != 0) return 0;
  zep::ProjectContext* context = view->document->context;
  const ActivityFetch fetch = [view, context](int32_t i) -> const zep::ActivityRecord* {
    if (i <= view->document->activity_count) return ganttview_activity(view, i);
    const zep::ActivityRecord* a = zep::activity_at(context->activities, i, zep::RECORD_READ);
    if (a == nullptr) zq_exit(context, 9999);
    return a;
  };
  TaskDialog d;
  d.content = task_info_content(view->task_list, row, fetch);
  const bool built = build(d);
  const Outcome outcome = built ? run(d) : Outcome::cancel;
  if (d.frame != nullptr) host_window_destroy(d.frame);
  if (outcome == Outcome::ok && d.new_duration) apply_task_duration(view, row, *d.new_duration);
  return 1;
}

}  // namespace zq
