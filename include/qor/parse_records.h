/* The records of a statement parse that the host writes and a procedure module reads: the
 * parser session, the chain of statement nodes with their option records, text lists, and the
 * token and request records handed to the module's literal callback.
 *
 * All are read by offset on both sides; every offset is asserted.
 * Invariants:
 *  (1) The session's `parse_result` is the PROC statement's node; each node's `next` is the
 *      following statement's node, null after the last.
 *  (2) An option record holds slot_count + 2 slots, slot k at byte 24 * k (slots are numbered
 *      from 1; slot 0 and the slot after the last declared one are always empty), so that a
 *      module reading one slot beyond its declared count reads an empty slot.
 *  (3) Option bit n of a node is the bit 0x80 >> (n % 8) of byte n / 8 of `bits`.
 *  (4) Everything the parse result points to belongs to the step and is freed when it ends.
 */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "qor/abi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One option slot (24 bytes). Which fields hold the value depends on the option's form. */
typedef struct OptionSlot {
  uint8_t present; /* nonzero when the option was given */
  uint8_t reserved1;
  uint16_t column; /* where a single value was written in the program: its 1-based column */
  uint32_t line;   /* and line (0: not known, as for a list, a data set or an older host) */
  union {
    double number;        /* a number (dates as days, times and datetimes as seconds) */
    char name[8];         /* an 8-character name, blank-padded */
    QorDataSet* data_set; /* a data set named by the option */
    struct {
      int32_t count; /* number of variables, or the length of a text */
      int32_t reserved2;
    } n;
  } value;
  const void* list; /* variable numbers (int32_t, 1-based), a text, or a text list */
} OptionSlot;

/* A statement node (88 bytes). */
typedef struct StatementNode {
  struct StatementNode* next; /* the next statement's node, or null */
  char keyword[32];           /* the statement's first keyword as written, upper-cased, blank-padded */
  uint8_t bits[40];           /* option bits, most significant bit first (invariant 3) */
  OptionSlot* options;        /* the option record: slot k is options[k] */
} StatementNode;

/* A block of a text list: names kept as texts (such as the CALID variable name). Texts follow
 * the header, each a 1-byte length and its characters. */
typedef struct TextListBlock {
  uint8_t reserved0[8];
  struct TextListBlock* next; /* the next block, or null */
  uint8_t reserved16[4];
  int32_t last_index; /* 0-based index of the last text in this block */
  uint8_t texts[];    /* the texts, from byte 24 */
} TextListBlock;

/* The token just read, as the literal callback sees it. */
typedef struct QorParseToken {
  uint16_t token_class; /* GRAMMAR_TOKEN_* of the literal */
  uint16_t reserved[3];
  double value; /* the literal's value */
} QorParseToken;

/* The action that asked for the callback. */
typedef struct QorParseRequest {
  uint16_t parameter; /* the action's parameter (the literal's id) */
  uint16_t reserved[3];
} QorParseRequest;

typedef int32_t (*QorLiteralCallback)(void* unused, const QorParseToken* token, const QorParseRequest* request);

/* The parser session (328 bytes), allocated zero-filled by the procedure at its start and hung
 * on the step's parse record. */
typedef struct ParserSession {
  StatementNode* parse_result; /* 0: the PROC node, set by the host */
  uint8_t reserved8[16];
  int32_t error_count; /* 24: number of parse errors, set by the host */
  uint8_t reserved28[116];
  QorLiteralCallback literal_callback; /* 144: set by the module before the parse */
  uint8_t reserved152[8];
  void* context; /* 160: the module's run context, set before the parse */
  uint8_t reserved168[72];
  void* handle_a;   /* 240: host_parse_handle_a result */
  void* handle_b;   /* 248: host_parse_handle_b result */
  void* bound_task; /* 256: filled by host_parse_bind_task */
  void* handle_c;   /* 264: host_parse_handle_c result */
  uint8_t reserved272[40];
  uint8_t trace_syntax;    /* 312: SYN trace switch */
  uint8_t trace_semantics; /* 313: SEM trace switch */
  uint8_t reserved314[14];
} ParserSession;

#ifdef __cplusplus
}

static_assert(sizeof(OptionSlot) == 24);
static_assert(offsetof(OptionSlot, column) == 2);
static_assert(offsetof(OptionSlot, line) == 4);
static_assert(offsetof(OptionSlot, value) == 8);
static_assert(offsetof(OptionSlot, list) == 16);
static_assert(offsetof(StatementNode, keyword) == 8);
static_assert(offsetof(StatementNode, bits) == 40);
static_assert(offsetof(StatementNode, options) == 80);
static_assert(sizeof(StatementNode) == 88);
static_assert(offsetof(TextListBlock, next) == 8);
static_assert(offsetof(TextListBlock, last_index) == 20);
static_assert(offsetof(TextListBlock, texts) == 24);
static_assert(offsetof(ParserSession, error_count) == 24);
static_assert(offsetof(ParserSession, literal_callback) == 144);
static_assert(offsetof(ParserSession, context) == 160);
static_assert(offsetof(ParserSession, handle_a) == 240);
static_assert(offsetof(ParserSession, handle_b) == 248);
static_assert(offsetof(ParserSession, bound_task) == 256);
static_assert(offsetof(ParserSession, handle_c) == 264);
static_assert(offsetof(ParserSession, trace_syntax) == 312);
static_assert(offsetof(ParserSession, trace_semantics) == 313);
static_assert(sizeof(ParserSession) == 328);
#endif
