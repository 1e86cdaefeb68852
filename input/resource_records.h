// The records of the resource side of a run: one `ResourceRecord` per resource variable of the
// RESOURCE statement, the steps of their availability profiles (`AvailabilityPoint`) and the
// candidate alternates of a resource (`AlternateEntry`); and the creation of the resource table.
//
// Invariants:
//  (1) resource i (1..ProjectContext.resource_count) is element i of ProjectContext.resources,
//      in the order of the RESOURCE statement's variable list; element 0 is reserved;
//  (2) a resource's primary list (RESLEVEL rows) holds points of strictly increasing dates and
//      starts at primary_head; its supplementary list holds at most one point; -1 ends a list;
//  (3) the alternates array has ProjectContext.found_resource_count entries and the auxiliary
//      array ProjectContext.resource_count factors; both come from the work pool and live until
//      the exit path destroys that pool;
//  (4) the records live in windowed arrays: an element address is valid only until the next
//      access to the same array.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/windowed_array.h"
#include "input/record_access.h"

namespace zep {

struct CalendarDefinition;
struct ProjectContext;

// ---- ResourceRecord.flags (RES_*) ----
inline constexpr uint32_t RES_TYPE_UNSET = 0x1;               // no RESTYPE value yet
inline constexpr uint32_t RES_REPLENISHABLE = 0x2;            // RESTYPE 1
inline constexpr uint32_t RES_CONSUMABLE = 0x4;               // RESTYPE 2
inline constexpr uint32_t RES_REPLENISHABLE_UNLIMITED = 0x8;  // RESTYPE 3
inline constexpr uint32_t RES_CONSUMABLE_UNLIMITED = 0x10;    // RESTYPE 4
inline constexpr uint32_t RES_IN_RESOURCEIN = 0x20;           // has a variable in RESOURCEIN=
inline constexpr uint32_t RES_DUR_FIXED = 0x40;               // RESRCDUR 0 (the default)
inline constexpr uint32_t RES_DUR_DRIVEN = 0x80;              // RESRCDUR 1: work / amount
inline constexpr uint32_t RES_DUR_SPANNING = 0x100;           // RESRCDUR 2: held over the span
inline constexpr uint32_t RES_MULTALT = 0x200;                // alternates may be combined
inline constexpr uint32_t RES_USAGE_OPEN = 0x400;             // a RESUSAGE value may be taken
inline constexpr uint32_t RES_USE_AT_START = 0x800;           // RESUSAGE 1
inline constexpr uint32_t RES_USE_AT_FINISH = 0x1000;         // RESUSAGE 2

inline constexpr uint32_t RES_TYPE_MASK = 0x1F;        // the unset bit and the four types
inline constexpr uint32_t RES_CONSTRAINED_MASK = 0x6;  // limited by its availability profile
inline constexpr uint32_t RES_UNLIMITED_MASK = 0x18;   // never limited
inline constexpr uint32_t RES_DUR_MASK = 0x1C0;        // the duration kinds
inline constexpr uint32_t RES_USE_AT_MASK = 0x1800;    // used at start or at finish

inline bool resource_is_constrained(uint32_t flags) { return (flags & RES_CONSTRAINED_MASK) != 0; }
inline bool resource_is_unlimited(uint32_t flags) { return (flags & RES_UNLIMITED_MASK) != 0; }
inline bool resource_is_consumable(uint32_t flags) {
  return (flags & (RES_CONSUMABLE | RES_CONSUMABLE_UNLIMITED)) != 0;
}

// One step of an availability profile: `level` holds from `date` on.
struct AvailabilityPoint {
  double level;
  double date;   // -DBL_MAX = from the beginning
  int32_t next;  // next point of the list (or of the free list); -1 = end
};

// A candidate alternate of a resource: it replaces an amount a by a x rate.
struct AlternateEntry {
  double priority;   // ALTPRTY value; missing until given
  double rate;       // ALTRATE factor; missing until given
  int32_t resource;  // index of the alternate resource
};

struct ResourceRecord {
  // ---- names ----
  int16_t name_length;        // length of the variable name
  char name[32];              // the variable name, blank-padded
  int16_t out_name_length;    // length of the output name; 0 until set
  char out_name[32];          // name inside generated usage variable names
  int16_t match_name_length;  // length of the matching name
  char match_name[32];        // the name left-justified; RESID values are matched to it
  // ---- attributes from RESOURCEIN= ----
  double priority;      // RESPRTY value; DBL_MAX = none
  double min_alt_rate;  // MINARATE value; missing = none
  // ---- availability lists (AvailabilityPoint indices, -1 = none) ----
  int32_t supp_head;           // the supplementary-level list
  int32_t primary_cursor;      // input: last primary point; scheduling: point in force
  int32_t supp_cursor;         // supplementary point in force
  int32_t primary_head;        // the primary (RESLEVEL) list
  int32_t primary_head_saved;  // copy of the primary head taken when the list starts
  // ---- relations and calendar ----
  AlternateEntry* alternates;    // one entry per found resource, or null
  CalendarDefinition* calendar;  // the resource's own calendar, or null
  int32_t calendar_index;        // its index in the calendar list; -1 = none
  int32_t alternate_count;       // usable alternates after sorting
  double* auxiliaries;           // resource_count factors (missing = not an auxiliary), or null
  int32_t auxiliary_count;       // auxiliary resources of this one
  uint32_t flags;                // RES_*
  int32_t resin_column;          // its variable number in RESOURCEIN=; 0 = absent
};

inline constexpr int32_t RESOURCE_RECORD_SIZE = 192;
inline constexpr int32_t AVAILABILITY_POINT_SIZE = 24;
static_assert(sizeof(ResourceRecord) == RESOURCE_RECORD_SIZE);
static_assert(sizeof(AvailabilityPoint) == AVAILABILITY_POINT_SIZE);
static_assert(offsetof(ResourceRecord, priority) == 104);
static_assert(offsetof(ResourceRecord, flags) == 180);

inline ResourceRecord* resource_at(WindowedArray* resources, int32_t index, int32_t mode) {
  return static_cast<ResourceRecord*>(windowed_array_get(resources, index, mode));
}

inline AvailabilityPoint* avail_point_at(WindowedArray* points, int32_t index, int32_t mode) {
  return static_cast<AvailabilityPoint*>(windowed_array_get(points, index, mode));
}

// The factor of auxiliary resource `j` (1-based) in a record's auxiliary array.
inline double& auxiliary_factor(const ResourceRecord& record, int32_t j) { return record.auxiliaries[j - 1]; }

// Creates the resource table: one record per resource variable with its names and initial
// values, the list of the resources found in RESOURCEIN= (ProjectContext.found_resources),
// RESOURCEIN= opened, and, with RESID variables or RESOURCEOUT=, the output names within the
// name limit (ProjectContext.var_name_limit). Notes 128 or 129 when some resources are missing
// from RESOURCEIN=. Ends the run through zep_exit: 1008 when no resource is in RESOURCEIN=
// (message 127) or two output names are equal (message 149); 1016 when memory is short; 1020
// when a data set cannot be asked or opened; 9999 when a record cannot be reached.
// REQUIRES: the statements are bound, ProjectContext.resource_count > 0 and the work storage
// exists.
void resource_table_create(ProjectContext* context);

// The index of the resource named by the `length` bytes of `name` (compared case-insensitively
// with each name, then, left-justified, with each matching name), or 0 when none has it. Ends
// the run with 9999 when a record cannot be reached.
int32_t resource_find_by_name(ProjectContext* context, const char* name, int32_t length);

// The record of resource `index` for reading or changing (mode RECORD_READ or RECORD_MODIFY);
// ends the run with 9999 when it cannot be reached.
ResourceRecord* resource_fetch(ProjectContext* context, int32_t index, int32_t mode);

// The availability point `index`, likewise.
AvailabilityPoint* avail_point_fetch(ProjectContext* context, int32_t index, int32_t mode);

}  // namespace zep
