// Implements the range check of the computed dates (see schedule_date_range.h).
//
// The activity is named by the line of the name store while the stores are open; otherwise by
// the first observation of DATA= that describes it, since the stores are closed once the
// network is checked in most runs.
#include "output/schedule_date_range.h"

#include <cstdint>

#include "base/date_range.h"
#include "base/exit_codes.h"
#include "base/format_value_kind.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "base/windowed_array.h"
#include "base/zep_exit.h"
#include "input/activity_report.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/record_access.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;
constexpr int32_t kNamedActivity = 301;    // "... of this activity ...:", then the line naming it
constexpr int32_t kObservation = 302;      // "... of the activity of observation %2 ..."
constexpr int32_t kUnnamedActivity = 303;  // an activity without an observation or a name

// One computed date of an activity and the variable it is written to.
struct DatedValue {
  const char* name;
  double value;
};

bool writable(const ProjectContext* c, double v) {
  return computed_date_writable(v, c->time_unit_kind == TIME_UNIT_SECONDS);
}

// The first observation that describes activity a; 0 when none does (an activity named only as
// a successor).
int64_t observation_of(ProjectContext* c, int32_t a) {
  if (c->activity_index == nullptr) return a <= c->reader.observation_number ? a : 0;
  for (int32_t k = 0; k < c->reader.observation_number; ++k) {
    const auto* entry = static_cast<const int32_t*>(windowed_array_get(c->activity_index, k, WA_READ));
    if (entry == nullptr) zep_exit(c, EXIT_INTERNAL);
    if (*entry == a) return k + 1;
  }
  return 0;
}

[[noreturn]] void refuse(ProjectContext* c, int32_t a, const DatedValue& date) {
  QorMessageArg unit = msg_text(c->time_unit_kind == TIME_UNIT_SECONDS ? "seconds" : "days");
  if (activity_nameable(c, a)) {
    message_issue(kCatalogue, kNamedActivity, {msg_text(date.name), msg_double(date.value), unit});
    int32_t rc = network_report_activity(&c->reader, a, 0, REPORT_LISTED);
    if (rc != EXIT_OK) zep_exit(c, rc);
  } else if (int64_t o = observation_of(c, a); o > 0) {
    message_issue(kCatalogue, kObservation,
                  {msg_text(date.name), msg_int(static_cast<int32_t>(o)), msg_double(date.value), unit});
  } else {
    message_issue(kCatalogue, kUnnamedActivity, {msg_text(date.name), msg_double(date.value), unit});
  }
  zep_exit(c, EXIT_BAD_DATA);
}

// The early dates of activity a, or its late dates, or its scheduled dates where the writers
// write them.
void dates_of(const ProjectContext* c, const ActivityRecord& rec, int32_t kind, DatedValue* dates) {
  if (kind == 0) {
    dates[0] = {"E_START", rec.early_start};
    dates[1] = {"E_FINISH", rec.early_finish};
  } else if (kind == 1) {
    dates[0] = {"L_START", rec.late_start};
    dates[1] = {"L_FINISH", rec.late_finish};
  } else {
    bool written = rec.rcs_state != RCS_UNPLACED || !c->options->unschedmiss;
    dates[0] = {"S_START", written ? rec.ressched_block.rcs_start : MISSING_VALUE};
    dates[1] = {"S_FINISH", written ? rec.ressched_block.rcs_finish : MISSING_VALUE};
  }
}

// True when the early and late dates of every activity are writable: one pass over the records
// (they lie in the base block, which every record holds, and are read in place).
bool early_and_late_writable(ProjectContext* context) {
  for (int32_t a = 1; a <= context->activity_count; ++a) {
    const ActivityRecord& rec = *activity_get(context, a, RECORD_READ);
    if (!writable(context, rec.early_start) || !writable(context, rec.early_finish) ||
        !writable(context, rec.late_start) || !writable(context, rec.late_finish)) {
      return false;
    }
  }
  return true;
}

}  // namespace

// The early dates of all activities come first: a late date out of range follows from an early
// one (the project finish), and the activity whose own early date is out of range is the one
// the user has to look at. Runs whose dates are all in range (nearly all) pass over the records
// once, or not at all when the time-constrained pass that ran just before saw every date
// writable as it finished each activity (ProjectContext.pass_dates_writable); only a run with a
// date out of range searches them kind by kind for the one to report.
void schedule_dates_check(ProjectContext* context, bool scheduled) {
  const bool seen_writable = context->pass_dates_writable != 0;
  context->pass_dates_writable = 0;  // it speaks for the records as the pass left them only
  if (context->calendar.interval_code == 0 || context->time_unit_kind == TIME_UNIT_TIMES) return;
  if (!scheduled && (seen_writable || early_and_late_writable(context))) return;
  int32_t first = scheduled ? 2 : 0, last = scheduled ? 2 : 1;  // early and late dates were checked before
  for (int32_t kind = first; kind <= last; ++kind) {
    for (int32_t a = 1; a <= context->activity_count; ++a) {
      DatedValue dates[2];
      // the early and late dates lie in the base block, which every record holds: they are read
      // in place; the scheduled dates from a copy, whose blocks the records may not hold read zero
      if (kind < 2) {
        dates_of(context, *activity_get(context, a, RECORD_READ), kind, dates);
      } else {
        dates_of(context, activity_load(context, a), kind, dates);
      }
      for (const DatedValue& date : dates)
        if (!writable(context, date.value)) refuse(context, a, date);
    }
  }
}

}  // namespace zep
