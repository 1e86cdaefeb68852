// Implements the range check of the computed dates (see schedule_date_range.h).
//
// The activity is named by the line of the name store while the stores are open; otherwise by
// the first observation of DATA= that describes it, since the stores are closed once the
// network is checked in most runs.
#include "output/schedule_date_range.h"

#include <cstdint>

#include "engine/pass_records.h"
#include "frame/date_range.h"
#include "frame/exit_codes.h"
#include "frame/host_access.h"
#include "frame/missing_value.h"
#include "frame/project_context.h"
#include "frame/time_units.h"
#include "frame/windowed_array.h"
#include "frame/zep_exit.h"
#include "input/activity_report.h"
#include "input/record_access.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;
constexpr int32_t kNamedActivity = 301;   // "... of this activity ...:", then the line naming it
constexpr int32_t kObservation = 302;     // "... of the activity of observation %2 ..."
constexpr int32_t kUnnamedActivity = 303; // an activity without an observation or a name

// One computed date of an activity and the variable it is written to.
struct DatedValue {
  const char* name;
  double value;
};

bool writable(const ProjectContext* c, double v) {
  if (is_missing(v)) return true;
  return c->time_unit_kind == TIME_UNIT_SECONDS ? datetime_is_writable(v) : day_is_writable(v);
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
    message_issue(kCatalogue, kObservation, {msg_text(date.name), msg_int(static_cast<int32_t>(o)),
                                             msg_double(date.value), unit});
  } else {
    message_issue(kCatalogue, kUnnamedActivity, {msg_text(date.name), msg_double(date.value), unit});
  }
  zep_exit(c, EXIT_BAD_DATA);
}

void check_activity(ProjectContext* c, int32_t a, bool scheduled) {
  ActivityRecord rec = activity_load(c, a);
  DatedValue dates[] = {{"E_START", rec.early_start}, {"E_FINISH", rec.early_finish},
                        {"L_START", rec.late_start},  {"L_FINISH", rec.late_finish},
                        {"S_START", MISSING_VALUE},   {"S_FINISH", MISSING_VALUE}};
  bool placed = rec.rcs_state != RCS_UNPLACED || !c->unschedmiss;
  if (scheduled && placed) {
    dates[4].value = rec.ressched_block.rcs_start;
    dates[5].value = rec.ressched_block.rcs_finish;
  }
  for (const DatedValue& date : dates)
    if (!writable(c, date.value)) refuse(c, a, date);
}

}  // namespace

void schedule_dates_check(ProjectContext* context, bool scheduled) {
  if (context->calendar.interval_code == 0 || context->time_unit_kind == TIME_UNIT_TIMES) return;
  for (int32_t a = 1; a <= context->activity_count; ++a) check_activity(context, a, scheduled);
}

}  // namespace zep
