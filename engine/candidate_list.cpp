// Implements the candidate, waiting and overdue lists (see candidate_list.h).
//
// Uses only services reached through the service root.
#include "engine/candidate_list.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "engine/candidate_index.h"
#include "engine/continuation_keys.h"
#include "engine/requirement_windows.h"
#include "engine/scheduler_lists.h"
#include "engine/scheduler_state.h"
#include "engine/waiting_index.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/requirements.h"
#include "input/resource_records.h"
#include "input/resource_statement.h"

namespace zep {
namespace {

bool is_continuation(const ActivityRecord& a) { return (a.flags & ACT_CONTINUATION) != 0; }

// A milestone child goes behind every candidate when an ancestor's first requirement is on a
// replenishable resource (any first requirement without MILESTONERESOURCE): the ancestor's
// holding must not be extended for it before the other children are tried.
bool goes_last(ProjectContext* c, const ActivityRecord& a) {
  bool zero = duration_is_zero(c, a.duration) && duration_is_zero(c, a.effective_duration);
  if (!zero || (a.flags & ACT_HAS_PARENT) == 0 || (a.flags & ACT_SUMMARY) != 0) return false;
  for (int32_t p = a.tree_block.parent; p != 0;) {
    ActivityRecord parent = activity_load(c, p);
    int32_t first = parent.ressched_block.requested;
    if (first > 0) {
      int32_t resource = requirement_fetch(c, first, RECORD_READ)->resource;
      uint32_t flags = resource_fetch(c, resource, RECORD_READ)->flags;
      if (!c->options->milestoneresource || (flags & RES_REPLENISHABLE) != 0) return true;
    }
    p = parent.tree_block.parent;
  }
  return false;
}

// True when the new activity (keys m, t) goes before an element with keys i, e.
bool goes_before(const ProjectContext* c, const SchedulerState* s, double m, double t, bool new_continues, double i,
                 double e, bool element_continues) {
  if (m > i + s->tol) return false;
  if (i - m > s->tol) return true;
  bool continuation_kept = element_continues && !new_continues;
  if (c->rule2 == RULE_NONE) return !continuation_kept;
  if (t > e + s->tol) return false;
  if (std::fabs(t - e) <= s->tol && continuation_kept) return false;
  return true;
}

// When the candidate can next be tried from `time` on: its S, or for an activity that holds some
// of its requirements (placed one by one) the earliest window of those still open, which moves
// to `time` at the earliest.
double earliest_try(ProjectContext* c, ActivityRecord* a, double time) {
  if (a->rcs_state != RCS_PARTLY_ALLOCATED || !c->req_schedules) return a->ressched_block.rcs_start;
  double first = requirement_windows_open_from(c, a, time);
  return first == DBL_MAX ? a->ressched_block.rcs_start : first;
}

// Moves candidate `e` to `time` (see rcs_move_candidates); gives the candidate after it on the list.
int32_t move_candidate(ProjectContext* context, SchedulerState* state, int32_t e, double time) {
  // retiming reaches only the calendar, so a candidate that moves is changed in place; one
  // partly allocated may reach other activities for its requirements' windows and is copied
  ActivityRecord* in_place = activity_get(context, e, RECORD_READ);
  if (in_place->rcs_state == RCS_PARTLY_ALLOCATED) {
    ActivityRecord a = activity_load(context, e);
    state->earliest_candidate = std::fmin(state->earliest_candidate, earliest_try(context, &a, time));
    activity_store(context, e, a);
    return a.ressched_block.list_link;
  }
  if (in_place->ressched_block.rcs_start < time) {
    in_place = activity_get(context, e, RECORD_MODIFY);
    rcs_retime(context, in_place, time);
  }
  state->earliest_candidate = std::fmin(state->earliest_candidate, in_place->ressched_block.rcs_start);
  return in_place->ressched_block.list_link;
}

void index_insert(ProjectContext* context, const SchedulerState* state, CandidateIndex* index, int32_t activity,
                  const ActivityRecord& a) {
  if (context->consumable_usage) index->refills()->add(context, state, activity, a);
  double second = context->rule2 == RULE_NONE ? 0.0 : priority_key(context, a, true);
  index->insert(activity, priority_key(context, a, false), second, is_continuation(a), a.calendar,
                a.ressched_block.delay_key);
}

// True when a candidate with keys m, t stays behind the last one that stayed in the reorder's
// walk (keys i, l): keys after it, or equal to them unless REORDER turns ties round (a
// continuation is never passed).
bool stays_after(const SchedulerState* s, double m, double t, double i, double l, bool last_continues) {
  bool tie = std::fabs(m - i) <= s->tol;
  return (m > i && !tie) || (tie && t > l + s->tol) ||
         (tie && std::fabs(t - l) <= s->tol && (last_continues || !s->reorder));
}

// What inserting `activity` among the candidates records besides its place on the list: the
// latest-finish shift's entry, the earliest try, and a partly allocated candidate's windows
// opened from now. Gives the record as it is now.
ActivityRecord note_candidate(ProjectContext* context, SchedulerState* state, int32_t activity) {
  ActivityRecord a = activity_load(context, activity);
  if (LatestFinishShift* shift = rcs_latest_finish_shift(state); shift != nullptr) shift->candidate(context, activity);
  state->earliest_candidate = std::fmin(state->earliest_candidate, earliest_try(context, &a, state->now));
  if (a.rcs_state == RCS_PARTLY_ALLOCATED) activity_store(context, activity, a);
  return a;
}

// A candidate as the reorder sees it: its two keys, whether it is a continuation, and the rank
// of its key pair among the distinct pairs of the list.
struct KeyedCandidate {
  int32_t activity;
  double first;
  double second;
  bool continues;
  int32_t key_class;
};

// For keys a < b: true when every comparison the reorder and goes_before make finds them apart
// (b > a + tol and b - a > tol; rounding is monotone, so a pair apart keeps any key beyond it
// apart too).
bool keys_apart(double a, double b, double tol) { return b > a + tol && b - a > tol; }

// Ranks the key pairs of `list` (equal pairs share a rank, ranks rise with the pairs); false when
// a key is not finite or two first keys, or two second keys under equal first keys, are neither
// equal nor apart: there the tolerance makes ties that are no equivalence, and only the walk
// itself tells the order.
bool rank_key_classes(std::vector<KeyedCandidate>* list, double tol) {
  if (!(tol >= 0.0) || !std::isfinite(tol)) return false;
  std::vector<int32_t> order(list->size());
  for (size_t i = 0; i < order.size(); ++i) {
    const KeyedCandidate& k = (*list)[i];
    if (!std::isfinite(k.first) || !std::isfinite(k.second)) return false;
    order[i] = static_cast<int32_t>(i);
  }
  auto pair_less = [&](int32_t x, int32_t y) {
    const KeyedCandidate& a = (*list)[static_cast<size_t>(x)];
    const KeyedCandidate& b = (*list)[static_cast<size_t>(y)];
    return a.first < b.first || (a.first == b.first && a.second < b.second);
  };
  std::sort(order.begin(), order.end(), pair_less);
  int32_t rank = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    KeyedCandidate& k = (*list)[static_cast<size_t>(order[i])];
    if (i > 0) {
      const KeyedCandidate& before = (*list)[static_cast<size_t>(order[i - 1])];
      if (before.first != k.first) {
        if (!keys_apart(before.first, k.first, tol)) return false;
        ++rank;
      } else if (before.second != k.second) {
        if (!keys_apart(before.second, k.second, tol)) return false;
        ++rank;
      }
    }
    k.key_class = rank;
  }
  return true;
}

// Where a candidate ends up: its key class; within it, the leading run of continuations (part 0)
// or the rest, which begins with one that is not (part 1); within a part, those inserted at its
// front (negative order, the latest first) before those appended at its back.
struct Place {
  int32_t key_class;
  int32_t part;
  int64_t order;
  int32_t activity;
};

// The reorder by sorting, which gives the walk's order (rcs_reorder_by_insertion) when the keys of
// any two candidates are equal or apart. Then goes_before and the walk's test of staying compare
// key pairs exactly, and by induction the visited part of the list stays sorted by key pair and
// ends with the last candidate that stayed (`kept`): one that does not stay has keys at most
// kept's (and is no continuation when kept's are equal), so its insertion goes before kept,
// never reads the part not yet visited, and the candidates are visited in the list's order.
// The insertion puts a continuation before every candidate of equal keys, another candidate
// before the first of equal keys that is not a continuation; one that stays joins the back of
// its keys' class. Each class is thus a run of continuations followed by the rest, both grown
// only at their ends. False, with nothing changed, when the keys are not all equal or apart or
// a candidate taken out goes last (goes_last): that insertion appends it behind the part not yet
// visited, to be visited again.
bool reorder_by_sorting(ProjectContext* context, SchedulerState* state) {
  std::vector<KeyedCandidate> list;
  for (int32_t e = state->candidates; e != 0;) {
    const ActivityRecord* a = activity_get(context, e, RECORD_READ);
    list.push_back(
        KeyedCandidate{e, priority_key(context, *a, false), priority_key(context, *a, true), is_continuation(*a), 0});
    e = a->ressched_block.list_link;
  }
  bool in_order = true;
  for (size_t i = 1; i < list.size() && in_order; ++i) {
    const KeyedCandidate& last = list[i - 1];
    in_order = stays_after(state, list[i].first, list[i].second, last.first, last.second, last.continues);
  }
  if (in_order) return true;  // the walk takes nothing out
  if (!rank_key_classes(&list, state->tol)) return false;
  std::vector<bool> rest_begun(list.size(), false);
  std::vector<Place> places;
  places.reserve(list.size());
  std::vector<int32_t> moved;
  const KeyedCandidate* kept = nullptr;
  int64_t count = 0;
  for (const KeyedCandidate& e : list) {
    auto cls = static_cast<size_t>(e.key_class);
    bool stays = kept == nullptr || e.key_class > kept->key_class ||
                 (e.key_class == kept->key_class && (kept->continues || !state->reorder));
    if (stays) {
      bool leading = e.continues && !rest_begun[cls];
      if (!leading) rest_begun[cls] = true;
      places.push_back(Place{e.key_class, leading ? 0 : 1, ++count, e.activity});
      kept = &e;
    } else {
      if (!e.continues) rest_begun[cls] = true;
      places.push_back(Place{e.key_class, e.continues ? 0 : 1, -++count, e.activity});
      moved.push_back(e.activity);
    }
  }
  for (int32_t e : moved)
    if (goes_last(context, activity_load(context, e))) return false;
  for (int32_t e : moved) note_candidate(context, state, e);
  std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
    if (a.key_class != b.key_class) return a.key_class < b.key_class;
    return a.part != b.part ? a.part < b.part : a.order < b.order;
  });
  state->candidates = places.empty() ? 0 : places.front().activity;
  for (size_t i = 0; i < places.size(); ++i)
    list_set_next(context, places[i].activity, i + 1 < places.size() ? places[i + 1].activity : 0);
  return true;
}

}  // namespace

bool rcs_has_candidates(const SchedulerState* state) {
  return state->candidate_index != nullptr ? !state->candidate_index->empty() : state->candidates != 0;
}

void rcs_insert_candidate(ProjectContext* context, SchedulerState* state, int32_t activity) {
  ActivityRecord a = note_candidate(context, state, activity);
  double m = priority_key(context, a, false);
  double t = priority_key(context, a, true);
  // a continuation's keys are new: when they come too close to others the run goes on the list
  if (state->candidate_index != nullptr && is_continuation(a) &&
      !state->candidate_index->admit_keys(m, context->rule2 == RULE_NONE ? 0.0 : t))
    rcs_candidates_to_list(context, state);
  if (state->candidate_index != nullptr) {
    index_insert(context, state, state->candidate_index, activity, a);
    return;
  }
  bool last = goes_last(context, a);
  int32_t previous = 0;
  for (int32_t e = state->candidates; e != 0; e = list_next(context, e)) {
    const ActivityRecord* other = activity_get(context, e, RECORD_READ);
    if (!last && goes_before(context, state, m, t, is_continuation(a), priority_key(context, *other, false),
                             priority_key(context, *other, true), is_continuation(*other)))
      break;
    previous = e;
  }
  list_link_after(context, &state->candidates, previous, activity);
}

void rcs_append_waiting(ProjectContext* context, SchedulerState* state, int32_t activity) {
  if (state->waiting_index != nullptr) {
    state->waiting_index->append(context, state, activity);
    return;
  }
  list_set_next(context, activity, 0);
  if (state->waiting == 0) {
    state->waiting = activity;
    return;
  }
  int32_t tail = state->waiting;
  for (int32_t next = list_next(context, tail); next != 0; next = list_next(context, tail)) tail = next;
  list_set_next(context, tail, activity);
}

void rcs_route_ready(ProjectContext* context, SchedulerState* state, int32_t activity) {
  double start = activity_get(context, activity, RECORD_READ)->ressched_block.rcs_start;
  if (std::fabs(start - state->now) <= state->tol) {
    rcs_insert_candidate(context, state, activity);
  } else if (start > state->now) {
    state->earliest_waiting = std::fmin(state->earliest_waiting, start);
    rcs_append_waiting(context, state, activity);
  } else {
    list_push(context, &state->overdue, activity);
  }
}

void rcs_move_candidates(ProjectContext* context, SchedulerState* state, double time) {
  if (time == DBL_MAX) return;
  state->earliest_candidate = DBL_MAX;
  if (CandidateIndex* index = state->candidate_index; index != nullptr) {
    index->for_each_visited([&](int32_t e) { move_candidate(context, state, e, time); });
    // a move before the last one retimes at once what it passes (candidate_index.h)
    double parked =
        time < index->last_move() ? index->move_parked_back(context, time) : index->move_parked(context, time);
    state->earliest_candidate = std::fmin(state->earliest_candidate, parked);
    return;
  }
  for (int32_t e = state->candidates; e != 0;) e = move_candidate(context, state, e, time);
}

void rcs_reorder_candidates(ProjectContext* context, SchedulerState* state) {
  if (state->candidate_index != nullptr) {
    // kept in key order without continuations, only equal keys move: each tie group turns round
    state->candidate_index->reverse_ties();
    return;
  }
  if (!reorder_by_sorting(context, state)) rcs_reorder_by_insertion(context, state);
}

void rcs_reorder_by_insertion(ProjectContext* context, SchedulerState* state) {
  // A candidate that goes last is appended behind the part not yet visited: the walk ends with
  // the list's last candidate as it began, so none is visited twice. Visiting one again would
  // only append it in place once more; two of them would keep swapping places for ever.
  int32_t last_of_walk = state->candidates;
  for (int32_t e = last_of_walk; e != 0; e = list_next(context, e)) last_of_walk = e;
  int32_t kept = 0;
  for (int32_t e = state->candidates; e != 0;) {
    ActivityRecord a = activity_load(context, e);
    int32_t next = a.ressched_block.list_link;
    bool stays = kept == 0;
    if (!stays) {
      ActivityRecord last = activity_load(context, kept);
      stays = stays_after(state, priority_key(context, a, false), priority_key(context, a, true),
                          priority_key(context, last, false), priority_key(context, last, true), is_continuation(last));
    }
    if (stays) {
      kept = e;
    } else {
      list_unlink(context, &state->candidates, kept, e);
      rcs_insert_candidate(context, state, e);
    }
    e = e == last_of_walk ? 0 : next;
  }
}

void rcs_candidates_to_list(ProjectContext* context, SchedulerState* state) {
  CandidateIndex* index = state->candidate_index;
  if (index == nullptr) return;
  state->candidate_index = nullptr;
  int32_t previous = 0;
  for (int32_t a : index->all_in_order(context)) {
    list_set_next(context, a, 0);
    if (previous == 0) {
      state->candidates = a;
    } else {
      list_set_next(context, previous, a);
    }
    previous = a;
  }
}

void rcs_candidates_to_index(ProjectContext* context, SchedulerState* state, CandidateIndex* index) {
  std::vector<int32_t> order;
  for (int32_t a = state->candidates; a != 0; a = list_next(context, a)) order.push_back(a);
  state->candidates = 0;
  state->candidate_index = index;
  // the index puts later insertions first among equal keys: the list's last goes in first
  for (auto a = order.rbegin(); a != order.rend(); ++a) {
    list_set_next(context, *a, 0);
    index_insert(context, state, index, *a, *activity_get(context, *a, RECORD_READ));
  }
}

}  // namespace zep
