// Implements the window's menu command dispatcher: window, document, sort, column-set and
// filter commands are taken here; every other command goes to the pane views in child order.
//
// Uses only services reached through the service root.
#include <cstring>

#include "interactive/core/main_context.h"
#include "interactive/core/menu_items.h"
#include "interactive/core/message_dialog.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list.h"
#include "interactive/core/view_base.h"
#include "interactive/core/window_base.h"

namespace zq {
namespace {

// Questions asked before a command: (title, text) of catalogue 443.
constexpr int32_t LEAVE_PROGRESS_TITLE = 11, LEAVE_PROGRESS_TEXT = 18;
constexpr int32_t REMOVE_BASELINE_TITLE = 12, REMOVE_BASELINE_TEXT = 19;
constexpr int32_t REPLACE_BASELINE_TITLE = 13, REPLACE_BASELINE_FIRST_TEXT = 20;

bool in(int32_t command, int32_t first, int32_t last) { return command >= first && command <= last; }

// The pending cell edits are committed; false when a view refused its value (invariant (2)).
bool committed(WindowBase* self) { return window_class(self)->commit_edits(self) == 0; }

bool asked_yes(int32_t title, int32_t text) {
  int32_t answer = 0;
  dialog_question(ZQ_CATALOGUE, title, text, nullptr, 0, &answer);
  return answer == 1;
}

TaskListClass* task_list_class(WindowBase* self) { return class_of<TaskListClass>(self->task_list); }

// Copies the document's dates of `command` into the baseline; after a success the fill items
// become available and the window redraws.
void set_baseline(WindowBase* self, int32_t mode, int32_t command) {
  if (document_ops(self->document)->set_baseline(self->document, mode, command) != 0) return;
  host_menu_enable(self->frame, MENU_FILL_BASELINE, 1);
  self->redraw_requested = 1;
}

// The first character of the current text argument equals `letter` (ignoring case).
bool text_argument_is(const QorCommandContext* context, const char* letter) {
  return context != nullptr && context->argument_kind == QOR_ARGUMENT_TEXT && context->argument_length > 0 &&
         host_text_prefix_equal(context->argument_text, letter, 1) == 0;
}

bool text_argument(const QorCommandContext* context) {
  return context != nullptr && context->argument_kind == QOR_ARGUMENT_TEXT;
}

void next_argument() {
  for (int i = 0; i < 3; ++i) host_status_refresh();
}

// Command 7052: the three print switches from the command's text arguments; an argument that
// is not text leaves its switch alone.
void print_switches(WindowBase* self) {
  MainContext* main = self->class_record->context;
  const QorCommandContext* context = host_command_context();
  if (text_argument(context)) main->print_switch_a = text_argument_is(context, "a") ? 0 : 1;
  next_argument();
  context = host_command_context();
  if (text_argument(context)) main->print_switch_e = text_argument_is(context, "e") ? 0 : 1;
  next_argument();
  context = host_command_context();
  if (text_argument(context))
    main->print_mode = text_argument_is(context, "u") ? 1 : (text_argument_is(context, "t") ? 2 : 0);
  host_status_pop();
}

// Command 7006: a zoom given as an integer argument. A zoom typed that is no whole number, or
// outside 1 to 99, is refused with the notice that names them (nothing typed changes nothing).
void scale_from_argument(WindowBase* self) {
  constexpr int32_t kSmallest = 1, kLargest = 99;
  const QorCommandContext* context = host_command_context();
  int32_t zoom = 0;
  if (context != nullptr && context->argument_kind != QOR_ARGUMENT_NONE &&
      typed_number_accepted(*context, kSmallest, kLargest, &zoom))
    window_class(self)->set_scale(self, zoom);
}

void not_yet_implemented() {
  char value[16];
  std::memset(value, ' ', sizeof value);
  int32_t length = 0;
  host_message_box(1, "Not yet implemented", "ZQ Message", value, &length, 16);
}

// Baseline commands 7078 to 7085 and 7109 to 7113. Every one commits the pending edits first.
void baseline_command(WindowBase* self, int32_t command) {
  ProjectDocumentClass* ops = document_ops(self->document);
  if (in(command, 7078, 7081)) {
    if (committed(self) && ops->baseline_on(self->document) == 0) set_baseline(self, BASELINE_REPLACE_ALL, command);
  } else if (in(command, 7082, 7085)) {
    if (committed(self)) set_baseline(self, BASELINE_FILL_MISSING, command);
  } else if (in(command, 7109, 7112)) {
    if (committed(self) && asked_yes(REPLACE_BASELINE_TITLE, REPLACE_BASELINE_FIRST_TEXT + command - 7109))
      set_baseline(self, BASELINE_REPLACE_ALL, command);
  } else if (asked_yes(REMOVE_BASELINE_TITLE, REMOVE_BASELINE_TEXT) && committed(self) &&
             ops->baseline_off(self->document) == 0) {
    self->redraw_requested = 1;
  }
}

// Document commands 7070, 7075 and 7076.
void document_command(WindowBase* self, int32_t command) {
  ProjectDocumentClass* ops = document_ops(self->document);
  if (command == 7070) {
    if (!committed(self)) return;
    ops->insert_activity(self->document, 0, INSERT_AT_END);
    ops->reschedule(self->document);
  } else if (command == 7075) {
    if (committed(self) && ops->enter_progress_mode(self->document) == 0) ops->reschedule(self->document);
  } else if (asked_yes(LEAVE_PROGRESS_TITLE, LEAVE_PROGRESS_TEXT) && committed(self) &&
             ops->leave_progress_mode(self->document) == 0) {
    ops->reschedule(self->document);
  }
}

bool is_column_command(int32_t command) {
  return in(command, 7046, 7049) || command == 7058 || command == 7059 || command == 7077;
}

bool is_filter_command(int32_t command) {
  return in(command, 7053, 7056) || command == 7105 || in(command, 7116, 7123);
}

}  // namespace

int32_t window_handle_command(WindowBase* self, int32_t command) {
  WindowClass* ops = window_class(self);
  if (command == 3045) {
    if (committed(self)) ops->print(self);
  } else if (command == 7052) {
    print_switches(self);
  } else if (in(command, SCROLL_TABLE_RIGHT, SCROLL_LAST_ROW)) {
    ops->scroll(self, command);
  } else if (command == 3008) {
    not_yet_implemented();
  } else if (command == 7073) {
    ops->choose_fonts(self);
  } else if (command == 7006) {
    scale_from_argument(self);
  } else if (command == 7045) {
    ops->renumber_rows(self);
  } else if (command == 7070 || command == 7075 || command == 7076) {
    document_command(self, command);
  } else if (in(command, 7078, 7085) || in(command, 7109, 7113)) {
    baseline_command(self, command);
  } else if (command == 7000 || in(command, 7011, 7016)) {
    // a sort reads the schedule and moves rows, and a pending edit belongs to a row position
    if (committed(self)) ops->sort_rows(self, command);
  } else if (command == 7114) {
    ops->save_settings(self);
  } else if (command == 7115) {
    ops->load_settings(self);
    self->redraw_requested = 1;
  } else if (is_column_command(command)) {
    ops->set_columns(self, command);
  } else if (is_filter_command(command)) {
    if (committed(self) && task_list_class(self)->filter_command(self->task_list, command) == 0)
      task_list_class(self)->apply_filter(self->task_list);
  } else if (self->root_view != nullptr) {
    for_each_child_view(self->root_view,
                        [command](ViewBase* view) { view_class(view)->handle_command(view, command); });
  }
  return 0;
}

}  // namespace zq
