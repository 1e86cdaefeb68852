// Implements the least delay key of the activities not yet started (see delay_watch.h).
#include "engine/delay_watch.h"

#include <algorithm>
#include <cfloat>

#include "input/pass_records.h"
#include "input/project_context.h"

namespace zep {
namespace {

bool not_started(const ActivityRecord& a) { return a.rcs_state == RCS_UNPLACED || a.rcs_state == RCS_PARTLY_ALLOCATED; }

}  // namespace

DelayWatch::DelayWatch(ProjectContext* context) {
  keys_.reserve(static_cast<size_t>(context->activity_record_count));
  for (int32_t i = 1; i <= context->activity_record_count; ++i)
    keys_.emplace_back(activity_get(context, i, RECORD_READ)->ressched_block.delay_key, i);
  std::sort(keys_.begin(), keys_.end());
}

double DelayWatch::least_unstarted(ProjectContext* context) {
  while (next_ < keys_.size() && !not_started(*activity_get(context, keys_[next_].second, RECORD_READ))) ++next_;
  return next_ < keys_.size() ? keys_[next_].first : DBL_MAX;
}

}  // namespace zep
