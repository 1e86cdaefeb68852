// Implements the shift of the latest finish of a skipped key update (see latest_finish_shift.h).
//
// Uses only services reached through the service root.
#include "engine/latest_finish_shift.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "base/zep_exit.h"
#include "calendar/checked_calendar.h"
#include "engine/key_update.h"
#include "engine/scheduler_lists.h"
#include "engine/scheduler_state.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/record_access.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;
constexpr int32_t kShiftParted = 349;

// The least LS key on top.
bool later_key(const auto& a, const auto& b) { return a.ls_key > b.ls_key; }

// Bounded means finite and not ±DBL_MAX, the values this code reads as none. check skips an E of
// -DBL_MAX, and note skips any key or start that is unbounded, so a term is taken only between two
// real dates.
bool is_bounded(double t) { return std::isfinite(t) && std::fabs(t) != DBL_MAX; }

}  // namespace

bool rcs_delay_keys_need_shift(const ProjectContext* context) {
  // A delay_limit of DBL_MAX is no DELAY= limit, and ACTDELAY= shows through actdelay_var_count,
  // so either one is enough.
  bool limits = context->delay_limit != DBL_MAX || context->actdelay_var_count > 0;
  return context->options->splitflag && limits && !context->finish_bound_set;
}

bool rcs_latest_finish_shift_serves(const ProjectContext* context) { return context->options->splitflag != 0; }

void LatestFinishShift::start(ProjectContext* context, SchedulerState* state, std::span<const int32_t> found) {
  // The settling update is the frame the shift is counted from, so its own shift is 0; calendar_
  // stays null when there are no activity records.
  greatest_ = at_update_ = 0;
  latest_ = state->keys_latest;
  calendar_ = context->activity_record_count > 0 ? activity_get(context, 1, RECORD_READ)->calendar : nullptr;
  std::vector<char> members = rcs_fixed_key_members(context, found);
  fixed_.assign(members.begin(), members.end());
  bool any_fixed = std::find(fixed_.begin(), fixed_.end(), 1) != fixed_.end();
  moving_.clear();
  // Moving parts are worked out ahead only when some record is fixed; otherwise moving_ stays
  // empty and every lookup goes through rcs_moving_keys_of.
  if (any_fixed) moving_ = rcs_moving_keys(context, state, latest_);
  least_ls_.clear();
  // Every candidate already on the list gets its term and a heap entry here, so least_candidate
  // sees it at the first skipped update.
  for (int32_t a = state->candidates; a != 0; a = list_next(context, a)) candidate(context, a);
}

uint32_t LatestFinishShift::stamp_of(int32_t record) {
  // Grows on demand with 0, so a record never renewed has stamp 0 and its first entries match it.
  if (static_cast<size_t>(record) >= stamps_.size()) stamps_.resize(static_cast<size_t>(record) + 1, 0);
  return stamps_[static_cast<size_t>(record)];
}

void LatestFinishShift::renewed(int32_t record) {
  // Grows stamps_ first so the increment stays in range; the new stamp makes every entry made for
  // the record before this call fail the stamp test in least_candidate.
  stamp_of(record);
  stamps_[static_cast<size_t>(record)] += 1;
  flag_of(record) = 0;
  fixed_of(record) = 0;
  // NaN makes moving_ls_key work the moving part out again instead of reading the one left from
  // the record's earlier use.
  if (static_cast<size_t>(record) < moving_.size())
    moving_[static_cast<size_t>(record)].ls = std::numeric_limits<double>::quiet_NaN();
}

bool LatestFinishShift::fixed_lf_key(ProjectContext* context, int32_t record) {
  // a continuation split off one that still held its origin's keys holds them too
  while (flag_of(record) != 0) record = activity_get(context, record, RECORD_READ)->split_block.origin;
  return fixed_of(record) != 0;
}

void LatestFinishShift::own_keys(ProjectContext* context, int32_t record) {
  flag_of(record) = 0;
  // a fixed date where one of the successors it holds is placed or fixed
  uint8_t fixed = 0;
  // Stops at the first successor that is placed or fixed, since one is enough to make the key a
  // fixed date; the flag is cleared first because the record holds keys of its own from here on.
  for (int32_t l = activity_get(context, record, RECORD_READ)->first_successor_link; l != 0 && fixed == 0;) {
    PrecedenceLink link = link_load(context, l);
    l = link.next_successor_link;
    bool placed = activity_get(context, link.successor, RECORD_READ)->rcs_state != RCS_UNPLACED;
    if (placed || fixed_of(link.successor) != 0) fixed = 1;
  }
  fixed_of(record) = fixed;
}

uint8_t& LatestFinishShift::fixed_of(int32_t record) {
  if (static_cast<size_t>(record) >= fixed_.size()) fixed_.resize(static_cast<size_t>(record) + 1, 0);
  return fixed_[static_cast<size_t>(record)];
}

uint8_t& LatestFinishShift::flag_of(int32_t record) {
  if (static_cast<size_t>(record) >= origin_keys_.size()) origin_keys_.resize(static_cast<size_t>(record) + 1, 0);
  return origin_keys_[static_cast<size_t>(record)];
}

bool LatestFinishShift::keeps_own_window(const ProjectContext* context, const ActivityRecord& a) {
  return (a.flags & ACT_STARTED) != 0 && !context->options->showfloat;
}

double LatestFinishShift::ls_key_of(ProjectContext* context, int32_t record, double ls_key) {
  bool own = keeps_own_window(context, *activity_get(context, record, RECORD_READ));
  return own || flag_of(record) != 0 || fixed_of(record) != 0 ? moving_ls_key(context, record) : ls_key;
}

double LatestFinishShift::moving_ls_key(ProjectContext* context, int32_t record) {
  auto at = static_cast<size_t>(record);
  // A record past the vector's end, or one marked NaN, was never worked out or has been renewed,
  // so its part is computed again.
  if (at < moving_.size() && !std::isnan(moving_[at].ls)) return moving_[at].ls;
  return rcs_moving_keys_of(context, latest_, record, moving_).ls;
}

void LatestFinishShift::note(ProjectContext* context, double ls_key, double start, const CalendarDefinition* calendar) {
  if (!is_bounded(ls_key) || !is_bounded(start)) return;
  // The term is the work from the LS key to the start on the record's calendar, and greatest_ only
  // rises.
  greatest_ = std::fmax(greatest_, checked_work(context, ls_key, start, calendar));
}

void LatestFinishShift::candidate(ProjectContext* context, int32_t record) {
  double ls_key = ls_key_of(context, record, activity_get(context, record, RECORD_READ)->ressched_block.ls_key);
  const ActivityRecord* a = activity_get(context, record, RECORD_READ);
  note(context, ls_key, a->ressched_block.rcs_start, a->calendar);
  // The stamp read now ties the entry to this use of the record.
  least_ls_.push_back(Entry{ls_key, record, stamp_of(record)});
  std::push_heap(least_ls_.begin(), least_ls_.end(), later_key<Entry, Entry>);
}

void LatestFinishShift::placed(ProjectContext* context, int32_t record, double ls_key, double start) {
  double own = ls_key_of(context, record, ls_key);
  note(context, own, start, activity_get(context, record, RECORD_READ)->calendar);
}

bool LatestFinishShift::least_candidate(ProjectContext* context, double* ls_key, const CalendarDefinition** calendar) {
  while (!least_ls_.empty()) {
    Entry top = least_ls_.front();
    std::pop_heap(least_ls_.begin(), least_ls_.end(), later_key<Entry, Entry>);
    least_ls_.pop_back();
    const ActivityRecord* a = activity_get(context, top.record, RECORD_READ);
    // An entry is dropped for good when its record was renewed since, has become a segment, or has
    // been placed.
    bool stands = top.stamp == stamp_of(top.record) && (a->flags & ACT_SEGMENT) == 0 && a->rcs_state == RCS_UNPLACED;
    if (!stands) continue;
    // a key that rose since the entry was made goes back in at its new place
    const CalendarDefinition* own_calendar = a->calendar;
    double ls_key_now = ls_key_of(context, top.record, a->ressched_block.ls_key);
    bool current = ls_key_now == top.ls_key;
    top.ls_key = ls_key_now;
    // A standing entry goes back even when it is returned, since the record stays a candidate at
    // later updates. With entries keyed 5 and 7, if the first record's key is now 8, it goes back
    // as 8 and the loop takes 7, returned if that key is still current.
    least_ls_.push_back(top);
    std::push_heap(least_ls_.begin(), least_ls_.end(), later_key<Entry, Entry>);
    if (!current) continue;
    *ls_key = top.ls_key;
    *calendar = own_calendar;
    return true;
  }
  return false;
}

void LatestFinishShift::skipped_update(ProjectContext* context, double time) {
  double ls_key = 0;
  const CalendarDefinition* calendar = nullptr;
  // With DBL_MAX no candidate moved, so only the terms already noted count; otherwise the
  // candidates' starts moved to `time`, and the least LS key among them gives the greatest of
  // their terms.
  if (time != DBL_MAX && least_candidate(context, &ls_key, &calendar)) note(context, ls_key, time, calendar);
  // Kept apart from greatest_, which may still rise with placements before the next update.
  at_update_ = greatest_;
}

void LatestFinishShift::check(ProjectContext* context, double latest) const {
  if (!is_bounded(latest)) return;  // no activity left
  // The shift E really had, in work on the first activity's calendar from keys_latest; it must
  // match the one followed within the tolerance.
  double shift = checked_work(context, latest_, latest, calendar_);
  if (std::fabs(shift - at_update_) <= context->tolerance) return;
  message_issue(kCatalogue, kShiftParted);
  zep_exit(context, EXIT_INTERNAL);
}

double LatestFinishShift::key_at_last_update(ProjectContext* context, int32_t record, const ActivityRecord& a) {
  double lf_key = a.ressched_block.lf_key;
  // a window of its own, as the last update, run or skipped, retimed it; one made since holds its
  // origin's key
  if (keeps_own_window(context, a)) return flag_of(record) != 0 ? lf_key : rcs_own_window_lf_key(context, a);
  // a fixed date: the literal loop's key stays there too
  if (fixed_lf_key(context, record) || at_update_ == 0 || !is_bounded(lf_key)) return lf_key;
  // Otherwise the key moves by at_update_ of work on the record's own calendar: a shift of 3 work
  // units puts the key 3 units of work later.
  return checked_add_finish(context, lf_key, at_update_, a.calendar);
}

}  // namespace zep
