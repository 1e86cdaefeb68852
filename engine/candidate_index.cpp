// Implements the candidate index (see candidate_index.h): treaps over one node array, split and
// merged by the exact order, each node keeping the smallest parked amount of its subtree.
//
// Uses only services reached through the service root.
#include "engine/candidate_index.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "calendar/checked_calendar.h"
#include "engine/candidate_parking.h"
#include "engine/requirement_windows.h"
#include "engine/scheduler_lists.h"
#include "engine/scheduler_state.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/resource_statement.h"

namespace zep {

CandidateIndex::CandidateIndex(int32_t resource_count)
    : nodes_(1),
      roots_(static_cast<size_t>(resource_count) + 1, 0),
      busy_place_(static_cast<size_t>(resource_count) + 1, 0),
      parked_count_(static_cast<size_t>(resource_count) + 1, 0) {
  nodes_[0].least = DBL_MAX;
  nodes_[0].least_delay_key = DBL_MAX;
  nodes_[0].least_visit_key = DBL_MAX;
}

bool CandidateIndex::group_before(const Node& x, const Node& y) {
  if (x.first != y.first) return x.first < y.first;
  if (x.second != y.second) return x.second < y.second;
  return x.continuation && !y.continuation;
}

bool CandidateIndex::same_group(const Node& x, const Node& y) {
  return x.first == y.first && x.second == y.second && x.continuation == y.continuation;
}

bool CandidateIndex::before(const Node& x, const Node& y) const {
  if (!same_group(x, y)) return group_before(x, y);
  return x.number > y.number;
}

bool CandidateIndex::visits_before(const Node& x, const Node& y) const {
  if (!same_group(x, y)) return group_before(x, y);
  return reversed(x) ? x.number < y.number : x.number > y.number;
}

void CandidateIndex::update(int32_t t) {
  Node& n = nodes_[static_cast<size_t>(t)];
  const Node& left = nodes_[static_cast<size_t>(n.left)];
  const Node& right = nodes_[static_cast<size_t>(n.right)];
  n.least = std::fmin(n.amount, std::fmin(left.least, right.least));
  n.least_delay_key = std::fmin(n.delay_key, std::fmin(left.least_delay_key, right.least_delay_key));
  n.least_visit_key = std::fmin(n.visit_key, std::fmin(left.least_visit_key, right.least_visit_key));
}

// Splits tree `t` into the nodes before node `key` (*low) and the others (*high).
void CandidateIndex::split(int32_t t, int32_t key, int32_t* low, int32_t* high) {
  if (t == 0) {
    *low = *high = 0;
    return;
  }
  if (before(nodes_[static_cast<size_t>(t)], nodes_[static_cast<size_t>(key)])) {
    int32_t right_low = 0;
    split(nodes_[static_cast<size_t>(t)].right, key, &right_low, high);
    nodes_[static_cast<size_t>(t)].right = right_low;
    *low = t;
  } else {
    int32_t left_high = 0;
    split(nodes_[static_cast<size_t>(t)].left, key, low, &left_high);
    nodes_[static_cast<size_t>(t)].left = left_high;
    *high = t;
  }
  update(t);
}

// Joins two trees, every node of `low` before every node of `high`.
int32_t CandidateIndex::merge(int32_t low, int32_t high) {
  if (low == 0) return high;
  if (high == 0) return low;
  if (nodes_[static_cast<size_t>(low)].priority > nodes_[static_cast<size_t>(high)].priority) {
    int32_t joined = merge(nodes_[static_cast<size_t>(low)].right, high);
    nodes_[static_cast<size_t>(low)].right = joined;
    update(low);
    return low;
  }
  int32_t joined = merge(low, nodes_[static_cast<size_t>(high)].left);
  nodes_[static_cast<size_t>(high)].left = joined;
  update(high);
  return high;
}

int32_t CandidateIndex::tree_insert(int32_t t, int32_t x) {
  Node& n = nodes_[static_cast<size_t>(x)];
  if (t == 0 || n.priority > nodes_[static_cast<size_t>(t)].priority) {
    int32_t low = 0, high = 0;
    split(t, x, &low, &high);
    nodes_[static_cast<size_t>(x)].left = low;
    nodes_[static_cast<size_t>(x)].right = high;
    update(x);
    return x;
  }
  if (before(n, nodes_[static_cast<size_t>(t)])) {
    int32_t left = tree_insert(nodes_[static_cast<size_t>(t)].left, x);
    nodes_[static_cast<size_t>(t)].left = left;
  } else {
    int32_t right = tree_insert(nodes_[static_cast<size_t>(t)].right, x);
    nodes_[static_cast<size_t>(t)].right = right;
  }
  update(t);
  return t;
}

int32_t CandidateIndex::tree_erase(int32_t t, int32_t x) {
  if (t == x) return merge(nodes_[static_cast<size_t>(t)].left, nodes_[static_cast<size_t>(t)].right);
  if (before(nodes_[static_cast<size_t>(x)], nodes_[static_cast<size_t>(t)])) {
    int32_t left = tree_erase(nodes_[static_cast<size_t>(t)].left, x);
    nodes_[static_cast<size_t>(t)].left = left;
  } else {
    int32_t right = tree_erase(nodes_[static_cast<size_t>(t)].right, x);
    nodes_[static_cast<size_t>(t)].right = right;
  }
  update(t);
  return t;
}

bool CandidateIndex::Gate::wanted(double amount, double visit_key) const {
  return parking_may_fit(eps, amount, gate) || visit_key <= due;
}

// The first node of tree `t`, in the tree's order, for which past(node) holds (false, then true
// along the order) and that the gate wants.
template <typename Past>
int32_t CandidateIndex::first_where(int32_t t, const Past& past, const Gate& g) const {
  while (t != 0) {
    const Node& n = nodes_[static_cast<size_t>(t)];
    if (!g.wanted(n.least, n.least_visit_key)) return 0;
    if (!past(n)) {
      t = n.right;
      continue;
    }
    int32_t found = first_where(n.left, past, g);
    if (found != 0) return found;
    if (g.wanted(n.amount, n.visit_key)) return t;
    t = n.right;
  }
  return 0;
}

// The last node of tree `t`, in the tree's order, for which within(node) holds (true, then false
// along the order) and that the gate wants.
template <typename Within>
int32_t CandidateIndex::last_where(int32_t t, const Within& within, const Gate& g) const {
  while (t != 0) {
    const Node& n = nodes_[static_cast<size_t>(t)];
    if (!g.wanted(n.least, n.least_visit_key)) return 0;
    if (!within(n)) {
      t = n.left;
      continue;
    }
    int32_t found = last_where(n.right, within, g);
    if (found != 0) return found;
    if (g.wanted(n.amount, n.visit_key)) return t;
    t = n.left;
  }
  return 0;
}

// The node of tree `t` that the gate wants and that a scan visits next after node `after` (0:
// first). A reversed tie group is visited from its end of the tree's order: inside after's group
// that is the nearest wanted node before it, else the next group that has a wanted node, from
// its last one.
int32_t CandidateIndex::next_in(int32_t t, int32_t after, const Gate& g) const {
  const Node* a = after == 0 ? nullptr : &nodes_[static_cast<size_t>(after)];
  int32_t y = 0;
  if (a == nullptr) {
    y = first_where(
        t, [](const Node&) { return true; }, g);
  } else if (!reversed(*a)) {
    // the first wanted node after `after` is in its group or the first of a later one
    y = first_where(
        t, [&](const Node& n) { return before(*a, n); }, g);
    if (y != 0 && same_group(nodes_[static_cast<size_t>(y)], *a)) return y;
  } else {
    int32_t x = last_where(
        t, [&](const Node& n) { return before(n, *a); }, g);
    if (x != 0 && same_group(nodes_[static_cast<size_t>(x)], *a)) return x;
    y = first_where(
        t, [&](const Node& n) { return group_before(*a, n); }, g);
  }
  if (y == 0 || !reversed(nodes_[static_cast<size_t>(y)])) return y;
  const Node& first = nodes_[static_cast<size_t>(y)];
  return last_where(
      t, [&](const Node& n) { return !group_before(first, n); }, g);
}

int32_t CandidateIndex::new_node() {
  int32_t x = 0;
  if (free_.empty()) {
    x = static_cast<int32_t>(nodes_.size());
    nodes_.emplace_back();
  } else {
    x = free_.back();
    free_.pop_back();
  }
  random_ ^= random_ << 13;
  random_ ^= random_ >> 17;
  random_ ^= random_ << 5;
  nodes_[static_cast<size_t>(x)] = Node{};
  nodes_[static_cast<size_t>(x)].priority = random_;
  return x;
}

void CandidateIndex::insert(int32_t activity, double first, double second, bool continuation,
                            const CalendarDefinition* calendar, double delay_key) {
  int32_t x = new_node();
  Node& n = nodes_[static_cast<size_t>(x)];
  n.first = first;
  n.second = second;
  n.continuation = continuation;
  n.number = reversed(n) ? --lowest_ : ++admitted_;  // first of its tie group either way
  n.calendar = calendar;
  n.activity = activity;
  n.delay_key = delay_key;
  n.visit_key = delay_key;
  put_in(x, 0, -DBL_MAX);
  count_ += 1;
  if (spacing_ == nullptr) return;
  size_t a = static_cast<size_t>(activity);
  if (node_of_.size() <= a) node_of_.resize(a + 1, 0);
  node_of_[a] = x;
}

int32_t CandidateIndex::next_to_visit(ProjectContext* context, const SchedulerState* state, int32_t after) {
  const double due = state->now + state->tol;  // a trial from here on is past the delay key
  int32_t best = next_in(roots_[0], after, Gate{state->eps, 0.0, due});
  for (int32_t r : busy_) {
    int32_t found =
        next_in(roots_[static_cast<size_t>(r)], after, Gate{state->eps, parking_gate(context, state, r), due});
    if (found != 0 &&
        (best == 0 || visits_before(nodes_[static_cast<size_t>(found)], nodes_[static_cast<size_t>(best)])))
      best = found;
  }
  int32_t stands_for = nodes_[static_cast<size_t>(best)].shadow_of;
  return stands_for != 0 ? stands_for : best;
}

void CandidateIndex::catch_up(ProjectContext* context, int32_t node) {
  const Node& n = nodes_[static_cast<size_t>(node)];
  if (n.resource == 0 || recent(n)) return;
  ActivityRecord* a = activity_get(context, n.activity, RECORD_READ);
  if (a->rcs_state == RCS_PARTLY_ALLOCATED) {
    // it keeps its start; the windows of the requirements still open move, as on the list
    ActivityRecord moved = activity_load(context, n.activity);
    requirement_windows_open_from(context, &moved, last_move_);
    activity_store(context, n.activity, moved);
    return;
  }
  if (a->ressched_block.rcs_start >= last_move_) return;
  a = activity_get(context, n.activity, RECORD_MODIFY);
  rcs_retime(context, a, last_move_);
}

void CandidateIndex::take_out(int32_t node) {
  Node& n = nodes_[static_cast<size_t>(node)];
  size_t r = static_cast<size_t>(n.resource);
  roots_[r] = tree_erase(roots_[r], node);
  if (r == 0) return;
  if (holders_ != nullptr) holders_->forget(node);
  leave_group(node);
  if (--parked_count_[r] > 0) return;
  size_t place = static_cast<size_t>(busy_place_[r]) - 1;
  busy_[place] = busy_.back();
  busy_place_[static_cast<size_t>(busy_[place])] = static_cast<int32_t>(place) + 1;
  busy_.pop_back();
  busy_place_[r] = 0;
}

void CandidateIndex::put_in(int32_t node, int32_t resource, double amount) {
  Node& n = nodes_[static_cast<size_t>(node)];
  n.resource = resource;
  n.amount = amount;
  n.left = n.right = 0;
  size_t r = static_cast<size_t>(resource);
  roots_[r] = tree_insert(roots_[r], node);
  if (r == 0 || parked_count_[r]++ > 0) return;
  busy_.push_back(resource);
  busy_place_[r] = static_cast<int32_t>(busy_.size());
}

void CandidateIndex::leave_group(int32_t node) {
  Node& n = nodes_[static_cast<size_t>(node)];
  if (n.held) {
    held_.erase(n.held_at);
    n.held = false;
  }
  if (n.ahead) {
    ahead_.erase(n.ahead_at);
    n.ahead = false;
    return;
  }
  Group& g = groups_[static_cast<size_t>(n.group)];
  g.parked -= 1;
  if (!recent(n)) return;
  g.recent -= 1;
  parked_since_move_.erase(n.since_move);
}

int32_t CandidateIndex::group_of(const CalendarDefinition* calendar) {
  auto found = group_index_.find(calendar);
  if (found != group_index_.end()) return found->second;
  groups_.push_back(Group{calendar, 0, 0, DBL_MAX});
  int32_t g = static_cast<int32_t>(groups_.size()) - 1;
  group_index_.emplace(calendar, g);
  return g;
}

void CandidateIndex::refresh_path(int32_t t, int32_t x) {
  if (t != x) {
    const Node& at = nodes_[static_cast<size_t>(t)];
    refresh_path(before(nodes_[static_cast<size_t>(x)], at) ? at.left : at.right, x);
  }
  update(t);
}

void CandidateIndex::set_parking(int32_t node, int32_t resource, double amount, double visit_by) {
  drop_shadows(node);
  Node& n = nodes_[static_cast<size_t>(node)];
  bool in_place = n.resource == resource && n.amount == amount && holders_ == nullptr;
  if (in_place) {
    leave_group(node);
  } else {
    take_out(node);
  }
  n.visit_key = std::fmin(n.delay_key, visit_by);
  if (in_place) {
    refresh_path(roots_[static_cast<size_t>(resource)], node);
  } else {
    put_in(node, resource, amount);
  }
}

void CandidateIndex::park(int32_t node, int32_t resource, double amount, double start, double visit_by) {
  set_parking(node, resource, amount, visit_by);
  Node& n = nodes_[static_cast<size_t>(node)];
  n.group = group_of(n.calendar);
  n.moves_seen = moves_;
  n.since_move = parked_since_move_.emplace(start, node);
  Group& g = groups_[static_cast<size_t>(n.group)];
  g.parked += 1;
  g.recent += 1;
}

void CandidateIndex::park_held(int32_t node, int32_t resource, double amount, double start, double windows,
                               double visit_by) {
  park(node, resource, amount, start, visit_by);
  Node& n = nodes_[static_cast<size_t>(node)];
  n.held = true;
  n.held_at = held_.emplace(start, node);
  held_windows_ = std::fmax(held_windows_, windows);
}

void CandidateIndex::wake_held_behind(ProjectContext* context, double now) {
  if (held_.empty() || now >= std::fmax(held_windows_, last_move_)) return;
  while (!held_.empty()) unpark(context, held_.begin()->second);
}

void CandidateIndex::park_ahead(int32_t node, int32_t resource, double amount, double start, double visit_by) {
  set_parking(node, resource, amount, visit_by);
  Node& n = nodes_[static_cast<size_t>(node)];
  n.moves_seen = moves_;
  n.ahead = true;
  n.ahead_at = ahead_.emplace(start, node);
}

void CandidateIndex::park_also(int32_t node, int32_t resource, double amount) {
  int32_t x = new_node();
  Node& shadow = nodes_[static_cast<size_t>(x)];
  const Node& n = nodes_[static_cast<size_t>(node)];
  shadow.first = n.first;
  shadow.second = n.second;
  shadow.number = n.number;
  shadow.calendar = n.calendar;
  shadow.activity = n.activity;
  shadow.continuation = n.continuation;
  shadow.delay_key = n.delay_key;
  shadow.visit_key = n.visit_key;
  shadow.shadow_of = node;
  shadow.shadows = n.shadows;
  nodes_[static_cast<size_t>(node)].shadows = x;
  put_in(x, resource, amount);
}

void CandidateIndex::drop_shadows(int32_t node) {
  for (int32_t x = nodes_[static_cast<size_t>(node)].shadows; x != 0;) {
    int32_t next = nodes_[static_cast<size_t>(x)].shadows;
    size_t r = static_cast<size_t>(nodes_[static_cast<size_t>(x)].resource);
    roots_[r] = tree_erase(roots_[r], x);
    if (--parked_count_[r] == 0) {
      size_t place = static_cast<size_t>(busy_place_[r]) - 1;
      busy_[place] = busy_.back();
      busy_place_[static_cast<size_t>(busy_[place])] = static_cast<int32_t>(place) + 1;
      busy_.pop_back();
      busy_place_[r] = 0;
    }
    free_.push_back(x);
    x = next;
  }
  nodes_[static_cast<size_t>(node)].shadows = 0;
}

void CandidateIndex::unpark(ProjectContext* context, int32_t node) {
  drop_shadows(node);
  if (nodes_[static_cast<size_t>(node)].resource == 0) return;  // visited already, in its place
  catch_up(context, node);
  take_out(node);
  nodes_[static_cast<size_t>(node)].visit_key = nodes_[static_cast<size_t>(node)].delay_key;
  put_in(node, 0, -DBL_MAX);
}

void CandidateIndex::remove(int32_t node) {
  drop_shadows(node);
  take_out(node);
  count_ -= 1;
  size_t a = static_cast<size_t>(nodes_[static_cast<size_t>(node)].activity);
  if (a < node_of_.size()) node_of_[a] = 0;
}

int32_t CandidateIndex::next_of_all(int32_t after) const {
  const Gate every{0.0, 0.0, DBL_MAX};  // every visit key is due
  int32_t best = next_in(roots_[0], after, every);
  for (int32_t r : busy_) {
    int32_t found = next_in(roots_[static_cast<size_t>(r)], after, every);
    if (found != 0 &&
        (best == 0 || visits_before(nodes_[static_cast<size_t>(found)], nodes_[static_cast<size_t>(best)])))
      best = found;
  }
  // a shadow stands where its node does: from the node the scan passes both
  int32_t stands_for = nodes_[static_cast<size_t>(best)].shadow_of;
  return stands_for != 0 ? stands_for : best;
}

void CandidateIndex::put_first(ProjectContext* context, int32_t node, const KeyPair& keys) {
  unpark(context, node);
  take_out(node);
  Node& n = nodes_[static_cast<size_t>(node)];
  n.first = keys.first;
  n.second = keys.second;
  n.number = reversed(n) ? --lowest_ : ++admitted_;
  put_in(node, 0, -DBL_MAX);
}

bool CandidateIndex::turns(const Node& moving, const std::vector<int32_t>& group, bool reorder) const {
  const Node& n = nodes_[static_cast<size_t>(group[0])];
  // the continuations of the moving one's old keys before it stay behind those passed
  if (n.continuation && n.first == moving.first && n.second == moving.second) return true;
  return group.size() > 1 && (n.continuation || !reorder);
}

bool CandidateIndex::sort_again(ProjectContext* context, const std::vector<NewKeys>& changed, bool reorder) {
  if (spacing_ == nullptr) return false;
  // the continuations that are candidates and move, with their new keys, in the scans' order
  std::vector<std::pair<int32_t, KeyPair>> moving;
  for (const NewKeys& k : changed) {
    size_t a = static_cast<size_t>(k.activity);
    int32_t node = a < node_of_.size() ? node_of_[a] : 0;
    if (node == 0) continue;
    const Node& n = nodes_[static_cast<size_t>(node)];
    KeyPair old{n.first, n.second}, now{k.first, k.second};
    if (now < old) return false;
    if (old < now) moving.emplace_back(node, now);
  }
  std::sort(moving.begin(), moving.end(), [this](const auto& x, const auto& y) {
    return visits_before(nodes_[static_cast<size_t>(x.first)], nodes_[static_cast<size_t>(y.first)]);
  });
  for (size_t i = 1; i < moving.size(); ++i) {
    const Node& n = nodes_[static_cast<size_t>(moving[i].first)];
    if (KeyPair{n.first, n.second} < moving[i - 1].second) return false;
  }
  for (const auto& [node, now] : moving)
    if (!spacing_->admit(now)) return false;
  // The list's walk keeps a moving one where it is, now behind the candidates after it whose keys
  // lie below its new ones; it takes each of those out in turn and inserts it again first among
  // its equal keys (behind their continuations, unless it is one), which turns their tie groups
  // round, the continuations' too. The others keep their places, but for REORDER's turn.
  std::vector<int32_t> passed;
  for (const auto& [node, now] : moving) {
    std::vector<int32_t> group;  // of the passed ones in a row, in order
    for (int32_t y = next_of_all(node);; y = next_of_all(y)) {
      const Node* n = y == 0 ? nullptr : &nodes_[static_cast<size_t>(y)];
      bool ends = n == nullptr || !(KeyPair{n->first, n->second} < now);
      if (!group.empty() && (ends || !same_group(*n, nodes_[static_cast<size_t>(group[0])]))) {
        if (turns(nodes_[static_cast<size_t>(node)], group, reorder))
          passed.insert(passed.end(), group.begin(), group.end());
        group.clear();
      }
      if (ends) break;
      group.push_back(y);
    }
  }
  if (reorder) reverse_ties();
  for (const auto& [node, now] : moving) put_first(context, node, now);
  for (int32_t node : passed) {
    const Node& n = nodes_[static_cast<size_t>(node)];
    put_first(context, node, KeyPair{n.first, n.second});
  }
  return true;
}

void CandidateIndex::watch_holders() {
  holders_ = std::make_unique<HolderWatch>(
      [this](int32_t x, int32_t y) { return before(nodes_[static_cast<size_t>(x)], nodes_[static_cast<size_t>(y)]); });
}

bool CandidateIndex::due_now(ProjectContext* context, const SchedulerState* state, int32_t node) const {
  return activity_get(context, activity_of(node), RECORD_READ)->ressched_block.rcs_start <= state->now + state->tol;
}

std::vector<std::pair<int32_t, int32_t>> CandidateIndex::due_under_holders(ProjectContext* context,
                                                                           const SchedulerState* state,
                                                                           const std::function<bool(int32_t)>& wanted) {
  return holders_->firsts_where(wanted, [&](int32_t node) {
    catch_up(context, node);
    return due_now(context, state, node);
  });
}

void CandidateIndex::wake_under(ProjectContext* context, const SchedulerState* state, int32_t holder) {
  // unpark forgets the node, so the first one under the holder is a new one each time
  for (int32_t node = holders_->first_under(holder); node != 0; node = holders_->first_under(holder)) {
    unpark(context, node);
    if (due_now(context, state, node)) break;
  }
}

double CandidateIndex::least_delay_key() const {
  double least = nodes_[static_cast<size_t>(roots_[0])].least_delay_key;
  for (int32_t r : busy_)
    least = std::fmin(least, nodes_[static_cast<size_t>(roots_[static_cast<size_t>(r)])].least_delay_key);
  return least;
}

double CandidateIndex::move_parked(ProjectContext* context, double time) {
  moves_ += 1;
  last_move_ = time;
  parked_since_move_.clear();
  // those whose start the move passes are retimed to it on catching up, as the others
  while (!ahead_.empty() && ahead_.begin()->first < time) {
    Node& n = nodes_[static_cast<size_t>(ahead_.begin()->second)];
    ahead_.erase(ahead_.begin());
    n.ahead = false;
    n.group = group_of(n.calendar);
    n.moves_seen = moves_ - 1;
    groups_[static_cast<size_t>(n.group)].parked += 1;
  }
  for (Group& g : groups_) {
    g.recent = 0;
    if (g.parked > 0) g.start = checked_add_start(context, time, 0, g.calendar);
  }
  return moved_earliest();
}

double CandidateIndex::move_now(ProjectContext* context, int32_t node, double time) {
  int32_t activity = nodes_[static_cast<size_t>(node)].activity;
  ActivityRecord* a = activity_get(context, activity, RECORD_READ);
  if (a->rcs_state == RCS_PARTLY_ALLOCATED) {
    // it keeps its start; it may be tried again where the first of its open windows starts
    if (!context->req_schedules) return a->ressched_block.rcs_start;
    ActivityRecord moved = activity_load(context, activity);
    double first = requirement_windows_open_from(context, &moved, time);
    activity_store(context, activity, moved);
    return first == DBL_MAX ? moved.ressched_block.rcs_start : first;
  }
  if (a->ressched_block.rcs_start < time) {
    a = activity_get(context, activity, RECORD_MODIFY);
    rcs_retime(context, a, time);
  }
  return a->ressched_block.rcs_start;
}

double CandidateIndex::move_parked_back(ProjectContext* context, double time) {
  // the nodes that missed the last move start after it already; the others are few
  std::vector<int32_t> passed;
  for (auto at = parked_since_move_.begin(); at != parked_since_move_.end() && at->first < time; ++at)
    passed.push_back(at->second);
  for (auto at = ahead_.begin(); at != ahead_.end() && at->first < time; ++at) passed.push_back(at->second);
  for (int32_t node : passed) {
    Node& n = nodes_[static_cast<size_t>(node)];
    double start = move_now(context, node, time);
    if (n.ahead) {
      ahead_.erase(n.ahead_at);
      n.ahead_at = ahead_.emplace(start, node);
    } else {
      parked_since_move_.erase(n.since_move);
      n.since_move = parked_since_move_.emplace(start, node);
    }
  }
  return moved_earliest();
}

double CandidateIndex::parked_earliest() const {
  double earliest = moved_earliest();
  return held_.empty() ? earliest : std::fmin(earliest, held_.begin()->first);
}

double CandidateIndex::moved_earliest() const {
  double earliest = parked_since_move_.empty() ? DBL_MAX : parked_since_move_.begin()->first;
  if (!ahead_.empty()) earliest = std::fmin(earliest, ahead_.begin()->first);
  for (const Group& g : groups_)
    if (g.parked > g.recent) earliest = std::fmin(earliest, g.start);
  return earliest;
}

std::vector<int32_t> CandidateIndex::all_in_order(ProjectContext* context) {
  std::vector<int32_t> order;
  order.reserve(static_cast<size_t>(count_));
  for (int32_t root : roots_) {
    std::vector<int32_t> stack;
    for (int32_t t = root; t != 0 || !stack.empty();) {
      for (; t != 0; t = nodes_[static_cast<size_t>(t)].left) stack.push_back(t);
      t = stack.back();
      stack.pop_back();
      if (nodes_[static_cast<size_t>(t)].shadow_of == 0) order.push_back(t);
      t = nodes_[static_cast<size_t>(t)].right;
    }
  }
  std::sort(order.begin(), order.end(), [this](int32_t x, int32_t y) {
    return visits_before(nodes_[static_cast<size_t>(x)], nodes_[static_cast<size_t>(y)]);
  });
  for (int32_t& node : order) {
    catch_up(context, node);
    node = nodes_[static_cast<size_t>(node)].activity;
  }
  return order;
}

namespace {

bool run_allows_index(const ProjectContext* c, const SchedulerState* s) {
  bool keys_move = s->update_keys && !s->keys_settled;
  return !c->options->rcs_literal_loop && !keys_move;
}

// What the records tell about the index before the loop.
struct RecordSurvey {
  std::vector<KeyPair> keys;            // of every record
  bool splits = false;                  // some record may split, bringing continuations with keys of their own
  bool holders = false;                 // some summary task asks for resources of its own
  bool milestone_under_holder = false;  // a milestone child has such a summary above it
};

bool is_holder(const ActivityRecord& a) { return (a.flags & ACT_SUMMARY) != 0 && a.ressched_block.requested > 0; }

bool has_holder_above(ProjectContext* c, const ActivityRecord& a) {
  if ((a.flags & ACT_HAS_PARENT) == 0) return false;
  for (int32_t p = a.tree_block.parent; p != 0;) {
    const ActivityRecord* parent = activity_get(c, p, RECORD_READ);
    if (is_holder(*parent)) return true;
    p = parent->tree_block.parent;
  }
  return false;
}

bool is_milestone(const ProjectContext* c, const ActivityRecord& a) {
  return (a.flags & ACT_SUMMARY) == 0 && duration_is_zero(c, a.duration) && duration_is_zero(c, a.effective_duration);
}

// The keys of every record, and what else decides for the index; false when a key is NaN.
bool survey_records(ProjectContext* c, RecordSurvey* survey) {
  survey->keys.reserve(static_cast<size_t>(c->activity_record_count));
  for (int32_t i = 1; i <= c->activity_record_count; ++i) {
    const ActivityRecord* a = activity_get(c, i, RECORD_READ);
    survey->holders = survey->holders || is_holder(*a);
    if (is_milestone(c, *a) && has_holder_above(c, *a)) survey->milestone_under_holder = true;
    a = activity_get(c, i, RECORD_READ);  // the walk up may have moved the window
    if ((a->flags & (ACT_SPLITTABLE | ACT_CONTINUATION)) != 0) survey->splits = true;
    double first = priority_key(c, *a, false);
    double second = c->rule2 == RULE_NONE ? 0.0 : priority_key(c, *a, true);
    if (std::isnan(first) || std::isnan(second)) return false;
    survey->keys.emplace_back(first, second);
  }
  return true;
}

// Whether the holder watch makes the index exact in a run whose summaries hold resources. It
// relies on the holders' extensions by failed trials being invisible to every other trial at the
// same time (they end at the loop's time, and no window starts before it: no backward lags), on an
// extension over an empty window being no test at all (no MILESTONERESOURCE), and on the order of
// the scans being the trees' own (no REORDER). Milestones under a holder go behind every candidate
// on the list, and splitting and INDEPENDENTALLOC under holders are left to the list as well.
bool holders_allow_index(const ProjectContext* c, const SchedulerState* s, const RecordSurvey& survey) {
  if (!survey.holders) return true;
  return c->summary_holdings && !s->reorder && !c->options->milestoneresource && !c->has_backward_lags &&
         !survey.splits && !c->independentalloc && !survey.milestone_under_holder;
}

}  // namespace

std::unique_ptr<CandidateIndex> candidate_index_open(ProjectContext* context, const SchedulerState* state) {
  if (!run_allows_index(context, state)) return nullptr;
  RecordSurvey survey;
  if (!survey_records(context, &survey) || !keys_apart(&survey.keys, state->tol)) return nullptr;
  if (!holders_allow_index(context, state, survey)) return nullptr;
  auto index = std::make_unique<CandidateIndex>(context->resource_count);
  if (survey.splits) index->keep_spacing(std::make_unique<KeySpacing>(std::move(survey.keys), state->tol));
  if (survey.holders) index->watch_holders();
  return index;
}

}  // namespace zep
