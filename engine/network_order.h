// The order check of a network: whether the forward sweep of a critical-path pass would release
// every activity, found without the sweep. The structural pass of a batch run whose times
// nothing reads (engine/critical_path_pass.cpp) is only this question; the check answers it on
// compact copies of the predecessor counts and successor-list heads (4 bytes an activity each)
// and a queue, so that it reaches the records once each in array order and the links once each,
// instead of the records of every successor the sweep raises.
//
// Invariants:
//  (1) the records and links are left as they were: the counts are counted down in the copies;
//  (2) "ordered" is the sweep's own outcome for a network whose activities are all eligible and
//      none a summary (no project tree): every activity released once, in some precedence
//      order; for any other network, and when the copies cannot be had, the check does not
//      answer and the caller runs the pass.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

namespace zep {

struct ProjectContext;

// True when every activity 1..activity_count can be released in precedence order; false when
// it cannot (a cycle), when some activity is not eligible or is a summary, or when the memory
// for the copies is refused.
// REQUIRES: the predecessor counts are those of the network.
bool network_known_ordered(ProjectContext* context);

}  // namespace zep
