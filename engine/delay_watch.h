// The least delay key (ResourceSchedBlock.delay_key) among the activities the loop has not yet
// started, for a loop whose key updates are settled (key_update.h): a trial at or past its delay
// key that fails stops the run in the middle of a time step, and the data sets then show the
// starts the last key update left, so the loop runs the skipped update's forward pass at the end
// of every time step after which such a stop may come (rcs_loop.cpp).
//
// Invariants:
//  (1) `keys_` holds every activity record's delay key with its index, in ascending order of key;
//  (2) every entry before `next_` belongs to an activity started or finished; activities never go
//      back to unplaced, so the least delay key of the others is that of the first entry from
//      `next_` whose activity is not yet started.
//
// Used only in runs whose key updates settle (no splitting: the records' delay
// keys stay as they are set up). Called only on the module thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zep {

struct ProjectContext;

class DelayWatch {
 public:
  // Reads the delay keys of every activity record.
  explicit DelayWatch(ProjectContext* context);

  // The least delay key of an activity not yet started; DBL_MAX when there is none.
  double least_unstarted(ProjectContext* context);

 private:
  std::vector<std::pair<double, int32_t>> keys_;
  size_t next_ = 0;
};

}  // namespace zep
