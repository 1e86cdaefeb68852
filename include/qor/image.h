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

/* The words of a procedure descriptor that the layout fixes. The loader reads only a
 * descriptor's module name and entry (check_image in host/runtime/module_loader.cpp) and nothing
 * else reads these words: they have no meaning beyond being present with these values, so they
 * are named by their order in the descriptor. */
enum {
  QOR_DESCRIPTOR_FIXED_A = 0,
  QOR_DESCRIPTOR_FIXED_B = 0xFFFF,
  QOR_DESCRIPTOR_FIXED_C = 1024,
  QOR_DESCRIPTOR_FIXED_D = 1024,
  QOR_DESCRIPTOR_FIXED_E = 3,
  QOR_DESCRIPTOR_FIXED_F = 9683,
  QOR_DESCRIPTOR_FIXED_G = 15,
  QOR_DESCRIPTOR_FIXED_H = 3
};

typedef struct ProcedureDescriptor {
  uint16_t fixed_a;              /* QOR_DESCRIPTOR_FIXED_A */
  uint16_t fixed_b;              /* QOR_DESCRIPTOR_FIXED_B */
  uint32_t fixed_c;              /* QOR_DESCRIPTOR_FIXED_C */
  uint32_t fixed_d;              /* QOR_DESCRIPTOR_FIXED_D */
  char module_name[8];           /* "qorzep  " or "qorzq   ": the loader checks it */
  uint32_t reserved;             /* 0 */
  QorProcedureEntry entry;       /* the procedure entry: the step runner calls it */
  uint32_t fixed_e;              /* QOR_DESCRIPTOR_FIXED_E */
  uint32_t fixed_f;              /* QOR_DESCRIPTOR_FIXED_F */
  uint32_t module_word;          /* a per-module word, the module's own choice */
  uint32_t fixed_g;              /* QOR_DESCRIPTOR_FIXED_G */
  QorProcedureHook hook_first;   /* returns 1 */
  QorProcedureHook default_hook; /* null: the host uses its own default */
  QorProcedureHook hook_last;    /* returns 1 */
  uint64_t fixed_h;              /* QOR_DESCRIPTOR_FIXED_H */
} ProcedureDescriptor;

typedef struct VersionRecord {
  const char* texts[16]; /* build and version texts, see zep/module_entry.cpp */
  uint64_t time_stamp;   /* build time, seconds since 1970 */
  uint64_t zero[9];      /* the last nine words are zero */
} VersionRecord;

typedef struct ImageInformation {
  char tag[24];                                      /* QOR_IMAGE_TAG, NUL-padded */
  uint32_t magic;                                    /* QOR_IMAGE_MAGIC */
  uint32_t word_8;                                   /* 8 */
  char host_release[6];                              /* filled by the build */
  char release_stamp[20];                            /* filled by the build */
  char build_date[30];                               /* filled by the build */
  const ProcedureDescriptor* const* descriptor_list; /* points at `descriptors` */
  const char* maker_notice;                          /* filled by the build */
  char level[8];                                     /* "001" */
  const ProcedureDescriptor* descriptors[2];         /* the module's descriptor, then null */
  VersionRecord version;                             /* copied out by zkvercn1 */
} ImageInformation;

typedef ImageInformation* (*QorModuleMain)(ServiceRoot* root, ImageHandle image);
typedef int32_t (*QorVersionCopy)(void* buffer);

#ifdef __cplusplus
} /* extern "C" */

static_assert(offsetof(ProcedureDescriptor, fixed_b) == 2);
static_assert(offsetof(ProcedureDescriptor, fixed_c) == 4);
static_assert(offsetof(ProcedureDescriptor, fixed_d) == 8);
static_assert(offsetof(ProcedureDescriptor, module_name) == 12);
static_assert(offsetof(ProcedureDescriptor, reserved) == 20);
static_assert(offsetof(ProcedureDescriptor, entry) == 24);
static_assert(offsetof(ProcedureDescriptor, fixed_e) == 32);
static_assert(offsetof(ProcedureDescriptor, fixed_f) == 36);
static_assert(offsetof(ProcedureDescriptor, module_word) == 40);
static_assert(offsetof(ProcedureDescriptor, fixed_g) == 44);
static_assert(offsetof(ProcedureDescriptor, hook_first) == 48);
static_assert(offsetof(ProcedureDescriptor, default_hook) == 56);
static_assert(offsetof(ProcedureDescriptor, hook_last) == 64);
static_assert(offsetof(ProcedureDescriptor, fixed_h) == 72);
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
