// The paged record store: fixed-size records carrying a key, numbered in insertion order and
// kept in pages of a fixed number of records. One page is resident in the page buffer, the
// others in the store's utility (spill) file; each page has its own key index kept by the host.
//
// Invariants:
//  (1) records are only appended, never moved or removed: a record's number is stable;
//  (2) a page's key index holds addresses inside the page buffer, so it is searched only while
//      its page is resident;
//  (3) page p lies in the spill file at byte offset p * page_bytes; the last page holds
//      in_last_page records;
//  (4) dirty means the page buffer holds changes not yet written to the spill file.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

#include "qor/abi.h"

typedef struct QorKeyIndex QorKeyIndex;  // a host key index (opaque)

namespace zep {

// Results of the store's operations.
inline constexpr int32_t STORE_NO_MEMORY = -1;
inline constexpr int32_t STORE_FILE_ERROR = -2;
inline constexpr int32_t STORE_OUT_OF_RANGE = -3;

// One page of a store.
struct PageDescriptor {
  int32_t page_number;   // 0-based
  QorKeyIndex* index;    // root of the page's host key index; null while the page is empty
  PageDescriptor* next;  // next (older) page
};

struct PagedRecordStore {
  int32_t key_offset;           // offset of the key inside a record
  int32_t key_length;           // key bytes; -7 for an 8-byte numeric key
  int32_t pages;                // pages created (0 for an empty store)
  int32_t record_size;          // bytes per record
  int32_t records_per_page;     // records in a full page
  int32_t in_last_page;         // records in the last page
  int32_t page_bytes;           // record_size * records_per_page
  QorUtilFile* spill_file;      // null until the first page is written out
  MemoryPool* pool;             // pool of the page buffer and the page descriptors
  uint8_t* page_buffer;         // the one resident page
  uint8_t* last_record;         // slot of the last record of the last page in the buffer
  PageDescriptor* descriptors;  // all pages, newest first
  PageDescriptor* resident;     // the page now in the buffer
  uint8_t dirty;                // see invariant (4)
  uint8_t owns_pool;            // the store created its pool and destroys it at close
};

}  // namespace zep
