// Reading a statement node's options: its option bits and the slots of its option record, as
// the host's parser left them (record layouts: qor/parse_records.h; which option has which bit
// or slot: grammar/zep.grammar).
//
// Invariants kept by the host and relied on here:
//  (1) option bit n is the bit 0x80 >> (n % 8) of byte n / 8 of the node's bit set;
//  (2) slot k of the option record is options[k]; slots are numbered from 1, and the record
//      holds one empty slot beyond the last declared one;
//  (3) a slot that was not given has a zero presence byte and nothing else to read.
//
// Only reads; never changes the parse result. Called only on the module thread.
#pragma once

#include <cstdint>

#include "qor/parse_records.h"

namespace zep {

// True when option bit n of the node is set. REQUIRES: 0 <= n < 320.
inline bool option_bit(const StatementNode* node, int32_t n) { return (node->bits[n / 8] & (0x80u >> (n % 8))) != 0; }

// Slot k of the node's option record, or null when the node has no record.
inline const OptionSlot* option_slot(const StatementNode* node, int32_t k) {
  return node->options != nullptr ? &node->options[k] : nullptr;
}

// True when the option of slot k was given.
inline bool option_given(const StatementNode* node, int32_t k) {
  const OptionSlot* slot = option_slot(node, k);
  return slot != nullptr && slot->present != 0;
}

// The number held by slot k. REQUIRES: option_given(node, k) and a numeric option.
inline double option_number(const StatementNode* node, int32_t k) { return option_slot(node, k)->value.number; }

// Where the value of slot k was written, as a message argument: the message then starts with its
// line and column. A slot without a known place (not given, a list, an older host) gives a place
// of line 0, which the message leaves out.
inline QorMessageArg option_place(const StatementNode* node, int32_t k) {
  QorMessageArg a{};
  a.kind = QOR_ARG_PLACE;
  if (option_given(node, k)) {
    a.integer = option_slot(node, k)->line;
    a.length = option_slot(node, k)->column;
  }
  return a;
}

// The data set named by slot k, or null when none was named (or supplied by the host).
inline QorDataSet* option_data_set(const StatementNode* node, int32_t k) {
  return option_given(node, k) ? option_slot(node, k)->value.data_set : nullptr;
}

// The 8-character name held by slot k (blank-padded), or null when the option was not given.
inline const char* option_name8(const StatementNode* node, int32_t k) {
  return option_given(node, k) ? option_slot(node, k)->value.name : nullptr;
}

// A variable list: its count and its 1-based variable numbers (step memory of the host).
struct VariableList {
  int32_t count;     // 0 when the option was not given
  int32_t* numbers;  // null when count is 0
};

// The variable list of slot k; {0, null} when the option was not given or names no variable.
// The field type of the run's lists is not const, so the host's list comes back without const;
// the module never writes through it.
inline VariableList option_variables(const StatementNode* node, int32_t k) {
  if (!option_given(node, k)) return {0, nullptr};
  const OptionSlot* slot = option_slot(node, k);
  if (slot->value.n.count <= 0 || slot->list == nullptr) return {0, nullptr};
  return {slot->value.n.count, const_cast<int32_t*>(static_cast<const int32_t*>(slot->list))};
}

// Points *list and *count at the variable list of slot k (null and 0 when the option was not
// given); the list stays the host's.
inline void list_copy(const StatementNode* node, int32_t k, int32_t** list, int32_t* count) {
  VariableList given = option_variables(node, k);
  *list = given.numbers;
  *count = given.count;
}

// A text value (a name kept as text or a quoted string): its bytes and length.
struct OptionText {
  const char* text;  // not NUL-ended; null when not given
  int32_t length;    // bytes of text; 0 when not given
};

inline OptionText option_text(const StatementNode* node, int32_t k) {
  if (!option_given(node, k)) return {nullptr, 0};
  const OptionSlot* slot = option_slot(node, k);
  if (slot->list == nullptr || slot->value.n.count <= 0) return {nullptr, 0};
  return {static_cast<const char*>(slot->list), slot->value.n.count};
}

}  // namespace zep
