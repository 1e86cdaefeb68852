/* The event codes of the window system: what host_event_take returns, the action codes of the
 * task table's keys, what host_event_peek answers, and the commands that the host itself sends
 * with event QOR_EVENT_COMMAND.
 *
 * The host produces these codes and the modules test for them; both sides name them from here
 * only. Invariant: a code never changes its number (modules built apart rely on it).
 */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Events (host_event_take). Pointer events fill the frame record's pointer fields. */
enum {
  QOR_EVENT_RETURN_KEY = 0,      /* table key: Return */
  QOR_EVENT_KEYPAD_ENTER = 5,    /* table key: keypad Enter */
  QOR_EVENT_NEXT_FIELD = 10,     /* dialog: Tab */
  QOR_EVENT_PREVIOUS_FIELD = 11, /* dialog: Shift+Tab */
  QOR_EVENT_ENTRY_RETURN = 1001, /* dialog: Return in an entry */
  QOR_EVENT_CLOSE_DIALOG = 1005, /* close or cancel a dialog */
  QOR_EVENT_KEY = 1009,          /* table key with its action */
  QOR_EVENT_POINTER_MOVED = 1018,
  QOR_EVENT_RELEASED = 1019,      /* button up after a press */
  QOR_EVENT_CONTEXT_CLICK = 1022, /* a help request: button 3, F1, the Menu key */
  QOR_EVENT_COMMAND = 1024,       /* menu command; its number is in the command context */
  QOR_EVENT_RESIZED = 1027,
  QOR_EVENT_ITEM_FIRED = 1028, /* dialog button or list; its id is in the frame record */
  QOR_EVENT_CLICK = 1029,
  QOR_EVENT_DOUBLE_CLICK = 1030,
  QOR_EVENT_PRESSED = 1031,        /* button 1 held and moved: a drag may start */
  QOR_EVENT_DOUBLE_CLICK_2 = 1034, /* the same events of button 2 */
  QOR_EVENT_CLICK_2 = 1035,
  QOR_EVENT_PRESSED_2 = 1036,
  QOR_EVENT_NOTICE = 1037,      /* the main frame's close button while input was held */
  QOR_EVENT_SHIFT_CLICK = 1039, /* the same events of button 1 with Shift */
  QOR_EVENT_SHIFT_PRESSED = 1040
};

/* Action codes of the task table's keys: host_event_take leaves the code of the key in the entry
 * record (QorEntryRecord.action) with QOR_EVENT_KEY, QOR_EVENT_RETURN_KEY or
 * QOR_EVENT_KEYPAD_ENTER. The host's line editor applies the ones that edit the text; the module
 * moves between cells and scrolls on the others, and on Escape abandons the cell's edit. */
enum {
  QOR_ACTION_CHARACTER = 0, /* a character typed */
  QOR_ACTION_UP = 1,
  QOR_ACTION_DOWN = 2,
  QOR_ACTION_LEFT = 3,
  QOR_ACTION_RIGHT = 4,
  QOR_ACTION_KEYPAD_ENTER = 5,
  QOR_ACTION_TAB = 6,
  QOR_ACTION_BACK_TAB = 7, /* Shift+Tab */
  QOR_ACTION_HOME = 8,
  QOR_ACTION_END = 9,
  QOR_ACTION_INSERT = 10, /* switches between insert and overwrite */
  QOR_ACTION_SELECT = 11, /* Shift+Left, Shift+Right, Ctrl+A (select all), Ctrl+C (copy) */
  QOR_ACTION_BACKSPACE = 12,
  QOR_ACTION_DELETE = 13,
  QOR_ACTION_CLEAR = 14,         /* Ctrl+U: the whole text */
  QOR_ACTION_PASTE = 15,         /* Ctrl+V */
  QOR_ACTION_CUT = 16,           /* Ctrl+X */
  QOR_ACTION_DELETE_TO_END = 17, /* Ctrl+K */
  QOR_ACTION_DELETE_WORD = 18,   /* Ctrl+BackSpace: the word before the caret */
  QOR_ACTION_RETURN = 19,
  QOR_ACTION_PAGE_UP = 20,
  QOR_ACTION_PAGE_DOWN = 21,
  QOR_ACTION_CTRL_PAGE_DOWN = 22,
  QOR_ACTION_CTRL_PAGE_UP = 23,
  QOR_ACTION_SELECT_TO_START = 24, /* Shift+Home */
  QOR_ACTION_SELECT_TO_END = 25,   /* Shift+End */
  QOR_ACTION_CTRL_HOME = 26,
  QOR_ACTION_CTRL_END = 27,
  QOR_ACTION_F2 = 28,
  QOR_ACTION_CTRL_RETURN = 29,
  QOR_ACTION_ESCAPE = 30
};

/* host_event_peek's answer when an event is waiting. */
enum { QOR_EVENT_WAITING = 30727 };

/* Commands that the host sends itself. */
enum {
  QOR_COMMAND_END = 3001,         /* ends dialogs, and the window when an event script runs out */
  QOR_COMMAND_CLOSE_WINDOW = 3030 /* the main frame's close button */
};

#ifdef __cplusplus
}
#endif
