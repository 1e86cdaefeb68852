// The critical-path pass against independent references on random networks.
//
// Plain reference: a textbook longest-path computation (forward and backward over a topological
// order, FS/SS/SF/FF lags) on plain numbers. Calendar reference: the same walk with every step
// taken on the brute-force work timeline of the calendar tests instead of the calendar
// arithmetic. Both are compared with the early, late and independent times of the pass, the
// total floats and the free floats (lag_free_float_bound). Small windows make the activity and
// link arrays spill, so the pass is also checked for reading its records through the windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "base/exit_codes.h"
#include "calendar/holiday_finalise.h"
#include "calendar/interval_code.h"
#include "engine/critical_path_pass.h"
#include "engine/lag_rules.h"
#include "input/record_access.h"
#include "tests/calendar/test_calendar.h"
#include "tests/calendar/work_timeline.h"
#include "tests/engine/network_fixture.h"

namespace zep::test {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr int kNetworks = 150;

class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(engine_); }

 private:
  std::mt19937 engine_;
};

// A random acyclic network: links only run from lower to higher indices.
TestNetwork random_network(Random& r, const std::vector<const CalendarDefinition*>& calendars) {
  auto calendar = [&]() {
    return calendars[static_cast<size_t>(r.between(0, static_cast<int>(calendars.size()) - 1))];
  };
  TestNetwork n;
  int count = r.between(1, 40);
  for (int i = 0; i < count; ++i) n.activities.push_back({static_cast<double>(r.between(0, 9)), calendar()});
  const int32_t kinds[] = {0, LAG_FS, LAG_SS, LAG_SF, LAG_FF};
  double p = std::min(1.0, 2.5 / count);
  for (int i = 1; i <= count; ++i) {
    for (int j = i + 1; j <= count; ++j) {
      if (!r.chance(p)) continue;
      int32_t kind = kinds[r.between(0, 4)];
      double lag = kind == 0 ? 0.0 : static_cast<double>(r.between(-3, 6));
      n.links.push_back({i, j, kind, lag, kind == 0 ? nullptr : calendar()});
    }
  }
  return n;
}

// ---- the references ----

// Time arithmetic on one calendar: a work timeline, or plain numbers without one; `unit` is the
// work of one interval unit in time units (1 for days, 3600 for hours in seconds).
struct Arithmetic {
  const WorkTimeline* line;
  double unit = 1.0;
  double add_start(double t, double d) const { return line ? line->add_start(t, d * unit) : t + d * unit; }
  double add_finish(double t, double d) const { return line ? line->add_finish(t, d * unit) : t + d * unit; }
};

struct Schedule {
  std::vector<double> es, ef, ls, lf, free_bound;  // index 0 unused
};

struct Reference {
  const TestNetwork& n;
  std::function<Arithmetic(const CalendarDefinition*)> on;  // the arithmetic of a calendar
  bool textbook;  // plain sums (structural pass); else the calendar rules step by step

  double duration(int i) const { return n.activities[static_cast<size_t>(i - 1)].duration; }
  Arithmetic of(int i) const { return on(n.activities[static_cast<size_t>(i - 1)].calendar); }
  double shift(const TestLink& l, double x, bool forward, bool finish) const {
    if (l.lag == 0.0) return x;
    Arithmetic a = on(l.calendar);
    return finish ? a.add_finish(x, forward ? l.lag : -l.lag) : a.add_start(x, forward ? l.lag : -l.lag);
  }

  double forward(const TestLink& l, const Schedule& s) const {
    double es = s.es[l.from], ef = s.ef[l.from], d = duration(l.to);
    if (textbook) {
      switch (l.kind) {
        case LAG_FS: return ef + l.lag;
        case LAG_SS: return es + l.lag;
        case LAG_SF: return es + l.lag - d;
        case LAG_FF: return ef + l.lag - d;
        default: return ef;
      }
    }
    switch (l.kind) {
      case LAG_FS: return shift(l, ef, true, true);
      case LAG_SS: return shift(l, es, true, true);
      case LAG_SF: return of(l.to).add_finish(shift(l, es, true, true), -d);
      case LAG_FF: return of(l.to).add_finish(shift(l, ef, true, true), -d);
      default: return ef;
    }
  }

  double backward(const TestLink& l, const Schedule& s) const {
    double ls = s.ls[l.to], lf = s.lf[l.to], p = duration(l.from);
    if (textbook) {
      switch (l.kind) {
        case LAG_FS: return ls - l.lag;
        case LAG_SS: return ls - l.lag + p;
        case LAG_SF: return lf - l.lag + p;
        case LAG_FF: return lf - l.lag;
        default: return ls;
      }
    }
    switch (l.kind) {
      case LAG_FS: return shift(l, ls, false, false);
      case LAG_SS: return of(l.from).add_start(shift(l, ls, false, false), p);
      case LAG_SF: return of(l.from).add_start(shift(l, of(l.to).add_start(lf, 0.0), false, false), p);
      case LAG_FF: return shift(l, of(l.to).add_start(lf, 0.0), false, false);
      default: return ls;
    }
  }

  double free_bound(const TestLink& l, const Schedule& s) const {
    double es = s.es[l.to], ef = s.ef[l.to], p = duration(l.from);
    if (textbook) {
      switch (l.kind) {
        case LAG_FS: return es - l.lag;
        case LAG_SS: return es - l.lag + p;
        case LAG_SF: return ef - l.lag + p;
        case LAG_FF: return ef - l.lag;
        default: return es;
      }
    }
    // the lag goes back as in the late pass (start semantics): the latest instant it allows
    switch (l.kind) {
      case LAG_FS: return shift(l, es, false, false);
      case LAG_SS: return of(l.from).add_finish(shift(l, es, false, false), p);
      case LAG_SF: return of(l.from).add_finish(shift(l, of(l.to).add_start(ef, 0.0), false, false), p);
      case LAG_FF: return shift(l, of(l.to).add_start(ef, 0.0), false, false);
      default: return es;
    }
  }

  // Kahn's order over the links.
  std::vector<int> order() const {
    size_t count = n.activities.size();
    std::vector<int> in(count + 1, 0), out;
    for (const TestLink& l : n.links) in[static_cast<size_t>(l.to)] += 1;
    std::vector<int> ready;
    for (int i = 1; i <= static_cast<int>(count); ++i)
      if (in[static_cast<size_t>(i)] == 0) ready.push_back(i);
    while (!ready.empty()) {
      int i = ready.back();
      ready.pop_back();
      out.push_back(i);
      for (const TestLink& l : n.links)
        if (l.from == i && --in[static_cast<size_t>(l.to)] == 0) ready.push_back(l.to);
    }
    return out;
  }

  // `seed_all`: every activity starts from the seed (structural pass), else only those without
  // predecessors (the others start unbounded).
  Schedule compute(double seed, bool seed_all) const {
    size_t size = n.activities.size() + 1;
    Schedule s{std::vector<double>(size), std::vector<double>(size), std::vector<double>(size),
               std::vector<double>(size), std::vector<double>(size, kInfinity)};
    std::vector<int> sequence = order();
    double finish = -kInfinity;
    for (int i : sequence) {
      bool first = std::none_of(n.links.begin(), n.links.end(), [i](const TestLink& l) { return l.to == i; });
      double es = (seed_all || first) ? seed : -kInfinity;
      for (const TestLink& l : n.links)
        if (l.to == i) es = std::max(es, forward(l, s));
      double d = duration(i);
      if (!textbook) es = of(i).add_start(es, 0.0);
      s.es[i] = es;
      s.ef[i] = textbook ? es + d : (d == 0.0 ? es : of(i).add_finish(es, d));
      finish = std::max(finish, s.ef[i]);
    }
    for (auto it = sequence.rbegin(); it != sequence.rend(); ++it) {
      int i = *it;
      double lf = finish;
      for (const TestLink& l : n.links)
        if (l.from == i) lf = std::min(lf, backward(l, s));
      double d = duration(i);
      if (!textbook) lf = d != 0.0 ? of(i).add_finish(lf, 0.0) : of(i).add_start(lf, 0.0);
      s.lf[i] = lf;
      s.ls[i] = textbook ? lf - d : of(i).add_start(lf, -d);
    }
    for (const TestLink& l : n.links) s.free_bound[l.from] = std::min(s.free_bound[l.from], free_bound(l, s));
    return s;
  }
};

// ---- the pass ----

class LongestPathReference : public NetworkTest {
 protected:
  void SetUp() override {
    step.context.calendar.interval_code = INTERVAL_DAY;
    step.context.finish_offset = 1.0;
  }

  // Runs the pass on `n` and gives its schedule; the free bound of an activity is the smallest
  // lag_free_float_bound over its successor links.
  Schedule pass_schedule(const TestNetwork& n, bool structural, int32_t window) {
    Schedule s{{}, {}, {}, {}, std::vector<double>(n.activities.size() + 1, kInfinity)};
    int32_t code = run(
        n,
        [&](ProjectContext* c) {
          if (!structural) seed_time_pass(c, start);
          schedule_critical_path_pass(c, structural);
          for (int32_t i = 1; i <= c->activity_count; ++i) {
            double& bound = s.free_bound[static_cast<size_t>(i)];
            for (int32_t l = activity_at(c->activities, i, RECORD_READ)->first_successor_link; l != 0;) {
              PrecedenceLink link = *link_at(c->links, l, RECORD_READ);
              l = link.next_successor_link;
              bound = std::min(bound, lag_free_float_bound(c, i, link.successor, link, -1));
            }
          }
        },
        window);
    EXPECT_EQ(code, EXIT_OK);
    for (const ActivityRecord& r : records) {
      s.es.push_back(r.early_start);
      s.ef.push_back(r.early_finish);
      s.ls.push_back(r.late_start);
      s.lf.push_back(r.late_finish);
    }
    return s;
  }

  // Compares the pass with the reference on one network, the independent times as well.
  void compare(const TestNetwork& n, const Reference& ref, bool structural, int32_t window) {
    Schedule got = pass_schedule(n, structural, window);
    Schedule want = ref.compute(structural ? 0.0 : start, structural);
    ASSERT_EQ(records.size(), n.activities.size() + 1);
    for (size_t i = 1; i < records.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "activity " << i);
      EXPECT_DOUBLE_EQ(got.es[i], want.es[i]);
      EXPECT_DOUBLE_EQ(got.ef[i], want.ef[i]);
      EXPECT_DOUBLE_EQ(got.ls[i], want.ls[i]);
      EXPECT_DOUBLE_EQ(got.lf[i], want.lf[i]);
      EXPECT_DOUBLE_EQ(records[i].ind_early_start, want.es[i]);
      EXPECT_DOUBLE_EQ(records[i].ind_early_finish, want.ef[i]);
      EXPECT_DOUBLE_EQ(records[i].ind_late_start, want.ls[i]);
      EXPECT_DOUBLE_EQ(records[i].ind_late_finish, want.lf[i]);
      EXPECT_DOUBLE_EQ(got.ls[i] - got.es[i], want.ls[i] - want.es[i]);  // total float
      if (want.free_bound[i] < kInfinity) {
        EXPECT_DOUBLE_EQ(got.free_bound[i] - got.ef[i], want.free_bound[i] - want.ef[i]);  // free float
      }
    }
  }

  double start = 100.0;  // seed of the time-constrained pass
};

Reference plain_reference(const TestNetwork& n) {
  return Reference{n, [](const CalendarDefinition*) { return Arithmetic{nullptr}; }, true};
}

TEST_F(LongestPathReference, StructuralPassMatchesTheTextbook) {
  Random r(21);
  for (int k = 0; k < kNetworks; ++k) {
    TestNetwork n = random_network(r, {nullptr});
    SCOPED_TRACE(::testing::Message() << "network " << k);
    compare(n, plain_reference(n), true, k % 2 == 0 ? 64 : 3);
    if (HasFailure()) return;
  }
}

TEST_F(LongestPathReference, TimedPassWithoutCalendarsMatchesTheTextbook) {
  Random r(22);
  for (int k = 0; k < kNetworks; ++k) {
    TestNetwork n = random_network(r, {nullptr});
    SCOPED_TRACE(::testing::Message() << "network " << k);
    compare(n, plain_reference(n), false, k % 2 == 0 ? 64 : 3);
    if (HasFailure()) return;
  }
}

// Day calendars with random work days and holidays, each with the timeline that describes it.
struct CalendarSet {
  std::vector<std::unique_ptr<TestCalendar>> calendars;
  std::vector<std::unique_ptr<WorkTimeline>> lines;
  std::vector<const CalendarDefinition*> definitions;
  double unit = 1.0;

  Arithmetic on(const CalendarDefinition* d) const {
    for (size_t i = 0; i < calendars.size(); ++i) {
      if (&calendars[i]->definition == d) return Arithmetic{lines[i].get(), unit};
    }
    return Arithmetic{nullptr, unit};
  }
};

void finalise_holidays(TestCalendar* calendar, int32_t code, int32_t unit_kind) {
  CalendarContext context{};
  context.interval_code = code;
  context.unit_kind = unit_kind;
  context.unit_length = 1.0;
  holiday_normalise(&context, &calendar->definition);
}

CalendarSet random_calendars(Random& r) {
  CalendarSet set;
  for (int c = 0; c < 3; ++c) {
    std::array<bool, 7> works{};
    bool any = false;
    while (!any) {
      for (bool& w : works) any = (w = r.chance(0.6)) || any;
    }
    WeekPeriods week;
    for (int d = 0; d < 7; ++d)
      if (works[d]) week[d] = {{0.0, 1.0}};
    std::vector<Period> holidays;
    for (int h = r.between(0, 6); h > 0; --h) {
      double start = r.between(90, 200);
      holidays.push_back({start, start + r.between(1, 4)});
    }
    auto calendar = day_calendar(works);
    calendar->set_holidays(holidays);
    finalise_holidays(calendar.get(), INTERVAL_DAY, TIME_UNIT_DAYS);
    set.lines.push_back(std::make_unique<WorkTimeline>(week, -400, 4000, 1.0, holidays));
    set.definitions.push_back(&calendar->definition);
    set.calendars.push_back(std::move(calendar));
  }
  set.definitions.push_back(nullptr);
  return set;
}

// Calendars in seconds whose days work in periods (with a lunch break, a late shift, days off),
// with holidays on the hour, for a run in hours of work (DTHOUR).
CalendarSet random_hour_calendars(Random& r) {
  constexpr double kHour = 3600.0;
  const std::vector<Period> days[] = {
      {}, {{9 * kHour, 17 * kHour}}, {{8 * kHour, 12 * kHour}, {13 * kHour, 17 * kHour}}, {{14 * kHour, 22 * kHour}}};
  CalendarSet set;
  set.unit = kHour;
  for (int c = 0; c < 3; ++c) {
    WeekPeriods week;
    bool any = false;
    while (!any) {
      for (auto& day : week) any = !(day = days[r.between(0, 3)]).empty() || any;
    }
    std::vector<Period> holidays;
    for (int h = r.between(0, 6); h > 0; --h) {
      double start = kHour * r.between(100 * 24, 115 * 24);
      holidays.push_back({start, start + kHour * r.between(1, 30)});
    }
    auto calendar = seconds_calendar(week, 8 * kHour);
    calendar->set_holidays(holidays);
    finalise_holidays(calendar.get(), INTERVAL_DTHOUR, TIME_UNIT_SECONDS);
    set.lines.push_back(std::make_unique<WorkTimeline>(week, 0, 400, 86400.0, holidays));
    set.definitions.push_back(&calendar->definition);
    set.calendars.push_back(std::move(calendar));
  }
  set.definitions.push_back(nullptr);
  return set;
}

TEST_F(LongestPathReference, TimedPassOnCalendarsMatchesTheTimeline) {
  Random r(23);
  for (int k = 0; k < kNetworks; ++k) {
    CalendarSet set = random_calendars(r);
    TestNetwork n = random_network(r, set.definitions);
    SCOPED_TRACE(::testing::Message() << "network " << k);
    Reference ref{n, [&set](const CalendarDefinition* d) { return set.on(d); }, false};
    compare(n, ref, false, k % 2 == 0 ? 64 : 3);
    if (HasFailure()) return;
  }
}

TEST_F(LongestPathReference, TimedPassOnWorkHoursMatchesTheTimeline) {
  step.context.calendar.interval_code = INTERVAL_DTHOUR;
  step.context.time_unit_kind = TIME_UNIT_SECONDS;
  start = 100 * 86400.0 + 9 * 3600.0;
  Random r(24);
  for (int k = 0; k < kNetworks; ++k) {
    CalendarSet set = random_hour_calendars(r);
    TestNetwork n = random_network(r, set.definitions);
    SCOPED_TRACE(::testing::Message() << "network " << k);
    Reference ref{n, [&set](const CalendarDefinition* d) { return set.on(d); }, false};
    compare(n, ref, false, k % 2 == 0 ? 64 : 3);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace zep::test
