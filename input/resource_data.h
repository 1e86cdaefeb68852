// The resource data set RESOURCEIN=: reads it once, row by row, into the resource records, their
// availability profiles, alternates and auxiliary resources; then settles each resource's type
// and duration kind, decides whether a resource-constrained schedule is computed at all, and
// compacts and sorts the alternates.
//
// A row is of one observation type (the OBSTYPE value; every row is an availability row
// without an OBSTYPE variable):
//   RESLEVEL/LEVEL  availability from PERIOD on      SUPLEVEL/SUPPLEV  supplementary level
//   PRTY/RESPRTY    priority                         TYPE/RESTYPE      1..4 type
//   ALTPRTY         alternate priorities (RESID)     ALTRATE           alternate rates (RESID)
//   CALENDAR        calendar id                      RESRCDUR          0..2 duration kind
//   MULTALT         alternates may be combined       MINARATE          least alternate rate
//   AUXRES          auxiliary factors (RESID)        RESUSAGE          1 at start, 2 at finish
// Its columns are the resource variables found in RESOURCEIN=; a missing value gives nothing
// for that resource. An attribute keeps the first value given for it.
//
// Invariants:
//  (1) PERIOD never decreases from row to row (a decrease ends the run with 1008, message
//      133); for each resource and date the first availability row wins;
//  (2) a primary list gains a point only where the level changes;
//  (3) afterwards every resource has exactly one type and one duration kind, and
//      ProjectContext.resource_scheduling is set exactly when some resource is constrained;
//  (4) afterwards the first alternate_count entries of an alternates array are the usable
//      alternates, by ascending priority and, for equal priorities, ascending rate.
//
// Uses only services reached through the service root. Called once per run, on the module
// thread, after the resource table exists (the driver's resources stage).
#pragma once

#include <cstdint>

#include "qor/abi.h"

namespace zep {

struct ProjectContext;

// Observation types of RESOURCEIN= rows.
enum ResourceRowCode : int32_t {
  ROW_RESLEVEL = 1,
  ROW_SUPLEVEL = 2,
  ROW_RESPRTY = 3,
  ROW_RESTYPE = 4,
  ROW_ALTPRTY = 5,
  ROW_ALTRATE = 6,
  ROW_CALENDAR = 7,
  ROW_RESRCDUR = 8,
  ROW_MULTALT = 9,
  ROW_MINARATE = 10,
  ROW_AUXRES = 11,
  ROW_RESUSAGE = 12,
};

// The values of the current row, bound through the transfer list of RESOURCEIN=, and the
// reader's memory of the rows before it.
struct ResourceRow {
  QorTransfer* transfer;   // the transfer list of RESOURCEIN=
  char obstype[8];         // OBSTYPE value; blanks without an OBSTYPE variable
  double period;           // PERIOD value; missing without a PERIOD variable
  char resid[32];          // RESID value; blanks without a RESID variable
  double* values;          // one per found resource, in ProjectContext.found_resources order
  double previous_period;  // PERIOD of the last availability row; -DBL_MAX before the first
};

// Reads RESOURCEIN= and settles the resources (see the file comment). Ends the run through
// zep_exit: 1008 for an unknown observation type (message 131), a missing PERIOD (132, or 109
// without a PERIOD variable) or a decreasing one (133); 1016 when memory is short; 1020 when
// RESOURCEIN= cannot be read to its end; 9999 when a record cannot be reached.
// REQUIRES: resource_table_create has run and RESOURCEIN= is given.
void resource_read_resourcein(ProjectContext* context);

// Binds OBSTYPE, PERIOD, RESID and the found resource columns to `row`, whose value array it
// allocates from the work pool, and starts the row as blank and missing. Ends the run with
// 1020 when a binding fails and 1016 when memory is short.
void resource_bind_resourcein_vars(ProjectContext* context, ResourceRow* row);

// Applies availability row `observation` (invariants (1) and (2)); a consumable resource whose
// level steps down gets message 234, and the step is kept.
void resource_read_level_row(ProjectContext* context, ResourceRow* row, int32_t observation);

// Applies an ALTPRTY (ROW_ALTPRTY) or ALTRATE (ROW_ALTRATE) row to the alternates of the
// resource its RESID value names. A row without a usable RESID value is ignored with message
// 208, 209, 210 or 211.
void resource_read_alternates_row(ProjectContext* context, const ResourceRow* row, int32_t observation, int32_t code);

// Applies an AUXRES row to the auxiliary factors of the resource its RESID value names. A row
// without a usable RESID value is ignored with message 254, 255 or 211; a factor naming the
// resource itself (258) or a resource that has auxiliaries of its own (256) is ignored.
void resource_read_auxiliary_row(ProjectContext* context, const ResourceRow* row, int32_t observation);

// Compacts and sorts the alternates of every found resource (invariant (4)) and settles the
// MULTALT flags and least rates; turns alternates off (message 212) when no resource keeps one.
void resource_sort_alternates(ProjectContext* context);

// Brings the availability dates into the run's time unit once it is final: dates (days) into
// seconds when `to_seconds`, else datetimes (seconds) into days. Only real dates change, not
// the "from the beginning" date of a supplementary level.
void resource_availability_dates_convert(ProjectContext* context, bool to_seconds);

}  // namespace zep
