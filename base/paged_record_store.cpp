// Implements the paged record store (see paged_record_store.h for its invariants).
//
// Uses only services reached through the service root: pools (family 1) and utility files
// (family 4).
#include "base/paged_record_store.h"

#include <cstring>
#include <limits>

#include "base/cache_prefetch.h"
#include "base/memory_prepare.h"
#include "base/spill_file.h"
#include "base/window_frames.h"
#include "qor/host_calls.h"

namespace zep {
namespace {

constexpr int32_t kNumericKey = -7;       // an 8-byte number compared as a number
constexpr uint32_t kAllocFlags = 0x2000;  // may fail
constexpr int32_t kFirstKeyTable = 64;    // slots of the first key table
constexpr int64_t kPoolSlack = 1024;      // bytes a created pool holds beyond one page

int64_t page_offset(const PagedRecordStore* store, int32_t page) {
  return static_cast<int64_t>(page) * store->page_bytes;  // 64-bit: files may pass 2 GiB
}

// Bytes of page `page` in the file: the last page holds only its used records.
int64_t page_length(const PagedRecordStore* store, int32_t page) {
  int32_t records = page == store->pages - 1 ? store->in_last_page : store->records_per_page;
  return static_cast<int64_t>(records) * store->record_size;
}

PageDescriptor* descriptor_of(const PagedRecordStore* store, int32_t page) {
  for (PageDescriptor* d = store->descriptors; d != nullptr; d = d->next) {
    if (d->page_number == page) return d;
  }
  return nullptr;
}

int32_t make_resident(PagedRecordStore* store, int32_t page) {
  if (store->resident != nullptr && store->resident->page_number == page) return 0;
  return paged_store_read_page(store, page);
}

// ---- the page slots ----

uint8_t* slot_buffer(const PagedRecordStore* store, int32_t slot) {
  return store->slot_buffers + static_cast<int64_t>(slot) * store->page_bytes;
}

// Keeps the current slot's dirtiness in its entry (invariant (6)).
void park_current(PagedRecordStore* store) { store->slots[store->current_slot].dirty = store->dirty; }

void activate(PagedRecordStore* store, int32_t slot) {
  PageSlot& entry = store->slots[slot];
  entry.last_use = ++store->use_clock;
  store->current_slot = slot;
  store->page_buffer = slot_buffer(store, slot);
  store->resident = entry.page;
  store->dirty = entry.dirty;
}

// Until every slot holds a page, the slots are taken in page order, so page p is mostly in slot
// p % slot_count: that slot is looked at first, the others only when it holds another page.
int32_t slot_holding(const PagedRecordStore* store, int32_t page) {
  int32_t hint = page % store->slot_count;
  if (store->slots[hint].page != nullptr && store->slots[hint].page->page_number == page) return hint;
  for (int32_t s = 0; s < store->slot_count; ++s) {
    if (store->slots[s].page != nullptr && store->slots[s].page->page_number == page) return s;
  }
  return -1;
}

// A free slot, else the least recently used one; the current slot only when it is the only one.
int32_t slot_to_replace(const PagedRecordStore* store) {
  int32_t chosen = -1;
  for (int32_t s = 0; s < store->slot_count; ++s) {
    const PageSlot& slot = store->slots[s];
    if (slot.page == nullptr) return s;
    if (s == store->current_slot && store->slot_count > 1) continue;
    if (chosen < 0 || slot.last_use < store->slots[chosen].last_use) chosen = s;
  }
  return chosen;
}

// SPILL: writes a parked slot back when dirty.
int32_t write_slot(PagedRecordStore* store, int32_t s) {
  PageSlot& slot = store->slots[s];
  if (slot.page == nullptr || slot.dirty == 0) return 0;
  if (store->spill_file == nullptr && spill_file_open(&store->spill_file) != 0) return STORE_FILE_ERROR;
  int32_t page = slot.page->page_number;
  if (spill_file_write(store->spill_file, page_offset(store, page), slot_buffer(store, s), page_length(store, page)) !=
      0) {
    return STORE_FILE_ERROR;
  }
  slot.dirty = 0;
  return 0;
}

// A slot for another page: the one to replace, written back first when dirty.
int32_t free_a_slot(PagedRecordStore* store, int32_t* freed) {
  park_current(store);
  int32_t s = slot_to_replace(store);
  int32_t rc = write_slot(store, s);
  if (rc != 0) return rc;
  if (s == store->current_slot) store->dirty = 0;
  store->slots[s] = PageSlot{};
  if (s == store->current_slot) store->resident = nullptr;
  *freed = s;
  return 0;
}

// ---- the key table ----

uint64_t mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  return h ^ (h >> 33);
}

// Hash of the key inside `record`. Numeric keys that compare equal hash equally: -0 as 0.
uint64_t key_hash(const PagedRecordStore* store, const void* record) {
  const auto* key = static_cast<const unsigned char*>(record) + store->key_offset;
  if (store->key_length == kNumericKey) {
    double value;
    std::memcpy(&value, key, sizeof value);
    if (value == 0) value = 0;
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return mix(bits);
  }
  uint64_t h = static_cast<uint64_t>(store->key_length);
  int32_t at = 0;
  for (; at + 8 <= store->key_length; at += 8) {
    uint64_t chunk;
    std::memcpy(&chunk, key + at, sizeof chunk);
    h = (h ^ chunk) * 0x9e3779b97f4a7c15ULL;
    h ^= h >> 29;
  }
  if (at < store->key_length) {
    uint64_t chunk = 0;
    std::memcpy(&chunk, key + at, static_cast<size_t>(store->key_length - at));
    h = (h ^ chunk) * 0x9e3779b97f4a7c15ULL;
  }
  return mix(h);
}

// The 32 bits of a key's hash that the key table keeps: they pick the first slot to probe and
// sort out most other keys without reading their records.
uint32_t key_tag(const PagedRecordStore* store, const void* record) {
  return static_cast<uint32_t>(key_hash(store, record) >> 32);
}

// Equal text keys, compared a word at a time (keys are mostly a word or two long).
bool same_text(const unsigned char* a, const unsigned char* b, int32_t length) {
  int32_t at = 0;
  for (; at + 8 <= length; at += 8) {
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, a + at, sizeof x);
    std::memcpy(&y, b + at, sizeof y);
    if (x != y) return false;
  }
  return at == length || std::memcmp(a + at, b + at, static_cast<size_t>(length - at)) == 0;
}

bool same_key(const PagedRecordStore* store, const void* a_record, const void* b_record) {
  const auto* a = static_cast<const unsigned char*>(a_record) + store->key_offset;
  const auto* b = static_cast<const unsigned char*>(b_record) + store->key_offset;
  if (store->key_length != kNumericKey) return same_text(a, b, store->key_length);
  double x;
  double y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  return x == y || std::memcmp(a, b, sizeof x) == 0;  // a NaN matches only its own bits
}

int64_t stored_records(const PagedRecordStore* store) {
  if (store->pages == 0) return 0;
  return static_cast<int64_t>(store->pages - 1) * store->records_per_page + store->in_last_page;
}

// Address of the record at `position`, reading its page in when another is resident.
int32_t record_at(PagedRecordStore* store, int64_t position, uint8_t** record) {
  int64_t page = position / store->records_per_page;
  int32_t rc = make_resident(store, static_cast<int32_t>(page));
  if (rc != 0) return rc;
  *record = store->page_buffer + (position % store->records_per_page) * store->record_size;
  return 0;
}

// Probes the key table for the key inside `key_record`, whose tag is `tag`: 0 with *found
// set, 1 absent, STORE_FILE_ERROR when a candidate's page cannot be read.
int32_t probe(PagedRecordStore* store, const void* key_record, uint32_t tag, uint8_t** found) {
  *found = nullptr;
  if (store->pages == 0) return 1;
  for (uint32_t i = tag;; ++i) {
    const KeySlot& slot = store->key_table[i & static_cast<uint32_t>(store->key_table_mask)];
    if (slot.position_1 == 0) return 1;
    if (slot.hash_tag != tag) continue;
    uint8_t* candidate = nullptr;
    int32_t rc = record_at(store, slot.position_1 - 1, &candidate);
    if (rc != 0) return rc;
    if (same_key(store, key_record, candidate)) {
      *found = candidate;
      return 0;
    }
  }
}

void place_slot(KeySlot* table, int32_t mask, KeySlot slot) {
  uint32_t i = slot.hash_tag;
  while (table[i & static_cast<uint32_t>(mask)].position_1 != 0) ++i;
  table[i & static_cast<uint32_t>(mask)] = slot;
}

// Replaces the key table with one of `capacity` slots (a power of two larger than the present
// one); the slots are taken over by their tags, without reading any record.
int32_t key_table_resize(PagedRecordStore* store, int64_t capacity) {
  if (capacity > std::numeric_limits<int32_t>::max()) return STORE_NO_MEMORY;
  auto* table = static_cast<KeySlot*>(host_pool_allocate(store->pool, capacity * int64_t{sizeof(KeySlot)},
                                                         kAllocFlags | QOR_ALLOC_ZERO | QOR_ALLOC_RANDOM_ACCESS));
  if (table == nullptr) return STORE_NO_MEMORY;
  if (store->key_table != nullptr) {
    int64_t former = int64_t{store->key_table_mask} + 1;
    for (int64_t i = 0; i < former; ++i) {
      if (store->key_table[i].position_1 != 0) {
        place_slot(table, static_cast<int32_t>(capacity - 1), store->key_table[i]);
      }
    }
    host_pool_free(store->pool, store->key_table, former * int64_t{sizeof(KeySlot)}, 0);
  }
  store->key_table = table;
  store->key_table_mask = static_cast<int32_t>(capacity - 1);
  return 0;
}

int64_t key_table_capacity(const PagedRecordStore* store) {
  return store->key_table == nullptr ? 0 : int64_t{store->key_table_mask} + 1;
}

// Makes room in the key table for one more record (invariant (2)), doubling it when full.
int32_t reserve_key_slot(PagedRecordStore* store) {
  int64_t capacity = key_table_capacity(store);
  if (2 * (stored_records(store) + 1) <= capacity) return 0;
  return key_table_resize(store, capacity == 0 ? kFirstKeyTable : 2 * capacity);
}

// Completes an append: the record in `slot`, already counted, enters the key table with the
// tag of its key.
void commit_slot(PagedRecordStore* store, uint8_t* slot, uint32_t tag, uint8_t** stored) {
  auto position = static_cast<int32_t>(stored_records(store) - 1);
  place_slot(store->key_table, store->key_table_mask, KeySlot{tag, position + 1});
  store->last_record = slot;
  store->dirty = 1;
  *stored = slot;
}

// Appends the record to the last page, which has room.
int32_t append_to_last_page(PagedRecordStore* store, const void* record, uint32_t tag, uint8_t** stored) {
  int32_t rc = make_resident(store, store->pages - 1);
  if (rc != 0) return rc;
  int64_t offset = static_cast<int64_t>(store->in_last_page) * store->record_size;
  store->prepared_to = static_cast<int32_t>(
      prepare_ahead(store->page_buffer, store->page_bytes, offset, offset + store->record_size, store->prepared_to));
  uint8_t* slot = store->page_buffer + offset;
  std::memcpy(slot, record, static_cast<size_t>(store->record_size));
  store->in_last_page += 1;
  commit_slot(store, slot, tag, stored);
  return 1;
}

// Starts a new page whose first record is `record`.
int32_t append_to_new_page(PagedRecordStore* store, const void* record, uint32_t tag, uint8_t** stored) {
  auto* d = static_cast<PageDescriptor*>(host_pool_allocate(store->pool, sizeof(PageDescriptor), kAllocFlags));
  if (d == nullptr) return STORE_NO_MEMORY;
  int32_t s = 0;
  int32_t rc = free_a_slot(store, &s);
  if (rc != 0) {
    host_pool_free(store->pool, d, sizeof(PageDescriptor), 0);
    return rc;
  }
  *d = PageDescriptor{store->pages, store->descriptors};
  store->slots[s] = PageSlot{d, 0, 1};
  activate(store, s);
  uint8_t* slot = store->page_buffer;
  store->prepared_to = static_cast<int32_t>(prepare_ahead(slot, store->page_bytes, 0, store->record_size, 0));
  std::memcpy(slot, record, static_cast<size_t>(store->record_size));
  store->descriptors = d;
  store->pages += 1;
  store->in_last_page = 1;
  commit_slot(store, slot, tag, stored);
  return 1;
}

bool valid_shape(int32_t records_per_page, int32_t record_size, int32_t key_length, int32_t key_offset) {
  if (records_per_page <= 0 || record_size <= 0 || key_offset < 0) return false;
  if (key_length != kNumericKey && key_length <= 0) return false;
  int64_t key_bytes = key_length == kNumericKey ? 8 : key_length;
  return key_offset + key_bytes <= record_size;
}

}  // namespace

int32_t paged_store_init(PagedRecordStore* store, uint8_t** page_buffer, MemoryPool** pool, int32_t records_per_page,
                         int32_t record_size, int32_t key_length, int32_t key_offset) {
  if (store == nullptr || !valid_shape(records_per_page, record_size, key_length, key_offset)) {
    return STORE_OUT_OF_RANGE;
  }
  int64_t page_bytes = static_cast<int64_t>(records_per_page) * record_size;
  if (page_bytes > std::numeric_limits<int32_t>::max()) return STORE_NO_MEMORY;
  *store = PagedRecordStore{};
  if (*pool == nullptr) {
    *pool = host_pool_create(page_bytes + kPoolSlack, 0, 2);
    if (*pool == nullptr) return STORE_NO_MEMORY;
    store->owns_pool = 1;
  }
  bool buffer_given = *page_buffer != nullptr;
  if (!buffer_given) *page_buffer = static_cast<uint8_t*>(host_pool_allocate(*pool, page_bytes, kAllocFlags));
  int32_t slot_count = window_frame_count(records_per_page, record_size);
  auto* slots = *page_buffer == nullptr
                    ? nullptr
                    : static_cast<PageSlot*>(host_pool_allocate(*pool, slot_count * int64_t{sizeof(PageSlot)},
                                                                kAllocFlags | QOR_ALLOC_ZERO));
  if (slots == nullptr) {
    if (store->owns_pool) {
      host_pool_destroy(*pool);
      *pool = nullptr;
    } else if (!buffer_given && *page_buffer != nullptr) {
      host_pool_free(*pool, *page_buffer, page_bytes, 0);
    }
    if (!buffer_given) *page_buffer = nullptr;
    *store = PagedRecordStore{};
    return STORE_NO_MEMORY;
  }
  store->key_offset = key_offset;
  store->key_length = key_length;
  store->record_size = record_size;
  store->slots = slots;
  store->slot_count = slot_count;
  store->records_per_page = records_per_page / store->slot_count;
  store->page_bytes = store->records_per_page * record_size;
  store->pool = *pool;
  store->slot_buffers = *page_buffer;
  activate(store, 0);
  return 0;
}

int32_t paged_store_find(PagedRecordStore* store, const void* key_record, uint8_t** found) {
  *found = nullptr;
  if (store->keys_released != 0) return STORE_OUT_OF_RANGE;
  return probe(store, key_record, key_tag(store, key_record), found);
}

void paged_store_prefetch(const PagedRecordStore* store, const void* key_record) {
  if (store->key_table == nullptr) return;
  uint32_t tag = key_tag(store, key_record);
  prefetch_line(&store->key_table[tag & static_cast<uint32_t>(store->key_table_mask)]);
}

int32_t paged_store_insert_or_find(PagedRecordStore* store, const void* record, uint8_t** stored) {
  *stored = nullptr;
  if (store->keys_released != 0) return STORE_OUT_OF_RANGE;
  uint32_t tag = key_tag(store, record);
  int32_t rc = probe(store, record, tag, stored);
  if (rc != 1) return rc;
  rc = reserve_key_slot(store);
  if (rc != 0) return rc;
  if (store->pages > 0 && store->in_last_page < store->records_per_page) {
    return append_to_last_page(store, record, tag, stored);
  }
  return append_to_new_page(store, record, tag, stored);
}

int32_t paged_store_reserve(PagedRecordStore* store, int64_t records) {
  if (store->keys_released != 0) return STORE_OUT_OF_RANGE;
  if (records <= 0 || records > std::numeric_limits<int32_t>::max() / 2) return STORE_OUT_OF_RANGE;
  int64_t capacity = kFirstKeyTable;
  while (capacity < 2 * records) capacity *= 2;
  if (capacity <= key_table_capacity(store)) return 0;
  return key_table_resize(store, capacity);
}

int32_t paged_store_fetch(PagedRecordStore* store, int32_t number, int32_t base, uint8_t** record) {
  *record = nullptr;
  int64_t position = static_cast<int64_t>(number) - base;
  // an empty or closed store holds no record (and a closed one has no page shape to divide by)
  if (position < 0 || store->pages == 0) return STORE_OUT_OF_RANGE;
  int64_t page = position / store->records_per_page;
  int64_t in_page = position % store->records_per_page;
  if (page >= store->pages) return STORE_OUT_OF_RANGE;
  if (page == store->pages - 1 && in_page >= store->in_last_page) return STORE_OUT_OF_RANGE;
  int32_t rc = make_resident(store, static_cast<int32_t>(page));
  if (rc != 0) return rc;
  *record = store->page_buffer + in_page * store->record_size;
  return 0;
}

void paged_store_release_keys(PagedRecordStore* store) {
  if (store->key_table != nullptr && store->pool != nullptr) host_pool_free(store->pool, store->key_table, 0, 0);
  store->key_table = nullptr;
  store->key_table_mask = 0;
  store->keys_released = 1;
}

int32_t paged_store_close(PagedRecordStore* store) {
  if (store->spill_file != nullptr) {
    int32_t rc = host_util_close(store->spill_file, 0);
    store->spill_file = nullptr;  // the host's handle is gone either way
    if (rc != 0) return STORE_FILE_ERROR;
  }
  if (store->owns_pool && store->pool != nullptr) {
    host_pool_destroy(store->pool);
  } else if (store->pool != nullptr) {  // a shared pool outlives the store
    if (store->key_table != nullptr) host_pool_free(store->pool, store->key_table, 0, 0);
    if (store->slots != nullptr) host_pool_free(store->pool, store->slots, 0, 0);
  }
  *store = PagedRecordStore{};
  return 0;
}

int32_t paged_store_read_page(PagedRecordStore* store, int32_t page) {
  if (page < 0 || page >= store->pages) return STORE_NO_MEMORY;
  int32_t s = slot_holding(store, page);
  if (s >= 0) {
    park_current(store);
    activate(store, s);
    return 0;
  }
  PageDescriptor* d = descriptor_of(store, page);
  if (d == nullptr) return STORE_NO_MEMORY;
  int32_t rc = free_a_slot(store, &s);  // never lose the changes of the page it held
  if (rc != 0) return rc;
  if (spill_file_read(store->spill_file, page_offset(store, page), slot_buffer(store, s), page_length(store, page)) !=
      0) {
    return STORE_FILE_ERROR;
  }
  store->slots[s] = PageSlot{d, 0, 0};
  activate(store, s);
  return 0;
}

}  // namespace zep
