// Implements the paged record store (see paged_record_store.h for its invariants).
//
// Uses only services reached through the service root: pools (family 1), utility files
// (family 4) and the per-page key indexes (family 6).
#include "frame/paged_record_store.h"

#include <cstring>
#include <limits>

#include "frame/spill_file.h"
#include "qor/host_calls.h"

namespace zep {
namespace {

constexpr int32_t kNumericKey = -7;       // an 8-byte number compared as a number
constexpr uint32_t kAllocFlags = 0x2000;  // may fail
constexpr int64_t kPoolSlack = 1024;      // bytes a created pool holds beyond one page

int64_t page_offset(const PagedRecordStore* store, int32_t page) {
  return static_cast<int64_t>(page) * store->page_bytes;  // 64-bit: files may pass 2 GiB
}

// Bytes of page `page` in the file: the last page holds only its used records.
int64_t page_length(const PagedRecordStore* store, int32_t page) {
  // The last page is measured by its used records. With 100 records of 32 bytes a page, and 7 in
  // the last page, the last page is 224 bytes and every other page is 3200.
  int32_t records = page == store->pages - 1 ? store->in_last_page : store->records_per_page;
  return static_cast<int64_t>(records) * store->record_size;
}

PageDescriptor* descriptor_of(const PagedRecordStore* store, int32_t page) {
  // This is a linear walk of the newest-first list. paged_store_fetch checks that the page is
  // below `pages` before passing the result on, and descriptors exist for pages 0 to pages-1.
  for (PageDescriptor* d = store->descriptors; d != nullptr; d = d->next) {
    if (d->page_number == page) return d;
  }
  return nullptr;
}

// The next page to search after `d`: older pages first, then round to the newest.
PageDescriptor* next_in_search(const PagedRecordStore* store, const PageDescriptor* d) {
  // Starting from the resident page, `pages` steps visit each page once. With pages 2, 1, 0 and
  // page 1 resident, the order is 1, 0, then round to 2.
  return d->next != nullptr ? d->next : store->descriptors;
}

int32_t make_resident(PagedRecordStore* store, const PageDescriptor* d) {
  if (store->resident == d) return 0;
  // The read writes a dirty resident page out before replacing it.
  return paged_store_read_page(store, d->page_number);
}

// Searches the key index of page `d`, which must be resident (invariant (2)).
int32_t search_page(PagedRecordStore* store, const PageDescriptor* d, const void* key_record,
                    uint8_t** found) {
  void* hit = nullptr;
  int32_t rc = host_index_find(d->index, key_record, store->key_length, store->key_offset, &hit);
  // Callers go on searching only on 1, so any other non-negative result ends the search and is
  // returned as it is.
  if (rc < 0) return STORE_OUT_OF_RANGE;
  *found = static_cast<uint8_t*>(hit);
  return rc;
}

int32_t index_record(PagedRecordStore* store, PageDescriptor* d, uint8_t* slot) {
  int32_t rc =
      host_index_insert(store->pool, &d->index, slot, store->key_length, store->key_offset);
  if (rc == 0) return 0;
  return rc == -1 ? STORE_NO_MEMORY : STORE_OUT_OF_RANGE;  // present: find said absent
}

void commit_slot(PagedRecordStore* store, uint8_t* slot, uint8_t** stored) {
  store->last_record = slot;
  // Once dirty, the page is written out before another page takes the buffer.
  store->dirty = 1;
  *stored = slot;
}

// Appends the record to the last page, which has room.
int32_t append_to_last_page(PagedRecordStore* store, const void* record, uint8_t** stored) {
  // The newest descriptor is the last page. It is made resident first because find may have left
  // another page in the buffer; the new slot follows the used records (7 records: slot 7).
  PageDescriptor* last = store->descriptors;
  int32_t rc = make_resident(store, last);
  if (rc != 0) return rc;
  uint8_t* slot =
      store->page_buffer + static_cast<int64_t>(store->in_last_page) * store->record_size;
  std::memcpy(slot, record, static_cast<size_t>(store->record_size));
  rc = index_record(store, last, slot);
  if (rc != 0) return rc;  // the slot lies past the used records: nothing changed
  store->in_last_page += 1;
  commit_slot(store, slot, stored);
  return 1;
}

// Starts a new page whose first record is `record`.
int32_t append_to_new_page(PagedRecordStore* store, const void* record, uint8_t** stored) {
  // The buffer is reused for the new page. The old one is written while pages and in_last_page
  // still describe it, so page_length measures it by its record count.
  if (store->resident != nullptr && store->dirty) {
    int32_t rc = paged_store_write_page(store);
    if (rc != 0) return rc;
  }
  auto* d = static_cast<PageDescriptor*>(
      host_pool_allocate(store->pool, sizeof(PageDescriptor), kAllocFlags));
  if (d == nullptr) return STORE_NO_MEMORY;
  *d = PageDescriptor{store->pages, nullptr, store->descriptors};
  uint8_t* slot = store->page_buffer;
  std::memcpy(slot, record, static_cast<size_t>(store->record_size));
  int32_t rc = index_record(store, d, slot);
  if (rc != 0) {
    host_pool_free(store->pool, d, sizeof(PageDescriptor), 0);
    store->resident = nullptr;  // its first slot was overwritten; the page is in the file
    return rc;
  }
  // The store's counts and list change only after indexing succeeded, so a failure leaves the
  // store with its earlier pages.
  store->descriptors = d;
  store->resident = d;
  store->pages += 1;
  store->in_last_page = 1;
  commit_slot(store, slot, stored);
  return 1;
}

bool valid_shape(int32_t records_per_page, int32_t record_size, int32_t key_length,
                 int32_t key_offset) {
  // The key must lie inside the record, and a numeric key counts 8 bytes. With record_size 16, key
  // -7 fits at offset 8 (16 <= 16) but not at 9.
  if (records_per_page <= 0 || record_size <= 0 || key_offset < 0) return false;
  if (key_length != kNumericKey && key_length <= 0) return false;
  int64_t key_bytes = key_length == kNumericKey ? 8 : key_length;
  return key_offset + key_bytes <= record_size;
}

}  // namespace

int32_t paged_store_init(PagedRecordStore* store, uint8_t** page_buffer, MemoryPool** pool,
                         int32_t records_per_page, int32_t record_size, int32_t key_length,
                         int32_t key_offset) {
  if (store == nullptr || !valid_shape(records_per_page, record_size, key_length, key_offset)) {
    return STORE_OUT_OF_RANGE;
  }
  int64_t page_bytes = static_cast<int64_t>(records_per_page) * record_size;
  // page_bytes is kept as int32, so a page larger than that is refused before the store is
  // touched.
  if (page_bytes > std::numeric_limits<int32_t>::max()) return STORE_NO_MEMORY;
  *store = PagedRecordStore{};
  // A pool or buffer passed in by the caller is used as it is. Only a pool created here is owned,
  // and it is destroyed on a later failure or at close.
  if (*pool == nullptr) {
    *pool = host_pool_create(page_bytes + kPoolSlack, 0, 2);
    if (*pool == nullptr) return STORE_NO_MEMORY;
    store->owns_pool = 1;
  }
  if (*page_buffer == nullptr) {
    *page_buffer = static_cast<uint8_t*>(host_pool_allocate(*pool, page_bytes, kAllocFlags));
    if (*page_buffer == nullptr) {
      if (store->owns_pool) {
        host_pool_destroy(*pool);
        *pool = nullptr;
      }
      *store = PagedRecordStore{};
      return STORE_NO_MEMORY;
    }
  }
  store->key_offset = key_offset;
  store->key_length = key_length;
  store->record_size = record_size;
  store->records_per_page = records_per_page;
  store->page_bytes = static_cast<int32_t>(page_bytes);
  store->pool = *pool;
  store->page_buffer = *page_buffer;
  return 0;
}

int32_t paged_store_find(PagedRecordStore* store, const void* key_record, uint8_t** found) {
  *found = nullptr;
  // A result of 1 with *found null means absent; an empty store has nothing to search.
  if (store->pages == 0) return 1;
  int32_t searched = 0;
  PageDescriptor* d = store->descriptors;
  // The resident page is searched first, so a hit there needs no read.
  if (store->resident != nullptr) {
    int32_t rc = search_page(store, store->resident, key_record, found);
    if (rc != 1) return rc;
    searched = 1;
    d = next_in_search(store, store->resident);
  }
  for (; searched < store->pages; ++searched, d = next_in_search(store, d)) {
    int32_t rc = make_resident(store, d);  // SPILL: every other page is read once
    if (rc != 0) return rc;
    rc = search_page(store, d, key_record, found);
    if (rc != 1) return rc;
  }
  return 1;
}

int32_t paged_store_insert_or_find(PagedRecordStore* store, const void* record, uint8_t** stored) {
  int32_t rc = paged_store_find(store, record, stored);
  // A hit or an error is passed back unchanged. A 1 from an append means the record was added and
  // *stored is its slot.
  if (rc != 1) return rc;
  if (store->pages > 0 && store->in_last_page < store->records_per_page) {
    return append_to_last_page(store, record, stored);
  }
  return append_to_new_page(store, record, stored);
}

int32_t paged_store_fetch(PagedRecordStore* store, int32_t number, int32_t base, uint8_t** record) {
  *record = nullptr;
  // Numbers count from `base`. With 100 records a page and base 1, number 250 is position 249:
  // page 2, slot 49. The pointer holds only until another page becomes resident.
  int64_t position = static_cast<int64_t>(number) - base;
  if (position < 0) return STORE_OUT_OF_RANGE;
  int64_t page = position / store->records_per_page;
  int64_t in_page = position % store->records_per_page;
  if (page >= store->pages) return STORE_OUT_OF_RANGE;
  if (page == store->pages - 1 && in_page >= store->in_last_page) return STORE_OUT_OF_RANGE;
  int32_t rc = make_resident(store, descriptor_of(store, static_cast<int32_t>(page)));
  if (rc != 0) return rc;
  *record = store->page_buffer + in_page * store->record_size;
  return 0;
}

int32_t paged_store_close(PagedRecordStore* store) {
  if (store->spill_file != nullptr) {
    // If close fails, FILE_ERROR is returned with the pool and the store's fields left as they
    // are.
    int32_t rc = host_util_close(store->spill_file, 0);
    store->spill_file = nullptr;  // the host's handle is gone either way
    if (rc != 0) return STORE_FILE_ERROR;
  }
  if (store->owns_pool && store->pool != nullptr) host_pool_destroy(store->pool);
  *store = PagedRecordStore{};
  return 0;
}

int32_t paged_store_write_page(PagedRecordStore* store) {
  // The spill file is opened on the first write. dirty is cleared only once the page is written at
  // its offset with its length (invariant (3)).
  if (store->resident == nullptr) return STORE_NO_MEMORY;
  if (store->spill_file == nullptr && spill_file_open(&store->spill_file) != 0)
    return STORE_FILE_ERROR;
  int32_t page = store->resident->page_number;
  if (host_util_write(store->spill_file, page_offset(store, page), store->page_buffer,
                      page_length(store, page)) != 0) {
    return STORE_FILE_ERROR;
  }
  store->dirty = 0;
  return 0;
}

int32_t paged_store_read_page(PagedRecordStore* store, int32_t page) {
  PageDescriptor* d = page >= 0 && page < store->pages ? descriptor_of(store, page) : nullptr;
  if (d == nullptr) return STORE_NO_MEMORY;
  if (store->resident != nullptr && store->dirty) {
    int32_t rc = paged_store_write_page(store);  // never lose the resident page's changes
    if (rc != 0) return rc;
  }
  if (host_util_read(store->spill_file, page_offset(store, page), store->page_buffer,
                     page_length(store, page)) != 0) {
    // After a failed read the buffer holds no known page, so resident is cleared and the next
    // access reads it again.
    store->resident = nullptr;
    return STORE_FILE_ERROR;
  }
  store->resident = d;
  store->dirty = 0;
  return 0;
}

}  // namespace zep
