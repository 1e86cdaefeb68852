// Implements the reading of the resource data set (see resource_data.h).
//
// The file holds the whole of one input pass and its settlement, which read and write the same
// few records in a fixed order: (1) set-up: the row binding and the availability array;
// (2) the rows, one handler per observation type; (3) after the last row: repeated rows, rules,
// supplementary levels, requirement schedules, the resources' types and duration kinds, the
// case without any constrained resource, alternates and auxiliaries. It is longer than most
// files because splitting the steps of (3) over files would hide their order.
//
// Uses only services reached through the service root.
#include "input/resource_data.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "qor/time_values.h"

#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "base/relative_tolerance.h"
#include "base/value_kind.h"
#include "base/zep_exit.h"
#include "calendar/calendar_context.h"
#include "calendar/calendar_lookup.h"
#include "input/project_context.h"
#include "input/resource_records.h"
#include "input/resource_statement.h"
#include "input/run_arrays.h"
#include "input/work_memory.h"

namespace zep {
namespace {

// Every message_issue and fatal call in this file names this catalogue, together with a number
// from the enum below.
constexpr int32_t kCatalogue = 224;

// Messages of catalogue 224 issued here.
enum : int32_t {
  MSG_NO_PERIOD_VARIABLE = 109,
  MSG_BLANK_OBSTYPE = 130,
  MSG_UNKNOWN_OBSTYPE = 131,
  MSG_PERIOD_MISSING = 132,
  MSG_PERIOD_DECREASES = 133,
  MSG_PERIOD_REPEATED = 134,
  MSG_SUPLEVEL_PERIOD_IGNORED = 135,
  MSG_ATTRIBUTE_ROWS_REPEATED = 136,
  MSG_RESPRTY_RULE_WITHOUT_ROWS = 137,
  MSG_SUPLEVEL_ROWS_WITH_DIAGNOSTIC = 138,
  MSG_SUPLEVEL_ROWS_REPEATED = 139,
  MSG_BAD_RESTYPE = 140,
  MSG_BASELINE_WITHOUT_RESOURCE_SCHEDULE = 187,
  MSG_ACTPRTY_WITH_RESPRTY = 199,
  MSG_ALTERNATES_WITHOUT_RESID = 208,
  MSG_ALTERNATES_BLANK_RESID = 209,
  MSG_ALTERNATES_OF_UNLIMITED = 210,
  MSG_RESID_UNKNOWN = 211,
  MSG_NO_ALTERNATES_KEPT = 212,
  MSG_ALTBEFORESUP_WITHOUT_ALTERNATES = 213,
  MSG_RESRCDUR_ROWS_REPEATED = 215,
  MSG_CALENDAR_ROW_WITH_CHARACTER_IDS = 216,
  MSG_UNLIMITED_WITH_LEVELS = 217,
  MSG_BAD_RESRCDUR = 218,
  MSG_DRIVEN_WITHOUT_WORK = 219,
  MSG_SPANNING_WITHOUT_SCHEDULES = 220,
  MSG_NO_CONSTRAINED_RESOURCE = 228,
  MSG_NO_PROFILE_LEFT = 229,
  MSG_CONSUMABLE_STEPS_DOWN = 234,
  MSG_INDEPENDENTALLOC_WITH_SPLITTING = 235,
  MSG_INDEPENDENTALLOC_ONE_RESOURCE = 237,
  MSG_ALTERNATES_WITH_INDEPENDENTALLOC = 240,
  MSG_ALTERNATES_WITH_CALENDARS_AND_SPLITTING = 241,
  MSG_AUXILIARIES_WITHOUT_RESID = 254,
  MSG_AUXILIARIES_BLANK_RESID = 255,
  MSG_AUXILIARY_HAS_AUXILIARIES = 256,
  MSG_AUXILIARY_OF_AUXILIARY_DROPPED = 257,
  MSG_AUXILIARY_OF_ITSELF = 258,
  MSG_BAD_RESUSAGE = 264,
  MSG_REPLENISHABLE_USED_AT_POINT = 265,
  MSG_NEGATIVE_LEVEL = 296,
};

// observations_of falls back to this count when the host gives no observation count or a negative
// one. The availability array is then sized as if RESOURCEIN= had this many rows.
constexpr int32_t kUnknownObservations = 100;
// RowCounts is indexed directly by row code, so element 0 is never counted and the array needs one
// slot more than the highest code.
constexpr int32_t kRowCodes = 13;  // codes 1..12
// The value of CalendarContext.id_type that calendar_row refuses, because its lookup passes the
// RESOURCEIN= value as a number.
constexpr int16_t kCharacterIds = 2;
// Width of the RESID text that resid_resource trims and looks up.
constexpr int32_t kNameBytes = 32;
constexpr int32_t kFormatText = 20;
// period_checked reads a PERIOD outside this open interval as a datetime when no kind is known
// yet. resource_availability_dates_convert multiplies only dates inside it when converting to
// seconds.
constexpr double kFirstDate = -138061.0;  // values strictly between these two are taken for dates
constexpr double kLastDate = 6589335.0;

// The observation-type texts in the order they are tried, each compared over its own length.
struct RowText {
  const char* text;
  int32_t code;
};
// The order matters because each text is compared over its own length only, so it matches any type
// that starts with it. "RESLEVEL" must come before "LEVEL" for the longer spelling to be
// recognised as itself; a value like "TYPES" still matches "TYPE".
constexpr RowText kRowTexts[] = {
    {"RESLEVEL", ROW_RESLEVEL}, {"LEVEL", ROW_RESLEVEL},  {"TYPE", ROW_RESTYPE},      {"RESTYPE", ROW_RESTYPE},
    {"PRTY", ROW_RESPRTY},      {"RESPRTY", ROW_RESPRTY}, {"SUPLEVEL", ROW_SUPLEVEL}, {"SUPPLEV", ROW_SUPLEVEL},
    {"ALTPRTY", ROW_ALTPRTY},   {"ALTRATE", ROW_ALTRATE}, {"RESRCDUR", ROW_RESRCDUR}, {"MULTALT", ROW_MULTALT},
    {"MINARATE", ROW_MINARATE}, {"AUXRES", ROW_AUXRES},   {"RESUSAGE", ROW_RESUSAGE}, {"CALENDAR", ROW_CALENDAR},
};

// Passes the resource name with its stored length, so the name may be blank-padded and need not be
// NUL-terminated.
QorMessageArg name_arg(const ResourceRecord& r) { return msg_text_n(r.name, r.name_length); }

// |v - c| within the relative tolerance of max(|v|, c).
bool nearly(double v, double c) { return std::fabs(v - c) <= RELATIVE_TOLERANCE * std::fmax(std::fabs(v), c); }

// Calls `apply(resource index, value)` for every found resource whose column has a value.
template <typename Apply>
void each_value(const ProjectContext* c, const ResourceRow* row, Apply apply) {
  // row->values runs parallel to found_resources, so position k holds the column of resource
  // found_resources[k], not of resource k.
  for (int32_t k = 0; k < c->found_resource_count; ++k) {
    double v = row->values[k];
    // A missing value leaves the resource untouched, so a row changes only the resources whose
    // columns it fills.
    if (!is_missing(v)) apply(c->found_resources[k], v);
  }
}

// Appends a point with next = -1 and returns the array count after the append, which the callers
// use as the new point's index when linking it into a chain.
int32_t point_append(ProjectContext* c, double level, double date) {
  auto* p = static_cast<AvailabilityPoint*>(windowed_array_append(c->avail_points, RECORD_MODIFY));
  if (p == nullptr) zep_exit(c, EXIT_INTERNAL);
  *p = AvailabilityPoint{level, date, -1};
  return windowed_array_count(c->avail_points);
}

// ---- set-up ----

int64_t observations_of(QorDataSet* data_set) {
  // Starts below zero so that a host call that leaves it unset is treated like an unknown count.
  int64_t count = -1;
  if (host_ds_attribute(data_set, QOR_DS_ATTR_OBSERVATIONS, &count) < 0 || count < 0) return kUnknownObservations;
  return count;
}

// NRESAVL= when given, else enough points for every found resource to change on every row (a
// third of that with RESID variables, whose rows mostly describe relations), within half of the
// memory the host says is available.
void availability_array_create(ProjectContext* c) {
  // A positive NRESAVL= is taken as the capacity, and only the memory window below can lower it.
  int64_t capacity = c->options->nresavl_limit;
  if (capacity <= 0) {
    // Example: 10 found resources and 200 rows with no RESID variable give 10 x 3 x 200 = 6000
    // points, unless nacts_limit is larger. With RESID variables the same data give 2000.
    int64_t per_row = static_cast<int64_t>(c->found_resource_count) * (c->resid_var_count > 0 ? 1 : 3);
    capacity = std::max<int64_t>(c->nacts_limit, observations_of(c->resin_ds) * per_row);
  }
  // Reduces the capacity to what fits in half the available memory, with each point taking
  // AVAILABILITY_POINT_SIZE bytes.
  capacity = run_array_window(capacity, AVAILABILITY_POINT_SIZE, 0.5);
  run_array_make(c, &c->avail_points, capacity, AVAILABILITY_POINT_SIZE, capacity);
  // No point has been freed yet, so the free chain starts empty at -1.
  c->avail_free_list = -1;
}

// ---- the observation type ----

int32_t row_code(ProjectContext* c, const ResourceRow* row, int32_t o) {
  // Without an _OBSTYPE_ variable every row is an availability row, and level rows then need
  // PERIOD values.
  if (c->obstype_var_count == 0) return ROW_RESLEVEL;
  char text[8];
  // Works on a copy, because upcasing and justifying in place would change the bound row buffer
  // that the next read fills.
  std::memcpy(text, row->obstype, sizeof text);
  host_text_upcase(text, sizeof text);
  // Justification strips leading blanks, so "  level" is matched as "LEVEL". A wholly blank type
  // is warned about and read as a level row, not rejected.
  if (text_justify_length(text, sizeof text, 'L') == 0) {
    message_issue(kCatalogue, MSG_BLANK_OBSTYPE, {msg_int(o)});
    return ROW_RESLEVEL;
  }
  for (const RowText& candidate : kRowTexts) {
    if (std::memcmp(text, candidate.text, std::strlen(candidate.text)) == 0) return candidate.code;
  }
  // An unknown type ends the run, which stops the rows of a misspelt type from being read as
  // levels.
  fatal(c, kCatalogue, MSG_UNKNOWN_OBSTYPE, {msg_int(o), msg_text_n(row->obstype, sizeof row->obstype)});
}

// ---- attribute rows ----

void supplementary_row(ProjectContext* c, const ResourceRow* row, int32_t o) {
  // With INFEASDIAGNOSTIC the supplementary levels come only from supplementary_settle, so
  // SUPLEVEL rows are skipped here but still counted.
  if (c->infeasdiagnostic) return;
  if (!is_missing(row->period)) message_issue(kCatalogue, MSG_SUPLEVEL_PERIOD_IGNORED, {msg_int(o)});
  each_value(c, row, [c](int32_t i, double v) {
    if (resource_fetch(c, i, RECORD_READ)->supp_head != -1) return;  // only the first row counts
    // A supplementary level is one point dated -DBL_MAX, so it holds from before any schedule date
    // onward.
    int32_t point = point_append(c, v, -DBL_MAX);
    ResourceRecord* r = resource_fetch(c, i, RECORD_MODIFY);
    r->supp_head = r->supp_cursor = point;
  });
}

// DBL_MAX marks a priority not yet given, so the first row that gives a resource a value fixes it
// and later RESPRTY rows are ignored for that resource.
void priority_row(ProjectContext* c, const ResourceRow* row) {
  each_value(c, row, [c](int32_t i, double v) {
    ResourceRecord* r = resource_fetch(c, i, RECORD_MODIFY);
    if (r->priority == DBL_MAX) r->priority = v;
  });
}

// The type bits of RESTYPE value v, 0 for no type; a consumable type makes the usage output
// report consumed amounts.
uint32_t type_of(double v, ProjectContext* c) {
  // Codes 1 and 3 are replenishable and 2 and 4 consumable, with 3 and 4 unlimited; any other code
  // returns 0 and sets nothing.
  if (v == 1.0) return RES_REPLENISHABLE;
  if (v == 2.0) {
    // Any consumable type makes the usage output report consumed amounts, even when a later
    // resource_settle changes nothing else.
    c->consumable_usage = 1;
    return RES_CONSUMABLE;
  }
  if (v == 3.0) return RES_REPLENISHABLE_UNLIMITED;
  if (v == 4.0) {
    c->consumable_usage = 1;
    return RES_CONSUMABLE_UNLIMITED;
  }
  return 0;
}

void type_row(ProjectContext* c, const ResourceRow* row, int32_t o) {
  bool bad = false;
  each_value(c, row, [c, &bad](int32_t i, double v) {
    ResourceRecord* r = resource_fetch(c, i, RECORD_MODIFY);
    // Only a resource whose type is still unset takes a value. A bad code leaves the flag set, so
    // a later TYPE row can still give that resource a type.
    if ((r->flags & RES_TYPE_UNSET) == 0) return;
    uint32_t type = type_of(v, c);
    if (type == 0) {
      bad = true;
      return;
    }
    r->flags = (r->flags & ~RES_TYPE_MASK) | type;
  });
  // One message per row, however many of its values were bad.
  if (bad) message_issue(kCatalogue, MSG_BAD_RESTYPE, {msg_int(o)});
}

// Returns false when the row is skipped: a calendar row needs numeric calendar ids.
bool calendar_row(ProjectContext* c, const ResourceRow* row, int32_t o) {
  CalendarContext* calendars = &c->calendar;
  if (calendars->id_type == kCharacterIds) {
    message_issue(kCatalogue, MSG_CALENDAR_ROW_WITH_CHARACTER_IDS, {msg_int(o)});
    return false;
  }
  each_value(c, row, [c, calendars, o](int32_t i, double v) {
    // A calendar already found keeps its place. A failed lookup leaves the index negative, so a
    // later CALENDAR row can still try for that resource.
    if (resource_fetch(c, i, RECORD_READ)->calendar_index >= 0) return;
    // calendar_lookup receives the id through the shared calendar context, not through an
    // argument, so the lookup number must be set just before each call.
    calendars->lookup_number = v;
    int32_t index = -1;
    CalendarDefinition* definition =
        calendar_lookup(calendars, {CalendarIdSource::RESOURCEIN_OBSERVATION, o, nullptr}, &index);
    ResourceRecord* r = resource_fetch(c, i, RECORD_MODIFY);
    r->calendar = definition;
    r->calendar_index = index;
    // res_calendars is what makes requirement_schedules_settle consider separate requirement
    // schedules when there are several calendars.
    if (index >= 0) c->res_calendars = 1;  // without a calendar list no calendar is found
  });
  return true;
}

void duration_kind_row(ProjectContext* c, const ResourceRow* row, int32_t o) {
  bool bad = false;
  each_value(c, row, [c, &bad](int32_t i, double v) {
    ResourceRecord* r = resource_fetch(c, i, RECORD_MODIFY);
    // The first RESRCDUR code that a resource takes stays, because any duration bit already set
    // stops later rows.
    if ((r->flags & RES_DUR_MASK) != 0) return;
    if (nearly(v, 0.0)) {
      r->flags |= RES_DUR_FIXED;
    } else if (nearly(v, 1.0)) {
      r->flags |= RES_DUR_DRIVEN;
      // These two flags only record that a code was given. requirement_schedules_settle and
      // resource_settle later decide whether driven and spanning kinds are kept.
      c->res_driven_given = 1;
    } else if (nearly(v, 2.0)) {
      r->flags |= RES_DUR_SPANNING;
      c->res_spanning_given = 1;
    } else {
      bad = true;
    }
  });
  if (bad) message_issue(kCatalogue, MSG_BAD_RESRCDUR, {msg_int(o)});
}

void multalt_row(ProjectContext* c, const ResourceRow* row) {
  each_value(c, row, [c](int32_t i, double v) {
    // Only exactly 1 sets the flag and nothing clears it, so the MULTALT rows together OR the flag
    // onto each resource marked in any of them.
    if (v == 1.0) resource_fetch(c, i, RECORD_MODIFY)->flags |= RES_MULTALT;
  });
}

void minarate_row(ProjectContext* c, const ResourceRow* row) {
  each_value(c, row, [c](int32_t i, double v) {
    ResourceRecord* r = resource_fetch(c, i, RECORD_MODIFY);
    // The first rate above the run tolerance stays. Values at or below the tolerance are ignored
    // without a message, leaving the rate missing for alternates_keep.
    if (is_missing(r->min_alt_rate) && v > c->tolerance) r->min_alt_rate = v;
  });
}

void usage_row(ProjectContext* c, const ResourceRow* row, int32_t o) {
  bool bad = false;
  each_value(c, row, [c, &bad](int32_t i, double v) {
    ResourceRecord* r = resource_fetch(c, i, RECORD_MODIFY);
    // RES_USAGE_OPEN is cleared once a valid code is taken, so the first valid RESUSAGE value for
    // a resource stays. A bad code leaves the resource open for a later row.
    if ((r->flags & RES_USAGE_OPEN) == 0) return;
    if (v == 1.0) {
      r->flags = (r->flags & ~RES_USAGE_OPEN) | RES_USE_AT_START;
    } else if (v == 2.0) {
      r->flags = (r->flags & ~RES_USAGE_OPEN) | RES_USE_AT_FINISH;
      // Use at finish also turns on the consumed-amount usage output, just as a consumable type
      // does.
      c->consumable_usage = 1;
    } else {
      bad = true;
    }
  });
  if (bad) message_issue(kCatalogue, MSG_BAD_RESUSAGE, {msg_int(o)});
}

// Applies one row; returns false when the row was skipped and does not count.
bool row_apply(ProjectContext* c, ResourceRow* row, int32_t o, int32_t code) {
  // The returned flag decides whether rows_read counts the row. Only calendar rows can return
  // false, and the fallback case returns false too.
  switch (code) {
    case ROW_RESLEVEL: resource_read_level_row(c, row, o); return true;
    case ROW_SUPLEVEL: supplementary_row(c, row, o); return true;
    case ROW_RESPRTY: priority_row(c, row); return true;
    case ROW_RESTYPE: type_row(c, row, o); return true;
    case ROW_ALTPRTY:
    // Priority and rate rows share one reader, which uses the code to choose the field that each
    // value fills.
    case ROW_ALTRATE: resource_read_alternates_row(c, row, o, code); return true;
    case ROW_CALENDAR: return calendar_row(c, row, o);
    case ROW_RESRCDUR: duration_kind_row(c, row, o); return true;
    case ROW_MULTALT: multalt_row(c, row); return true;
    case ROW_MINARATE: minarate_row(c, row); return true;
    case ROW_AUXRES: resource_read_auxiliary_row(c, row, o); return true;
    case ROW_RESUSAGE: usage_row(c, row, o); return true;
    default: return false;
  }
}

// ---- reading ----

// Reads the next row into `row`: false at the end of the data. A read error is never taken for
// the end of the data: the run ends with 1020, so that a truncated profile is never scheduled.
bool row_next(ProjectContext* c, ResourceRow* row) {
  // host_ds_read_status is asked only when the read does not succeed. It separates an error, which
  // is negative and ends the run, from the end of the data, which returns false.
  int32_t status = host_ds_read(c->resin_ds);
  if (status != QOR_DS_READ_OK) status = host_ds_read_status(c->resin_ds, status, 0);
  if (status < 0) zep_exit(c, EXIT_IO);
  if (status != QOR_DS_READ_OK) return false;
  // The row's bound buffers are filled only after a successful read, so a failed transfer cannot
  // leave a half-updated row in use.
  if (host_ds_transfer_in(row->transfer, nullptr) < 0) zep_exit(c, EXIT_IO);
  return true;
}

// The rows of each observation type, by code.
struct RowCounts {
  // Indexed by row code, so each code counts its own rows directly.
  int32_t of[kRowCodes];
};

RowCounts rows_read(ProjectContext* c, ResourceRow* row) {
  // Value-initialised so that every code starts at 0, and codes that never occur stay 0 for the
  // settle steps.
  RowCounts counts{};
  // The observation number o advances for every row read, including skipped calendar rows, so
  // messages name the row's true position in the data.
  for (int32_t o = 1; row_next(c, row); ++o) {
    int32_t code = row_code(c, row, o);
    if (row_apply(c, row, o, code)) counts.of[code] += 1;
  }
  return counts;
}

// ---- rows that name a resource in RESID ----

// The resource that the row's RESID value names, or 0 after the row's message (each message
// takes the observation number, then `word` when there is one).
int32_t resid_resource(ProjectContext* c, const ResourceRow* row, int32_t o, int32_t no_resid, int32_t blank_resid,
                       const char* word) {
  // Without RESID variables the no-RESID message is issued, and with them a blank RESID gives the
  // blank message. Both return 0, so the caller drops the row.
  if (c->resid_var_count == 0 || text_trimmed_length(row->resid, kNameBytes) == 0) {
    int32_t number = c->resid_var_count == 0 ? no_resid : blank_resid;
    if (word != nullptr) {
      message_issue(kCatalogue, number, {msg_int(o), msg_text(word)});
    } else {
      message_issue(kCatalogue, number, {msg_int(o)});
    }
    return 0;
  }
  // resource_find_by_name returns 0 for an unknown name, and the row is then dropped after message
  // 211 like the other failures.
  int32_t r = resource_find_by_name(c, row->resid, kNameBytes);
  if (r == 0) message_issue(kCatalogue, MSG_RESID_UNKNOWN, {msg_int(o)});
  return r;
}

// The alternates array is made on first use and then reused for every later row about the same
// owner.
AlternateEntry* alternates_of(ProjectContext* c, int32_t resource) {
  ResourceRecord* r = resource_fetch(c, resource, RECORD_MODIFY);
  if (r->alternates != nullptr) return r->alternates;
  int32_t f = c->found_resource_count;
  auto* entries = static_cast<AlternateEntry*>(work_allocate(c, static_cast<int64_t>(f) * sizeof(AlternateEntry)));
  // Entry k belongs to found resource k and starts with both priority and rate missing. Later rows
  // only fill missing fields, so the first value given for each stays.
  for (int32_t k = 0; k < f; ++k) entries[k] = AlternateEntry{MISSING_VALUE, MISSING_VALUE, c->found_resources[k]};
  resource_fetch(c, resource, RECORD_MODIFY)->alternates = entries;
  return entries;
}

// Factors are made on first use, one per resource of the whole run, indexed by resource - 1 and
// not by found position.
double* auxiliaries_of(ProjectContext* c, int32_t resource) {
  ResourceRecord* r = resource_fetch(c, resource, RECORD_MODIFY);
  if (r->auxiliaries != nullptr) return r->auxiliaries;
  int32_t n = c->resource_count;
  auto* factors = static_cast<double*>(work_allocate(c, static_cast<int64_t>(n) * sizeof(double)));
  // A missing factor means "not an auxiliary". resource_read_auxiliary_row and auxiliaries_settle
  // both test for it.
  for (int32_t j = 0; j < n; ++j) factors[j] = MISSING_VALUE;
  resource_fetch(c, resource, RECORD_MODIFY)->auxiliaries = factors;
  return factors;
}

// ---- after the last row ----

void repeated_rows_note(const RowCounts& counts) {
  struct Repeat {
    int32_t code;
    const char* word;  // null: message 215
  };
  // Only attribute types appear here. SUPLEVEL repeats are reported by supplementary_settle, while
  // level, alternate and auxiliary rows may repeat freely.
  static constexpr Repeat kRepeats[] = {
      {ROW_RESTYPE, "TYPE"},    {ROW_RESPRTY, "PRIORITY"},  {ROW_CALENDAR, "CALENDAR"}, {ROW_RESRCDUR, nullptr},
      {ROW_MULTALT, "MULTALT"}, {ROW_MINARATE, "MINARATE"}, {ROW_RESUSAGE, "RESUSAGE"}};
  for (const Repeat& repeat : kRepeats) {
    if (counts.of[repeat.code] <= 1) continue;
    if (repeat.word == nullptr) {
      message_issue(kCatalogue, MSG_RESRCDUR_ROWS_REPEATED);
    } else {
      message_issue(kCatalogue, MSG_ATTRIBUTE_ROWS_REPEATED, {msg_text(repeat.word)});
    }
  }
}

// The steps run in order. A RESPRTY rule without priority rows first falls back to LST, so
// RULE=RESPRTY with SCHEDRULE2=ACTPRTY becomes LST and ACTPRTY, and the pair check below no longer
// applies.
void rules_settle(ProjectContext* c, const RowCounts& counts) {
  if (counts.of[ROW_RESPRTY] == 0) {
    if (c->rule == RULE_RESPRTY) {
      message_issue(kCatalogue, MSG_RESPRTY_RULE_WITHOUT_ROWS, {msg_text("RULE")});
      c->rule = RULE_LST;
    }
    if (c->rule2 == RULE_RESPRTY) {
      message_issue(kCatalogue, MSG_RESPRTY_RULE_WITHOUT_ROWS, {msg_text("SCHEDRULE2")});
      c->rule2 = RULE_LST;
    }
  }
  // ACTPRTY paired with RESPRTY in either order loses the second rule, because the second rule is
  // the one cleared.
  bool actprty_and_resprty =
      (c->rule == RULE_ACTPRTY && c->rule2 == RULE_RESPRTY) || (c->rule == RULE_RESPRTY && c->rule2 == RULE_ACTPRTY);
  if (actprty_and_resprty) {
    message_issue(kCatalogue, MSG_ACTPRTY_WITH_RESPRTY);
    c->rule2 = RULE_NONE;
  }
  // A second rule equal to the first adds nothing, so it is dropped. This also covers a fallback
  // that makes both rules LST.
  if (c->rule2 == c->rule) c->rule2 = RULE_NONE;
}

// With INFEASDIAGNOSTIC every resource that can be limited may exceed its level without bound;
// a resource that is not in RESOURCEIN= will never be limited, so it is left without one.
void supplementary_settle(ProjectContext* c, const RowCounts& counts) {
  // Without the diagnostic the SUPLEVEL rows stand as read, and only their repetition is reported.
  if (!c->infeasdiagnostic) {
    if (counts.of[ROW_SUPLEVEL] > 1) message_issue(kCatalogue, MSG_SUPLEVEL_ROWS_REPEATED);
    return;
  }
  if (counts.of[ROW_SUPLEVEL] > 0) message_issue(kCatalogue, MSG_SUPLEVEL_ROWS_WITH_DIAGNOSTIC);
  for (int32_t i = 1; i <= c->resource_count; ++i) {
    uint32_t flags = resource_fetch(c, i, RECORD_READ)->flags;
    // Unlimited resources and resources absent from RESOURCEIN= are skipped, so they keep whatever
    // supplementary chain they already had.
    if (resource_is_unlimited(flags) || (flags & RES_IN_RESOURCEIN) == 0) continue;
    // A level of DBL_MAX from -DBL_MAX means the resource may always exceed its limit by any
    // amount.
    int32_t point = point_append(c, DBL_MAX, -DBL_MAX);
    ResourceRecord* r = resource_fetch(c, i, RECORD_MODIFY);
    r->supp_head = r->supp_cursor = point;
  }
}

// Whether requirements carry schedules of their own, and the options that cannot go with them.
void requirement_schedules_settle(ProjectContext* c) {
  // work_driven is assigned only when some resource was marked driven, and it needs a WORK
  // variable. Otherwise driven requirements have no work to divide.
  if (c->res_driven_given) {
    c->work_driven = c->work_var_count > 0 ? 1 : 0;
    if (!c->work_driven) message_issue(kCatalogue, MSG_DRIVEN_WITHOUT_WORK);
  }
  if (c->work_driven) c->req_schedules = 1;
  // Independent allocation needs separate requirement schedules only with two or more resources,
  // and it cannot be combined with splitting or with alternates.
  if (c->independentalloc && c->resource_count >= 2) {
    c->req_schedules = 1;
    if (c->options->splitflag || c->timenowsplt) {
      message_issue(kCatalogue, MSG_INDEPENDENTALLOC_WITH_SPLITTING);
      c->independentalloc = 0;
    } else if (c->res_alternates) {
      message_issue(kCatalogue, MSG_ALTERNATES_WITH_INDEPENDENTALLOC);
      c->res_alternates = 0;
    }
  }
  bool several_calendars = c->calendar.calendar_list != nullptr && c->calendar.calendar_count > 1;
  // Resource calendars need separate requirement schedules only when several calendars exist and
  // RESCALINTERSECT does not merge them into one.
  if (c->res_calendars && several_calendars && !c->options->rescalintersect) c->req_schedules = 1;
  if (c->res_alternates && c->res_calendars && (c->options->splitflag || c->timenowsplt)) {
    message_issue(kCatalogue, MSG_ALTERNATES_WITH_CALENDARS_AND_SPLITTING);
    c->res_alternates = 0;
  }
  // This check comes last because spanning requirements are possible only once req_schedules is
  // finally known. If it is still off, the spanning code is withdrawn for every resource through
  // resource_settle.
  if (c->res_spanning_given && !c->req_schedules) {
    message_issue(kCatalogue, MSG_SPANNING_WITHOUT_SCHEDULES);
    c->res_spanning_given = 0;
  }
}

void resource_settle(ProjectContext* c, ResourceRecord* r) {
  uint32_t& flags = r->flags;
  // Default type: replenishable unlimited when the resource is absent from RESOURCEIN=. Inside it,
  // a resource with a use-at point is consumable, and any other is replenishable.
  if ((flags & RES_TYPE_UNSET) != 0) {
    uint32_t type = RES_REPLENISHABLE_UNLIMITED;
    if ((flags & RES_IN_RESOURCEIN) != 0) type = (flags & RES_USE_AT_MASK) != 0 ? RES_CONSUMABLE : RES_REPLENISHABLE;
    flags = (flags & ~RES_TYPE_MASK) | type;
  }
  bool replenishable = (flags & (RES_REPLENISHABLE | RES_REPLENISHABLE_UNLIMITED)) != 0;
  // A use-at point means something only for consumables, so a replenishable resource loses every
  // usage bit, including the open one.
  if (replenishable && (flags & RES_USE_AT_MASK) != 0) {
    message_issue(kCatalogue, MSG_REPLENISHABLE_USED_AT_POINT, {name_arg(*r)});
    flags &= ~(RES_USE_AT_START | RES_USE_AT_FINISH | RES_USAGE_OPEN);
  }
  // An unlimited resource's level chains are only reported and not removed.
  if (resource_is_unlimited(flags) && (r->primary_head != -1 || r->supp_head != -1)) {
    message_issue(kCatalogue, MSG_UNLIMITED_WITH_LEVELS, {name_arg(*r)});
  }
  if (resource_is_constrained(flags)) {
    c->constrained_resource_count += 1;
    c->resource_scheduling = 1;
  }
  // Kinds not allowed in this run are cleared, and a resource left with no kind falls back to
  // fixed. After this every resource has a duration kind, which the requirement reading relies on.
  if (!c->res_spanning_given) flags &= ~RES_DUR_SPANNING;
  if (!c->work_driven) flags &= ~RES_DUR_DRIVEN;
  if ((flags & RES_DUR_MASK) == 0) flags |= RES_DUR_FIXED;
}

// The counts are reset because they are sums over every resource, and they must be complete before
// independentalloc and no_constraint_settle test them.
void resources_settle(ProjectContext* c) {
  c->constrained_resource_count = 0;
  c->resource_scheduling = 0;
  for (int32_t i = 1; i <= c->resource_count; ++i) resource_settle(c, resource_fetch(c, i, RECORD_MODIFY));
  // Independent allocation needs two or more constrained resources to allocate independently.
  if (c->independentalloc && c->constrained_resource_count <= 1) {
    message_issue(kCatalogue, MSG_INDEPENDENTALLOC_ONE_RESOURCE);
    c->independentalloc = 0;
  }
}

void baseline_code_settle(uint8_t* code, const char* option_name) {
  // Only a resource-schedule baseline code depends on a resource-constrained schedule, and it is
  // replaced by the early schedule.
  if (*code != BASELINE_RESOURCE) return;
  message_issue(kCatalogue, MSG_BASELINE_WITHOUT_RESOURCE_SCHEDULE, {msg_text(option_name)});
  *code = BASELINE_EARLY;
}

// Without a constrained resource there is no resource-constrained schedule: the options that
// shape one fall back to the time-constrained schedule, and so do the usage profiles.
void no_constraint_settle(ProjectContext* c) {
  if (c->constrained_resource_count > 0) return;
  message_issue(kCatalogue, MSG_NO_CONSTRAINED_RESOURCE);
  baseline_code_settle(&c->baseline_set, "SET=");
  baseline_code_settle(&c->baseline_update, "UPDATE=");
  baseline_code_settle(&c->baseline_compare_with, "COMPARE=");
  c->timenowsplt = 0;
  // With no resource-constrained schedule, the time-constrained columns are switched on for the
  // output.
  c->e_start_out = c->l_start_out = c->t_float_out = c->f_float_out = 1;
  c->infeasdiagnostic = 0;
  c->stopdate = DBL_MAX;
  c->stopdate_given = 0;
  c->delay_limit = DBL_MAX;
  c->rule = c->rule2 = RULE_NONE;
  c->independentalloc = 0;
  bool resource_profiles = c->rcs_profile || c->avl_profile;
  c->rcs_profile = c->avl_profile = 0;
  // Usage output survives when time-constrained profiles (ESS or LSS) are still requested.
  // Otherwise it is dropped, with a message only when resource profiles had been asked for.
  if (!c->usage_output || c->options->ess_profile || c->options->lss_profile) return;
  if (resource_profiles) message_issue(kCatalogue, MSG_NO_PROFILE_LEFT);
  c->usage_output = 0;
}

// An auxiliary resource brings no auxiliaries of its own along.
void auxiliaries_settle(ProjectContext* c, const RowCounts& counts) {
  // Auxiliary rows need RESID, and without any AUXRES row res_auxiliaries stays unset.
  if (c->resid_var_count == 0 || counts.of[ROW_AUXRES] == 0) return;
  // Indexed 1..resource_count, with slot 0 unused.
  std::vector<bool> is_auxiliary(static_cast<size_t>(c->resource_count) + 1, false);
  for (int32_t i = 1; i <= c->resource_count; ++i) {
    const double* factors = resource_fetch(c, i, RECORD_READ)->auxiliaries;
    for (int32_t j = 1; factors != nullptr && j <= c->resource_count; ++j) {
      if (!is_missing(factors[j - 1])) is_auxiliary[static_cast<size_t>(j)] = true;
    }
  }
  // resource_read_auxiliary_row refuses an auxiliary that already has auxiliaries at the time of
  // its row, but a later row can still give auxiliaries to a resource already named as an
  // auxiliary. This pass drops those auxiliaries.
  for (int32_t j = 1; j <= c->resource_count; ++j) {
    ResourceRecord* r = resource_fetch(c, j, RECORD_MODIFY);
    if (!is_auxiliary[static_cast<size_t>(j)] || r->auxiliary_count == 0) continue;
    message_issue(kCatalogue, MSG_AUXILIARY_OF_AUXILIARY_DROPPED, {name_arg(*r)});
    r->auxiliaries = nullptr;
    r->auxiliary_count = 0;
  }
  c->res_auxiliaries = 1;
}

// ---- alternates ----

// Moves the usable entries of one alternates array to its front, in their order, and gives
// their number. `i` is the owner's position among the found resources; `flags` holds the flags
// of every found resource.
int32_t alternates_compact(const ProjectContext* c, AlternateEntry* entries, int32_t i,
                           const std::vector<uint32_t>& flags) {
  int32_t f = c->found_resource_count;
  std::vector<AlternateEntry> usable;
  std::vector<AlternateEntry> unusable;
  for (int32_t k = 0; k < f; ++k) {
    AlternateEntry e = entries[k];
    uint32_t a = flags[static_cast<size_t>(k)];
    // An entry is a candidate only when the alternate's flags equal the owner's apart from
    // MULTALT. The owner may list itself only with MULTIPLEALTERNATES or its own MULTALT flag.
    bool candidate = (k != i || c->multiplealternates || (a & RES_MULTALT) != 0) &&
                     ((a ^ flags[static_cast<size_t>(i)]) & ~RES_MULTALT) == 0;
    bool has_priority = !is_missing(e.priority);
    bool has_rate = !is_missing(e.rate);
    if (candidate && (has_priority || has_rate)) {
      // A usable entry needs only one of the two values. A missing priority sorts last (DBL_MAX),
      // and a missing rate means 1.
      if (!has_priority) e.priority = DBL_MAX;
      if (!has_rate) e.rate = 1.0;
      usable.push_back(e);
    } else {
      // Unusable entries keep their resource but get DBL_MAX in both fields, behind the usable
      // ones.
      unusable.push_back(AlternateEntry{DBL_MAX, DBL_MAX, e.resource});
    }
  }
  int32_t n = 0;
  // Usable entries come first, then the unusable ones, each group in found order. The caller's
  // count covers only the usable front part.
  for (const AlternateEntry& e : usable) entries[n++] = e;
  for (const AlternateEntry& e : unusable) entries[n++] = e;
  return static_cast<int32_t>(usable.size());
}

// Orders by ascending priority. Priorities within the tolerance count as equal and are ordered by
// ascending rate: with tolerance 0.001, (1.0, rate 2) and (1.0005, rate 1) swap.
bool alternate_after(const AlternateEntry& a, const AlternateEntry& b, double tolerance) {
  if (std::fabs(a.priority - b.priority) <= tolerance) return b.rate < a.rate;
  return b.priority < a.priority;
}

// Exchange passes until none exchanges; at most n passes, which any consistent order needs.
void alternates_order(AlternateEntry* entries, int32_t n, double tolerance) {
  bool exchanged = true;
  // A bubble sort over the usable front only. The loop stops early after a pass that makes no
  // exchange.
  for (int32_t pass = 0; exchanged && pass < n; ++pass) {
    exchanged = false;
    for (int32_t k = 0; k + 1 < n; ++k) {
      if (!alternate_after(entries[k], entries[k + 1], tolerance)) continue;
      AlternateEntry t = entries[k];
      entries[k] = entries[k + 1];
      entries[k + 1] = t;
      exchanged = true;
    }
  }
}

// The least rate and the MULTALT flag of a resource that has `usable` alternates; gives the
// number that it keeps.
int32_t alternates_keep(const ProjectContext* c, ResourceRecord* r, int32_t self, int32_t usable) {
  // With no usable entry nothing is kept, and the flags are left as they were.
  if (usable == 0) return 0;
  if (is_missing(r->min_alt_rate)) {
    // A missing least rate is filled with the tolerance only when MULTALT applies, and
    // MULTIPLEALTERNATES also turns MULTALT on. A given least rate always implies MULTALT.
    if ((r->flags & RES_MULTALT) != 0) r->min_alt_rate = c->tolerance;
    if (c->multiplealternates) {
      r->flags |= RES_MULTALT;
      r->min_alt_rate = c->tolerance;
    }
  } else {
    r->flags |= RES_MULTALT;
  }
  // A resource whose only usable alternate is itself has no real alternate, so it keeps none and
  // loses MULTALT.
  if (usable == 1 && r->alternates[0].resource == self) {
    r->flags &= ~RES_MULTALT;
    return 0;
  }
  return usable;
}

void multalt_clear(ProjectContext* c) {
  // Used when alternates are off, so that no found resource keeps a MULTALT flag.
  for (int32_t k = 0; k < c->found_resource_count; ++k) {
    resource_fetch(c, c->found_resources[k], RECORD_MODIFY)->flags &= ~RES_MULTALT;
  }
}

// ---- availability rows ----

const char* period_format(int32_t kind, int32_t* width) {
  // Gives the format name and its width for each period kind; a period with no known kind is shown
  // as a plain 7-wide number.
  switch (kind) {
    case VALUE_KIND_DATE: *width = 9; return "DATE9.";
    case VALUE_KIND_DATETIME: *width = 19; return "DATETIME19.";
    case VALUE_KIND_TIME: *width = 8; return "TIME8.";
    default: *width = 7; return "F7.";
  }
}

// A PERIOD value as the log shows it: formatted by the period's kind, upper-cased and
// left-justified into `text`; gives its length.
int32_t period_text(ProjectContext* c, double period, char (&text)[kFormatText]) {
  // The format is looked up by name on every call, and a failed lookup ends the run.
  int32_t width = 0;
  const char* format = period_format(c->period_kind, &width);
  int32_t handle = 0;
  int64_t name_length = static_cast<int64_t>(std::strlen(format));
  if (host_format_lookup(owning_task_handle(), format, name_length, 'F', 0, &handle) != 0) zep_exit(c, EXIT_INTERNAL);
  // Blank-filled first so that the upcase and justify steps see only the formatted text and
  // blanks.
  std::memset(text, BLANK, sizeof text);
  host_format_value(period, width, handle, 0, text, sizeof text);
  host_text_upcase(text, sizeof text);
  return text_justify_length(text, sizeof text, 'L');
}

void period_repeated_note(ProjectContext* c, double period) {
  char text[kFormatText];
  int32_t length = period_text(c, period, text);
  message_issue(kCatalogue, MSG_PERIOD_REPEATED, {msg_text_n(text, length)});
}

// A negative level is kept (no requirement fits while it holds), but it is most likely a slip in
// the data: the log names the row, the resource and the period.
void negative_level_note(ProjectContext* c, const ResourceRecord& r, double period, int32_t o) {
  char text[kFormatText];
  int32_t length = period_text(c, period, text);
  message_issue(kCatalogue, MSG_NEGATIVE_LEVEL, {msg_int(o), name_arg(r), msg_text_n(text, length)});
}

double period_checked(ProjectContext* c, ResourceRow* row, int32_t o) {
  // Every level row needs a PERIOD. The message tells apart a missing PERIOD variable from a
  // missing value in the row.
  double p = row->period;
  if (is_missing(p))
    fatal(c, kCatalogue, c->period_var_count > 0 ? MSG_PERIOD_MISSING : MSG_NO_PERIOD_VARIABLE, {msg_int(o)});
  // The kind is guessed only while it is unknown. The first out-of-range period makes the log show
  // datetimes, and in-range values leave the kind unset.
  if (c->period_kind == VALUE_KIND_NONE && !(p > kFirstDate && p < kLastDate)) c->period_kind = VALUE_KIND_DATETIME;
  // Periods must not decrease over the level rows. previous_period starts at -DBL_MAX, so the
  // first row always passes. An equal period is only noted, and level_step keeps the first level
  // for that date.
  if (p < row->previous_period) fatal(c, kCatalogue, MSG_PERIOD_DECREASES, {msg_int(o)});
  if (p == row->previous_period) period_repeated_note(c, p);
  row->previous_period = p;
  return p;
}

// A new level v from date p for one resource, where the level changes (invariant (2)).
void level_step(ProjectContext* c, int32_t i, double v, double p, int32_t o) {
  // primary_cursor is the last point of the resource's chain, so each new step is linked in
  // constant time.
  ResourceRecord* r = resource_fetch(c, i, RECORD_MODIFY);
  int32_t last = r->primary_cursor;
  double in_force = -DBL_MAX;
  if (last != -1) {
    const AvailabilityPoint* point = avail_point_fetch(c, last, RECORD_READ);
    // A second row for the same date changes nothing for this resource, even when its level
    // differs.
    if (point->date == p) return;  // the first row for a date wins
    in_force = point->level;
  }
  // Only changes make points. Levels 5 on day 10, 5 on day 20 and 3 on day 30 give the two points
  // (5, 10) and (3, 30), and the first of these is compared against -DBL_MAX.
  if (v == in_force) return;
  if (v < 0) negative_level_note(c, *r, p, o);
  // A consumable stepping below its previous level is reported but still recorded.
  if (resource_is_consumable(r->flags) && v < in_force)
    message_issue(kCatalogue, MSG_CONSUMABLE_STEPS_DOWN, {name_arg(*r), msg_int(o)});
  int32_t added = point_append(c, v, p);
  if (last == -1) {
    // The first point becomes both the head and the saved head.
    r->primary_head = r->primary_head_saved = added;
  } else {
    avail_point_fetch(c, last, RECORD_MODIFY)->next = added;
  }
  r->primary_cursor = added;
}

}  // namespace

void resource_bind_resourcein_vars(ProjectContext* c, ResourceRow* row) {
  int32_t f = c->found_resource_count;
  // Value slots start missing, so a column that a read does not fill counts as empty for
  // each_value.
  row->values = static_cast<double*>(work_allocate(c, static_cast<int64_t>(f) * sizeof(double)));
  for (int32_t k = 0; k < f; ++k) row->values[k] = MISSING_VALUE;
  std::memset(row->obstype, BLANK, sizeof row->obstype);
  std::memset(row->resid, BLANK, sizeof row->resid);
  row->period = MISSING_VALUE;
  // -DBL_MAX lets the first PERIOD pass the decreasing check in period_checked.
  row->previous_period = -DBL_MAX;
  // Room for the three optional key variables plus one column per found resource.
  row->transfer = host_transfer_create(c->resin_ds, f + 3);
  if (row->transfer == nullptr) zep_exit(c, EXIT_IO);
  // Any binding failure ends the run with the I/O exit code.
  auto bind = [c, row](int32_t variable, void* address, int32_t length) {
    if (host_transfer_bind(row->transfer, variable, address, length) < 0) zep_exit(c, EXIT_IO);
  };
  if (c->obstype_var_count > 0) bind(c->obstype_vars[0], row->obstype, sizeof row->obstype);
  if (c->period_var_count > 0) bind(c->period_vars[0], &row->period, sizeof row->period);
  if (c->resid_var_count > 0) bind(c->resid_vars[0], row->resid, sizeof row->resid);
  for (int32_t k = 0; k < f; ++k) {
    int32_t column = resource_fetch(c, c->found_resources[k], RECORD_READ)->resin_column;
    bind(column, &row->values[k], sizeof(double));
  }
  if (host_transfer_free(row->transfer) != 0) zep_exit(c, EXIT_IO);
}

void resource_read_level_row(ProjectContext* c, ResourceRow* row, int32_t o) {
  // The period is checked even when all of the row's values are missing, so a bad PERIOD still
  // stops the run.
  double p = period_checked(c, row, o);
  each_value(c, row, [c, p, o](int32_t i, double v) { level_step(c, i, v, p, o); });
}

void resource_read_alternates_row(ProjectContext* c, const ResourceRow* row, int32_t o, int32_t code) {
  // The word goes into the no-RESID and blank-RESID messages to tell the two row kinds apart.
  const char* word = code == ROW_ALTPRTY ? "priorities" : "rates";
  int32_t owner = resid_resource(c, row, o, MSG_ALTERNATES_WITHOUT_RESID, MSG_ALTERNATES_BLANK_RESID, word);
  if (owner == 0) return;
  uint32_t flags = resource_fetch(c, owner, RECORD_READ)->flags;
  // Only limited resources listed in RESOURCEIN= can have alternates. A row about any other
  // resource is reported and dropped.
  if ((flags & RES_IN_RESOURCEIN) == 0 || resource_is_unlimited(flags)) {
    message_issue(kCatalogue, MSG_ALTERNATES_OF_UNLIMITED, {msg_int(o)});
    return;
  }
  AlternateEntry* entries = alternates_of(c, owner);
  for (int32_t k = 0; k < c->found_resource_count; ++k) {
    double v = row->values[k];
    if (is_missing(v)) continue;
    AlternateEntry& e = entries[k];
    if (code == ROW_ALTPRTY && is_missing(e.priority)) e.priority = v;
    // Each field keeps its first value. A rate counts only above the tolerance, while a priority
    // may be any value.
    if (code == ROW_ALTRATE && is_missing(e.rate) && v > c->tolerance) e.rate = v;
  }
}

void resource_read_auxiliary_row(ProjectContext* c, const ResourceRow* row, int32_t o) {
  int32_t owner = resid_resource(c, row, o, MSG_AUXILIARIES_WITHOUT_RESID, MSG_AUXILIARIES_BLANK_RESID, nullptr);
  if (owner == 0) return;
  double* factors = auxiliaries_of(c, owner);
  each_value(c, row, [c, o, owner, factors](int32_t k, double v) {
    // k is the resource index from each_value. A resource named as its own auxiliary is refused
    // and the rest of the row still applies.
    if (k == owner) {
      message_issue(kCatalogue, MSG_AUXILIARY_OF_ITSELF, {msg_int(o)});
      return;
    }
    // The first factor given for an auxiliary stays, and a repeat is ignored without a message.
    if (!is_missing(factors[k - 1])) return;
    // An auxiliary may not have auxiliaries of its own at the time of the row; auxiliaries_settle
    // catches the cases that arise later.
    if (resource_fetch(c, k, RECORD_READ)->auxiliary_count > 0) {
      message_issue(kCatalogue, MSG_AUXILIARY_HAS_AUXILIARIES, {msg_int(o)});
      return;
    }
    factors[k - 1] = v;
    // The owner is fetched again for modification after the factor is written, and its count grows
    // by one for each factor taken.
    resource_fetch(c, owner, RECORD_MODIFY)->auxiliary_count += 1;
  });
}

void resource_sort_alternates(ProjectContext* c) {
  if (c->res_alternates) {
    int32_t f = c->found_resource_count;
    // A snapshot of each found resource's flags, indexed by found position. It is updated after
    // each owner is settled, so later candidate tests see MULTALT as already decided.
    std::vector<uint32_t> flags(static_cast<size_t>(f));
    for (int32_t k = 0; k < f; ++k) {
      flags[static_cast<size_t>(k)] = resource_fetch(c, c->found_resources[k], RECORD_READ)->flags;
    }
    bool kept = false;
    for (int32_t i = 0; i < f; ++i) {
      int32_t self = c->found_resources[i];
      ResourceRecord* r = resource_fetch(c, self, RECORD_MODIFY);
      r->alternate_count = 0;
      if (r->alternates == nullptr) continue;
      int32_t usable = alternates_compact(c, r->alternates, i, flags);
      // alternate_count is set from keep before ordering, so only the kept front part is sorted.
      r->alternate_count = alternates_keep(c, r, self, usable);
      alternates_order(r->alternates, r->alternate_count, c->tolerance);
      flags[static_cast<size_t>(i)] = r->flags;
      if (r->alternate_count > 0) kept = true;
    }
    // When no resource keeps an alternate, alternates are switched off for the run, and
    // ALTBEFORESUP, which needs them, goes too.
    if (!kept) {
      message_issue(kCatalogue, MSG_NO_ALTERNATES_KEPT);
      c->res_alternates = 0;
      if (c->altbeforesup) {
        message_issue(kCatalogue, MSG_ALTBEFORESUP_WITHOUT_ALTERNATES);
        c->altbeforesup = 0;
      }
    }
  }
  if (!c->res_alternates) multalt_clear(c);
}

void resource_read_resourcein(ProjectContext* c) {
  // Value-initialised, then set fully by the binding step, which must precede every read.
  ResourceRow row{};
  resource_bind_resourcein_vars(c, &row);
  // The array must exist before the rows, because level and supplementary rows append points to
  // it.
  availability_array_create(c);
  // The settle steps below run in a fixed order. Each step reads the flags and counts that the
  // previous ones have just settled, e.g. resources_settle needs work_driven and
  // res_spanning_given, and no_constraint_settle needs constrained_resource_count.
  RowCounts counts = rows_read(c, &row);
  repeated_rows_note(counts);
  rules_settle(c, counts);
  supplementary_settle(c, counts);
  requirement_schedules_settle(c);
  resources_settle(c);
  no_constraint_settle(c);
  // MULTALT rows replace the MULTIPLEALTERNATES option, so only the per-resource flags decide.
  if (counts.of[ROW_MULTALT] > 0) c->multiplealternates = 0;
  // Runs whenever alternates may exist or MULTALT flags need settling, so resource_sort_alternates
  // can also clear MULTALT when alternates are off.
  if (counts.of[ROW_MINARATE] > 0 || counts.of[ROW_MULTALT] > 0 || c->resid_var_count > 0) resource_sort_alternates(c);
  auxiliaries_settle(c, counts);
  // The row values are returned to the work pool once reading and settling are done.
  host_pool_free(c->work_pool, row.values, 0, 0);
}

void resource_availability_dates_convert(ProjectContext* c, bool to_seconds) {
  for (int32_t i = 0; i <= windowed_array_count(c->avail_points); ++i) {
    AvailabilityPoint* p = avail_point_fetch(c, i, RECORD_MODIFY);
    double d = p->date;
    // Missing dates and the -DBL_MAX "from the start" dates of supplementary points are left as
    // they are.
    if (is_missing(d) || d == -DBL_MAX) continue;
    if (!to_seconds) {
      // Converts seconds to days by division. Toward seconds, only dates inside the date range are
      // multiplied, e.g. day 2 becomes 2 x 86400 = 172800, while larger values stay unchanged.
      p->date = d / QOR_SECONDS_PER_DAY;
    } else if (d > kFirstDate && d < kLastDate) {
      p->date = d * QOR_SECONDS_PER_DAY;
    }
  }
}

}  // namespace zep
