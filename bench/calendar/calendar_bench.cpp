// Benchmark of the calendar arithmetic over holidays: calendar_add_with_holidays and
// calendar_duration_with_holidays (interval DTDAY) on a calendar in seconds with a split day
// shift, a Saturday morning and a night shift across midnight, and 1000 holidays over about
// twenty years. Spans run from a day to ten years; for each the benchmark reports operations
// per second and the holidays an addition crosses, to show how the cost grows with the span.
//
// Usage: calendar_bench [operations per span]   (default 200000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "calendar/calendar_arithmetic.h"
#include "calendar/holiday_arithmetic.h"
#include "calendar/holiday_finalise.h"
#include "calendar/interval_code.h"
#include "input/project_context.h"

namespace {

constexpr double kHour = 3600.0;
constexpr double kDay = 86400.0;
constexpr int kHolidays = 1000;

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

void run_span(const Week& w, const char* name, double span, int operations, std::mt19937& rng) {
  const zep::CalendarDefinition* d = &w.definition;
  zep::HolidayList list = zep::holidays_of(d);
  double last_start = d->holidays[d->holiday_count - 1].end - span;
  std::uniform_real_distribution<double> start(0, last_start > 0 ? last_start : 1);
  std::vector<double> a(operations), durations(operations);
  for (int i = 0; i < operations; ++i) a[i] = std::floor(start(rng) / 60) * 60;

  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < operations; ++i)
    durations[i] = zep::calendar_duration_with_holidays(zep::INTERVAL_DTDAY, a[i], a[i] + span, d, list);
  double duration_seconds = seconds_since(t0);

  double checksum = 0;
  t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < operations; ++i)
    checksum += zep::calendar_add_with_holidays(zep::INTERVAL_DTDAY, a[i], durations[i], d, list, zep::CALENDAR_FINISH);
  double add_seconds = seconds_since(t0);

  // an addition of the duration must come back to the end of the span or before it
  int wrong = 0;
  for (int i = 0; i < operations && i < 2000; ++i) {
    double end =
        zep::calendar_add_with_holidays(zep::INTERVAL_DTDAY, a[i], durations[i], d, list, zep::CALENDAR_FINISH);
    if (end > a[i] + span + 1e-3) ++wrong;
  }
  double crossed_mean = 0;
  for (int i = 0; i < 200 && i < operations; ++i) crossed_mean += crossed(*d, a[i], a[i] + span);
  crossed_mean /= (operations < 200 ? operations : 200);

  std::printf("  %-9s %12.0f %12.0f %10.1f %8d   (checksum %.6g)\n", name, operations / duration_seconds,
              operations / add_seconds, crossed_mean, wrong, checksum);
}

}  // namespace

int main(int argc, char** argv) {
  int operations = argc > 1 ? std::atoi(argv[1]) : 200000;
  std::mt19937 rng(20270301);
  Week w;
  build_week(w);
  add_holidays(w, rng);
  std::printf("calendar: %.0f work hours a week, %d holidays after merging, over %.1f years\n",
              w.definition.week_work / kHour, w.definition.holiday_count,
              w.definition.holidays[w.definition.holiday_count - 1].end / (365.25 * kDay));
  std::printf("  %-9s %12s %12s %10s %8s\n", "span", "duration/s", "add/s", "crossed", "wrong");
  const struct {
    const char* name;
    double span;
  } spans[] = {
      {"1 day", kDay}, {"1 week", 7 * kDay}, {"1 month", 30 * kDay}, {"1 year", 365 * kDay}, {"10 years", 3652 * kDay}};
  for (const auto& s : spans) run_span(w, s.name, s.span, operations, rng);
  return 0;
}
