// Implements the least delay key of the activities not yet started (see delay_watch.h).
#include "engine/delay_watch.h"

#include <algorithm>
#include <cfloat>
#include <functional>

#include "input/pass_records.h"
#include "input/project_context.h"

namespace zep {
namespace {

using Entry = std::pair<double, int32_t>;
// Keeps (delay key, record) pairs in a heap whose top is the least key, using std::greater to turn
// the standard max-heap around. The constructor heaps every record's key, and add pushes the keys
// of continuations split off later. least_unstarted drops stale tops lazily before reading the
// front.
constexpr auto kLeastOnTop = std::greater<Entry>();

bool not_started(const ActivityRecord& a) { return a.rcs_state == RCS_UNPLACED || a.rcs_state == RCS_PARTLY_ALLOCATED; }

bool stands_for_record(ProjectContext* c, const Entry& e) {
  const ActivityRecord* a = activity_get(c, e.second, RECORD_READ);
  // An entry counts only while its record is not a freed segment, is unplaced or partly allocated,
  // and still carries the same key.
  return (a->flags & ACT_SEGMENT) == 0 && not_started(*a) && a->ressched_block.delay_key == e.first;
}

}  // namespace

DelayWatch::DelayWatch(ProjectContext* context) {
  keys_.reserve(static_cast<size_t>(context->activity_record_count));
  for (int32_t i = 1; i <= context->activity_record_count; ++i)
    keys_.emplace_back(activity_get(context, i, RECORD_READ)->ressched_block.delay_key, i);
  std::make_heap(keys_.begin(), keys_.end(), kLeastOnTop);
}

void DelayWatch::add(ProjectContext* context, std::span<const int32_t> segments) {
  for (int32_t s : segments) push(context, s);
}

void DelayWatch::push(ProjectContext* context, int32_t record) {
  double key = activity_get(context, record, RECORD_READ)->ressched_block.delay_key;
  if (key == DBL_MAX) return;  // no limit: the watch answers the same without it
  keys_.emplace_back(key, record);
  std::push_heap(keys_.begin(), keys_.end(), kLeastOnTop);
}

double DelayWatch::least_unstarted(ProjectContext* context) {
  // Stale entries deeper in the heap are removed only once they reach the top.
  while (!keys_.empty() && !stands_for_record(context, keys_.front())) {
    std::pop_heap(keys_.begin(), keys_.end(), kLeastOnTop);
    keys_.pop_back();
  }
  return keys_.empty() ? DBL_MAX : keys_.front().first;
}

}  // namespace zep
