// Networks for the engine tests (see network_fixture.h).
#include "tests/engine/network_fixture.h"

#include <cfloat>
#include <cstring>

#include "base/missing_value.h"
#include "base/paged_record_store.h"
#include "base/windowed_array.h"
#include "engine/critical_path_pass.h"
#include "input/link_lags.h"
#include "input/record_access.h"
#include "input/schedule_dates.h"

namespace zep::test {
namespace {

// The byte budget covers `window` elements, so a small window makes the array spill. Appending the
// reserved element 0 here puts later appends at the 1-based indexes that TestLink uses.
WindowedArray* array_of(int32_t window, int32_t element_size) {
  WindowedArray* array = nullptr;
  int64_t budget = static_cast<int64_t>(window) * element_size;
  EXPECT_EQ(windowed_array_create(&array, &budget, element_size), 0);
  EXPECT_NE(windowed_array_append(array, WA_READ | WA_MODIFY), nullptr);  // element 0 is reserved
  return array;
}

void add_activity(ProjectContext* c, const TestActivity& a) {
  // Activities are appended in order, so activities[i - 1] of the network becomes record i. The
  // one duration is copied into the given, current and effective durations.
  auto* record = static_cast<ActivityRecord*>(windowed_array_append(c->activities, WA_READ | WA_MODIFY));
  ASSERT_NE(record, nullptr);
  activity_record_init(&c->reader, record);
  record->duration_given = record->duration = record->effective_duration = a.duration;
  record->calendar = const_cast<CalendarDefinition*>(a.calendar);
}

void add_link(ProjectContext* c, const TestLink& t) {
  auto* link = static_cast<PrecedenceLink*>(windowed_array_append(c->links, WA_READ | WA_MODIFY));
  ASSERT_NE(link, nullptr);
  // The count read right after the append is the number this link is known by, and it becomes the
  // head of both lists below.
  int32_t index = windowed_array_count(c->links);
  link->successor = t.to;
  link->predecessor = t.from;
  // Kind 0 leaves the link plain, with no lag flags. Any other kind adds LAG_PRESENT, and the
  // lag's calendar flag is 1 only when a calendar is given.
  link->lag_flags = t.kind == 0 ? 0 : (LAG_PRESENT | t.kind);
  if (t.kind != 0) {
    LagSpec lag{t.lag, const_cast<CalendarDefinition*>(t.calendar), t.calendar != nullptr ? 1 : 0};
    ASSERT_EQ(link_set_lag(c, link, lag), 0);
  }
  // Each link is pushed onto the front of the predecessor's successor list and the successor's
  // predecessor list, so lists run newest first. For example, links (1,2) then (1,3) leave
  // activity 1's list starting at the (1,3) link.
  ActivityRecord* from = activity_at(c->activities, t.from, RECORD_MODIFY);
  int32_t next_successor = from->first_successor_link;
  from->first_successor_link = index;
  from->successor_count += 1;
  if (t.kind != 0) from->flags |= ACT_HAS_LAGS;
  ActivityRecord* to = activity_at(c->activities, t.to, RECORD_MODIFY);
  int32_t next_predecessor = to->first_predecessor_link;
  to->first_predecessor_link = index;
  to->pending_predecessors += 1;
  // The link is fetched again rather than reusing the pointer from the append, since the two
  // activity reads may have moved a small window.
  link = link_at(c->links, index, RECORD_MODIFY);
  link->next_successor_link = next_successor;
  link->next_predecessor_link = next_predecessor;
}

}  // namespace

void network_build(ProjectContext* c, const TestNetwork& network, int32_t window) {
  c->activities = array_of(window, ACTIVITY_RECORD_SIZE);
  c->links = array_of(window, LINK_RECORD_SIZE);
  ASSERT_EQ(link_lags_create(c, window, window), 0);
  c->reader.context = c;
  c->reader.activities = c->activities;
  c->reader.links = c->links;
  // All activities go in before any link, because add_link modifies both end records of each link.
  for (const TestActivity& a : network.activities) add_activity(c, a);
  for (const TestLink& l : network.links) add_link(c, l);
  // This runs after every link is in. A first_successor_link of 0 means an empty list, because
  // element 0 is never a real link.
  for (int32_t i = 1; i <= c->activity_count; ++i) {
    ActivityRecord* record = activity_at(c->activities, i, RECORD_MODIFY);
    if (record->pending_predecessors == 0) record->flags |= ACT_NO_PREDECESSORS;
    if (record->first_successor_link == 0) record->flags |= ACT_NO_SUCCESSORS;
  }
}

std::vector<ActivityRecord> network_records(ProjectContext* c) {
  std::vector<ActivityRecord> out;
  // Record 0 is copied too, so index i of the result is activity i, as at() expects.
  for (int32_t i = 0; i <= c->activity_count; ++i) out.push_back(*activity_at(c->activities, i, RECORD_READ));
  return out;
}

void seed_time_pass(ProjectContext* c, double start) {
  for (int32_t i = 1; i <= c->activity_count; ++i) {
    ActivityRecord* r = activity_at(c->activities, i, RECORD_MODIFY);
    bool first = (r->flags & ACT_NO_PREDECESSORS) != 0;
    // -DBL_MAX marks an unbounded early start and DBL_MAX an open late finish.
    r->early_start = r->ind_early_start = first ? start : -DBL_MAX;
    r->late_finish = r->ind_late_finish = DBL_MAX;
  }
}

void name_activities(ProjectContext* c) {
  PagedRecordStore* store = &c->activity_names;
  uint8_t* page = nullptr;
  MemoryPool* pool = nullptr;
  ASSERT_EQ(paged_store_init(store, &page, &pool, 16, 40, -7, NAME_KEY_OFFSET), 0);
  for (int32_t i = 1; i <= c->activity_count; ++i) {
    uint8_t record[40] = {};
    // The key is the double 10 * i at NAME_KEY_OFFSET; activity 3 gets 30. The key length of 8 set
    // below matches this double.
    double id = 10.0 * i;
    std::memcpy(record + NAME_KEY_OFFSET, &id, sizeof id);
    uint8_t* stored = nullptr;
    ASSERT_EQ(paged_store_insert_or_find(store, record, &stored), 1);
    name_record_set_number(stored, i);
  }
  NetworkReader& r = c->reader;
  r.activity_names = store;
  r.activity_var_count = 1;
  r.activity_key_compare = -7;
  r.activity_key_length = 8;
  r.names_added = c->activity_count;
}

void tree_link(ProjectContext* c, int32_t child, int32_t parent) {
  ActivityRecord* p = activity_at(c->activities, parent, RECORD_MODIFY);
  p->flags |= ACT_SUMMARY;
  p->tree_block.child_count += 1;
  int32_t former_first = p->tree_block.first_child;
  // Children are pushed on the front: tree_link(c, 2, 1) then tree_link(c, 3, 1) leaves
  // first_child 3 with next_sibling 2.
  p->tree_block.first_child = child;
  ActivityRecord* record = activity_at(c->activities, child, RECORD_MODIFY);
  record->flags |= ACT_HAS_PARENT;
  record->tree_block.next_sibling = former_first;
  record->tree_block.parent = parent;
}

void use_alignment_blocks(ProjectContext* c) {
  c->new_activity_blocks.new_align_block = AlignmentBlock{-DBL_MAX, DBL_MAX, MISSING_VALUE, 0, {' ', ' ', ' '}};
}

void use_progress_blocks(ProjectContext* c) {
  c->progress_mode = 1;
  c->new_activity_blocks.new_progress_block =
      ProgressBlock{MISSING_VALUE, MISSING_VALUE, MISSING_VALUE, MISSING_VALUE, MISSING_VALUE};
}

int32_t NetworkTest::run(const TestNetwork& network, const std::function<void(ProjectContext*)>& body, int32_t window) {
  // Cleared first, so a body that ends the run leaves the records empty instead of a previous
  // run's.
  records.clear();
  return step.run([&](ProjectContext* c) {
    network_build(c, network, window);
    body(c);
    records = network_records(c);
  });
}

void NetworkTest::expect_times(int32_t i, double es, double ef, double ls, double lf) {
  SCOPED_TRACE(i);
  EXPECT_DOUBLE_EQ(at(i).early_start, es);
  EXPECT_DOUBLE_EQ(at(i).early_finish, ef);
  EXPECT_DOUBLE_EQ(at(i).late_start, ls);
  EXPECT_DOUBLE_EQ(at(i).late_finish, lf);
  // The independent bounds must equal the early start and late finish themselves.
  EXPECT_DOUBLE_EQ(at(i).ind_early_start, es);
  EXPECT_DOUBLE_EQ(at(i).ind_late_finish, lf);
}

int32_t NetworkTest::schedule(const TestNetwork& network, const std::function<void(ProjectContext*)>& setup) {
  // The structural pass runs before `setup`, so setup writes into the records that pass has
  // finished with. The dates are then prepared before the time-constrained pass reads them.
  return run(network, [&setup](ProjectContext* c) {
    schedule_critical_path_pass(c, true);
    setup(c);
    schedule_prepare_dates(c);
    schedule_critical_path_pass(c, false);
  });
}

int NetworkTest::count_messages(int32_t catalogue, int32_t number) const {
  int n = 0;
  // Counts every recorded message matching both catalogue and number, duplicates included.
  for (const auto& m : host.messages) n += (m.catalogue == catalogue && m.number == number) ? 1 : 0;
  return n;
}

}  // namespace zep::test
