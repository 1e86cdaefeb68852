// The earliest refill of a consumable that a waiting candidate may use, kept over the
// candidates' requirements instead of found by walking every candidate at every event.
//
// The time a requirement on a consumable gives depends only on its resource, the calendar of its
// activity and one number: its amount (so many units of the level in force before the next
// point), or for a resource used at the finish the whole days of its duration. So the watch
// counts the candidates' requirements by that key, and the earliest time is the earliest over
// the distinct keys: the same minimum, with the same arithmetic, that a walk over the candidates
// gives, at a cost per event of the distinct keys rather than the candidates.
//
// Invariants:
//  (1) `count_` holds, for every key, the number of requirements of watched activities with it;
//      no key has a count of 0;
//  (2) `keys_` holds for every watched activity the keys counted for it when it was added, so
//      that removing it takes back exactly those.
//
// Called only on the module thread.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "input/activity_record.h"

namespace zep {

struct CalendarDefinition;
struct ProjectContext;
struct SchedulerState;

// How long requirement node `node` of `activity` runs before a consumption at its finish: its own
// duration when it has one, else the activity's.
double consumption_duration(ProjectContext* context, const ActivityRecord& activity, int32_t node);

class RefillWatch {
 public:
  // Counts the requirements of candidate `activity` (record `record`) on consumables, those of
  // an amount of at least SchedulerState.eps.
  void add(ProjectContext* context, const SchedulerState* state, int32_t activity, const ActivityRecord& record);

  // Takes back what add counted for `activity`, when anything.
  void remove(int32_t activity);

  // The earliest time after now + tol at which a consumable becomes sufficient for a watched
  // requirement, DBL_MAX without any.
  double earliest(ProjectContext* context, const SchedulerState* state) const;

 private:
  struct Key {
    int32_t resource;
    const CalendarDefinition* calendar;
    bool at_finish;
    double value;  // the amount, or at the finish the whole days of the duration
    bool operator<(const Key& o) const {
      return std::tie(resource, calendar, at_finish, value) < std::tie(o.resource, o.calendar, o.at_finish, o.value);
    }
  };

  std::map<Key, int64_t> count_;
  std::unordered_map<int32_t, std::vector<Key>> keys_;
};

}  // namespace zep
