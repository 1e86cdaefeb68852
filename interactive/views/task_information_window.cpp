// Implements the Task Information dialog's window class (see task_information_window.h) and
// the Gantt row's command 7134 that runs it.
//
// Layout, in character cells of the dialog: the task number on row 2, the duration with its
// unit on row 4, the calendar on row 6 when the project has calendars, the predecessor and
// successor lists (and, with resources, the requirement list) 9 rows above the bottom, and the
// OK and Cancel buttons 2 rows above it; the chosen requirement's amount and work stand on
// rows 3 and 4 above the requirement list. The widths of lists and buttons depend on the extra
// cells the host's controls take, measured once per run with sample controls; the dialog
// widens when a long duration, unit or calendar name would run into the requirement part.
#include "interactive/views/task_information_window.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/exit_codes.h"
#include "input/activity_record.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "interactive/core/message_dialog.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list.h"
#include "interactive/core/zq_exit.h"
#include "interactive/views/gantt_chart_view.h"
#include "interactive/views/task_information_dialog.h"
#include "qor/host_calls.h"
#include "qor/window_events.h"

namespace zq {
namespace {

constexpr int32_t kDialogKind = 4096;
constexpr int32_t kHelpAttribute = 451;
constexpr uint32_t kFrameFlags = 0x400000 | 0x2000;
constexpr uint32_t kPaneBuilding = 0x800000;
constexpr uint32_t kPaneRunning = 0x1;
constexpr int32_t kStyleText = 16, kStyleEntry = 2, kStyleUnit = 9;
constexpr uint32_t kListStyle = 0x80000009, kSampleListStyle = 0x8000000d, kSampleListStyle2 = 0x80000001;
constexpr int32_t kOkId = 0, kCancelId = 1, kSuccessorListId = 2, kPredecessorListId = 3, kResourceListId = 5;
constexpr int32_t kTextOk = BUTTON_OK_TEXT, kTextCancel = BUTTON_CANCEL_TEXT, kTextTask = 76, kTextSuccessors = 77,
                  kTextPredecessors = 78, kTextResources = 79, kTextDuration = 80, kTextCalendar = 81, kTextWork = 82,
                  kTextAmount = 83;
constexpr int32_t kAmountWidth = 7, kWorkWidth = 11;
constexpr int32_t kSelect = 3, kMarkChosen = 4;
constexpr int32_t kNoticeTitle = 17;
constexpr int32_t kListRows = 5, kListWidth = 9;
constexpr int32_t kButtonLabelWidth = 6;
constexpr int32_t kSampleWidth = 8, kStaticSampleWidth = 12;
constexpr int32_t kDurationRow = 4;

// The texts the dialog shows; build checks that the catalogue holds each of them.
constexpr int32_t kCatalogueTexts[] = {kTextOk,        kTextCancel,   kTextTask,     kTextSuccessors, kTextPredecessors,
                                       kTextResources, kTextDuration, kTextCalendar, kTextWork,       kTextAmount};

// Slots of TaskInfoDialog.texts: every label and value keeps its own buffer, which the host
// reads again whenever it redisplays the item.
enum TextSlot : int32_t {
  TEXT_TASK_LABEL,
  TEXT_NUMBER,
  TEXT_DURATION_LABEL,
  TEXT_DURATION,
  TEXT_UNIT,
  TEXT_CALENDAR_LABEL,
  TEXT_CALENDAR,
  TEXT_PREDECESSOR_TITLE,
  TEXT_SUCCESSOR_TITLE,
  TEXT_RESOURCE_TITLE,
  TEXT_AMOUNT_LABEL,
  TEXT_AMOUNT,
  TEXT_WORK_LABEL,
  TEXT_WORK,
};

void set_name(QorName32& name, const char* text) {
  const size_t length = std::strlen(text);
  std::memset(name.text, ' ', sizeof name.text);
  std::memcpy(name.text, text, length);
  name.length = static_cast<uint16_t>(length);
}

void set_padded(char* field, size_t width, const char* text) {
  std::memset(field, ' ', width);
  std::memcpy(field, text, std::min(width, std::strlen(text)));
}

// Catalogue 443 text `number`, cut to the buffer; empty when the catalogue has none.
std::string catalogue_text(int32_t number) {
  char buffer[TASK_INFO_TEXT_LENGTH + 1] = {};
  const int32_t length = host_message_text(ZQ_CATALOGUE, number, 0, nullptr, buffer, TASK_INFO_TEXT_LENGTH);
  return length > 0 ? std::string(buffer, static_cast<size_t>(std::min(length, TASK_INFO_TEXT_LENGTH))) : std::string();
}

// True when the catalogue holds every text the dialog shows. Without one the dialog is not
// built: the rest of the procedure does not need them.
bool texts_present() {
  return std::all_of(std::begin(kCatalogueTexts), std::end(kCatalogueTexts),
                     [](int32_t number) { return !catalogue_text(number).empty(); });
}

// Copies `text` into the instance's buffer `slot` (NUL-ended) and hands the buffer out.
char* text_buffer(TaskInfoDialog* self, int32_t slot, const std::string& text) {
  char* buffer = self->texts[slot];
  std::memset(buffer, 0, TASK_INFO_TEXT_LENGTH + 1);
  std::memcpy(buffer, text.data(), std::min<size_t>(text.size(), TASK_INFO_TEXT_LENGTH));
  return buffer;
}

int32_t text_width(const std::string& text) {
  return std::min(static_cast<int32_t>(text.size()), TASK_INFO_TEXT_LENGTH);
}

// A static label at (row, column) in buffer `slot`; its width in *width. False when the host
// refused it.
bool add_label(TaskInfoDialog* self, int32_t row, int32_t column, int32_t number, int32_t slot, int32_t* width) {
  const std::string text = catalogue_text(number);
  *width = text_width(text);
  return host_window_add_frame(self->pane, &self->label_item, row, column, std::max(*width, 1),
                               task_info_class(self)->control_style, kStyleText, text_buffer(self, slot, text)) == 0;
}

// ---- frame and control metrics ----

bool make_frame(TaskInfoDialog* self) {
  if (host_dialog_create(&self->frame, kDialogKind, self->title, 0) != 0 || self->frame == nullptr) return false;
  QorFrameRecord* frame = self->frame;
  self->frame_id = frame->id;
  const QorDisplayInfo* info = host_display_info();
  if (info != nullptr) {
    frame->metric_a = info->frame_metric_a;
    frame->metric_b = info->frame_metric_b;
    frame->metric_c = info->frame_metric_c;
  }
  frame->flags |= kFrameFlags;
  set_name(frame->menu_library, "QX");
  set_name(frame->menu_catalogue, "ZQ");
  set_padded(frame->screen_type, sizeof frame->screen_type, "CBT");
  set_padded(frame->screen_extra, sizeof frame->screen_extra, "");
  host_window_set_attribute(frame, kHelpAttribute);
  set_padded(frame->help_library, sizeof frame->help_library, "QORHELP");
  set_name(frame->help_catalogue, "ZQ");
  set_name(frame->help_entry, "HGMAIN");
  set_name(self->help_catalogue, "ZQ");
  set_name(self->help_entry, "HGMAIN");
  QorHelpEntry* entry = nullptr;
  const int32_t found = host_catalog_entry_find(frame, 0, "QORHELP ", &self->help_catalogue, &self->help_entry, &entry);
  if (found != 0) {
    char message[200];
    host_message_show(0, message, found, sizeof message, 0, 0);
    return false;
  }
  if (host_window_create(frame, &self->pane, 1, 1, 9999, 9999, 0) != 0 || self->pane == nullptr) return false;
  self->pane->flags |= kPaneBuilding;
  return true;
}

// The size in cells of the sample control that a creation call (result `made`) put into
// *control; false when it could not be made. The cell is read only here, after the call.
bool sample_size(int32_t made, QorDialogItem* const* control, int32_t kind, QorControlSize* size) {
  if (made != 0 || *control == nullptr) return false;
  *size = QorControlSize{};
  host_control_set_limit(size, kind, *control);
  host_control_refresh(*control);
  return true;
}

// Measures the extra cells of each kind of control, once per run (kept in the class record).
bool taskinfo_measure_controls(TaskInfoDialog* self) {
  TaskInfoDialogClass* ops = task_info_class(self);
  if (ops->metrics.measured != 0) return true;
  const int32_t style = ops->control_style;
  const char* const samples[] = {"XXXXXXXX", "XXXXXXXX", "XXXXXXXX", "XXXXXXXX"};
  QorPaneRecord* pane = self->pane;
  QorDialogItem* c = nullptr;
  QorControlSize list{}, list2{}, entry{}, fixed{}, inner{}, button{};
  bool made = sample_size(
      host_control_create_label(pane, &c, "", 1, 1, 1, kSampleWidth, style, style, kSampleListStyle, 1, samples, 4), &c,
      10, &list);
  made = made && sample_size(host_control_create_label(pane, &c, "", 1, 1, 1, kSampleWidth, style, style,
                                                       kSampleListStyle2, 1, samples, 4),
                             &c, 10, &list2);
  made =
      made && sample_size(host_control_create_entry(pane, &c, 1, 1, 1, style, samples[0], kSampleWidth), &c, 9, &entry);
  QorDialogItem* container = nullptr;
  made = made && sample_size(host_control_create_static(pane, &container, 1, 1, 1, 1, kStaticSampleWidth, 0),
                             &container, 6, &fixed);
  made = made && sample_size(host_control_create_entry_alt(container, &c, 1, 1, 1, style, samples[0], kSampleWidth), &c,
                             7, &inner);
  made = made &&
         sample_size(host_control_create_field(pane, &c, 1, 1, 1, style, samples[0], kSampleWidth), &c, 8, &button);
  if (!made) return false;
  TaskInfoControlMetrics& m = ops->metrics;
  m.list_width = list.width - kSampleWidth < 2 ? 3 : list.width - kSampleWidth;
  m.list_height = list.height < 2 ? 2 : list.height;
  m.list2_width = std::max(1, list2.width - m.list_width - kSampleWidth);
  m.list2_height = std::max(1, list2.height - m.list_height);
  m.entry_width = entry.width - kSampleWidth < 1 ? 4 : entry.width - kSampleWidth;
  m.entry_height = std::max(1, entry.height);
  m.static_width = fixed.width - kStaticSampleWidth;
  m.static_height = fixed.height;
  m.inner_entry_width = std::min(3, inner.width - kSampleWidth < 1 ? 3 : inner.width - kSampleWidth);
  m.inner_entry_height = std::max(1, inner.height);
  m.button_width = button.width - kSampleWidth <= 1 ? 2 : button.width - kSampleWidth;
  m.button_height = button.height < 1 ? 3 : button.height;
  m.measured = 1;
  return true;
}

// ---- the parts of the dialog ----

// Where the parts of the dialog go, in cells. The field rows (number, duration with its unit,
// calendar) start at column c1; the requirement's amount and work at column rc; the lists 9
// rows and the buttons 2 rows above the bottom row.
struct Layout {
  int32_t rows, width;
  int32_t gap;  // between the lists
  int32_t c1;
  int32_t duration_column;
  int32_t rc;  // the resource list and the amount and work (with resources)
  int32_t label_task, label_duration, label_calendar, label_amount, label_work;
};

// The layout for `content`: the lists' extra cells as measured, and wide enough that no field
// row runs into the resource part or past the dialog's right edge.
Layout layout_of(const TaskInfoDialog* self, const TaskInfoContent& content) {
  const TaskInfoControlMetrics& m = task_info_class(self)->metrics;
  Layout l{};
  l.label_task = text_width(catalogue_text(kTextTask));
  l.label_duration = text_width(catalogue_text(kTextDuration));
  l.label_calendar = text_width(catalogue_text(kTextCalendar));
  l.label_amount = text_width(catalogue_text(kTextAmount));
  l.label_work = text_width(catalogue_text(kTextWork));
  const int32_t lists = content.has_resources ? 3 : 2;
  const int32_t list_cells = m.list_width + kListWidth;
  int32_t right_part = 0;
  if (content.has_resources) {
    right_part = std::max(list_cells, l.label_amount + 1 + kAmountWidth);
    if (content.has_work) right_part = std::max(right_part, l.label_work + 1 + kWorkWidth);
  }
  l.rows = content.has_calendar_row ? 17 : 15;
  l.width = std::max(2 * m.list_width + right_part + 20 + 2 * lists, 2 * (m.button_width + kButtonLabelWidth));
  l.gap = (l.width - 2 * list_cells - right_part) / (lists + 1);
  l.c1 = l.gap + 1;
  l.duration_column = l.c1 + 1 + l.label_duration;
  const auto length = [](const std::string& text) { return text_width(text); };
  int32_t fields_end = l.c1 + l.label_task + length(content.number);
  int32_t duration_end = l.duration_column + content.duration_width - 1;
  if (!content.unit.empty()) duration_end += 1 + length(content.unit);
  fields_end = std::max(fields_end, duration_end);
  if (content.has_calendar_row) fields_end = std::max(fields_end, l.c1 + l.label_calendar + length(content.calendar));
  if (content.has_resources) {
    l.rc = l.width - right_part - l.gap + 1;
    if (l.rc < fields_end + 2) {
      l.width += fields_end + 2 - l.rc;
      l.rc = fields_end + 2;
    }
  } else {
    l.width = std::max(l.width, fields_end + 1);
  }
  return l;
}

// The two buttons centred two rows above the dialog's bottom row.
bool taskinfo_button_row(TaskInfoDialog* self, const Layout& l) {
  const int32_t n = 2;
  const int32_t w = task_info_class(self)->metrics.button_width + kButtonLabelWidth;
  int32_t gap = (n % 2 != 0 || l.width % 2 != 0) ? 1 : 2;
  const int32_t spare = l.width - n * w;
  int32_t start = (spare - (n - 1) * gap) / 2;
  if (start < 0) {
    gap = 0;
    start = spare / 2;
  }
  for (int32_t i = 0; i < n; ++i) {
    const std::string label = catalogue_text(self->button_labels[i]);
    if (host_control_create_field(self->pane, &self->buttons[i], self->button_ids[i], l.rows - 2,
                                  start + 1 + i * (gap + w), task_info_class(self)->control_style, label.c_str(),
                                  kButtonLabelWidth) != 0)
      return false;
  }
  return true;
}

// Allocates a list record's items for `count` entries; false when memory is short.
bool allocate_items(TaskInfoDialog* self, TaskInfoList* list, size_t count) {
  list->count = static_cast<int32_t>(count);
  if (count == 0) return true;
  const auto n = static_cast<int64_t>(count);
  list->items = static_cast<char(*)[TASK_INFO_ITEM_LENGTH]>(self->class_record->alloc(self, n * TASK_INFO_ITEM_LENGTH));
  list->references =
      static_cast<const char**>(self->class_record->alloc(self, n * static_cast<int64_t>(sizeof(char*))));
  if (list->items == nullptr || list->references == nullptr) return false;
  for (size_t i = 0; i < count; ++i) list->references[i] = list->items[i];
  return true;
}

void set_item(TaskInfoList* list, size_t i, const std::string& text) {
  std::memcpy(list->items[i], text.data(), std::min<size_t>(text.size(), TASK_INFO_ITEM_LENGTH - 1));
}

// Fills a list record from task numbers already right-aligned in 5 characters and sorted.
bool fill_list(TaskInfoDialog* self, TaskInfoList* list, const std::vector<std::string>& numbers) {
  if (!allocate_items(self, list, numbers.size())) return false;
  for (size_t i = 0; i < numbers.size(); ++i) set_item(list, i, numbers[i]);
  return true;
}

// Fills the resource list record: names, amounts and, with schedules, works.
bool fill_resources(TaskInfoDialog* self, const TaskInfoContent& content) {
  TaskInfoList* list = &self->resources;
  const std::vector<TaskInfoRequirement>& requirements = content.resources;
  if (!allocate_items(self, list, requirements.size())) return false;
  if (requirements.empty()) return true;
  const auto bytes = static_cast<int64_t>(requirements.size() * sizeof(double));
  list->amounts = static_cast<double*>(self->class_record->alloc(self, bytes));
  if (content.has_work) list->works = static_cast<double*>(self->class_record->alloc(self, bytes));
  if (list->amounts == nullptr || (content.has_work && list->works == nullptr)) return false;
  for (size_t i = 0; i < requirements.size(); ++i) {
    set_item(list, i, requirements[i].name);
    list->amounts[i] = requirements[i].amount;
    if (list->works != nullptr) list->works[i] = requirements[i].work.value_or(-1.0);
  }
  return true;
}

bool make_list(TaskInfoDialog* self, TaskInfoList* list, int32_t title, int32_t slot, int32_t row, int32_t column) {
  const std::string text = catalogue_text(title);
  if (text.empty()) return false;
  const int32_t style = task_info_class(self)->control_style;
  return host_control_create_label(self->pane, &list->list, text_buffer(self, slot, text), row, column, kListRows,
                                   kListWidth, style, style, kListStyle, list->id, list->references, list->count) == 0;
}

// Number, duration with its unit, and calendar: the rows above the lists.
bool make_fields(TaskInfoDialog* self, const TaskInfoContent& content, const Layout& l) {
  const int32_t style = task_info_class(self)->control_style;
  int32_t width = 0;
  QorDialogItem* item = nullptr;
  if (!add_label(self, 2, l.c1, kTextTask, TEXT_TASK_LABEL, &width)) return false;
  if (host_window_add_frame(self->pane, &item, 2, l.c1 + 1 + width, text_width(content.number), style, kStyleText,
                            text_buffer(self, TEXT_NUMBER, content.number)) != 0)
    return false;
  if (!add_label(self, kDurationRow, l.c1, kTextDuration, TEXT_DURATION_LABEL, &width)) return false;
  self->duration_column = l.duration_column;
  self->duration_width = content.duration_width;
  if (host_window_add_frame(self->pane, &self->duration_item, kDurationRow, self->duration_column, self->duration_width,
                            content.duration_editable ? kStyleUnit : style,
                            content.duration_editable ? kStyleEntry : kStyleText,
                            text_buffer(self, TEXT_DURATION, content.duration)) != 0)
    return false;
  // the entry shows duration_width cells but takes a number typed whole into its buffer
  if (content.duration_editable) self->duration_item->capacity = TASK_INFO_TEXT_LENGTH;
  if (!content.unit.empty() &&
      host_window_add_frame(self->pane, &item, kDurationRow, self->duration_column + self->duration_width + 1,
                            text_width(content.unit), kStyleUnit, kStyleText,
                            text_buffer(self, TEXT_UNIT, content.unit)) != 0)
    return false;
  if (!content.has_calendar_row) return true;
  if (!add_label(self, 6, l.c1, kTextCalendar, TEXT_CALENDAR_LABEL, &width)) return false;
  return host_window_add_frame(self->pane, &item, 6, l.c1 + 1 + width, text_width(content.calendar), kStyleUnit,
                               kStyleText, text_buffer(self, TEXT_CALENDAR, content.calendar)) == 0;
}

// The amount and, with schedules, the work of the first requirement, beside the resource list.
bool make_requirement_fields(TaskInfoDialog* self, const Layout& l) {
  const TaskInfoList& list = self->resources;
  if (list.count == 0) return true;
  self->resources.chosen = 1;
  if (host_control_set_attribute(list.list, kSelect, nullptr, 1, 1) != 0) return false;
  const int32_t style = task_info_class(self)->control_style;
  int32_t width = 0;
  if (!add_label(self, 3, l.rc, kTextAmount, TEXT_AMOUNT_LABEL, &width)) return false;
  if (host_window_add_frame(self->pane, &self->amount_item, 3, l.rc + 1 + width, kAmountWidth, style, kStyleText,
                            text_buffer(self, TEXT_AMOUNT, requirement_amount_text(list.amounts[0]))) != 0)
    return false;
  if (list.works == nullptr) return true;
  if (!add_label(self, kDurationRow, l.rc, kTextWork, TEXT_WORK_LABEL, &width)) return false;
  return host_window_add_frame(self->pane, &self->work_item, kDurationRow, l.rc + 1 + width, kWorkWidth, kStyleUnit,
                               kStyleText, text_buffer(self, TEXT_WORK, requirement_work_text(list.works[0]))) == 0;
}

// Centres the frame on the display and shows it.
bool taskinfo_show_modal(TaskInfoDialog* self, int32_t rows, int32_t columns) {
  const QorWindowSession* session = host_window_session();
  const int32_t display_rows = session != nullptr ? session->display_rows : rows;
  const int32_t display_columns = session != nullptr ? session->display_columns : columns;
  const int32_t top = std::max(1, (display_rows - rows) / 2);
  const int32_t left = std::max(1, (display_columns - columns) / 2);
  if (host_window_position(self->frame, top, left, rows, columns) != 0) return false;
  if (host_window_run_modal(self->frame) != 0) return false;
  host_window_set_state(self->frame, 2);
  return true;
}

// Element i of the document's activities, or of the engine's array for split segments beyond
// them; an element that cannot be had ends the run.
ActivityFetch activities_of(const TaskInfoDialog* self) {
  const ProjectDocument* document = self->document;
  return [document](int32_t i) -> const zep::ActivityRecord* {
    if (i >= 0 && i <= document->activity_count)
      return reinterpret_cast<const zep::ActivityRecord*>(reinterpret_cast<const char*>(document->activities) +
                                                          static_cast<int64_t>(i) * document->activity_record_size);
    const zep::ActivityRecord* a = zep::activity_at(document->context->activities, i, zep::RECORD_READ);
    if (a == nullptr) zq_exit(document->context, zep::EXIT_INTERNAL);
    return a;
  };
}

void free_list(TaskInfoDialog* self, TaskInfoList* list) {
  void* blocks[] = {list->items, static_cast<void*>(list->references), list->amounts, list->works};
  for (void*& block : blocks) self->class_record->release(self, &block);
  list->items = nullptr;
  list->references = nullptr;
  list->amounts = list->works = nullptr;
  list->count = 0;
}

// ---- events ----

// The chosen item of a list, as the host reports it.
void list_chosen(TaskInfoList* list) {
  int32_t k = 0;
  if (host_control_get_value(list->list, 1, &k) == 0) {
    list->chosen = k;
    host_control_set_attribute(list->list, kMarkChosen, nullptr, k, 1);
  } else {
    list->chosen = 0;
  }
}

// Another requirement chosen in the resource list: its amount and work are shown. A position
// the host cannot report, or one outside the list, selects the shown one again.
void requirement_chosen(TaskInfoDialog* self) {
  TaskInfoList& list = self->resources;
  int32_t k = 0;
  if (host_control_get_value(list.list, 1, &k) != 0 || k < 1 || k > list.count) {
    host_control_set_attribute(list.list, kSelect, nullptr, list.chosen, 1);
    return;
  }
  if (k == list.chosen) return;
  list.chosen = k;
  if (self->amount_item != nullptr) {
    text_buffer(self, TEXT_AMOUNT, requirement_amount_text(list.amounts[k - 1]));
    self->amount_item->flags |= QOR_ITEM_REDISPLAY;
  }
  if (list.works != nullptr && self->work_item != nullptr) {
    text_buffer(self, TEXT_WORK, requirement_work_text(list.works[k - 1]));
    self->work_item->flags |= QOR_ITEM_REDISPLAY;
  }
}

// OK: an untouched duration ends the dialog; a changed one must be acceptable, else the
// notice, which names the durations the entry takes, and the dialog stays open with the
// duration marked. A number typed longer than the entry's buffer is refused, never read cut.
void press_ok(TaskInfoDialog* self) {
  self->result = TASK_INFO_OK;
  QorDialogItem* item = self->duration_item;
  if (item == nullptr || (item->flags & QOR_ITEM_MODIFIED) == 0) return;
  item->flags &= ~QOR_ITEM_ERROR;
  const std::string text(item->text, item->text != nullptr ? strnlen(item->text, TASK_INFO_TEXT_LENGTH) : 0);
  const std::optional<double> value = (item->flags & QOR_ITEM_TOO_LONG) != 0 ? std::nullopt : read_task_duration(text);
  if (value) {
    self->new_duration = *value;
  } else {
    constexpr std::string_view kDurations = "a duration of 0 or more and below 10000000000, in at most 40 characters";
    dialog_notice(ZQ_CATALOGUE, kNoticeTitle, NOTICE_BAD_DURATION, kDurations.data(),
                  static_cast<int32_t>(kDurations.size()));
    self->result = TASK_INFO_RUNNING;
    item->flags |= QOR_ITEM_ERROR;
    self->pane->cursor_row = kDurationRow;
    self->pane->cursor_column = self->duration_column;
  }
  // a text too long stays shown as typed: the buffer holds only its start, not to be read back
  if ((item->flags & QOR_ITEM_TOO_LONG) == 0) item->flags |= QOR_ITEM_REDISPLAY;
}

// Takes events until the dialog has a result.
void taskinfo_handle_event(TaskInfoDialog* self) {
  self->frame->event_state = 207;
  self->result = TASK_INFO_RUNNING;
  while (self->result == TASK_INFO_RUNNING) {
    self->frame->input_pane = self->pane;
    const int32_t event = host_event_take(self->frame);
    // A refused take would be refused again: the dialog ends as if closed, instead of waiting
    // for an event that cannot come.
    if (event < 0 || event == QOR_EVENT_COMMAND || event == QOR_EVENT_CLOSE_DIALOG) {
      self->result = TASK_INFO_ENDED;
      return;
    }
    if (event != QOR_EVENT_ITEM_FIRED) continue;
    const int32_t item = self->frame->fired_item;
    if (item == kCancelId)
      self->result = TASK_INFO_CANCEL;
    else if (item == kOkId)
      press_ok(self);
    else if (item == kPredecessorListId)
      list_chosen(&self->predecessors);
    else if (item == kSuccessorListId)
      list_chosen(&self->successors);
    else if (item == kResourceListId)
      requirement_chosen(self);
  }
}

}  // namespace

// ---- operations ----

int32_t taskinfo_clone(RootObject* self, RootObject** out) {
  if (copy_instance(static_cast<TaskInfoDialog*>(self), out) != 0) return 1;
  // the lists belong to the dialog they were built for; a clone builds its own
  auto* dialog = static_cast<TaskInfoDialog*>(*out);
  dialog->predecessors = TaskInfoList{};
  dialog->successors = TaskInfoList{};
  dialog->resources = TaskInfoList{};
  return window_clone(self, out);
}

int32_t taskinfo_destroy(RootObject** object) {
  if (*object == nullptr) return 0;
  auto* self = static_cast<TaskInfoDialog*>(*object);
  free_list(self, &self->successors);
  free_list(self, &self->predecessors);
  free_list(self, &self->resources);
  void* palette = self->palette;
  self->class_record->release(self, &palette);
  self->palette = nullptr;
  return window_destroy(object);
}

int32_t taskinfo_build(TaskInfoDialog* self, int32_t row) {
  self->predecessors = TaskInfoList{nullptr, nullptr, nullptr, nullptr, 0, 0, kPredecessorListId, nullptr};
  self->successors = TaskInfoList{nullptr, nullptr, nullptr, nullptr, 0, 0, kSuccessorListId, nullptr};
  self->resources = TaskInfoList{nullptr, nullptr, nullptr, nullptr, 0, 0, kResourceListId, nullptr};
  self->button_labels[0] = kTextOk;
  self->button_labels[1] = kTextCancel;
  self->button_ids[0] = kOkId;
  self->button_ids[1] = kCancelId;
  self->running = 1;
  if (self->document == nullptr || self->task_list == nullptr || !texts_present()) return 1;
  if (!make_frame(self) || !taskinfo_measure_controls(self)) return 1;
  const TaskInfoContent content = task_info_content(self->task_list, row, activities_of(self));
  const Layout l = layout_of(self, content);
  if (!taskinfo_button_row(self, l) || !make_fields(self, content, l)) return 1;
  self->pane->cursor_row = kDurationRow;
  self->pane->cursor_column = self->duration_column;
  const int32_t e_list = task_info_class(self)->metrics.list_width;
  if (!fill_list(self, &self->predecessors, content.predecessors) ||
      !fill_list(self, &self->successors, content.successors) ||
      !make_list(self, &self->predecessors, kTextPredecessors, TEXT_PREDECESSOR_TITLE, l.rows - 9, l.c1) ||
      !make_list(self, &self->successors, kTextSuccessors, TEXT_SUCCESSOR_TITLE, l.rows - 9, 2 * l.gap + 10 + e_list))
    return 1;
  if (content.has_resources &&
      (!fill_resources(self, content) ||
       !make_list(self, &self->resources, kTextResources, TEXT_RESOURCE_TITLE, l.rows - 9, l.rc) ||
       !make_requirement_fields(self, l)))
    return 1;
  if (!taskinfo_show_modal(self, l.rows, l.width)) return 1;
  self->pane->flags &= ~kPaneBuilding;
  self->pane->cursor_row = kDurationRow;
  self->pane->cursor_column = self->duration_column;
  return 0;
}

int32_t taskinfo_run_events(WindowBase* base, int32_t* status, int32_t* aux) {
  auto* self = static_cast<TaskInfoDialog*>(base);
  if (self->pane != nullptr) self->pane->flags |= kPaneRunning;
  self->result = TASK_INFO_RUNNING;
  if (self->running == 1 && self->frame != nullptr && self->pane != nullptr) {
    taskinfo_handle_event(self);
    if (self->result == TASK_INFO_ENDED) {
      *status = TASK_INFO_STATUS_ENDED;
      *aux = 0;
      return 0;
    }
  }
  *status = TASK_INFO_STATUS_STOPPED;
  *aux = self->frame_id;
  return 0;
}

int32_t register_task_info_dialog(ClassRegistry* registry) {
  TaskInfoDialogClass* record = nullptr;
  TaskInfoDialog* prototype = nullptr;
  if (begin_class_registration(registry, RegistryWord::task_info_dialog, RegistryWord::window_base, &record,
                               &prototype) != 0)
    return 1;
  record->clone = taskinfo_clone;
  record->destroy = taskinfo_destroy;
  record->run_events = taskinfo_run_events;
  record->open = always_zero<WindowBase*>;
  record->refresh_pane = always_zero<WindowBase*, QorSurface*, int32_t, int32_t>;
  record->build = taskinfo_build;
  const QorDisplayInfo* info = host_display_info();
  record->control_style = info != nullptr ? info->control_style : 0;
  return 0;
}

// ---- the Gantt row's command ----

int32_t task_information_command(GanttView* view, int32_t row) {
  WindowBase* window = view->window;
  if (window_class(window)->commit_edits(window) != 0) return 0;
  auto* prototype =
      prototype_of<TaskInfoDialog>(view->document->class_record->registry, RegistryWord::task_info_dialog);
  if (prototype == nullptr) return 1;
  TaskInfoDialog* dialog = nullptr;
  if (clone_object(prototype, &dialog) != 0) {
    destroy_object(&dialog);
    return 1;
  }
  dialog->document = view->document;
  dialog->task_list = view->task_list;
  window_class(dialog)->set_title(dialog, "Task Information", 16);
  // A dialog that could not be built is destroyed as well, so that a half-made frame does not
  // stay on the display and its memory is given back.
  if (task_info_class(dialog)->build(dialog, row) == 0) {
    int32_t status = 0, aux = 0;
    window_class(dialog)->run_events(dialog, &status, &aux);
  }
  const bool changed = dialog->result == TASK_INFO_OK && dialog->duration_item != nullptr &&
                       (dialog->duration_item->flags & QOR_ITEM_MODIFIED) != 0;
  const double duration = dialog->new_duration;
  destroy_object(&dialog);
  if (changed) apply_task_duration(view, row, duration);
  return 1;
}

}  // namespace zq
