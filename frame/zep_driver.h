// The batch procedure's entry: runs the phases of a scheduling run in order.
#pragma once

namespace zep {

// The procedure entry of the batch module; ends through zep_exit and never returns.
void zep_entry();

}  // namespace zep
