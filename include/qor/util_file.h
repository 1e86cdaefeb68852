/* The descriptor with which a module asks the host for a utility (spill) file.
 *
 * A 240-byte record read by offset. The work containers fill it as: bytes 0-7 eight blanks,
 * bytes 32-33 a 16-bit 0, bytes 34-65 thirty-two blanks, bytes 66-73 "UTILITY ", bytes 80-83
 * the word 0x84000008, bytes 84-87 the word 1; every other byte 0. The host reads `kind` to
 * know the file is private to the step and deleted when closed. A module that keeps a copy it can
 * do without (it can read the data again) asks with the cache kind: such a file is private as
 * well, and the host logs no failure to make or write it, since the module then goes on without
 * it; a failure to read it back is logged as for any utility file.
 */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QOR_UTIL_KIND_PRIVATE 0x84000008u
#define QOR_UTIL_KIND_CACHE 0x84000009u

typedef struct QorUtilDescriptor {
  char library[8]; /* blanks */
  uint8_t reserved1[24];
  int16_t name_length; /* 0 */
  char member[32];     /* blanks */
  char role[8];        /* "UTILITY " */
  uint8_t reserved2[6];
  uint32_t kind;    /* QOR_UTIL_KIND_PRIVATE or QOR_UTIL_KIND_CACHE */
  uint32_t version; /* 1 */
  uint8_t reserved3[152];
} QorUtilDescriptor;

#ifdef __cplusplus
}

static_assert(offsetof(QorUtilDescriptor, name_length) == 32);
static_assert(offsetof(QorUtilDescriptor, member) == 34);
static_assert(offsetof(QorUtilDescriptor, role) == 66);
static_assert(offsetof(QorUtilDescriptor, kind) == 80);
static_assert(offsetof(QorUtilDescriptor, version) == 84);
static_assert(sizeof(QorUtilDescriptor) == 240);
#endif
