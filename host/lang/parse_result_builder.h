// Implements the semantic actions of a step's parse: they build the parse result that the
// procedure reads (qor/parse_records.h) out of the step's statements.
//
// What each action does (parameters as in qor/grammar.h):
//   BEGIN_PROC (slots)      the PROC node, head of the chain; only the step's first statement
//   BEGIN_NODE (slots)      a node of its own, appended to the chain
//   BEGIN_SHARED            the statement writes into the PROC node
//   END                     finishes what the statement left open (a list, a data set)
//   SET_BIT (n)             option bit n of the current node
//   STORE_VALUE (slot, form) the next value goes to the slot: a number (INT, NBR, date, time,
//                           datetime, missing), an 8-character name (blank-padded; a longer one
//                           is an error), or a text (its length in value.n.count, its bytes
//                           in `list`, followed by a NUL that the length does not count)
//   VARIABLES_FROM (slot)   the variables that follow belong to the data set in that PROC slot
//   VARIABLES (slot, type)  a variable list for the slot: numeric, character or either, checked
//                           (its count in value.n.count, its 1-based numbers, int32_t, in
//                           `list`); type 9 keeps the names as a text list (TextListBlock)
//   VARIABLE_NAME, VARIABLE_FORM (form)   one element, resolved by variable_list.h
//   TEXT_BEGIN, TEXT_END    bracket a name kept as text
//   DATASET (slot, mode, ...), DATASET_NAME, DATASET_OPTIONS (1, 2)   a data set named in the
//                           statement, made into a handle by the data-set resolver
//   DEFAULT_DATASET (slot, mode, ...)    the resolver's default when the statement named no
//                           data set for the slot: the most recent data set for an input, a
//                           new name for an output (a named one that was refused is not
//                           replaced by a default); the parameters after slot and mode are not
//                           used by this host
//   LITERAL_CALLBACK (id)   calls the session's literal callback for the literal just read
//
// Invariants:
//  (1) every record of the result comes zero-filled from the parse's pool, which belongs to the
//      step; an option record has slots + 2 slots;
//  (2) an option slot is marked present only once its value is complete;
//  (3) a value that cannot be had (unknown variable, bad data set, too long a name) is reported
//      as a semantic error at its place and left out; the rest of the result is built;
//  (4) a slot given a value again keeps the last one, with a warning at its place.
// Called on the module thread only; the literal callback is module code and may end the step.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "host/lang/data_set_resolver.h"
#include "host/lang/grammar_tables.h"
#include "host/lang/parse_diagnostics.h"
#include "host/lang/statement_parser.h"
#include "host/lang/variable_list.h"
#include "host/runtime/memory_pool.h"
#include "qor/parse_records.h"

namespace qor::lang {

class ParseResultBuilder : public ParseActions {
 public:
  // `resolver` may be null: every data set named is then an error.
  ParseResultBuilder(const GrammarTables& tables, MemoryPool* pool, ParserSession& session, DataSetResolver* resolver,
                     ParseDiagnostics& diagnostics);

  // Called before each statement.
  void start_statement();

  void action(int kind, std::span<const int16_t> params, const Token* last) override;
  void token(const Token& token) override;

  StatementNode* result() const { return proc_; }

 private:
  struct Node {
    StatementNode* node = nullptr;
    int slots = 0;
  };
  struct PendingValue {
    bool active = false;
    int slot = 0;
    int form = 0;
  };
  struct PendingList {
    bool active = false;
    int slot = 0;
    int type = 0;
    int from_slot = 0;
    size_t offset = 0;
    std::vector<int32_t> numbers;
    std::vector<std::string> texts;
    std::vector<ElementName> element;  // names of the element being read
    bool no_data_set_reported = false;
  };
  struct PendingDataSet {
    bool active = false;
    int slot = 0;
    DataSetMode mode = DataSetMode::input;
    bool wants_name = false;
    bool named = false;
    std::string name;
    size_t offset = 0;
    bool has_options = false;
    std::string options;
  };

  // Actions.
  void begin_node(int slots, bool is_proc);
  void begin_shared();
  void set_bit(int bit);
  void store_value(int slot, int form);
  void start_list(int slot, int type);
  void end_element(int form, const Token* last);
  void end_text();
  void start_data_set(int slot, int mode);
  void default_data_set(int slot, int mode);
  void data_set_options(int phase, const Token* last);
  void literal_callback(int id, const Token* last);

  // Completion of pending values.
  void settle();
  void finish_list();
  void finish_data_set();
  void store_token_value(const Token& token);

  // Helpers.
  OptionSlot* slot_of(int slot);
  OptionSlot* proc_slot(int slot);
  void* allocate(size_t bytes);
  const std::vector<VariableInfo>* variables_of(int from_slot);
  void settle_open_types(size_t first_new, size_t offset);
  std::string data_set_option_name(int slot) const;
  size_t here() const;
  void warn_if_given_before(const OptionSlot* slot);

  const GrammarTables& tables_;
  MemoryPool* pool_;
  ParserSession& session_;
  DataSetResolver* resolver_;
  ParseDiagnostics& diagnostics_;

  StatementNode* proc_ = nullptr;  // head of the chain
  int proc_slots_ = 0;
  StatementNode* tail_ = nullptr;  // last node of the chain
  bool out_of_memory_ = false;
  std::map<QorDataSet*, std::optional<std::vector<VariableInfo>>> variables_;  // per handle
  std::set<const OptionSlot*> unusable_data_sets_;  // named, but refused with an error logged

  // The statement being read.
  Node current_;
  std::string keyword_;  // its first token as written, upper-cased
  bool keyword_seen_ = false;
  std::string previous_word_;  // the token before the last one consumed
  std::string option_name_;    // the option whose value is being read (the word before "=")
  size_t last_end_ = 0;        // end of the last token consumed
  int from_slot_ = 0;
  bool wants_variable_name_ = false;
  bool in_text_ = false;
  std::string text_;
  size_t text_offset_ = 0;
  PendingValue value_;
  PendingList list_;
  PendingDataSet data_set_;
  std::vector<int> named_slots_;  // data-set slots the statement named, valid or not
};

}  // namespace qor::lang
