// The test oracle of the calendar arithmetic: an explicit list of work intervals over a range
// of days, built by brute force from weekly periods and holidays, and the work time and
// time-plus-work read off it by walking the list.
//
// It shares no code with the calendar folder: weekdays, day numbers and holiday cuts are worked
// out here again. W(t) is the work from the start of the range up to t. Adding s to a gives
// the latest t with W(t) <= W(a) + s (start semantics) or the earliest t with W(t) >= W(a) + s
// (finish semantics). Comparisons are exact: feed it values on a grid.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace zep::test {

class WorkTimeline {
 public:
  using Span = std::pair<double, double>;

  // Days [first_day, last_day) of `day_span` time units each (86400 for seconds, 1 for days);
  // weekday w works the periods week[w] (in the same units, within one day); holidays are
  // taken out.
  WorkTimeline(const std::array<std::vector<Span>, 7>& week, int64_t first_day, int64_t last_day, double day_span,
               const std::vector<Span>& holidays);

  double work(double a, double b) const;        // W(b) - W(a)
  double add_start(double a, double s) const;   // latest t with W(t) <= W(a) + s
  double add_finish(double a, double s) const;  // earliest t with W(t) >= W(a) + s
  double range_start() const { return range_start_; }
  double range_end() const { return range_end_; }

 private:
  double cumulative(double t) const;  // W(t)
  std::vector<Span> intervals_;       // sorted, disjoint, touching ones joined
  std::vector<double> work_before_;   // W at the start of each interval
  double range_start_;
  double range_end_;
};

}  // namespace zep::test
