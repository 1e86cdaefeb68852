// Implements the marked points of the availability lists (see profile_marks.h).
#include "engine/profile_marks.h"

#include <algorithm>

namespace zep {
namespace {

// Every this many notes one becomes a mark: a walk back passes at most the points booked over
// that many moves, and the marks stay a small fraction of the points.
constexpr int32_t kNotesPerMark = 8;

}  // namespace

ProfileMarks::ProfileMarks(int32_t resource_count) : marks_(static_cast<size_t>(resource_count) + 1) {}

int32_t ProfileMarks::walk_from(int32_t resource, double time, double tolerance) const {
  const auto& points = marks_[static_cast<size_t>(resource)].points;
  auto after = std::upper_bound(points.begin(), points.end(), time + tolerance,
                                [](double t, const std::pair<double, int32_t>& mark) { return t < mark.first; });
  return after == points.begin() ? -1 : std::prev(after)->second;
}

void ProfileMarks::note(int32_t resource, int32_t point, double date) {
  Marks& m = marks_[static_cast<size_t>(resource)];
  if (point == -1 || (!m.points.empty() && date <= m.points.back().first)) return;
  if (!m.points.empty() && ++m.skipped < kNotesPerMark) return;
  m.skipped = 0;
  m.points.emplace_back(date, point);
}

void ProfileMarks::forget(int32_t resource) { marks_[static_cast<size_t>(resource)] = Marks{}; }

}  // namespace zep
