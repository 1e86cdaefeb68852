// Implements the window base class: registration, cloning with the default font and the
// palette, the title, fonts, printing, saving and closing, and the forwarding of table changes
// to the task list and the views. The event routine is in window_events.cpp, the command
// dispatcher in window_commands.cpp and the font settings in window_settings.cpp.
//
// Uses only services reached through the service root.
#include "interactive/core/window_base.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "input/project_context.h"
#include "interactive/core/menu_items.h"
#include "interactive/core/message_dialog.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list.h"
#include "interactive/core/text_utilities.h"
#include "interactive/core/view_base.h"
#include "interactive/core/zq_exit.h"

namespace zq {
namespace {

// Palette colours: red, green and blue on a 0 to 65535 scale.
constexpr uint16_t kPaletteColours[PALETTE_SIZE][3] = {{65535, 0, 0},
                                                       {61439, 28671, 65535},
                                                       {65535, 40959, 0},
                                                       {0, 45055, 57343},
                                                       {0, 45055, 0},
                                                       {0, 0, 0},
                                                       {57343, 24575, 0},
                                                       {0, 0, 65535},
                                                       {65535, 24575, 40959},
                                                       {36763, 12287, 49151},
                                                       {0, 65535, 0},
                                                       {65535, 65535, 0},
                                                       {0, 65535, 65535},
                                                       {65535, 40959, 49151},
                                                       {32767, 32767, 32767},
                                                       {49151, 20479, 57343},
                                                       {0, 32767, 0},
                                                       {65535, 65535, 65535},
                                                       {0, 0, 0},
                                                       {43690, 43690, 43690},
                                                       {65535, 65535, 60928},
                                                       {55000, 55000, 55000},
                                                       {65000, 65000, 65000}};

// Printer notices by the host's result, under the notice title.
constexpr int32_t NOTICE_TITLE = 17;
constexpr int32_t NOTICE_PRINT_CANCELLED = 50;
constexpr int32_t NOTICE_PRINT_FILE = 51;
constexpr int32_t NOTICE_PRINT_PAGE = 52;

// Menu items that the progress and baseline switches set.
struct MenuState {
  int32_t item;
  int32_t disabled;  // 1 greys, 0 makes available
};

// The state of each item while progress is shown. For example, entering progress mode is greyed
// (1) while shown, and set_menu makes it available again when progress is hidden.
constexpr MenuState kProgressShown[] = {{MENU_COLUMNS_PROGRESS, 1},       {MENU_ENTER_PROGRESS_MODE, 1},
                                        {MENU_LEAVE_PROGRESS_MODE, 0},    {MENU_SET_BASELINE_ACTUAL, 0},
                                        {MENU_FILL_BASELINE_ACTUAL, 0},   {MENU_ACTUAL_BARS, 0},
                                        {MENU_REPLACE_BASELINE_ACTUAL, 0}};
// The same scheme for the baseline items: the listed state applies while the baseline is shown,
// and the opposite applies while it is hidden.
constexpr MenuState kBaselineShown[] = {{MENU_SET_BASELINE, 0},     {MENU_REMOVE_BASELINE, 1},
                                        {MENU_FILL_BASELINE, 1},    {MENU_REPLACE_BASELINE, 1},
                                        {MENU_COLUMNS_BASELINE, 1}, {MENU_BASELINE_BARS, 1}};

// Sets the items as listed (`shown`) or each the other way round.
template <size_t N>
void set_menu(WindowBase* self, const MenuState (&items)[N], bool shown) {
  // Hiding inverts each listed state with 1 - disabled. For example, {MENU_REMOVE_BASELINE, 1}
  // gives 1 when shown and 0 when hidden.
  for (const MenuState& m : items) host_menu_enable(self->frame, m.item, shown ? m.disabled : 1 - m.disabled);
}

// The class record of the window's task list, so each call reaches the task list class's own
// operation.
TaskListClass* task_list_class(WindowBase* self) { return class_of<TaskListClass>(self->task_list); }

// Calls `op` on every pane view (the children of the root view) in child order.
template <class Op>
void for_each_pane_view(WindowBase* self, Op op) {
  // A window with no root view forwards nothing.
  if (self->root_view != nullptr) for_each_child_view(self->root_view, op);
}

// Copies a NUL-ended name into a blank-padded field of FONT_NAME_LENGTH characters.
void copy_name(const char* name, char* field) {
  // strnlen stops at FONT_NAME_LENGTH, so a name with no NUL within that many bytes is cut to the
  // field. The copy pads the field with blanks and adds no NUL.
  int32_t length = name != nullptr ? static_cast<int32_t>(strnlen(name, FONT_NAME_LENGTH)) : 0;
  text_copy_field(name, length, field, FONT_NAME_LENGTH);
}

// Reads the metrics of the window's font into the three metric fields.
void read_font_metrics(WindowBase* self) {
  QorFontMetrics metrics{};
  // When the host cannot give metrics, all three fields keep their previous values.
  if (host_font_metrics(self->font, &metrics) != 0) return;
  self->font_metric_a = static_cast<uint32_t>(metrics.ascent);
  self->font_metric_b = static_cast<uint32_t>(metrics.descent);
  // The text height is ascent plus descent: 12 and 3 give 15.
  self->text_height = self->font_metric_a + self->font_metric_b;
}

// The class record of the RootObject prototype, used to reach the base clone and destroy.
RootClass* root_class(RootObject* object) {
  return registry_prototype(object->class_record->registry, RegistryWord::root_object)->class_record;
}

}  // namespace

// ---- life cycle ----

int32_t window_clone(RootObject* self, RootObject** out) {
  if (copy_instance(static_cast<WindowBase*>(self), out) != 0) return 1;
  // The result of the base clone is not looked at; from here on *out is treated as the copy.
  root_class(self)->clone(self, out);
  auto* window = static_cast<WindowBase*>(*out);
  QorFontMetrics metrics{};
  // A null font asks for the metrics of the default font. Its description is the one the new
  // window opens.
  host_font_metrics(nullptr, &metrics);
  window->font_description = metrics.description;
  // The device field is blanked and the name pointer cleared, so the copy holds none of the host's
  // text.
  std::memset(window->font_description.device, ' ', sizeof window->font_description.device);
  window->font_description.name = nullptr;
  std::memset(window->font_name, ' ', FONT_NAME_LENGTH);
  copy_name(metrics.description.face, window->font_face);
  window->font_description.face = nullptr;  // the face is kept in font_face, not the host's text
  // If opening fails the window has no font, but the metric fields are still filled from the
  // default font's metrics.
  if (host_font_open(&window->font, &metrics.description, zep::owning_task_handle()) != 0) window->font = nullptr;
  window->font_metric_a = static_cast<uint32_t>(metrics.ascent);
  window->font_metric_b = static_cast<uint32_t>(metrics.descent);
  window->text_height = window->font_metric_a + window->font_metric_b;
  // The clone's result is the palette's: 1 when the palette memory could not be had.
  return window_class(window)->create_palette(window);
}

int32_t window_destroy(RootObject** object) {
  // A null object is accepted and gives 0.
  if (*object == nullptr) return 0;
  auto* window = static_cast<WindowBase*>(*object);
  // The host frame is destroyed and the pointer cleared before the RootObject destroy runs, so the
  // frame is never used once the window is gone.
  if (window->frame != nullptr) host_window_destroy(window->frame);
  window->frame = nullptr;
  return root_class(window)->destroy(object);
}

int32_t window_create_palette(WindowBase* self) {
  // Memory comes from the class record's allocator, one entry per table row. Colours are copied
  // index by index on the 0 to 65535 scale.
  void* memory = self->class_record->alloc(self, sizeof(QorPaletteEntry) * PALETTE_SIZE);
  if (memory == nullptr) return 1;
  self->palette = static_cast<QorPaletteEntry*>(memory);
  for (int32_t i = 0; i < PALETTE_SIZE; ++i) {
    self->palette[i].red = kPaletteColours[i][0];
    self->palette[i].green = kPaletteColours[i][1];
    self->palette[i].blue = kPaletteColours[i][2];
  }
  host_palette_allocate(self->palette, PALETTE_SIZE, zep::owning_task_handle());
  return 0;
}

int32_t window_set_title(WindowBase* self, const char* text, int32_t length) {
  // A null text or a negative length counts as empty.
  int32_t start = 0, end = text != nullptr ? std::max(length, 0) : 0;
  while (start < end && text[start] == ' ') ++start;
  while (end > start && text[end - 1] == ' ') --end;
  std::memset(self->title, ' ', sizeof self->title);
  // An empty or all-blank title becomes the 9 characters "ZQ Window". For example, "  Plan A  "
  // with length 10 trims to start 2 and end 8, and stores "Plan A" with its NUL at index 6.
  if (end == start) {
    text = "ZQ Window";
    start = 0;
    end = 9;
  }
  // Titles longer than WINDOW_TITLE_LENGTH are cut to that many characters.
  int32_t n = std::min(end - start, WINDOW_TITLE_LENGTH);
  std::memcpy(self->title, text + start, static_cast<size_t>(n));
  self->title[n] = '\0';
  return 0;
}

int32_t window_choose_fonts(WindowBase* self) {
  // The chooser starts from style 0, with -1 in the size, weight, slant and reserved fields.
  QorFontDescription description{};
  description.style = 0;
  description.size = -1;
  description.weight = description.slant = -1;
  std::fill(std::begin(description.reserved), std::end(description.reserved), -1);
  // Only a chosen font changes anything. If it cannot be opened, the old font stays, but the names
  // and description still take the chosen values.
  if (host_font_choose(self->frame, self->font, &description, 1) == 0) {
    QorFont* font = nullptr;
    if (host_font_open(&font, &description, zep::owning_task_handle()) == 0) self->font = font;
    copy_name(description.name, self->font_name);
    copy_name(description.face, self->font_face);
    self->font_description = description;
    self->font_description.name = nullptr;  // the names live in font_name and font_face
    self->font_description.face = nullptr;
  }
  // Runs whether or not a font was chosen. The metrics are read again and the font is passed to
  // the root view, whose set_font passes it down to every child.
  read_font_metrics(self);
  if (self->root_view != nullptr) view_class(self->root_view)->set_font(self->root_view, self->font);
  return 0;
}

// ---- saving, closing and printing ----

namespace {

constexpr int32_t NOTICE_NOT_SAVED = 110;
// The size of each buffer that the host fills with a reason, and the number of bytes reason_text
// reads back.
constexpr int32_t REASON_LENGTH = 400;

// The outputs a save writes: OUT=, and RESOURCESCHED= and RESOURCEOUT= when the run has them.
std::vector<QorDataSet*> save_outputs(const zep::ProjectContext* c) {
  // OUT= is always first, and the restart loop in window_save_before_close relies on that to tell
  // it from the others. RESOURCEOUT= is added only when the run has usage output and the data set
  // exists.
  std::vector<QorDataSet*> outputs{c->out_ds};
  if (c->rsched_ds != nullptr) outputs.push_back(c->rsched_ds);
  if (c->usage_output && c->resout_ds != nullptr) outputs.push_back(c->resout_ds);
  return outputs;
}

std::string reason_text(const char* field) {
  // Reads all REASON_LENGTH bytes, so the field must be that long, then drops trailing blanks and
  // NULs.
  std::string text(field, REASON_LENGTH);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

void not_saved_notice(const std::string& reason) {
  // An empty reason is shown as a general message pointing to the log.
  const std::string shown = reason.empty() ? std::string("an output could not be written (see the log)") : reason;
  dialog_notice(ZQ_CATALOGUE, NOTICE_TITLE, NOTICE_NOT_SAVED, shown.data(), static_cast<int32_t>(shown.size()));
}

// OUT='s definition and rows, stopping at the first failure: 0, 1 when a step before the rows
// failed, 2 when a row could not be written.
int32_t write_project(WindowBase* self) {
  ProjectDocument* document = self->document;
  ProjectDocumentClass* ops = document_ops(document);
  // The steps run in order: renumber, then OUT='s definition, then the rows. A failure in either
  // of the first two gives 1; only a failed row write gives 2, which window_save_project treats as
  // fatal.
  int32_t rc = task_list_class(self)->renumber(self->task_list);
  if (rc == 0) rc = ops->write_output(document);
  if (rc != 0) return 1;
  return task_list_class(self)->write_project_data(self->task_list) != 0 ? 2 : 0;
}

}  // namespace

int32_t window_save_before_close(WindowBase* self) {
  ProjectDocument* document = self->document;
  // With no document, context or OUT= data set there is nothing to save, and the result is 0.
  if (document == nullptr || document->context == nullptr || document->context->out_ds == nullptr) return 0;
  zep::ProjectContext* c = document->context;
  char reason[REASON_LENGTH];
  // Every output is checked before anything is written. The first failing check shows its reason
  // and gives 1, leaving all outputs untouched.
  for (QorDataSet* output : save_outputs(c))
    if (host_ds_output_check(output, reason, REASON_LENGTH) != 0) {
      not_saved_notice(reason_text(reason));
      return 1;
    }
  if (write_project(self) == 0 && host_ds_finish_output(c->out_ds) == 0) {
    // Marks the project as written, so the save_project that window_close runs next does not write
    // it again.
    self->project_written = 1;
    return 0;
  }
  // The versions begun are dropped, so that the next close writes them anew.
  std::memset(reason, ' ', sizeof reason);
  host_ds_output_restart(c->out_ds, reason, REASON_LENGTH);
  const std::string why = reason_text(reason);
  for (QorDataSet* output : save_outputs(c))
    if (output != c->out_ds) host_ds_output_restart(output, reason, REASON_LENGTH);
  not_saved_notice(why);
  return 1;
}

int32_t window_save_project(WindowBase* self) {
  ProjectDocument* document = self->document;
  // what a close already wrote and finished (window_save_before_close) is not written again
  const int32_t rc = self->project_written != 0 ? 0 : write_project(self);
  // a row that could not be written (the host logged why) ends the run as an output error
  if (rc == 2) zq_exit(document->context, zep::EXIT_IO);
  // The resource output is written only after a successful project write, or after one already
  // done at close. A result of 1 writes nothing more and still gives 0.
  if (rc == 0) document_ops(document)->write_resource_output(document);
  return 0;
}

int32_t window_close(WindowBase* self, WindowBase** next) {
  // The project is saved, and the document finished, before the host frame is destroyed. The
  // result is always 0 with no next window.
  window_class(self)->save_project(self);
  document_ops(self->document)->finish(self->document);
  if (self->frame != nullptr) host_window_destroy(self->frame);
  self->frame = nullptr;
  *next = nullptr;
  return 0;
}

int32_t window_print(WindowBase* self) {
  QorSurface* printer = nullptr;
  // The -1 and 0 arguments are passed unchanged to the host's printer open.
  int32_t rc = host_printer_open(&printer, -1, -1, -1, -1, 0, zep::owning_task_handle());
  // The host's result picks the notice. For example, a result of 7, which the host does not list,
  // gives the page notice. When a notice is shown, the printer is not closed and the result is 1.
  int32_t notice = rc == QOR_PRINT_CANCELLED     ? NOTICE_PRINT_CANCELLED
                   : rc == QOR_PRINT_FILE_FAILED ? NOTICE_PRINT_FILE
                   : rc != 0                     ? NOTICE_PRINT_PAGE  // also any result the host does not list
                                                 : 0;
  if (notice != 0) {
    dialog_notice(ZQ_CATALOGUE, NOTICE_TITLE, notice, nullptr, 0);
    return 1;
  }
  // Each pane view prints onto the same printer in child order before it is closed.
  for_each_pane_view(self, [printer](ViewBase* view) { view_class(view)->print(view, printer); });
  host_printer_close(printer);
  return 0;
}

// ---- forwarding table changes ----

int32_t window_insert_row(WindowBase* self, int32_t after, int32_t row) {
  // In each forwarder below, the task list changes first and the pane views are told afterwards.
  task_list_class(self)->insert_row(self->task_list, after, row);
  for_each_pane_view(self, [row](ViewBase* view) { view_class(view)->add_row(view, row); });
  return 0;
}

int32_t window_show_progress(WindowBase* self) {
  task_list_class(self)->show_progress_columns(self->task_list);
  for_each_pane_view(self, [](ViewBase* view) { view_class(view)->show_actual_bars(view); });
  set_menu(self, kProgressShown, true);
  return 0;
}

int32_t window_hide_progress(WindowBase* self) {
  task_list_class(self)->hide_progress_columns(self->task_list);
  for_each_pane_view(self, [](ViewBase* view) { view_class(view)->hide_actual_bars(view); });
  set_menu(self, kProgressShown, false);
  return 0;
}

int32_t window_show_baseline(WindowBase* self) {
  task_list_class(self)->show_baseline_columns(self->task_list);
  for_each_pane_view(self, [](ViewBase* view) { view_class(view)->show_baseline_bars(view); });
  set_menu(self, kBaselineShown, true);
  return 0;
}

int32_t window_hide_baseline(WindowBase* self) {
  task_list_class(self)->hide_baseline_columns(self->task_list);
  for_each_pane_view(self, [](ViewBase* view) { view_class(view)->hide_baseline_bars(view); });
  set_menu(self, kBaselineShown, false);
  return 0;
}

int32_t window_remove_row(WindowBase* self, int32_t row) {
  task_list_class(self)->remove_row(self->task_list, row);
  for_each_pane_view(self, [row](ViewBase* view) { view_class(view)->remove_row(view, row); });
  return 0;
}

int32_t window_remove_link(WindowBase* self, int32_t link) {
  // A nonzero result from the task list leaves the views untouched and still gives 0.
  if (task_list_class(self)->remove_link(self->task_list, link) != 0) return 0;  // already removed
  for_each_pane_view(self, [link](ViewBase* view) { view_class(view)->remove_link(view, link); });
  return 0;
}

int32_t window_add_link(WindowBase* self, int32_t link) {
  task_list_class(self)->add_link(self->task_list, link);
  for_each_pane_view(self, [link](ViewBase* view) { view_class(view)->add_link(view, link); });
  return 0;
}

int32_t window_show_segment_bars(WindowBase* self) {
  for_each_pane_view(self, [](ViewBase* view) { view_class(view)->show_segment_bars(view); });
  return 0;
}

int32_t window_hide_segment_bars(WindowBase* self) {
  for_each_pane_view(self, [](ViewBase* view) { view_class(view)->hide_segment_bars(view); });
  return 0;
}

int32_t window_set_scale(WindowBase* self, int32_t zoom) {
  for_each_pane_view(self, [zoom](ViewBase* view) { view_class(view)->set_scale(view, zoom); });
  return 0;
}

int32_t window_set_interval(WindowBase* self, int32_t code) {
  for_each_pane_view(self, [code](ViewBase* view) { view_class(view)->set_interval(view, code); });
  return 0;
}

int32_t window_set_increment(WindowBase* self, int32_t increment) {
  for_each_pane_view(self, [increment](ViewBase* view) { view_class(view)->set_increment(view, increment); });
  return 0;
}

int32_t window_commit_edits(WindowBase* self) {
  int32_t refused = 0;
  for_each_pane_view(self, [&refused](ViewBase* view) {
    // After the first refusal, later views' commit_edit is not called, and the result is 1.
    if (refused == 0 && view_class(view)->commit_edit(view) != 0) refused = 1;  // the first refusal stops
  });
  return refused;
}

// ---- views and the task list ----

int32_t window_set_view_root(WindowBase* self, ViewBase* root) {
  // Only stores the pointer. It neither attaches the views nor sets their font.
  self->root_view = root;
  return 0;
}

int32_t window_view_under_pointer(WindowBase* self, int32_t, int32_t, ViewBase** view) {
  *view = nullptr;
  // The coordinates are not used. The pane view is found by matching its pane record against the
  // frame's pointer pane.
  QorPaneRecord* pane = self->frame != nullptr ? self->frame->pointer_pane : nullptr;
  for_each_pane_view(self, [&](ViewBase* candidate) {
    if (*view == nullptr && pane != nullptr && candidate->pane_state == pane) *view = candidate;
  });
  // When no pane view matches, *view is null and the window's pointer_pane keeps its old value.
  if (*view != nullptr) self->pointer_pane = (*view)->pane;
  return 0;
}

int32_t window_sort_rows(WindowBase* self, int32_t command) {
  // Sorting, renumbering and column changes are passed on to the task list class, and its result
  // is returned.
  return task_list_class(self)->sort(self->task_list, command);
}

int32_t window_renumber_rows(WindowBase* self) { return task_list_class(self)->renumber(self->task_list); }

int32_t window_set_columns(WindowBase* self, int32_t command) {
  return task_list_class(self)->set_columns(self->task_list, command);
}

// ---- registration ----

int32_t register_window_base(ClassRegistry* registry) {
  WindowClass* record = nullptr;
  WindowBase* prototype = nullptr;
  // Registers under the window word with RootObject as parent. It gives 1 when the record or
  // prototype could not be made.
  if (begin_class_registration(registry, RegistryWord::window_base, RegistryWord::root_object, &record, &prototype) !=
      0)
    return 1;
  record->clone = window_clone;
  record->destroy = window_destroy;
  record->run_events = window_run_events;
  record->close = window_close;
  record->save_project = window_save_project;
  record->print = window_print;
  record->handle_command = window_handle_command;
  record->set_title = window_set_title;
  // Operations the base window has nothing to do for get always_zero. The event routine, command
  // dispatcher and settings come from their own files.
  record->open = always_zero<WindowBase*>;
  record->resize = always_zero<WindowBase*>;
  record->choose_fonts = window_choose_fonts;
  record->create_palette = window_create_palette;
  record->insert_row = window_insert_row;
  record->show_progress = window_show_progress;
  record->hide_progress = window_hide_progress;
  record->show_baseline = window_show_baseline;
  record->hide_baseline = window_hide_baseline;
  record->remove_row = window_remove_row;
  record->remove_link = window_remove_link;
  record->add_link = window_add_link;
  record->show_segment_bars = window_show_segment_bars;
  record->hide_segment_bars = window_hide_segment_bars;
  record->scroll = always_zero<WindowBase*, int32_t>;
  record->scroll_into_view = always_zero<WindowBase*>;
  record->save_settings = window_save_settings;
  record->load_settings = window_load_settings;
  record->refresh_pane = always_zero<WindowBase*, QorSurface*, int32_t, int32_t>;
  record->redraw = always_zero<WindowBase*>;
  record->set_scale = window_set_scale;
  record->set_interval = window_set_interval;
  record->commit_edits = window_commit_edits;
  record->set_increment = window_set_increment;
  record->set_view_root = window_set_view_root;
  record->view_under_pointer = window_view_under_pointer;
  record->press = always_zero<WindowBase*>;
  record->hover = always_zero<WindowBase*>;
  record->sort_rows = window_sort_rows;
  record->renumber_rows = window_renumber_rows;
  record->set_columns = window_set_columns;
  // A null title stores "ZQ Window" in the prototype, so every window copied from it starts with
  // that title.
  window_set_title(prototype, nullptr, 0);
  return 0;
}

}  // namespace zq
