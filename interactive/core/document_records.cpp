// Implements the document's record blocks (see document_records.h).
#include "interactive/core/document_records.h"

#include <cstring>

#include "input/activity_record.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "interactive/core/project_document.h"

namespace zq {

// The held bytes are computed from the record size and the carried size; with no context the
// carried size is taken as 0.
int32_t document_held_bytes(const ProjectDocument* self) {
  int32_t carried = self->context != nullptr ? self->context->activity_layout.carried_size : 0;
  return zep::record_held_bytes(self->activity_record_size, carried);
}

bool document_holds(const ProjectDocument* self, int32_t block_offset) {
  // A block counts as held only when its offset lies before the held byte count, so a block
  // starting exactly at that count is not held.
  return block_offset < document_held_bytes(self);
}

ResourceDates document_resource_dates(const ProjectDocument* self, const zep::ActivityRecord* record) {
  if (!document_holds(self, zep::ACT_RESSCHED_BLOCK)) return {0.0, 0.0};
  return {record->ressched_block.rcs_start, record->ressched_block.rcs_finish};
}

// The copy is zeroed first, so the bytes past the held ones read as zero.
void document_record_load(const ProjectDocument* self, const zep::ActivityRecord* record, zep::ActivityRecord* copy) {
  *copy = zep::ActivityRecord{};
  std::memcpy(static_cast<void*>(copy), record, static_cast<size_t>(document_held_bytes(self)));
}

void document_record_store(const ProjectDocument* self, const zep::ActivityRecord& copy, zep::ActivityRecord* record) {
  // Only the held bytes are written, so the carried values that follow them in the record stay as
  // they are.
  std::memcpy(static_cast<void*>(record), &copy, static_cast<size_t>(document_held_bytes(self)));
}

}  // namespace zq
