// Implements the per-run lookup tables of the calendars (see calendar_tables.h).
//
// The tables of a run form a list in its calendar context, one entry per calendar that the
// steps meet; a run has a few calendars, so the list is searched from its head.
#include "calendar/calendar_tables.h"

#include "base/host_access.h"
#include "calendar/calendar_stamp.h"
#include "calendar/holiday_day_hints.h"
#include "calendar/holiday_work_index.h"
#include "calendar/interval_code.h"
#include "calendar/work_week_table.h"

namespace zep {

struct CalendarTableEntry {
  CalendarTables tables;
  MemoryPool* pool;      // the calendar pool the tables come from
  CalendarStamp source;  // what the tables were built from (invariant 1)
  double week_work;      // and its week's total
  CalendarTableEntry* next;
};

namespace {

bool built_from(const CalendarTableEntry* entry, const CalendarDefinition* definition) {
  return calendar_stamp_holds(entry->source, definition) && entry->week_work == definition->week_work;
}

CalendarTableEntry* new_entry(CalendarContext& run_calendar, const CalendarDefinition* definition) {
  auto* entry = static_cast<CalendarTableEntry*>(
      host_pool_allocate(run_calendar.pool, sizeof(CalendarTableEntry), QOR_ALLOC_MAY_FAIL));
  if (entry == nullptr) return nullptr;
  *entry = CalendarTableEntry{};
  entry->pool = run_calendar.pool;
  entry->source = calendar_stamp(definition);
  entry->week_work = definition->week_work;
  entry->tables.week = work_week_table_build(run_calendar.pool, definition);
  entry->tables.holidays = holiday_day_hints_build(run_calendar.pool, holidays_of(definition));
  if (entry->tables.week != nullptr)
    entry->tables.folded = holiday_work_index_build(run_calendar.pool, *entry->tables.week, holidays_of(definition));
  entry->next = run_calendar.calendar_tables;
  run_calendar.calendar_tables = entry;
  return entry;
}

}  // namespace

const CalendarTables* calendar_tables(CalendarContext& run_calendar, const CalendarDefinition* calendar) {
  if (calendar == nullptr || !interval_counts_work_seconds(run_calendar.interval_code)) return nullptr;
  MemoryPool*& pool = run_calendar.pool;
  if (pool == nullptr) pool = host_pool_create(0, 1024, 2);
  if (pool == nullptr) return nullptr;
  CalendarTableEntry*& list = run_calendar.calendar_tables;
  if (list != nullptr && list->pool != pool) list = nullptr;  // its memory went with that pool
  CalendarTableEntry* entry = list;
  while (entry != nullptr && !built_from(entry, calendar)) entry = entry->next;
  if (entry == nullptr) entry = new_entry(run_calendar, calendar);
  return entry != nullptr ? &entry->tables : nullptr;
}

}  // namespace zep
