// The paged record store: fixed-size records carrying a key, numbered in insertion order and
// kept in pages of a fixed number of records. The page buffer holds one or more page slots,
// the other pages lie in the store's utility (spill) file. A key table in memory (open
// addressing, linear probing) maps the hash of every stored key to the record's position, so a
// lookup reads only the pages of records whose hash matches, never the others.
//
// A page buffer of at least two smallest frames of the windowed array is divided the same way:
// into slots of a smaller page each (records_per_page is the slot's), the least recently used
// slot giving way on a miss. Reading names of earlier pages while appending to the last one
// then reloads nothing, where a single page would be written back and read again at every turn.
//
// Invariants:
//  (1) records are only appended, never moved or removed: a record's number is stable;
//  (2) the key table holds one slot for every stored record, with the record's position
//      (0-based, plus 1; 0 marks an empty slot) and the high 32 bits of its key's hash; its
//      capacity is a power of two at least twice the number of records, so a probe ends at
//      an empty slot; once the keys are released (keys_released) there is no table, and no
//      key is looked up or added, until the store is set up again;
//  (3) page p lies in the spill file at byte offset p * page_bytes; the last page holds
//      in_last_page records;
//  (4) dirty means the page buffer holds changes not yet written to the spill file;
//  (5) resident is the page of the current slot (page_buffer); it is null only when that slot
//      holds no page (after a failed read); the data of that page is then in the spill file;
//  (6) no two slots hold the same page; the current slot's dirtiness is in dirty, the others'
//      in their entries.
//
// Results: 0 done or found; 1 appended (insert) or absent (find); STORE_NO_MEMORY,
// STORE_FILE_ERROR, STORE_OUT_OF_RANGE. Callers log an out-of-memory error (1016), "Utility file
// problem" (1020) or end with 9999 for the three failures. After a failed write the page stays
// dirty and resident.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

#include "qor/abi.h"

namespace zep {

// Results of the store's operations.
inline constexpr int32_t STORE_NO_MEMORY = -1;
inline constexpr int32_t STORE_FILE_ERROR = -2;
inline constexpr int32_t STORE_OUT_OF_RANGE = -3;

// One page of a store.
struct PageDescriptor {
  int32_t page_number;   // 0-based
  PageDescriptor* next;  // next (older) page
};

// One slot of the page buffer.
struct PageSlot {
  PageDescriptor* page;  // the page it holds; null when free
  uint32_t last_use;     // when the slot last became the current one
  uint8_t dirty;         // changes not yet written back (the current slot's: the store's dirty)
};

// One slot of the key table (see invariant (2)).
struct KeySlot {
  uint32_t hash_tag;   // high half of the key's hash
  int32_t position_1;  // record position + 1; 0 for an empty slot
};

struct PagedRecordStore {
  int32_t key_offset;           // offset of the key inside a record
  int32_t key_length;           // key bytes; -7 for an 8-byte numeric key
  int32_t pages;                // pages created (0 for an empty store)
  int32_t record_size;          // bytes per record
  int32_t records_per_page;     // records in a full page (a slot's)
  int32_t in_last_page;         // records in the last page
  int32_t page_bytes;           // record_size * records_per_page
  int32_t prepared_to;          // bytes of the last page whose pages appends asked for
                                // (base/memory_prepare.h); 0 when a page is started
  QorUtilFile* spill_file;      // null until the first page is written out
  MemoryPool* pool;             // pool of the page buffer and the page descriptors
  uint8_t* page_buffer;         // the current slot's page
  uint8_t* last_record;         // slot of the last record of the last page in the buffer
  PageDescriptor* descriptors;  // all pages, newest first
  PageDescriptor* resident;     // the page in the current slot
  uint8_t* slot_buffers;        // the whole page buffer: slot s at s * page_bytes
  PageSlot* slots;              // slot_count slots, from the pool
  int32_t slot_count;           // slots the page buffer divides into
  int32_t current_slot;         // the slot of page_buffer
  uint32_t use_clock;           // counts slot switches, for the least recently used slot
  KeySlot* key_table;           // null until the first insert
  int32_t key_table_mask;       // capacity - 1
  uint8_t dirty;                // see invariant (4)
  uint8_t owns_pool;            // the store created its pool and destroys it at close
  uint8_t keys_released;        // the key table was given back (paged_store_release_keys)
};

// Sets up an empty store whose page buffer holds records_per_page records of record_size bytes
// (one page, or several slots of smaller pages as the file comment says), keyed by
// key_length bytes at key_offset (-7: an 8-byte number compared as a number). When *pool is
// null a pool is created (and given back in *pool) that the store owns and destroys at close;
// when *page_buffer is null the page buffer is allocated from the pool (and given back).
// REQUIRES: a page buffer passed in belongs to this store alone (a store's resident page
// lives in it).
// Returns 0; STORE_OUT_OF_RANGE for a null store or sizes or a key outside the record;
// STORE_NO_MEMORY when the pool or the page buffer cannot be had (nothing is kept then).
int32_t paged_store_init(PagedRecordStore* store, uint8_t** page_buffer, MemoryPool** pool, int32_t records_per_page,
                         int32_t record_size, int32_t key_length, int32_t key_offset);

// Inserts a copy of `record` unless a record with its key exists. Returns 0 with *stored =
// the existing record, or 1 with *stored = the new copy in the page buffer (the caller writes
// the record's number into it); STORE_NO_MEMORY or STORE_FILE_ERROR with *stored null and the
// store unchanged.
int32_t paged_store_insert_or_find(PagedRecordStore* store, const void* record, uint8_t** stored);

// Finds the record whose key equals the key inside `key_record`: 0 with *found set, 1 absent,
// STORE_FILE_ERROR. *found is null unless 0 is returned. Only the pages of records whose key
// hash matches are read; the page read last stays resident.
int32_t paged_store_find(PagedRecordStore* store, const void* key_record, uint8_t** found);

// Sizes the key table for `records` records at once, so that a store whose final size is
// known ahead takes no growth steps (each one allocates a table twice as large and places every
// slot again). A table already that large is kept; later inserts still grow it as needed.
// Returns 0; STORE_OUT_OF_RANGE for a count below 1 or beyond what a table can index;
// STORE_NO_MEMORY when the table cannot be had (the store is unchanged then).
int32_t paged_store_reserve(PagedRecordStore* store, int64_t records);

// Starts loading the key-table slot where a lookup of the key inside `key_record` begins, so
// that a caller about to look up several keys can overlap their first cache misses. Changes
// nothing.
void paged_store_prefetch(const PagedRecordStore* store, const void* key_record);

// Address of record `number` where `base` is the number of the first record: 0 with *record
// set; STORE_OUT_OF_RANGE when number is below base or past the last record (always for an
// empty or closed store); STORE_FILE_ERROR. *record is null unless 0 is returned.
int32_t paged_store_fetch(PagedRecordStore* store, int32_t number, int32_t base, uint8_t** record);

// Gives the key table back to the pool once no key will be looked up again: the records stay
// and are fetched by number as before, but paged_store_find, paged_store_insert_or_find and
// paged_store_reserve return STORE_OUT_OF_RANGE from then on (*found and *stored null), since
// without the table a lookup would miss every record and an insert would repeat a key.
void paged_store_release_keys(PagedRecordStore* store);

// Closes the spill file and destroys the pool when the store owns it; the store is empty
// afterwards. Returns 0, or STORE_FILE_ERROR when the spill file failed to close (the pool
// then stays).
int32_t paged_store_close(PagedRecordStore* store);

// Makes page `page` resident: its slot becomes the current one, reading it into the least
// recently used slot (written back first when dirty) unless a slot holds it. Returns 0;
// STORE_NO_MEMORY for a page number not below pages; STORE_FILE_ERROR (the slot read into then
// holds no page; no page is resident when that was the current slot).
int32_t paged_store_read_page(PagedRecordStore* store, int32_t page);

}  // namespace zep
