// The blocks of the document's activity records: which optional blocks the records hold, and
// copies of a record in and out that take only the bytes it holds.
//
// Invariants:
//  (1) a record holds the base block and the optional blocks up to the last one the project's
//      features use, at least up to the baseline block's end (input/activity_record.h,
//      invariant (2); zep/work_storage.cpp); its carried values follow those bytes;
//  (2) a block the records do not hold is never read or written through a record: a copy
//      made here reads it as zero, as a record that holds it for a feature not in use does.
//
// Module thread only.
#pragma once

#include <cstdint>

namespace zep {
struct ActivityRecord;
}  // namespace zep

namespace zq {

struct ProjectDocument;

// The bytes of zep::ActivityRecord that the document's records hold: the record size less the
// carried values.
int32_t document_held_bytes(const ProjectDocument* self);

// Whether the document's records hold the optional block at `block_offset` (zep::ACT_*_BLOCK).
bool document_holds(const ProjectDocument* self, int32_t block_offset);

// The resource-constrained start and finish of `record`: zero where the records do not hold the
// resource schedule block (a project without resources), as a record that held it would read.
struct ResourceDates {
  double start;
  double finish;
};
ResourceDates document_resource_dates(const ProjectDocument* self, const zep::ActivityRecord* record);

// `record` copied into *copy, the blocks it does not hold zero.
void document_record_load(const ProjectDocument* self, const zep::ActivityRecord* record, zep::ActivityRecord* copy);

// The bytes the records hold of `copy` written into `record`.
void document_record_store(const ProjectDocument* self, const zep::ActivityRecord& copy, zep::ActivityRecord* record);

}  // namespace zq
