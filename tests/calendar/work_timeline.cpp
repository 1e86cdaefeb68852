// The brute-force work timeline of the calendar tests (see work_timeline.h).
#include "tests/calendar/work_timeline.h"

#include <algorithm>
#include <stdexcept>

namespace zep::test {
namespace {

// Sunday 0 .. Saturday 6; day 0 (1 January 1960) was a Friday.
int weekday(int64_t day) {
  // Day 0 maps to 5 (Friday). The % operator keeps the sign of a negative day, so 7 is added. For
  // example, day -6 gives -1, which becomes 6 (Saturday).
  int64_t r = (day + 5) % 7;
  return static_cast<int>(r < 0 ? r + 7 : r);
}

// Cuts `holiday` out of every interval of `spans`.
std::vector<WorkTimeline::Span> cut(const std::vector<WorkTimeline::Span>& spans, const WorkTimeline::Span& holiday) {
  // A span that only touches the holiday is kept whole. An overlap leaves the parts before and
  // after the holiday, for example [100,200] cut by [150,160] gives [100,150] and [160,200]. A
  // holiday that covers the whole span drops it.
  std::vector<WorkTimeline::Span> out;
  for (const auto& s : spans) {
    if (holiday.second <= s.first || holiday.first >= s.second) {
      out.push_back(s);
      continue;
    }
    if (holiday.first > s.first) out.push_back({s.first, holiday.first});
    if (holiday.second < s.second) out.push_back({holiday.second, s.second});
  }
  return out;
}

}  // namespace

WorkTimeline::WorkTimeline(const std::array<std::vector<Span>, 7>& week, int64_t first_day, int64_t last_day,
                           double day_span, const std::vector<Span>& holidays)
    : range_start_(static_cast<double>(first_day) * day_span), range_end_(static_cast<double>(last_day) * day_span) {
  std::vector<Span> spans;
  for (int64_t day = first_day; day < last_day; ++day) {
    double midnight = static_cast<double>(day) * day_span;
    for (const Span& p : week[weekday(day)]) spans.push_back({midnight + p.first, midnight + p.second});
  }
  // Each holiday is cut from the whole list in turn, so overlapping holidays are handled.
  for (const Span& h : holidays) spans = cut(spans, h);
  for (const Span& s : spans) {
    if (s.second <= s.first) continue;
    // Pieces that touch are joined. For example, whole-day periods on two days in a row become one
    // interval.
    if (!intervals_.empty() && intervals_.back().second == s.first) {
      intervals_.back().second = s.second;
    } else {
      intervals_.push_back(s);
    }
  }
  // `work_before_` holds prefix sums. For example, intervals [10,20] and [30,35] give {0,10}, with
  // 15 in all.
  double total = 0;
  for (const Span& s : intervals_) {
    work_before_.push_back(total);
    total += s.second - s.first;
  }
  if (intervals_.empty()) throw std::logic_error("a timeline without work");
}

// `cumulative` throws outside the range. For example, t=32 over [10,20] and [30,35] gives 10+2=12,
// while t=25 stops at the second interval and gives 10.
double WorkTimeline::cumulative(double t) const {
  if (t < range_start_ || t > range_end_) throw std::out_of_range("time outside the timeline");
  double w = 0;
  for (size_t i = 0; i < intervals_.size(); ++i) {
    if (t <= intervals_[i].first) return w;
    w = work_before_[i] + (std::min(t, intervals_[i].second) - intervals_[i].first);
  }
  return w;
}

// `work` is the difference of the two W values, so it is negative when b comes before a.
double WorkTimeline::work(double a, double b) const { return cumulative(b) - cumulative(a); }

double WorkTimeline::add_start(double a, double s) const {
  double target = cumulative(a) + s;
  if (target < 0) throw std::out_of_range("result before the timeline");
  for (size_t i = 0; i < intervals_.size(); ++i) {
    double end_work = work_before_[i] + (intervals_[i].second - intervals_[i].first);
    // The test is strict. With [10,20] and [30,35], a target of 10 does not fall in the first
    // interval (end work 10) and gives 30, the latest t.
    if (end_work > target) return intervals_[i].first + std::max(0.0, target - work_before_[i]);
  }
  // A target equal to the total work reaches this throw.
  throw std::out_of_range("result after the timeline");
}

double WorkTimeline::add_finish(double a, double s) const {
  double target = cumulative(a) + s;
  if (target <= 0) throw std::out_of_range("result before the timeline");
  for (size_t i = 0; i < intervals_.size(); ++i) {
    double end_work = work_before_[i] + (intervals_[i].second - intervals_[i].first);
    // The test is non-strict, so the same target of 10 gives 20, the end of the first interval and
    // the earliest t.
    if (end_work >= target) return intervals_[i].first + (target - work_before_[i]);
  }
  throw std::out_of_range("result after the timeline");
}

}  // namespace zep::test
