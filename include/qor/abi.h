/* The host ABI: the service root that the host hands to a module's `mcn_main`, and the small
 * records that travel with service calls.
 *
 * Both the host (`qor`) and the procedure modules include this header; nothing else is shared.
 * Every record here is plain data with fixed-width fields, so that a module built apart from the
 * host still reads it correctly.
 *
 * Invariants:
 *  (1) `families[f]` is the entry table of family f (null when the host has no such family);
 *      entry e of it is the service numbered (f, e) in services.def.
 *  (2) `usage[f]` is set to 1 by a module before every call into family f.
 *  (3) `abi_version` changes whenever a record here changes shape; families only grow at the end.
 */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QOR_ABI_VERSION 1u
#define QOR_FAMILY_LIMIT 256 /* family numbers are 0..255; graphics is family 222 */

typedef void (*QorServiceFn)(void);

typedef struct QorServiceFamily {
  uint32_t entry_count; /* number of entries in `entries` */
  uint32_t reserved;
  const QorServiceFn* entries; /* entry table, indexed by entry number */
} QorServiceFamily;

/* Opaque host objects: modules only pass their addresses back to the host. */
typedef struct MemoryPool MemoryPool;
typedef struct QorTaskHandle QorTaskHandle;
typedef struct QorMacroTable QorMacroTable;
typedef struct QorCallbackHandle QorCallbackHandle;
typedef struct QorUtilFile QorUtilFile;
typedef struct QorDataSet QorDataSet;
typedef struct QorKeyIndex QorKeyIndex;
typedef void* ImageHandle;

/* The parse record of a step: the parser session of the running procedure hangs here. */
typedef struct QorParseRecord {
  void* session; /* the procedure's parser session, set by the procedure at its start */
} QorParseRecord;

/* The step record: what the host knows of the running procedure step. */
typedef struct QorStepRecord {
  QorParseRecord* parse_record; /* never null while a step runs */
  const void* host_step;        /* host-private: the statements of the step */
} QorStepRecord;

/* A task record. `designates` names the task that owns this one; the value 1 means "this task
 * itself". The owning task's `handle` is what macro scopes, callbacks and the parser take. */
typedef struct QorTask {
  struct QorTask* designates; /* owning task, or (QorTask*)1 for itself */
  QorTaskHandle* handle;      /* the host's handle of this task */
  QorStepRecord* step_record; /* the running step's record; null outside a step */
  char name[8];               /* procedure name, blank-padded */
} QorTask;

/* National-language settings that change how texts compare and upper-case. */
typedef struct QorNationalLanguage {
  uint8_t multibyte; /* 1: compare and upper-case through the host's multibyte services */
  uint8_t reserved[7];
} QorNationalLanguage;

typedef struct ServiceRoot {
  uint32_t abi_version;                /* QOR_ABI_VERSION of the host */
  uint32_t family_count;               /* number of elements in `families` and `usage` */
  const QorServiceFamily* families;    /* indexed by family number, see invariant (1) */
  uint8_t* usage;                      /* one usage byte per family, see invariant (2) */
  QorTask* current_task;               /* the task of the running step */
  MemoryPool* main_pool;               /* pool for records of a run */
  const uint8_t* upcase_table;         /* 256 bytes: byte -> upper-case byte */
  const QorNationalLanguage* language; /* national-language record */
  MemoryPool* procedure_pool;          /* the pool handed to host_memory_available */
  QorTask* owning_task;                /* overrides the current task's owner when set */
} ServiceRoot;

/* One argument of a numbered message. Messages carry typed arguments so that the host never
 * reads an argument as a type that the caller did not pass. */
enum {
  QOR_ARG_INT = 1,    /* `integer` */
  QOR_ARG_DOUBLE = 2, /* `number` */
  QOR_ARG_TEXT = 3,   /* `text`, NUL-ended */
  QOR_ARG_TEXT_N = 4, /* `text` of `length` bytes */
  QOR_ARG_PLACE = 5   /* where in the program: line `integer`, column `length` (line 0: unknown);
                         not one of the text's %n values: the message starts with the place */
};

typedef struct QorMessageArg {
  int32_t kind;   /* QOR_ARG_* */
  int32_t length; /* byte count for QOR_ARG_TEXT_N */
  int64_t integer;
  double number;
  const char* text;
} QorMessageArg;

/* Memory allocation flags. ZERO asks for zero-filled memory; MAY_FAIL allows a null result
 * that the caller handles (it then reports the failure and ends with 1016); RANDOM_ACCESS says
 * that the block will be reached at random, all over it (a hash table), so that the host may back
 * a large one with huge pages. */
enum {
  QOR_ALLOC_ZERO = 0x1000,
  QOR_ALLOC_CONTEXT = 0x3006, /* zero-filled record of a run */
  QOR_ALLOC_MAY_FAIL = 0x2000,
  QOR_ALLOC_RANDOM_ACCESS = 0x4000
};

#ifdef __cplusplus
}
#endif

#include "qor/data_set.h"       /* the records of the data-set services */
#include "qor/sort_request.h"   /* the request record of the external sort */
#include "qor/window_events.h"  /* the event codes of the window system */
#include "qor/window_records.h" /* the records of the window-system services */
