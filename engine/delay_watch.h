// The least delay key (ResourceSchedBlock.delay_key) among the activities the loop has not yet
// started, for a loop whose key updates are settled (key_update.h): a trial at or past its delay
// key that fails stops the run in the middle of a time step, and the data sets then show the
// starts the last key update left, so the loop runs the skipped update's forward pass at the end
// of every time step after which such a stop may come (rcs_loop.cpp).
//
// Invariants:
//  (1) `keys_` is a heap, least key on top, holding every record's delay key with its index as
//      it was when the record was read (at the start) or added (a continuation split off since);
//  (2) an entry stands for its record while the record is not yet started, holds an activity or a
//      continuation (not a record freed by a merge, ACT_SEGMENT) and still has that delay key;
//      records never go back to unplaced but when a freed one is taken for a new continuation,
//      which is added then. So the least delay key of the records not yet started is that of the
//      first entry, once the entries on top that no longer stand for their records are dropped.
//
// Delay keys are set up before the loop and given to a continuation at its split, never changed
// after. Called only on the module thread.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace zep {

struct ProjectContext;

class DelayWatch {
 public:
  // Reads the delay keys of every activity record.
  explicit DelayWatch(ProjectContext* context);

  // Reads the delay keys of the continuations in records `segments`, split off since.
  void add(ProjectContext* context, std::span<const int32_t> segments);

  // The least delay key of an activity not yet started; DBL_MAX when there is none.
  double least_unstarted(ProjectContext* context);

 private:
  void push(ProjectContext* context, int32_t record);

  std::vector<std::pair<double, int32_t>> keys_;
};

}  // namespace zep
