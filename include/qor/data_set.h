/* The records and codes of the data-set services (family 7 of services.def).
 *
 * Conventions:
 *  (1) Data sets, transfer lists and indexes are host objects; modules only pass their
 *      addresses back. A data set named in a statement lives until the end of its step.
 *  (2) Variables are numbered from 1 in their data set's order; 0 means "none".
 *  (3) A numeric value is a double of 8 bytes; a character value is `length` bytes,
 *      blank-padded, never NUL-ended. Every character field a module hands over has a declared
 *      capacity: the host never copies past it and pads it with blanks.
 *  (4) An observation buffer holds every variable of its data set in order, each at the sum of
 *      the lengths before it (attribute QOR_DS_ATTR_OBSERVATION_LENGTH gives its length).
 *  (5) Services give 0 for success and a negative value for failure, unless their comment in
 *      services.def says otherwise; a failure is logged by the host, naming the data set.
 */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct QorTransfer QorTransfer;         /* a transfer list (input) or an output definition */
typedef struct QorDataSetIndex QorDataSetIndex; /* an index of a data set open for update */

/* Attribute codes of host_ds_attribute and host_ds_set_attribute. */
enum {
  QOR_DS_ATTR_OBSERVATIONS = 3,       /* int64: observations, -1 when unknown (FIRSTOBS=, OBS=) */
  QOR_DS_ATTR_OBSERVATION_LENGTH = 8, /* int64: bytes of one observation buffer, convention (4) */
  QOR_DS_ATTR_TYPE = 21,              /* char[8]: data-set type, blank-padded */
  QOR_DS_ATTR_LABEL = 22,             /* char[256]: data-set label, blank-padded */
  QOR_DS_ATTR_USABLE = 23,            /* int64: 1 has observations, 0 has none, -1 unreadable */
  QOR_DS_ATTR_LONGEST_NAME = 65,      /* int64: longest variable name (32 for an output) */
  QOR_DS_ATTR_VARIABLES = 95          /* int64: number of variables */
};

/* Read statuses: host_ds_read and host_ds_read_status. */
enum {
  QOR_DS_READ_OK = 0,            /* an observation was read */
  QOR_DS_END_OF_DATA = 1,        /* no observation is left */
  QOR_DS_NO_ROW_WITH_KEY = 2049, /* no (more) selected row has the key */
  QOR_DS_READ_ERROR = -1         /* the data could not be read (logged with file, row, column) */
};

/* host_ds_read_status flag: end the step with 1020 on a read error instead of returning it. */
#define QOR_DS_END_STEP_ON_ERROR 1

/* host_ds_set_mode: the bit that asks for update access by key (other bits are ignored). */
#define QOR_DS_MODE_UPDATE 0x00000008u

/* host_ds_index_find: the data set has no index of that name. */
#define HOST_STATUS_NO_INDEX 1

/* Variable types. */
enum { QOR_VAR_NUMERIC = 1, QOR_VAR_CHARACTER = 2 };

/* A format or informat: an empty name with width 0 means none. */
typedef struct QorFormatRef {
  char name[32];       /* upper case, blank-padded; "" for w.d, "$" for $w. */
  int32_t name_length; /* bytes of name used */
  int32_t width;       /* 0 when not given */
  int32_t decimals;    /* 0 when not given */
  int32_t reserved;
} QorFormatRef;

/* The attributes of one variable (host_var_attributes, host_out_add_variable). */
typedef struct QorVariableAttributes {
  int32_t type;          /* QOR_VAR_NUMERIC or QOR_VAR_CHARACTER */
  int32_t length;        /* bytes: 8 numeric, 1..32767 character */
  int32_t name_length;   /* bytes of name used (1..32) */
  int32_t label_length;  /* bytes of label used (0..256) */
  char name[32];         /* blank-padded */
  char label[256];       /* blank-padded */
  QorFormatRef format;   /* display format */
  QorFormatRef informat; /* reading format */
} QorVariableAttributes;

/* An index over a data set open for update (host_ds_index_create). */
typedef struct QorIndexDescription {
  char name[32];        /* the index's name, blank-padded */
  int32_t key_variable; /* 1-based number of the character key variable */
  int32_t key_length;   /* bytes of the key compared (at most the variable's length) */
} QorIndexDescription;

#ifdef __cplusplus
}

static_assert(sizeof(QorFormatRef) == 48);
static_assert(offsetof(QorVariableAttributes, name) == 16);
static_assert(offsetof(QorVariableAttributes, label) == 48);
static_assert(offsetof(QorVariableAttributes, format) == 304);
static_assert(offsetof(QorVariableAttributes, informat) == 352);
static_assert(sizeof(QorVariableAttributes) == 400);
static_assert(offsetof(QorIndexDescription, key_variable) == 32);
static_assert(sizeof(QorIndexDescription) == 40);
#endif
