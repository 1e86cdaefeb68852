/* The request record of the host's external sort (host_sort_run).
 *
 * The caller fills the input fields and the host fills the output fields; both sides read the
 * record by offset, so every offset is fixed. The records to sort lie one after another in a
 * utility file: `record_count` records of `record_length` bytes from byte `source_offset` of
 * `source`. They are ordered by the caller's comparison routine when `compare` holds a
 * registered callback handle, otherwise by the key (`key_offset`, `key_length`, `key_type`,
 * `key_descending`). The sort is stable: records that compare equal keep their order.
 */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct QorUtilFile QorUtilFile;
typedef struct QorCallbackHandle QorCallbackHandle;

/* The routine behind a `compare` handle: negative, 0 or positive as `a` comes before, with or
 * after `b`. */
typedef int32_t (*QorSortCompare)(const void* a, const void* b);

/* key_type */
#define QOR_SORT_KEY_NUMERIC 1   /* a double (key_length 8); missing values after every number */
#define QOR_SORT_KEY_CHARACTER 2 /* key_length bytes compared as unsigned bytes */

/* flags */
#define QOR_SORT_NEW_FILE 1 /* the sorted records go to a new utility file, not back to `source` */

/* Results of host_sort_run. */
#define QOR_SORT_OK 0
#define QOR_SORT_NO_MEMORY (-1)
#define QOR_SORT_UTILITY_FILE (-2)
#define QOR_SORT_BAD_REQUEST (-3)

typedef struct QorSortRequest {
  QorUtilFile* source;        /* in: the file that holds the records */
  int64_t source_offset;      /* in: byte offset of the first record */
  int64_t record_count;       /* in: records to sort (0 and 1 are sorted already) */
  int32_t record_length;      /* in: bytes per record, at least 1 */
  int32_t flags;              /* in: 0 or QOR_SORT_NEW_FILE */
  int32_t key_offset;         /* in: byte offset of the key within a record */
  int32_t key_length;         /* in: bytes of the key */
  int32_t key_type;           /* in: QOR_SORT_KEY_NUMERIC or QOR_SORT_KEY_CHARACTER */
  int32_t key_descending;     /* in: 0 ascending, 1 descending (missing values stay last) */
  QorCallbackHandle* compare; /* in: a handle of host_callback_register for a QorSortCompare, or null */
  int64_t memory;             /* in: bytes the sort may hold records in; 0 or less: what the host has */
  QorUtilFile* result;        /* out: the file that holds the sorted records (null on failure) */
  int64_t result_offset;      /* out: byte offset of the first sorted record there */
  int64_t runs;               /* out: sorted runs written to scratch files; 0 when sorted in memory */
} QorSortRequest;

#ifdef __cplusplus
}

static_assert(offsetof(QorSortRequest, source) == 0);
static_assert(offsetof(QorSortRequest, source_offset) == 8);
static_assert(offsetof(QorSortRequest, record_count) == 16);
static_assert(offsetof(QorSortRequest, record_length) == 24);
static_assert(offsetof(QorSortRequest, flags) == 28);
static_assert(offsetof(QorSortRequest, key_offset) == 32);
static_assert(offsetof(QorSortRequest, key_length) == 36);
static_assert(offsetof(QorSortRequest, key_type) == 40);
static_assert(offsetof(QorSortRequest, key_descending) == 44);
static_assert(offsetof(QorSortRequest, compare) == 48);
static_assert(offsetof(QorSortRequest, memory) == 56);
static_assert(offsetof(QorSortRequest, result) == 64);
static_assert(offsetof(QorSortRequest, result_offset) == 72);
static_assert(offsetof(QorSortRequest, runs) == 80);
static_assert(sizeof(QorSortRequest) == 88);
#endif
