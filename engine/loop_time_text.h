// Writes a time of the resource-constrained loop as the log shows it: in the form of the PERIOD
// values of RESOURCEIN= (a date, a datetime, a time or a plain number), upper case, without
// leading or trailing blanks.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct ProjectContext;

inline constexpr int32_t kLoopTimeTextSize = 20;

// Fills `text` (kLoopTimeTextSize bytes, not NUL-ended) with time `t`; returns the length used.
// A format the host does not know ends the run (an internal fault).
int32_t loop_time_text(ProjectContext* context, double t, char* text);

}  // namespace zep
