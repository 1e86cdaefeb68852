// Benchmark of the calendar arithmetic over holidays: calendar_add_with_holidays and
// calendar_duration_with_holidays (interval DTDAY) on a calendar in seconds with a split day
// shift, a Saturday morning and a night shift across midnight, and 1000 holidays over about
// twenty years. Spans run from a day to ten years; for each the benchmark reports operations
// per second and the holidays an addition crosses, to show how the cost grows with the span,
// each operation taken by the walk and with the calendar's lookup tables (calendar_tables.h),
// whose results must be the walk's to the bit ("differ" counts those that are not); "wrong"
// counts additions of a span's duration that end past the span.
// A second calendar has the shape of bench/rcs_width's half-day networks: Monday to Friday whole
// days in seconds (WORKDAY), about ten holidays a year over two centuries, steps of half days.
// Runs inside a procedure step of the host, where the tables get their pool.
//
// Usage: calendar_bench [operations per span]   (default 200000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "calendar/calendar_arithmetic.h"
#include "calendar/calendar_tables.h"
#include "calendar/holiday_arithmetic.h"
#include "calendar/holiday_finalise.h"
#include "calendar/interval_code.h"
#include "host/runtime/service_root.h"
#include "host/runtime/step_runner.h"
#include "input/project_context.h"
#include "qor/host_calls.h"

namespace {

constexpr double kHour = 3600.0;
constexpr double kDay = 86400.0;
constexpr int kHolidays = 1000;

int g_operations = 200000;

struct Week {
  std::vector<std::vector<double>> periods{7};
  zep::DayPattern patterns[7]{};
  zep::CalendarDefinition definition{};
  std::vector<zep::HolidayEntry> holidays;
};

// Sunday off; Monday to Friday 08-12 and 13-17 plus a night shift 22-06; Saturday 08-12 and
// the end of Friday's night shift.
void build_week(Week& w) {
  const double night_end = 6 * kHour, night_start = 22 * kHour;
  w.periods[1] = {8 * kHour, 12 * kHour, 13 * kHour, 17 * kHour, night_start, kDay};
  for (int d = 2; d <= 5; ++d)
    w.periods[d] = {0, night_end, 8 * kHour, 12 * kHour, 13 * kHour, 17 * kHour, night_start, kDay};
  w.periods[6] = {0, night_end, 8 * kHour, 12 * kHour};
  w.definition.day_length = 8 * kHour;
  for (int d = 0; d < 7; ++d) {
    double work = 0;
    for (size_t i = 0; i < w.periods[d].size(); i += 2) work += w.periods[d][i + 1] - w.periods[d][i];
    w.patterns[d] = zep::DayPattern{work, static_cast<int32_t>(w.periods[d].size() / 2),
                                    w.periods[d].empty() ? nullptr : w.periods[d].data()};
    w.definition.days[d] = &w.patterns[d];
    w.definition.week_work += work;
  }
}

// One holiday about every week for twenty years: a day or a few, starting at any hour.
void add_holidays(Week& w, std::mt19937& rng) {
  std::uniform_int_distribution<int> hour(0, 23), days(1, 3), gap(3, 11);
  double t = 0;
  for (int i = 0; i < kHolidays; ++i) {
    t += gap(rng) * kDay;
    double start = t + hour(rng) * kHour;
    w.holidays.push_back({start, start + days(rng) * kDay, 0, nullptr});
    t = start + days(rng) * kDay;
  }
  w.definition.holidays = w.holidays.data();
  w.definition.holiday_count = kHolidays;
  zep::CalendarContext context{};
  context.interval_code = zep::INTERVAL_DTDAY;
  context.unit_kind = zep::TIME_UNIT_SECONDS;
  context.unit_length = 1.0;
  zep::holiday_normalise(&context, &w.definition);
}

// Holidays that lie inside [a, b].
int crossed(const zep::CalendarDefinition& d, double a, double b) {
  int n = 0;
  for (int32_t j = 0; j < d.holiday_count; ++j)
    if (d.holidays[j].start >= a && d.holidays[j].end <= b) ++n;
  return n;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Bits of two results that must be equal.
bool same_bits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

struct Timing {
  double walked;     // operations a second without tables
  double looked_up;  // with the tables
  int differ;        // results not the walk's to the bit
};

// Times `operation(i, tables)` over the inputs both ways, alternating twice, best of each.
template <class Operation>
Timing time_both(int operations, const zep::CalendarTables* tables, std::vector<double>& out, Operation operation) {
  std::vector<double> with(operations);
  double best[2] = {1e300, 1e300};
  for (int round = 0; round < 2; ++round) {
    for (int way = 0; way < 2; ++way) {
      auto t0 = std::chrono::steady_clock::now();
      std::vector<double>& into = way == 0 ? out : with;
      for (int i = 0; i < operations; ++i) into[i] = operation(i, way == 0 ? nullptr : tables);
      double s = seconds_since(t0);
      if (s < best[way]) best[way] = s;
    }
  }
  int differ = 0;
  for (int i = 0; i < operations; ++i) differ += same_bits(out[i], with[i]) ? 0 : 1;
  return {operations / best[0], operations / best[1], differ};
}

void print_row(const char* name, const Timing& duration, const Timing& add, double crossed, int wrong) {
  std::printf("  %-9s %11.2f M %11.2f M %6.1fx %11.2f M %11.2f M %6.1fx %8.1f %7d %6d\n", name, duration.walked / 1e6,
              duration.looked_up / 1e6, duration.looked_up / duration.walked, add.walked / 1e6, add.looked_up / 1e6,
              add.looked_up / add.walked, crossed, duration.differ + add.differ, wrong);
}

void print_header() {
  std::printf("  %-9s %13s %13s %7s %13s %13s %7s %8s %7s %6s\n", "span", "durations/s", "with tables", "",
              "additions/s", "with tables", "", "crossed", "differ", "wrong");
}

void run_span(const Week& w, const zep::CalendarTables* tables, const char* name, double span, std::mt19937& rng) {
  const int operations = g_operations;
  const zep::CalendarDefinition* d = &w.definition;
  zep::HolidayList list = zep::holidays_of(d);
  double last_start = d->holidays[d->holiday_count - 1].end - span;
  std::uniform_real_distribution<double> start(0, last_start > 0 ? last_start : 1);
  std::vector<double> a(operations), durations(operations), ends(operations);
  for (int i = 0; i < operations; ++i) a[i] = std::floor(start(rng) / 60) * 60;

  Timing duration = time_both(operations, tables, durations, [&](int i, const zep::CalendarTables* t) {
    return zep::calendar_duration_with_holidays(zep::INTERVAL_DTDAY, a[i], a[i] + span, d, list, t);
  });
  Timing add = time_both(operations, tables, ends, [&](int i, const zep::CalendarTables* t) {
    return zep::calendar_add_with_holidays(zep::INTERVAL_DTDAY, a[i], durations[i], d, list, zep::CALENDAR_FINISH, t);
  });
  // an addition of the duration must come back to the end of the span or before it
  int wrong = 0;
  for (int i = 0; i < operations && i < 2000; ++i)
    if (ends[i] > a[i] + span + 1e-3) ++wrong;
  double crossed_mean = 0;
  for (int i = 0; i < 200 && i < operations; ++i) crossed_mean += crossed(*d, a[i], a[i] + span);
  crossed_mean /= (operations < 200 ? operations : 200);
  print_row(name, duration, add, crossed_mean, wrong);
}

// Monday to Friday whole days in seconds, a holiday of one to nine days every 5 to 70 days for
// two centuries, finalised for WORKDAY.
void build_workday_week(Week& w, std::mt19937& rng) {
  for (int d = 1; d <= 5; ++d) w.periods[d] = {0, kDay};
  w.definition.day_length = kDay;
  for (int d = 0; d < 7; ++d) {
    w.patterns[d] = zep::DayPattern{d >= 1 && d <= 5 ? kDay : 0.0, d >= 1 && d <= 5 ? 1 : 0,
                                    w.periods[d].empty() ? nullptr : w.periods[d].data()};
    w.definition.days[d] = &w.patterns[d];
    w.definition.week_work += w.patterns[d].work;
  }
  std::uniform_int_distribution<int> gap(5, 70), length(1, 9);
  for (double day = 10; day < 73000; day += gap(rng))
    w.holidays.push_back({day * kDay, (day + length(rng)) * kDay, 0, nullptr});
  w.definition.holidays = w.holidays.data();
  w.definition.holiday_count = static_cast<int32_t>(w.holidays.size());
  zep::CalendarContext context{};
  context.interval_code = zep::INTERVAL_WORKDAY;
  context.unit_kind = zep::TIME_UNIT_SECONDS;
  context.unit_length = 1.0;
  zep::holiday_normalise(&context, &w.definition);
}

// Half-day steps of the half-day networks: start and finish steps either way from half days
// over ten years, as the key updates take them.
void run_half_days(const Week& w, const zep::CalendarTables* tables, std::mt19937& rng) {
  const int operations = g_operations;
  const zep::CalendarDefinition* d = &w.definition;
  zep::HolidayList list = zep::holidays_of(d);
  std::uniform_int_distribution<int> half_day(2 * 20000, 2 * 23650), amount(-40, 40);
  std::vector<double> a(operations), steps(operations), out(operations);
  for (int i = 0; i < operations; ++i) {
    a[i] = half_day(rng) * kDay / 2;
    steps[i] = amount(rng) / 2.0;
  }
  Timing duration = time_both(operations, tables, out, [&](int i, const zep::CalendarTables* t) {
    return zep::calendar_duration_with_holidays(zep::INTERVAL_WORKDAY, a[i], a[(i + 1) % operations], d, list, t);
  });
  Timing add = time_both(operations, tables, out, [&](int i, const zep::CalendarTables* t) {
    return zep::calendar_add_with_holidays(zep::INTERVAL_WORKDAY, a[i], steps[i], d, list,
                                           i % 2 == 0 ? zep::CALENDAR_START : zep::CALENDAR_FINISH, t);
  });
  print_row("half days", duration, add, 0.0, 0);
}

void run_benchmark() {
  std::mt19937 rng(20270301);
  Week w;
  build_week(w);
  add_holidays(w, rng);
  zep::CalendarContext run_calendar{};
  run_calendar.interval_code = zep::INTERVAL_DTDAY;
  const zep::CalendarTables* tables = zep::calendar_tables(run_calendar, &w.definition);
  std::printf("calendar: %.0f work hours a week, %d holidays after merging, over %.1f years\n",
              w.definition.week_work / kHour, w.definition.holiday_count,
              w.definition.holidays[w.definition.holiday_count - 1].end / (365.25 * kDay));
  print_header();
  const struct {
    const char* name;
    double span;
  } spans[] = {
      {"1 day", kDay}, {"1 week", 7 * kDay}, {"1 month", 30 * kDay}, {"1 year", 365 * kDay}, {"10 years", 3652 * kDay}};
  for (const auto& s : spans) run_span(w, tables, s.name, s.span, rng);

  Week workdays;
  build_workday_week(workdays, rng);
  zep::CalendarContext workday_calendar{};
  workday_calendar.interval_code = zep::INTERVAL_WORKDAY;
  std::printf("calendar: Monday to Friday, %d holidays over two centuries, WORKDAY\n",
              workdays.definition.holiday_count);
  run_half_days(workdays, zep::calendar_tables(workday_calendar, &workdays.definition), rng);
  host_procedure_end(0, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) g_operations = std::atoi(argv[1]);
  if (g_operations < 1) {
    std::fprintf(stderr, "usage: calendar_bench [operations per span]\n");
    return 2;
  }
  ServiceRoot& root = qor::runtime::service_root();
  qor_module_root = &root;
  qor::runtime::StepSource step{"BENCH", {{"PROC BENCH", 1, 1}}};
  return qor::runtime::run_procedure(root, step, &run_benchmark) != 0 ? 1 : 0;
}
