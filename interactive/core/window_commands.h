// The interactive procedure's own menu commands that end its window (the window's menu in the
// ZQ catalogue). The host's event codes and the commands it sends itself are in
// qor/window_events.h.
#pragma once

#include <cstdint>

namespace zq {

inline constexpr int32_t COMMAND_SAVE_AND_CLOSE = 3015;  // File > Save and close
inline constexpr int32_t COMMAND_EXIT = 3029;            // File > Exit, Ctrl+Q

}  // namespace zq
