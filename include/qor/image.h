/* The records through which the host finds a module's procedure: the image information block
 * that `mcn_main` returns, the procedure descriptor it lists, and the version record that
 * `zkvercn1` copies out.
 *
 * The host reads these by offset, so every field has a fixed width and an asserted offset.
 * Invariants:
 *  (1) `tag` holds "QOR_Image_Information=" NUL-padded, `magic` is QOR_IMAGE_MAGIC, `word_8` is 8.
 *  (2) `descriptor_list` points at `descriptors`, which holds one descriptor and a null pointer.
 *  (3) A descriptor's `module_name` is the 8-character, blank-padded module name.
 */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "qor/abi.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QOR_IMAGE_TAG "QOR_Image_Information="
#define QOR_IMAGE_MAGIC 0xB0BDEBEDu

typedef void (*QorProcedureEntry)(void);
typedef int32_t (*QorProcedureHook)(void);

typedef struct ProcedureDescriptor {
  uint16_t zero;                   /* 0 */
  uint16_t all_ones;               /* 0xFFFF */
  uint32_t size_a;                 /* 1024 */
  uint32_t size_b;                 /* 1024 */
  char module_name[8];             /* "qorzep  " or "qorzq   " */
  uint32_t reserved;               /* 0 */
  QorProcedureEntry entry;         /* the procedure entry */
  uint32_t word_3;                 /* 3 */
  uint32_t word_9683;              /* 9683 */
  uint32_t module_word;            /* a per-module word */
  uint32_t word_15;                /* 15 */
  QorProcedureHook hook_first;     /* returns 1 */
  QorProcedureHook default_hook;   /* null: the host uses its own default */
  QorProcedureHook hook_last;      /* returns 1 */
  uint64_t word_3_last;            /* 3 */
} ProcedureDescriptor;

typedef struct VersionRecord {
  const char* texts[16]; /* build and version texts, see zep/module_entry.cpp */
  uint64_t time_stamp;   /* build time, seconds since 1970 */
  uint64_t zero[9];      /* the last nine words are zero */
} VersionRecord;

typedef struct ImageInformation {
  char tag[24];                                        /* QOR_IMAGE_TAG, NUL-padded */
  uint32_t magic;                                      /* QOR_IMAGE_MAGIC */
  uint32_t word_8;                                     /* 8 */
  char host_release[6];                                /* filled by the build */
  char release_stamp[20];                              /* filled by the build */
  char build_date[30];                                 /* filled by the build */
  const ProcedureDescriptor* const* descriptor_list;   /* points at `descriptors` */
  const char* maker_notice;                            /* filled by the build */
  char level[8];                                       /* "001" */
  const ProcedureDescriptor* descriptors[2];           /* the module's descriptor, then null */
  VersionRecord version;                               /* copied out by zkvercn1 */
} ImageInformation;

typedef ImageInformation* (*QorModuleMain)(ServiceRoot* root, ImageHandle image);
typedef int32_t (*QorVersionCopy)(void* buffer);

#ifdef __cplusplus
}  /* extern "C" */

static_assert(offsetof(ProcedureDescriptor, all_ones) == 2);
static_assert(offsetof(ProcedureDescriptor, size_a) == 4);
static_assert(offsetof(ProcedureDescriptor, size_b) == 8);
static_assert(offsetof(ProcedureDescriptor, module_name) == 12);
static_assert(offsetof(ProcedureDescriptor, reserved) == 20);
static_assert(offsetof(ProcedureDescriptor, entry) == 24);
static_assert(offsetof(ProcedureDescriptor, word_3) == 32);
static_assert(offsetof(ProcedureDescriptor, word_9683) == 36);
static_assert(offsetof(ProcedureDescriptor, module_word) == 40);
static_assert(offsetof(ProcedureDescriptor, word_15) == 44);
static_assert(offsetof(ProcedureDescriptor, hook_first) == 48);
static_assert(offsetof(ProcedureDescriptor, default_hook) == 56);
static_assert(offsetof(ProcedureDescriptor, hook_last) == 64);
static_assert(offsetof(ProcedureDescriptor, word_3_last) == 72);
static_assert(sizeof(ProcedureDescriptor) == 80);

static_assert(sizeof(VersionRecord) == 208);

static_assert(offsetof(ImageInformation, magic) == 24);
static_assert(offsetof(ImageInformation, word_8) == 28);
static_assert(offsetof(ImageInformation, host_release) == 32);
static_assert(offsetof(ImageInformation, release_stamp) == 38);
static_assert(offsetof(ImageInformation, build_date) == 58);
static_assert(offsetof(ImageInformation, descriptor_list) == 88);
static_assert(offsetof(ImageInformation, maker_notice) == 96);
static_assert(offsetof(ImageInformation, level) == 104);
static_assert(offsetof(ImageInformation, descriptors) == 112);
static_assert(offsetof(ImageInformation, version) == 128);
static_assert(sizeof(ImageInformation) == 336);
#endif
