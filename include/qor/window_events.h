/* The event codes of the window system: what host_event_take returns, what host_event_peek
 * answers, and the commands that the host itself sends with event QOR_EVENT_COMMAND.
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
  QOR_EVENT_RETURN_KEY = 0,        /* table key: Return */
  QOR_EVENT_KEYPAD_ENTER = 5,      /* table key: keypad Enter */
  QOR_EVENT_NEXT_FIELD = 10,       /* dialog: Tab */
  QOR_EVENT_PREVIOUS_FIELD = 11,   /* dialog: Shift+Tab */
  QOR_EVENT_ENTRY_RETURN = 1001,   /* dialog: Return in an entry */
  QOR_EVENT_CLOSE_DIALOG = 1005,   /* close or cancel a dialog */
  QOR_EVENT_KEY = 1009,            /* table key with its action */
  QOR_EVENT_POINTER_MOVED = 1018,
  QOR_EVENT_RELEASED = 1019,       /* button up after a press */
  QOR_EVENT_CONTEXT_CLICK = 1022,  /* a help request: button 3, F1, the Menu key */
  QOR_EVENT_COMMAND = 1024,        /* menu command; its number is in the command context */
  QOR_EVENT_RESIZED = 1027,
  QOR_EVENT_ITEM_FIRED = 1028,     /* dialog button or list; its id is in the frame record */
  QOR_EVENT_CLICK = 1029,
  QOR_EVENT_DOUBLE_CLICK = 1030,
  QOR_EVENT_PRESSED = 1031,        /* button 1 held and moved: a drag may start */
  QOR_EVENT_DOUBLE_CLICK_2 = 1034, /* the same events of button 2 */
  QOR_EVENT_CLICK_2 = 1035,
  QOR_EVENT_PRESSED_2 = 1036,
  QOR_EVENT_NOTICE = 1037,         /* the main frame's close button while input was held */
  QOR_EVENT_SHIFT_CLICK = 1039,    /* the same events of button 1 with Shift */
  QOR_EVENT_SHIFT_PRESSED = 1040
};

/* host_event_peek's answer when an event is waiting. */
enum { QOR_EVENT_WAITING = 30727 };

/* Commands that the host sends itself. */
enum {
  QOR_COMMAND_END = 3001,          /* ends dialogs, and the window when an event script runs out */
  QOR_COMMAND_CLOSE_WINDOW = 3030  /* the main frame's close button */
};

#ifdef __cplusplus
}
#endif
