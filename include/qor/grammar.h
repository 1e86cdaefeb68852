/* The statement-grammar records that the host and the procedure modules exchange.
 *
 * A procedure module does not parse its statements. It hands the host a GrammarDescriptor, a
 * 328-byte record pointing to the 15 constant tables of its StatementGrammar, and the host's
 * table-driven LL(1) parser reads the step's statements with it, runs the semantic actions that
 * the tables name and builds the chain of statement nodes. The tables are generated at build
 * time by tools/grammargen from grammar/zep.grammar (batch) and grammar/zq.grammar
 * (interactive); the grammar files are the only place where the statement languages are
 * described.
 *
 * Conventions (plain C, fixed-width fields, 64-bit pointers):
 * (1) Terminals are numbered from 1: token classes 1..19, punctuation 20..25, keywords from 26 in
 *     ascending unsigned-byte order of their texts, then the end marker "$$$", which is the last
 *     terminal (number terminal_count). Nonterminal n (0-based) is symbol first_nonterminal + n;
 *     nonterminal 0 is the start symbol. A parse starts with the start symbol on the stack and
 *     ends when the stack is empty, the end marker having been matched as the last token.
 * (2) Rules are numbered from 0 and actions from 1, in table order.
 * (3) Tables indexed by a 1-based number take entry number - 1 (terminal t: entry t - 1;
 *     action a: entry a - 1); tables indexed by a 0-based number take that number.
 * (4) Every entry of a table fits the table's width; the generator refuses a grammar whose tables
 *     would not.
 *
 * The 15 tables (16-bit entries unless said otherwise):
 *   1 rule_items            for each rule at rule_starts[r]: the item count c, then the c items
 *                           last to first; an item > 0 is a symbol, < 0 is action -item.
 *   2 rule_starts           [r] index of rule r's count in table 1.
 *   3 rule_lhs              [r] left nonterminal of rule r, 0-based.
 *   4 predict (signed)      for nonterminal n and lookahead t the entry e =
 *                           predict[predict_base[n] + t]: e > 0 predicts rule e - 1 (t starts it),
 *                           e < 0 predicts the nullable rule -e - 1 (t follows n), 0 is a syntax
 *                           error. Rows overlap: an entry counts only when rule_lhs of the
 *                           predicted rule is n; otherwise it is a syntax error. Every index
 *                           predict_base[n] + t with 1 <= t <= terminal_count lies inside table 4.
 *   5 predict_base (signed) [n] row base of nonterminal n in table 4.
 *   6 action_kinds          [a - 1] kind of action a (GRAMMAR_ACTION_*).
 *   7 action_param_starts   [a - 1] index in table 8 of action a's parameter list.
 *   8 action_params (signed) parameter lists: a count, then that many parameters.
 *   9 texts (bytes)         terminal texts, each a 1-byte length followed by its characters.
 *  10 text_starts           [t - 1] index in table 9 of the text of terminal t.
 *  11 text_terminals        [t - 1] the terminal number t of that text. Every terminal has a text:
 *                           token classes their names ("ENDJB", "NAMEX", ...), punctuation its
 *                           character, the end marker "$$$". Entries 25 to terminal_count - 2
 *                           are the keywords in byte order, so a binary search finds a keyword.
 *  12 delete_costs (bytes)  [t - 1] cost of deleting terminal t in the least-cost error repair;
 *                           GRAMMAR_COST_NEVER means it is never deleted.
 *  13 insert_costs (bytes)  [t - 1] cost of inserting terminal t; GRAMMAR_COST_NEVER: never.
 *  14 cheapest_starts       [n] index in table 15 of nonterminal n's cheapest terminal string.
 *  15 cheapest              cheapest strings: a count, then that many terminals. The string of n
 *                           is the one of least total insertion cost that n derives (a nullable
 *                           nonterminal has the empty string); strings may be shared.
 *
 * Keyword matching is the host's: a word matches a keyword when its upper-cased bytes equal the
 * keyword's text, and a keyword whose text ends in "$" (NACTID$, DEBUGLEV$, TYPE$, ...) also
 * matches the word without that final "$". The generator refuses a language holding both "X$" and
 * "X". Keywords are not reserved: the grammars accept a keyword wherever a name is expected.
 *
 * Protocol of the actions (the grammars place them so, and the host relies on it):
 * (1) A statement is: its first keyword, its begin action (BEGIN_PROC, BEGIN_SHARED or
 *     BEGIN_NODE), its body, END. BEGIN_PROC (slots) and BEGIN_NODE (slots) give the number of
 *     option slots of the node's option record; slots are numbered 1..slots.
 * (2) A variable list: VARIABLES_FROM (slot of the data set) when the variables belong to a data
 *     set, then VARIABLES (slot, type), then the elements. An element holds one VARIABLE_NAME
 *     right before the token of each of its names (two for a range, none for _NUMERIC_,
 *     _CHARACTER_, _CHAR_ and _ALL_) and ends with VARIABLE_FORM (form) once its form is known.
 *     A name kept as text (type GRAMMAR_VARIABLES_TEXT) is TEXT_BEGIN, the name's token and
 *     TEXT_END (1) instead.
 * (3) A value: STORE_VALUE (slot, form) right before the value's tokens; a name of 8 characters
 *     adds NAME_VALUE (1, 1, 1); a name kept as text is bracketed by TEXT_BEGIN and
 *     TEXT_END (1); LITERAL_CALLBACK (id) follows the literal it concerns.
 * (4) A data-set option: DATASET (slot, mode, host parameters ...), LEXER_MODE (208),
 *     DATASET_NAME, the name token, LEXER_MODE (108); and, when "(" follows:
 *     "(", DATASET_OPTIONS (1), LEXER_MODE (18), ")", LEXER_MODE (118), DATASET_OPTIONS (2).
 *     In lexer mode 18 the host reads the data-set options itself, up to the ")" that closes
 *     them, which it hands back to the parser as the next token. DEFAULT_DATASET (the same
 *     parameters) names no data set: it comes at the end of a statement, before END.
 * (5) Numbers: a number token (INT, NBR) carries its own sign; the grammars have no unary minus.
 */
#pragma once

#include <assert.h>
#include <stddef.h>
#include <stdint.h>

/* Token classes (terminals 1..19), punctuation (20..25) and the first keyword. */
enum {
  GRAMMAR_TOKEN_ENDJB = 1,     /* end of statement */
  GRAMMAR_TOKEN_NAMEX = 2,     /* name */
  GRAMMAR_TOKEN_QS = 3,        /* quoted string */
  GRAMMAR_TOKEN_INT = 4,       /* integer */
  GRAMMAR_TOKEN_NBR = 5,       /* number */
  GRAMMAR_TOKEN_COMPOUND = 6,  /* two-level name */
  GRAMMAR_TOKEN_FMT = 7,       /* format name */
  GRAMMAR_TOKEN_DATE = 8,      /* date literal */
  GRAMMAR_TOKEN_TIME = 9,      /* time literal */
  GRAMMAR_TOKEN_DATETIME = 10, /* datetime literal */
  GRAMMAR_TOKEN_MISSING = 11,  /* missing value */
  GRAMMAR_TOKEN_VLITERAL = 12, /* name literal */
  GRAMMAR_TOKEN_CATNAME = 13,
  GRAMMAR_TOKEN_QORDS = 14,
  GRAMMAR_TOKEN_RESERVED1 = 15,
  GRAMMAR_TOKEN_RESERVED2 = 16,
  GRAMMAR_TOKEN_RESERVED3 = 17,
  GRAMMAR_TOKEN_RESERVED4 = 18,
  GRAMMAR_TOKEN_RESERVED5 = 19,
  GRAMMAR_TOKEN_CLASS_COUNT = 19,
  GRAMMAR_PUNCT_LPAREN = 20, /* "(" */
  GRAMMAR_PUNCT_RPAREN = 21, /* ")" */
  GRAMMAR_PUNCT_MINUS = 22,  /* "-" */
  GRAMMAR_PUNCT_SLASH = 23,  /* "/" */
  GRAMMAR_PUNCT_COLON = 24,  /* ":" */
  GRAMMAR_PUNCT_EQUALS = 25, /* "=" */
  GRAMMAR_FIRST_KEYWORD = 26
};

/* Action kinds: the values of table 6. Parameters in brackets. */
enum {
  GRAMMAR_ACTION_BEGIN_PROC = 1,       /* (slots) PROC statement; its node is the parse root */
  GRAMMAR_ACTION_BEGIN_SHARED = 2,     /* statement writing into the PROC node's options */
  GRAMMAR_ACTION_BEGIN_NODE = 3,       /* (slots) statement with a node of its own */
  GRAMMAR_ACTION_END = 4,              /* end of the statement */
  GRAMMAR_ACTION_SET_BIT = 5,          /* (n) set option bit n of the current node */
  GRAMMAR_ACTION_STORE_VALUE = 6,      /* (slot, GRAMMAR_VALUE_*) store the next value */
  GRAMMAR_ACTION_VARIABLES = 8,        /* (slot, GRAMMAR_VARIABLES_*) a variable list follows */
  GRAMMAR_ACTION_VARIABLE_NAME = 9,    /* the next token is one variable name */
  GRAMMAR_ACTION_VARIABLE_FORM = 10,   /* (GRAMMAR_ELEMENT_*) ends a variable-list element */
  GRAMMAR_ACTION_DATASET_NAME = 15,    /* a data-set name follows */
  GRAMMAR_ACTION_NAME_VALUE = 16,      /* (1, 1, 1) the next name is an 8-character value */
  GRAMMAR_ACTION_DATASET = 17,         /* (slot, mode, host parameters...) data-set option */
  GRAMMAR_ACTION_DEFAULT_DATASET = 18, /* (slot, mode, host parameters...) supplied at the end
                                          of the statement when none was named for the slot */
  GRAMMAR_ACTION_TEXT_END = 25,        /* (1) end of a name kept as text */
  GRAMMAR_ACTION_TEXT_BEGIN = 26,      /* start of a name kept as text */
  GRAMMAR_ACTION_LEXER_MODE = 30,      /* (GRAMMAR_LEXER_*) lexer mode for the next tokens */
  GRAMMAR_ACTION_VARIABLES_FROM = 32,  /* (slot) the variables belong to that slot's data set */
  GRAMMAR_ACTION_DATASET_OPTIONS = 36, /* (GRAMMAR_DATASET_OPTIONS_*) around data-set options */
  GRAMMAR_ACTION_LITERAL_CALLBACK = 41 /* (id) call the literal callback for the literal just
                                          read */
};

/* Parameter values of the actions. */
enum {
  GRAMMAR_VALUE_NUMBER = 1, /* STORE_VALUE form: a number */
  GRAMMAR_VALUE_NAME8 = 2,  /* a name of up to 8 characters */
  GRAMMAR_VALUE_TEXT = 5,   /* a text (length and pointer) */

  GRAMMAR_VARIABLES_NUMERIC = 1, /* VARIABLES type */
  GRAMMAR_VARIABLES_CHARACTER = 2,
  GRAMMAR_VARIABLES_EITHER = 3,
  GRAMMAR_VARIABLES_TEXT = 9, /* names kept as a text list */

  GRAMMAR_ELEMENT_ONE = 1,             /* VARIABLE_FORM: a */
  GRAMMAR_ELEMENT_RANGE = 2,           /* a1-a5 */
  GRAMMAR_ELEMENT_POSITION_RANGE = 3,  /* a--b */
  GRAMMAR_ELEMENT_NUMERIC_RANGE = 4,   /* a-NUMERIC-b */
  GRAMMAR_ELEMENT_CHARACTER_RANGE = 5, /* a-CHARACTER-b, a-CHAR-b */
  GRAMMAR_ELEMENT_PREFIX = 6,          /* a: */
  GRAMMAR_ELEMENT_ALL_NUMERIC = 7,     /* _NUMERIC_ */
  GRAMMAR_ELEMENT_ALL_CHARACTER = 8,   /* _CHARACTER_, _CHAR_ */
  GRAMMAR_ELEMENT_ALL = 9,             /* _ALL_ */

  GRAMMAR_DATASET_INPUT = 1, /* DATASET mode */
  GRAMMAR_DATASET_OUTPUT = 2,

  GRAMMAR_LEXER_DATASET_NAME = 208,          /* LEXER_MODE: before a data-set name */
  GRAMMAR_LEXER_AFTER_DATASET_NAME = 108,    /* after it: statement tokens again */
  GRAMMAR_LEXER_DATASET_OPTIONS = 18,        /* after "(": the host reads the options */
  GRAMMAR_LEXER_AFTER_DATASET_OPTIONS = 118, /* after ")": statement tokens again */

  GRAMMAR_DATASET_OPTIONS_BEGIN = 1, /* DATASET_OPTIONS: right after "(" */
  GRAMMAR_DATASET_OPTIONS_END = 2,   /* right after ")" */

  GRAMMAR_CALLBACK_DATE = 1,    /* LITERAL_CALLBACK id: DATE= */
  GRAMMAR_CALLBACK_TIMENOW = 2, /* TIMENOW= */
  GRAMMAR_CALLBACK_MINDATE = 3, /* MINDATE= */
  GRAMMAR_CALLBACK_MAXDATE = 4, /* MAXDATE= */
  GRAMMAR_CALLBACK_FBDATE = 5,  /* FBDATE= */
  GRAMMAR_CALLBACK_STOPDATE = 6 /* STOPDATE= */
};

/* Fixed values of the descriptor. */
enum {
  GRAMMAR_DESCRIPTOR_VERSION = 1,
  GRAMMAR_DESCRIPTOR_SIZE = 328,
  GRAMMAR_COST_NEVER = 127, /* a cost meaning "never" in tables 12 and 13 */
  GRAMMAR_COST_LIMIT = 63   /* the cost bound of the host's least-cost error repair */
};

/* The host-exchanged descriptor. A module copies its constant template (below) into a
 * 328-byte block of its own; the host fills the two routine handles and the parser state at the
 * first parse and keeps them for the descriptor's life. */
typedef struct GrammarDescriptor {
  uint16_t version;                    /* GRAMMAR_DESCRIPTOR_VERSION */
  uint16_t first_nonterminal;          /* symbol number of nonterminal 0 */
  uint16_t terminal_count;             /* terminals, the end marker included */
  uint16_t predict_entries;            /* entries of table 4 */
  const int16_t* rule_items;           /* table 1 */
  const uint16_t* rule_starts;         /* table 2 */
  const uint16_t* rule_lhs;            /* table 3 */
  const int16_t* predict;              /* table 4 */
  const int16_t* predict_base;         /* table 5 */
  const uint16_t* action_kinds;        /* table 6 */
  const uint16_t* action_param_starts; /* table 7 */
  const int16_t* action_params;        /* table 8 */
  const uint8_t* texts;                /* table 9 */
  const uint16_t* text_starts;         /* table 10 */
  const uint16_t* text_terminals;      /* table 11 */
  const uint8_t* delete_costs;         /* table 12 */
  const uint8_t* insert_costs;         /* table 13 */
  const uint16_t* cheapest_starts;     /* table 14 */
  const uint16_t* cheapest;            /* table 15 */
  uint16_t cost_never;                 /* GRAMMAR_COST_NEVER */
  uint16_t cost_limit;                 /* GRAMMAR_COST_LIMIT */
  uint16_t cheapest_entries;           /* entries of table 15 */
  uint8_t reserved_134[2];             /* zero */
  void* parser_routine_a;              /* host-callable handle, filled at the first parse */
  void* parser_routine_b;              /* host-callable handle, filled at the first parse */
  uint8_t reserved_152[40];            /* zero */
  uint32_t token_class_count;          /* GRAMMAR_TOKEN_CLASS_COUNT */
  uint8_t reserved_196[52];            /* zero */
  void* parser_state;                  /* the host's parser state, made at the first parse */
  uint8_t reserved_256[72];            /* zero */
} GrammarDescriptor;

static_assert(sizeof(void*) == 8, "the grammar records assume 64-bit pointers");
static_assert(offsetof(GrammarDescriptor, version) == 0, "GrammarDescriptor layout");
static_assert(offsetof(GrammarDescriptor, first_nonterminal) == 2, "GrammarDescriptor layout");
static_assert(offsetof(GrammarDescriptor, terminal_count) == 4, "GrammarDescriptor layout");
static_assert(offsetof(GrammarDescriptor, predict_entries) == 6, "GrammarDescriptor layout");
static_assert(offsetof(GrammarDescriptor, rule_items) == 8, "GrammarDescriptor layout");
static_assert(offsetof(GrammarDescriptor, rule_starts) == 16, "GrammarDescriptor layout");
static_assert(offsetof(GrammarDescriptor, rule_lhs) == 24, "GrammarDescriptor layout");
static_assert(offsetof(GrammarDescriptor, predict) == 32, "GrammarDescriptor layout");
static_assert(offsetof(GrammarDescriptor, predict_base) == 40, "GrammarDescriptor layout");
static_assert(offsetof(GrammarDescriptor, action_kinds) == 48, "GrammarDescriptor layout");
static_assert(offsetof(GrammarDescriptor, action_param_starts) == 56, "GrammarDescriptor layout");
static_assert(offsetof(GrammarDescriptor, action_params) == 64, "GrammarDescriptor layout");
static_assert(offsetof(GrammarDescriptor, texts) == 72, "GrammarDescriptor layout");
static_assert(offsetof(GrammarDescriptor, text_starts) == 80, "GrammarDescriptor layout");
static_assert(offsetof(GrammarDescriptor, text_terminals) == 88, "GrammarDescriptor layout");
static_assert(offsetof(GrammarDescriptor, delete_costs) == 96, "GrammarDescriptor layout");
static_assert(offsetof(GrammarDescriptor, insert_costs) == 104, "GrammarDescriptor layout");
static_assert(offsetof(GrammarDescriptor, cheapest_starts) == 112, "GrammarDescriptor layout");
static_assert(offsetof(GrammarDescriptor, cheapest) == 120, "GrammarDescriptor layout");
static_assert(offsetof(GrammarDescriptor, cost_never) == 128, "GrammarDescriptor layout");
static_assert(offsetof(GrammarDescriptor, cost_limit) == 130, "GrammarDescriptor layout");
static_assert(offsetof(GrammarDescriptor, cheapest_entries) == 132, "GrammarDescriptor layout");
static_assert(offsetof(GrammarDescriptor, reserved_134) == 134, "GrammarDescriptor layout");
static_assert(offsetof(GrammarDescriptor, parser_routine_a) == 136, "GrammarDescriptor layout");
static_assert(offsetof(GrammarDescriptor, parser_routine_b) == 144, "GrammarDescriptor layout");
static_assert(offsetof(GrammarDescriptor, reserved_152) == 152, "GrammarDescriptor layout");
static_assert(offsetof(GrammarDescriptor, token_class_count) == 192, "GrammarDescriptor layout");
static_assert(offsetof(GrammarDescriptor, reserved_196) == 196, "GrammarDescriptor layout");
static_assert(offsetof(GrammarDescriptor, parser_state) == 248, "GrammarDescriptor layout");
static_assert(offsetof(GrammarDescriptor, reserved_256) == 256, "GrammarDescriptor layout");
static_assert(sizeof(GrammarDescriptor) == GRAMMAR_DESCRIPTOR_SIZE, "GrammarDescriptor size");

/* The 15 tables of one statement language with their entry counts, for code that walks the
 * tables (a module building its descriptor, checks, tests). Only the module reads it; the host
 * sees the tables through the descriptor. */
typedef struct StatementGrammar {
  const int16_t* rule_items;           /* table 1 */
  const uint16_t* rule_starts;         /* table 2 */
  const uint16_t* rule_lhs;            /* table 3 */
  const int16_t* predict;              /* table 4 */
  const int16_t* predict_base;         /* table 5 */
  const uint16_t* action_kinds;        /* table 6 */
  const uint16_t* action_param_starts; /* table 7 */
  const int16_t* action_params;        /* table 8 */
  const uint8_t* texts;                /* table 9 */
  const uint16_t* text_starts;         /* table 10 */
  const uint16_t* text_terminals;      /* table 11 */
  const uint8_t* delete_costs;         /* table 12 */
  const uint8_t* insert_costs;         /* table 13 */
  const uint16_t* cheapest_starts;     /* table 14 */
  const uint16_t* cheapest;            /* table 15 */
  uint32_t rule_item_count;            /* entries of table 1 */
  uint32_t rule_count;                 /* entries of tables 2 and 3 */
  uint32_t predict_count;              /* entries of table 4 */
  uint32_t nonterminal_count;          /* entries of tables 5 and 14 */
  uint32_t action_count;               /* entries of tables 6 and 7 */
  uint32_t action_param_count;         /* entries of table 8 */
  uint32_t text_byte_count;            /* entries of table 9 */
  uint32_t terminal_count;             /* entries of tables 10 to 13 */
  uint32_t cheapest_count;             /* entries of table 15 */
  uint32_t first_nonterminal;          /* symbol number of nonterminal 0 */
} StatementGrammar;

#ifdef __cplusplus
extern "C" {
#endif

/* The generated languages, one static library each: qor_grammar_zep (the batch language of
 * grammar/zep.grammar) and qor_grammar_zq (the interactive one of grammar/zq.grammar). For each,
 * the table set and the descriptor template, whose counts and table pointers are already set and
 * whose handles and parser state are null: a module builds its descriptor by copying the
 * template. */
extern const StatementGrammar qor_grammar_zep;
extern const GrammarDescriptor qor_grammar_zep_template;
extern const StatementGrammar qor_grammar_zq;
extern const GrammarDescriptor qor_grammar_zq_template;

#ifdef __cplusplus
}
#endif
