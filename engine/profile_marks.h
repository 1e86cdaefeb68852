// Points of the resources' primary availability lists that a cursor has stood on, kept in date
// order, so that a cursor sent back in time (a summary's holding extended from its finish, a
// trial window before the loop's time) walks on from the last marked point at or before the time
// instead of from the head of the list. Without them every move back walks the whole history of
// every profile, which a run that keeps its points (project trees, backward lags) makes grow with
// every booking.
//
// Invariants:
//  (1) the marks of a resource are points of its primary list, in ascending date order; a point's
//      date never changes and a list that does not recycle never loses a point, so a mark stays
//      valid until its resource recycles points (forget);
//  (2) since the list is in ascending date order, walking forward from a mark dated at or before
//      time + tolerance ends on the same point as walking from the head.
//
// Called only on the module thread.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace zep {

class ProfileMarks {
 public:
  explicit ProfileMarks(int32_t resource_count);

  // The marked point of `resource` to walk from towards `time`: the last one dated at or before
  // time + tolerance, -1 when there is none (walk from the head).
  int32_t walk_from(int32_t resource, double time, double tolerance) const;

  // Notes that a cursor of `resource` stands on `point`, dated `date`.
  void note(int32_t resource, int32_t point, double date);

  // Drops the marks of `resource`: its list recycles points.
  void forget(int32_t resource);

 private:
  struct Marks {
    std::vector<std::pair<double, int32_t>> points;  // (date, point)
    int32_t skipped = 0;                             // notes since the last mark taken
  };
  std::vector<Marks> marks_;  // [resource]
};

}  // namespace zep
