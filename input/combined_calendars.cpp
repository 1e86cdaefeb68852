// Implements the combined calendars of RESCALINTERSECT (see combined_calendars.h).
#include "input/combined_calendars.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "base/zep_exit.h"
#include "calendar/day_patterns.h"
#include "calendar/holiday_finalise.h"
#include "input/activity_report.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/requirements.h"
#include "input/resource_records.h"
#include "input/work_memory.h"
#include "qor/host_calls.h"

namespace zep {
namespace {

// Message numbers of catalogue 224; kCharacterIds is the id_type under which calendar ids are text
// rather than numbers.
constexpr int32_t kCatalogue = 224;
constexpr int32_t MSG_TOO_MANY_CALENDARS = 232;
constexpr int32_t MSG_COMBINED_WITHOUT_WORK = 233;
constexpr int32_t MSG_ALTERNATES_NOT_COMBINED = 260;
constexpr int16_t kCharacterIds = 2;

// ---- day patterns ----

bool same_periods(const DayPattern* p, const std::vector<double>& periods) {
  // Periods are stored flat as start/end pairs, so n periods take 2n doubles.
  if (p->period_count * 2 != static_cast<int32_t>(periods.size())) return false;
  return std::equal(periods.begin(), periods.end(), p->periods);
}

// The work periods that lie in both patterns, in time order.
std::vector<double> periods_in_both(const DayPattern* p, const DayPattern* q) {
  std::vector<double> both;
  int32_t i = 0;
  int32_t j = 0;
  // A merge over both time-ordered period lists that keeps each positive overlap. For p =
  // [8,12],[13,17] and q = [10,15] it keeps [10,12]; p's period ends first, so i advances. It then
  // keeps [13,15]; q's ends first, so j advances and the loop stops, giving 10,12,13,15.
  while (i < p->period_count && j < q->period_count) {
    double p_start = p->periods[2 * i];
    double p_end = p->periods[2 * i + 1];
    double q_start = q->periods[2 * j];
    double q_end = q->periods[2 * j + 1];
    double from = std::max(p_start, q_start);
    double to = std::min(p_end, q_end);
    if (to - from > 0) {
      both.push_back(from);
      both.push_back(to);
    }
    // The period that ends first cannot overlap any later period of the other list, so only it is
    // passed.
    if (p_end <= q_end)
      ++i;
    else
      ++j;
  }
  return both;
}

// The pattern of one weekday on which both p and q work. An intersection equal to one of them
// is that pattern itself, which keeps the work of a whole day in its own unit.
DayPattern* patterns_intersect(ProjectContext* c, DayPattern* p, DayPattern* q) {
  DayPattern* off = c->calendar.off_pattern;
  // The day-off pattern absorbs everything, and identical patterns intersect to themselves without
  // any allocation.
  if (p == off || q == off) return off;
  if (p == q) return p;
  if (p->work == 0 || q->work == 0 || p->period_count == 0 || q->period_count == 0) return off;
  std::vector<double> both = periods_in_both(p, q);
  if (both.empty()) return off;
  // An intersection equal to p or q returns that pattern itself, so the combined week shares it
  // instead of holding a copy.
  if (same_periods(p, both)) return p;
  if (same_periods(q, both)) return q;
  auto* pattern = static_cast<DayPattern*>(work_allocate(c, sizeof(DayPattern)));
  pattern->period_count = static_cast<int32_t>(both.size() / 2);
  pattern->periods = static_cast<double*>(work_allocate(c, static_cast<int64_t>(both.size() * sizeof(double))));
  std::copy(both.begin(), both.end(), pattern->periods);
  // The new pattern's work is the summed length of its periods; 10,12,13,15 gives 4.
  for (size_t k = 0; k < both.size(); k += 2) pattern->work += both[k + 1] - both[k];
  return pattern;
}

// ---- holidays ----

// The union of the combined definition's holidays and `member`'s, touching ones joined; names
// and accumulated work are left for the normalisation.
void holidays_unite(ProjectContext* c, CalendarDefinition* combined, const CalendarDefinition* member) {
  if (member->holiday_count <= 0 || member->holidays == nullptr) return;
  // Both holiday lists are merged and stable-sorted by start; the array is sized for the case
  // where nothing joins.
  std::vector<HolidayEntry> all(combined->holidays, combined->holidays + combined->holiday_count);
  all.insert(all.end(), member->holidays, member->holidays + member->holiday_count);
  std::stable_sort(all.begin(), all.end(),
                   [](const HolidayEntry& x, const HolidayEntry& y) { return x.start < y.start; });
  int32_t room = combined->holiday_count + member->holiday_count;
  auto* united = static_cast<HolidayEntry*>(work_allocate(c, static_cast<int64_t>(room) * sizeof(HolidayEntry)));
  int32_t n = 0;
  for (const HolidayEntry& h : all) {
    // Holidays of zero or negative length are dropped.
    if (!(h.end - h.start > 0)) continue;
    // A holiday starting at or before the previous one's end is joined into it: [1,3] and [3,5]
    // become [1,5], while [2,4] leaves [1,5] as it is.
    if (n > 0 && h.start <= united[n - 1].end) {
      united[n - 1].end = std::max(united[n - 1].end, h.end);
      continue;
    }
    // Accumulated work starts at 0 and the name is left null; holiday_normalise fills them in
    // later.
    united[n++] = HolidayEntry{h.start, h.end, 0.0, nullptr};
  }
  work_release(c, combined->holidays);
  combined->holidays = united;
  combined->holiday_count = n;
}

// ---- calendar sets ----

// The calendar set of an activity, as ascending calendar indexes.
std::vector<int32_t> calendar_set(ProjectContext* c, const ActivityRecord& a, std::vector<uint8_t>& in_set) {
  // in_set is reused across activities and cleared on each call; indexes outside the calendar
  // count are ignored. The flags remove duplicate calendars, and scanning them yields ascending
  // indexes.
  std::fill(in_set.begin(), in_set.end(), 0);
  auto add = [&in_set](int32_t index) {
    if (index >= 0 && index < static_cast<int32_t>(in_set.size())) in_set[static_cast<size_t>(index)] = 1;
  };
  add(a.calendar_index);
  int32_t head = a.ressched_block.requested;
  // A requested head of 0 or less means an empty list; the walk follows next until it reaches -1.
  for (int32_t n = head > 0 ? head : -1; n != -1;) {
    RequirementNode* node = requirement_fetch(c, n, RECORD_READ);
    n = node->next;
    add(resource_fetch(c, node->resource, RECORD_READ)->calendar_index);
  }
  std::vector<int32_t> members;
  for (size_t k = 0; k < in_set.size(); ++k)
    if (in_set[k] != 0) members.push_back(static_cast<int32_t>(k));
  return members;
}

double signature_of(const std::vector<int32_t>& members) {
  double signature = 0;
  // For members {0, 3} the signature is 1 + 8 = 9.
  for (int32_t index : members) signature += std::ldexp(1.0, index);
  return signature;
}

// Negative, 0 or positive as `entry` comes before, is, or comes after the set (invariant (2)).
int compare_entry(const CombinedCalendar* entry, double signature, const std::vector<int32_t>& members) {
  // Signatures are compared first, then the member lists lexicographically, so 0 comes back only
  // for an equal set.
  if (entry->signature != signature) return entry->signature < signature ? -1 : 1;
  std::vector<int32_t> own(entry->members, entry->members + entry->member_count);
  if (own == members) return 0;
  return own < members ? -1 : 1;
}

// The definitions of the calendar list by index.
std::vector<const CalendarDefinition*> definitions_by_index(const CalendarContext& calendar) {
  // Entries whose index is out of range are skipped, and their slot stays null.
  std::vector<const CalendarDefinition*> by_index(static_cast<size_t>(calendar.calendar_count), nullptr);
  for (const CalendarEntry* e = calendar.calendar_list; e != nullptr; e = e->next)
    if (e->index >= 0 && e->index < calendar.calendar_count) by_index[static_cast<size_t>(e->index)] = e->definition;
  return by_index;
}

CombinedCalendar* entry_create(ProjectContext* c, CalendarDefinition* definition, double signature,
                               const std::vector<int32_t>& members) {
  // The entry and its member copy come from the work pool; the caller links next in.
  auto* entry = static_cast<CombinedCalendar*>(work_allocate(c, sizeof(CombinedCalendar)));
  entry->definition = definition;
  entry->signature = signature;
  entry->member_count = static_cast<int32_t>(members.size());
  entry->members = static_cast<int32_t*>(work_allocate(c, static_cast<int64_t>(members.size() * sizeof(int32_t))));
  std::copy(members.begin(), members.end(), entry->members);
  return entry;
}

// The combined calendar of one set: found in the list, or made and linked in. Null when the
// set's week has no work.
CalendarDefinition* combined_for_set(ProjectContext* c, const std::vector<int32_t>& members,
                                     const std::vector<const CalendarDefinition*>& by_index) {
  double signature = signature_of(members);
  CombinedCalendar** link = &c->combined_calendars;
  while (*link != nullptr && compare_entry(*link, signature, members) < 0) link = &(*link)->next;
  if (*link != nullptr && compare_entry(*link, signature, members) == 0) return (*link)->definition;
  std::vector<const CalendarDefinition*> definitions;
  for (int32_t index : members) definitions.push_back(by_index[static_cast<size_t>(index)]);
  CalendarDefinition* definition =
      calendar_definitions_combine(c, definitions.data(), static_cast<int32_t>(definitions.size()));
  // No entry is recorded for a set without work, so another activity with the same set combines it
  // again and gets null again.
  if (definition == nullptr) return nullptr;
  CombinedCalendar* entry = entry_create(c, definition, signature, members);
  entry->next = *link;
  *link = entry;
  ++c->combined_calendar_count;
  return definition;
}

// The ids of the calendars `members` (by index), as a message lists them: "1, 4" or
// "DAYS, NIGHTS".
std::string calendar_ids_text(const CalendarContext& calendar, const std::vector<int32_t>& members) {
  // Calendars are listed in member order, and any index missing from the list is skipped.
  // Character ids lose their trailing blanks; numeric ids use %.15g, so 4 prints as "4".
  std::string text;
  for (int32_t index : members) {
    const CalendarEntry* e = calendar.calendar_list;
    while (e != nullptr && e->index != index) e = e->next;
    if (e == nullptr) continue;
    if (!text.empty()) text += ", ";
    if (calendar.id_type == kCharacterIds) {
      std::string id(e->id.text, sizeof e->id.text);
      text += id.substr(0, id.find_last_not_of(' ') + 1);
    } else {
      char number[32];
      std::snprintf(number, sizeof number, "%.15g", e->id.number);
      text += number;
    }
  }
  return text;
}

// Message (224, 233) for activity `a`, naming its calendars and, when the names are at hand,
// the activity.
void report_without_work(ProjectContext* c, int32_t a, const std::vector<int32_t>& members) {
  std::string ids = calendar_ids_text(c->calendar, members);
  message_issue(kCatalogue, MSG_COMBINED_WITHOUT_WORK, {msg_text(ids.c_str())});
  // The message always names the calendars; the activity line follows only when its name can be
  // reached, and a failure there ends the run.
  if (!activity_nameable(c, a)) return;
  int32_t rc = network_report_activity(&c->reader, a, 0, REPORT_LISTED);
  if (rc != EXIT_OK) zep_exit(c, rc);
}

}  // namespace

CalendarDefinition* calendar_definitions_combine(ProjectContext* context, const CalendarDefinition* const* members,
                                                 int32_t count) {
  auto* combined = static_cast<CalendarDefinition*>(work_allocate(context, sizeof(CalendarDefinition)));
  // The combination starts from the first member's week, and each further member narrows every
  // weekday. It stops with null as soon as the week has no work left.
  const CalendarDefinition* first = members[0];
  combined->week_work = first->week_work;
  combined->day_length = first->day_length;
  std::copy(std::begin(first->days), std::end(first->days), combined->days);
  for (int32_t m = 1; m < count; ++m) {
    const CalendarDefinition* member = members[m];
    combined->day_length = std::min(combined->day_length, member->day_length);
    for (int32_t d = 0; d < WEEKDAY_COUNT; ++d)
      combined->days[d] = patterns_intersect(context, combined->days[d], member->days[d]);
    combined->week_work = week_work_of(combined);
    if (combined->week_work == 0) return nullptr;
  }
  // The first member is included here because only its days, not its holidays, were copied above.
  for (int32_t m = 0; m < count; ++m) holidays_unite(context, combined, members[m]);
  // Normalisation runs against the finished combined week, after all holidays are united.
  holiday_normalise(&context->calendar, combined);
  return combined;
}

void calendar_combine_for_activities(ProjectContext* context) {
  ProjectContext* c = context;
  if (!c->multiple_calendars || !c->res_calendars) return;
  if (c->calendar.calendar_count > COMBINED_CALENDAR_LIMIT) {
    message_issue(kCatalogue, MSG_TOO_MANY_CALENDARS);
    zep_exit(c, EXIT_BAD_DATA);
  }
  c->combined_calendars = nullptr;
  c->combined_calendar_count = 0;
  std::vector<const CalendarDefinition*> by_index = definitions_by_index(c->calendar);
  std::vector<uint8_t> in_set(by_index.size(), 0);
  // Activities are numbered from 1. Sets of fewer than two calendars keep the activity's own
  // calendar.
  for (int32_t i = 1; i <= c->activity_count; ++i) {
    ActivityRecord* a = activity_at(c->activities, i, RECORD_READ);
    if (a == nullptr) zep_exit(c, EXIT_INTERNAL);
    std::vector<int32_t> members = calendar_set(c, *a, in_set);
    if (members.size() < 2) continue;
    CalendarDefinition* definition = combined_for_set(c, members, by_index);
    if (definition == nullptr) {
      report_without_work(c, i, members);
      // In embedded mode the loop ends here, so later activities keep their own calendars.
      if (!c->options->embedded_mode) zep_exit(c, EXIT_BAD_DATA);
      c->run_state = RUN_RES_INFEASIBLE;
      return;
    }
    // The record is fetched again for modification, since the first fetch was read-only.
    a = activity_at(c->activities, i, RECORD_MODIFY);
    if (a == nullptr) zep_exit(c, EXIT_INTERNAL);
    a->calendar = definition;
  }
  // Alternates and auxiliaries are left out of the sets; this message is reached only after every
  // activity was handled.
  if (c->res_alternates || c->res_auxiliaries) message_issue(kCatalogue, MSG_ALTERNATES_NOT_COMBINED);
}

}  // namespace zep
