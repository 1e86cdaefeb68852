// The host's event codes and the command numbers that the interactive procedure's windows and
// dialogs test for (the event table of the window system's design).
#pragma once

#include <cstdint>

namespace zq {

// ---- events (host_event_take) ----
inline constexpr int32_t EVENT_KEY_RETURN = 0;        // a table key: Return
inline constexpr int32_t EVENT_KEY_ENTER = 5;         // a table key: keypad Enter
inline constexpr int32_t EVENT_KEY_OTHER = 1009;      // a table key with its action
inline constexpr int32_t EVENT_CLOSE = 1005;          // close or cancel a dialog
inline constexpr int32_t EVENT_POINTER_MOVED = 1018;
inline constexpr int32_t EVENT_HELP = 1022;           // help request (context click, F1)
inline constexpr int32_t EVENT_COMMAND = 1024;        // menu command
inline constexpr int32_t EVENT_RESIZED = 1027;
inline constexpr int32_t EVENT_ITEM_FIRED = 1028;     // dialog button or list
inline constexpr int32_t EVENT_CLICK = 1029;
inline constexpr int32_t EVENT_DOUBLE_CLICK = 1030;
inline constexpr int32_t EVENT_PRESS = 1031;
inline constexpr int32_t EVENT_DOUBLE_CLICK_2 = 1034;
inline constexpr int32_t EVENT_CLICK_2 = 1035;
inline constexpr int32_t EVENT_PRESS_2 = 1036;
inline constexpr int32_t EVENT_NOTICE = 1037;         // frame notice
inline constexpr int32_t EVENT_CLICK_SHIFT = 1039;
inline constexpr int32_t EVENT_PRESS_SHIFT = 1040;

// ---- commands that end a window or a dialog ----
inline constexpr int32_t COMMAND_END = 3001;          // the host ends dialogs and scripts with it
inline constexpr int32_t COMMAND_SAVE_AND_CLOSE = 3015;
inline constexpr int32_t COMMAND_EXIT = 3029;         // File > Exit, Ctrl+Q
inline constexpr int32_t COMMAND_CLOSE_BUTTON = 3030; // the main frame's close button

}  // namespace zq
