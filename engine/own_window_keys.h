// Whether the key updates may settle while continuations of activities under way at TIMENOW are
// not yet placed (progress with splitting, SHOWFLOAT off; rcs_keys_of_own_finish_left).
//
// Such a continuation keeps keys of its own window: its LS key is the actual start of the
// activity it continues, a fixed date, and its LF key the finish of its window, which moves with
// its start. No other key reads them (its one predecessor is its origin, placed already). Under
// the LST rule, with a second rule that does not read LF keys, the candidates' order reads only
// the fixed LS keys of these continuations, and every other key follows the latest finish, which
// never falls (latest_finish_rise.h): once every fixed key lies strictly below every key that
// follows it, the order stays as a key update would make it. The continuations split off them
// later take the same fixed LS key (continuation_keys.h gives them their keys at the next skipped
// update). What else reads their LF keys is a split's delay key, which the loop counts from the
// window as the last update left it (LatestFinishShift::key_at_last_update): with delay limits
// this needs the shift, so a finish bound with delay limits keeps the updates.
//
// Called only on the module thread, just after a key update that ran.
#pragma once

namespace zep {

struct ProjectContext;
struct SchedulerState;

// Whether the keys of the continuations of activities under way at TIMENOW, not yet placed, keep
// the candidates' order for good (see the file comment): the rules allow it and each of those
// keys lies strictly below every LS key of the other records not yet placed.
bool rcs_own_window_keys_stay_first(ProjectContext* context, const SchedulerState* state);

}  // namespace zep
