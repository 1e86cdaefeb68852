// Implements the window's event routine: one pass of the procedure's event loop. It lays out
// and redraws what is owed, waits for the next event, and routes it: menu commands to the
// dispatcher (or the end of the window, or help), pointer and key events to the view under the
// pointer and then to the window.
//
// Uses only services reached through the service root.
#include <cstring>

#include "qor/window_events.h"

#include "interactive/core/message_dialog.h"
#include "interactive/core/task_list.h"
#include "interactive/core/view_base.h"
#include "interactive/core/window_base.h"
#include "interactive/core/window_commands.h"

namespace zq {
namespace {

constexpr int32_t NOTICE_TITLE = 17;
constexpr int32_t NOTICE_DIALOG_OPEN = 55;
constexpr int32_t CLOSE_QUESTION = 46;
constexpr int32_t COMMAND_HELP_VIEW = 1002;
constexpr int32_t COMMAND_HELP_CHART = 7107;
constexpr int32_t COMMAND_HELP_TABLE = 7108;

void set_name(QorName32& name, const char* text) {
  name.length = static_cast<uint16_t>(std::strlen(text));
  std::memset(name.text, ' ', sizeof name.text);
  std::memcpy(name.text, text, name.length);
}

// Shows the help entry of the help command: the chart's, the table's, or that of the view that
// was under the pointer at the event before (the window's own without one).
void show_help(const WindowBase* self, int32_t command) {
  QorHelpRequest request{};
  std::memset(request.blanks, ' ', sizeof request.blanks);
  std::memcpy(request.library, "QORHELP ", 8);
  set_name(request.menu_library, "QX");
  set_name(request.catalogue, "ZQ");
  std::memcpy(request.type, "CBT     ", 8);
  request.kind = 2;
  const char* entry = command == COMMAND_HELP_CHART   ? "GVIEW   "
                      : command == COMMAND_HELP_TABLE ? "TVIEW   "
                      : self->previous_view_kind[0] != ' ' && self->previous_view_kind[0] != '\0'
                          ? self->previous_view_kind
                          : "ZQWINDOW";
  std::memcpy(request.entry, entry, 8);
  host_help_show(&request);
}

// The window's own help entry (a help request that no view took).
void window_help(WindowBase* self) {
  QorHelpEntry* entry = nullptr;
  if (host_catalog_entry_find(self->frame, 0, "QORHELP ", &self->help_catalogue, &self->help_entry, &entry) == 0)
    host_catalog_entry_attach(self->frame, entry);
}

// Ending the window saves the project, so the value still being typed in a cell is committed
// first: a refused value (its refusal already shown) keeps the window open with the text as
// typed, rather than saving the project without it.
bool edits_committed(WindowBase* self) { return window_class(self)->commit_edits(self) == 0; }

// A close the user asked for saves the project while the window is still open: a save that
// fails (its reason shown) keeps the window open with every edit, to be closed again once the
// cause is removed. The end of the input (END) has nobody left to answer: its close saves as
// the window ends, and a failure ends the run with the error logged.
bool saved(WindowBase* self) { return window_save_before_close(self) == 0; }

// A menu command. True when the window ends (status 1).
bool command_event(WindowBase* self, int32_t command) {
  if (command == COMMAND_EXIT || command == QOR_COMMAND_CLOSE_WINDOW) {
    int32_t answer = 0;
    dialog_question(ZQ_CATALOGUE, NOTICE_TITLE, CLOSE_QUESTION, nullptr, 0, &answer);
    return answer == 1 && edits_committed(self) && saved(self);
  }
  if (command == COMMAND_SAVE_AND_CLOSE) return edits_committed(self) && saved(self);
  if (command == QOR_COMMAND_END) return edits_committed(self);
  if (command == COMMAND_HELP_VIEW || command == COMMAND_HELP_CHART || command == COMMAND_HELP_TABLE) {
    show_help(self, command);
  } else {
    window_class(self)->handle_command(self, command);
  }
  return false;
}

bool is_view_event(int32_t event) {
  switch (event) {
    case QOR_EVENT_RETURN_KEY:
    case QOR_EVENT_KEYPAD_ENTER:
    case QOR_EVENT_KEY:
    case QOR_EVENT_POINTER_MOVED:
    case QOR_EVENT_CONTEXT_CLICK:
    case QOR_EVENT_CLICK:
    case QOR_EVENT_DOUBLE_CLICK:
    case QOR_EVENT_PRESSED:
    case QOR_EVENT_DOUBLE_CLICK_2:
    case QOR_EVENT_CLICK_2:
    case QOR_EVENT_PRESSED_2:
    case QOR_EVENT_SHIFT_CLICK:
    case QOR_EVENT_SHIFT_PRESSED: return true;
    default: return false;
  }
}

// A pointer or key event: the view under the pointer first; what it leaves (perhaps as another
// code) goes to the window. True when the view handled it.
bool view_event(WindowBase* self, ViewBase* view, int32_t event) {
  if (view != nullptr && view_class(view)->handle_event(view, &event) != 0) return true;
  WindowClass* ops = window_class(self);
  if (event == QOR_EVENT_POINTER_MOVED) {
    ops->hover(self);
  } else if (event == QOR_EVENT_CONTEXT_CLICK) {
    window_help(self);
  } else if (event == QOR_EVENT_PRESSED || event == QOR_EVENT_PRESSED_2 || event == QOR_EVENT_SHIFT_PRESSED) {
    ops->press(self);
  }
  return false;
}

// Remembers the kind of the view under the pointer for the next help command.
void remember_view(WindowBase* self, const ViewBase* view) {
  if (view == nullptr) {
    std::memset(self->previous_view_kind, ' ', sizeof self->previous_view_kind);
  } else {
    std::memcpy(self->previous_view_kind, view_class(view)->kind, sizeof self->previous_view_kind);
  }
}

}  // namespace

int32_t window_run_events(WindowBase* self, int32_t* status, int32_t* aux) {
  WindowClass* ops = window_class(self);
  char kind_before[8];
  for (;;) {
    if (self->task_list != nullptr && self->task_list->dirty != 0)
      class_of<TaskListClass>(self->task_list)->layout(self->task_list);
    if (self->redraw_requested != 0 || self->redraw_all != 0) ops->redraw(self);
    int32_t event = host_event_take(self->frame);
    if (event < 0) {  // the host can no longer deliver events: end the window as if closed
      *status = 1;
      return 0;
    }
    *aux = 0;
    std::memcpy(kind_before, self->previous_view_kind, sizeof kind_before);
    ViewBase* view = nullptr;
    ops->view_under_pointer(self, self->frame->pointer_x, self->frame->pointer_y, &view);
    remember_view(self, view);
    if (event == QOR_EVENT_RESIZED) {
      ops->resize(self);
    } else if (event == QOR_EVENT_NOTICE) {
      dialog_notice(ZQ_CATALOGUE, NOTICE_TITLE, NOTICE_DIALOG_OPEN, nullptr, 0);
    } else if (event == QOR_EVENT_COMMAND) {
      const QorCommandContext* context = host_command_context();
      std::memcpy(self->previous_view_kind, kind_before, sizeof kind_before);  // help asks for the view before
      if (command_event(self, context != nullptr ? context->command : 0)) {
        *status = 1;
        return 0;
      }
      remember_view(self, view);
    } else if (is_view_event(event) && view_event(self, view, event)) {
      return 0;
    }
  }
}

}  // namespace zq
