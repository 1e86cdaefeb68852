// Implements the semantic actions of a step's parse (see parse_result_builder.h).
#include "host/lang/parse_result_builder.h"

#include <algorithm>
#include <cstring>

namespace qor::lang {
namespace {

// The widths come from StatementNode's own arrays, so the keyword padding and the option-bit range
// follow its layout.
constexpr size_t kKeywordWidth = sizeof(StatementNode{}.keyword);
constexpr size_t kName8Width = 8;
constexpr int kOptionBits = sizeof(StatementNode{}.bits) * 8;
constexpr size_t kMaxListText = 255;  // a text of a text list has a 1-byte length

// A type other than numeric or character accepts variables of either kind.
VariableNeed need_of(int type) {
  switch (type) {
    case GRAMMAR_VARIABLES_NUMERIC: return VariableNeed::numeric;
    case GRAMMAR_VARIABLES_CHARACTER: return VariableNeed::character;
    default: return VariableNeed::either;
  }
}

// A missing parameter reads as 0, and slot_of and proc_slot refuse slot 0.
int param(std::span<const int16_t> params, size_t i) { return i < params.size() ? params[i] : 0; }

}  // namespace

// resolver may be null: the data-set actions then report the lack or skip their work instead of
// calling it.
ParseResultBuilder::ParseResultBuilder(const GrammarTables& tables, MemoryPool* pool, ParserSession& session,
                                       DataSetResolver* resolver, ParseDiagnostics& diagnostics)
    : tables_(tables), pool_(pool), session_(session), resolver_(resolver), diagnostics_(diagnostics) {}

// Resets only per-statement state. proc_, tail_, the cached variables and the unusable data sets
// persist across the whole step.
void ParseResultBuilder::start_statement() {
  current_ = Node{};
  keyword_.clear();
  keyword_seen_ = false;
  previous_word_.clear();
  option_name_.clear();
  last_end_ = 0;
  from_slot_ = 0;
  wants_variable_name_ = false;
  in_text_ = false;
  value_ = PendingValue{};
  list_ = PendingList{};
  data_set_ = PendingDataSet{};
  named_slots_.clear();
}

// `last` may be null, and each action that reads it checks for that.
void ParseResultBuilder::action(int kind, std::span<const int16_t> params, const Token* last) {
  switch (kind) {
    case GRAMMAR_ACTION_BEGIN_PROC: begin_node(param(params, 0), true); break;
    case GRAMMAR_ACTION_BEGIN_NODE: begin_node(param(params, 0), false); break;
    case GRAMMAR_ACTION_BEGIN_SHARED: begin_shared(); break;
    case GRAMMAR_ACTION_END:
      // END first stores whatever list, data set or value is still open into the current node,
      // then detaches the node so later values find no slot.
      settle();
      current_ = Node{};
      break;
    case GRAMMAR_ACTION_SET_BIT: set_bit(param(params, 0)); break;
    case GRAMMAR_ACTION_STORE_VALUE: store_value(param(params, 0), param(params, 1)); break;
    case GRAMMAR_ACTION_VARIABLES_FROM:
      // Closes any open list before changing the PROC slot that later VARIABLES actions copy as
      // their source.
      settle();
      from_slot_ = param(params, 0);
      break;
    case GRAMMAR_ACTION_VARIABLES: start_list(param(params, 0), param(params, 1)); break;
    case GRAMMAR_ACTION_VARIABLE_NAME: wants_variable_name_ = true; break;
    case GRAMMAR_ACTION_VARIABLE_FORM: end_element(param(params, 0), last); break;
    case GRAMMAR_ACTION_TEXT_BEGIN:
      in_text_ = true;
      text_.clear();
      break;
    case GRAMMAR_ACTION_TEXT_END: end_text(); break;
    case GRAMMAR_ACTION_DATASET: start_data_set(param(params, 0), param(params, 1)); break;
    case GRAMMAR_ACTION_DEFAULT_DATASET: default_data_set(param(params, 0), param(params, 1)); break;
    // A name is awaited only when the preceding DATASET action found a valid slot.
    case GRAMMAR_ACTION_DATASET_NAME: data_set_.wants_name = data_set_.active; break;
    case GRAMMAR_ACTION_DATASET_OPTIONS: data_set_options(param(params, 0), last); break;
    case GRAMMAR_ACTION_LITERAL_CALLBACK: literal_callback(param(params, 0), last); break;
    default: break;  // NAME_VALUE only documents the form of the value that STORE_VALUE reads
  }
}

// Routes a consumed token to whatever is waiting for it.
void ParseResultBuilder::token(const Token& token) {
  // The statement's first token is its keyword, kept uppercase for messages and for
  // StatementNode.keyword.
  if (!keyword_seen_) {
    keyword_ = upper_ascii(token.text);
    keyword_seen_ = true;
  }
  // On `=`, the word before it becomes the option name used in messages. For `OUT=` that is OUT.
  if (token.terminal == GRAMMAR_PUNCT_EQUALS) option_name_ = upper_ascii(previous_word_);
  previous_word_ = token.text;
  last_end_ = token.end;
  // Each token goes to at most one consumer, in this priority: data-set name, variable name, text
  // literal, pending value. Only the data-set name takes token.source instead of token.text.
  if (data_set_.wants_name) {
    data_set_.wants_name = false;
    data_set_.named = true;
    data_set_.name = std::string(token.source);
    data_set_.offset = token.position;
  } else if (wants_variable_name_) {
    wants_variable_name_ = false;
    list_.element.push_back(ElementName{token.text, token.position});
  } else if (in_text_) {
    text_ = token.text;
    text_offset_ = token.position;
  } else if (value_.active) {
    store_token_value(token);
  }
}

// ---- Nodes -------------------------------------------------------------------------------

void ParseResultBuilder::begin_node(int slots, bool is_proc) {
  // PROC may appear only first and only once, and every other node needs it. A refused node leaves
  // current_ as it was.
  if (is_proc && proc_ != nullptr) {
    diagnostics_.semantic_error(here(), "The " + keyword_ + " statement can only begin the step.");
    return;
  }
  if (!is_proc && proc_ == nullptr) {
    diagnostics_.semantic_error(here(), "The " + keyword_ +
                                            " statement needs the PROC "
                                            "statement before it.");
    return;
  }
  slots = std::max(slots, 0);
  auto* node = static_cast<StatementNode*>(allocate(sizeof(StatementNode)));
  // Slots are indexed from 1, so options[0] is never written by slot_of; the array holds slots + 2
  // entries.
  auto* options = static_cast<OptionSlot*>(allocate(sizeof(OptionSlot) * (slots + 2)));
  if (node == nullptr || options == nullptr) return;
  // The keyword is blank-padded and cut to kKeywordWidth bytes, with no terminator.
  std::memset(node->keyword, ' ', kKeywordWidth);
  std::memcpy(node->keyword, keyword_.data(), std::min(keyword_.size(), kKeywordWidth));
  node->options = options;
  if (is_proc) {
    proc_ = node;
    proc_slots_ = slots;
    // The PROC node heads the chain that session_.parse_result exposes. Later nodes link through
    // next from tail_.
    session_.parse_result = node;
  } else {
    tail_->next = node;
  }
  tail_ = node;
  current_ = Node{node, slots};
}

void ParseResultBuilder::begin_shared() {
  if (proc_ == nullptr) {
    diagnostics_.semantic_error(here(), "The " + keyword_ +
                                            " statement needs the PROC "
                                            "statement before it.");
    return;
  }
  // Shared statements write into the PROC node's slots instead of a node of their own.
  current_ = Node{proc_, proc_slots_};
}

void ParseResultBuilder::set_bit(int bit) {
  settle();
  if (current_.node == nullptr || bit < 0 || bit >= kOptionBits) return;
  // Bits are numbered from the high bit of each byte: bit 0 is 0x80 of bits[0], and bit 9 is 0x40
  // of bits[1].
  current_.node->bits[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
}

OptionSlot* ParseResultBuilder::slot_of(int slot) {
  if (current_.node == nullptr || slot < 1 || slot > current_.slots) return nullptr;
  // Slot 0, or a slot past the node's count, gives null. Every writer treats null as nothing to
  // store.
  return &current_.node->options[slot];
}

OptionSlot* ParseResultBuilder::proc_slot(int slot) {
  if (proc_ == nullptr || slot < 1 || slot > proc_slots_) return nullptr;
  return &proc_->options[slot];
}

// ---- Values ------------------------------------------------------------------------------

void ParseResultBuilder::store_value(int slot, int form) {
  settle();
  warn_if_given_before(slot_of(slot));
  // The value waits for the next token that token() routes here. `active` is false for an invalid
  // slot, so that token is then dropped.
  value_ = PendingValue{slot_of(slot) != nullptr, slot, form};
}

void ParseResultBuilder::store_token_value(const Token& token) {
  OptionSlot* slot = slot_of(value_.slot);
  int form = value_.form;
  // A pending value takes exactly one token. It is closed before storing, so an early return still
  // closes it.
  value_.active = false;
  if (slot == nullptr) return;
  if (form == GRAMMAR_VALUE_NUMBER) {
    slot->value.number = token.value;
  } else if (form == GRAMMAR_VALUE_NAME8) {
    // An 8-character name is blank-padded without a terminator. A longer one is reported, and the
    // slot keeps its earlier value and presence.
    if (token.text.size() > kName8Width) {
      diagnostics_.semantic_error(token.position, "The value " + token.text + " of " + option_name_ +
                                                      "= is longer than 8 "
                                                      "characters.");
      return;
    }
    std::memset(slot->value.name, ' ', kName8Width);
    std::memcpy(slot->value.name, token.text.data(), token.text.size());
  } else if (form == GRAMMAR_VALUE_TEXT) {
    // The text's length goes into value.n.count beside the pointer. The block has one byte more
    // than the text.
    auto* bytes = static_cast<char*>(allocate(token.text.size() + 1));
    if (bytes == nullptr) return;
    std::memcpy(bytes, token.text.data(), token.text.size());
    slot->value.n.count = static_cast<int32_t>(token.text.size());
    slot->list = bytes;
  } else {
    // Forms other than number, 8-byte name and text store nothing and leave the slot's presence
    // unchanged.
    return;
  }
  slot->present = 1;
  // The slot records where its value appeared: line floored at 0, column clamped into 16 bits.
  SourcePosition where = diagnostics_.position(token.position);
  slot->line = static_cast<uint32_t>(std::max(where.line, 0));
  slot->column = static_cast<uint16_t>(std::clamp(where.column, 0, 0xFFFF));
}

void ParseResultBuilder::end_text() {
  in_text_ = false;
  // A finished text joins an open text list if there is one. Otherwise it feeds a pending value
  // through the same path as a token.
  if (list_.active && list_.type == GRAMMAR_VARIABLES_TEXT) {
    list_.texts.push_back(text_);
  } else if (value_.active) {
    Token token;
    token.text = text_;
    token.position = text_offset_;
    store_token_value(token);
  }
}

void ParseResultBuilder::literal_callback(int id, const Token* last) {
  // Does nothing without a registered callback and a token. Token and request are zero-filled
  // apart from the class, the value and the action's id.
  if (session_.literal_callback == nullptr || last == nullptr) return;
  QorParseToken token{};
  token.token_class = static_cast<uint16_t>(last->token_class);
  token.value = last->value;
  QorParseRequest request{};
  request.parameter = static_cast<uint16_t>(id);
  session_.literal_callback(nullptr, &token, &request);
}

// ---- Variable lists ----------------------------------------------------------------------

void ParseResultBuilder::start_list(int slot, int type) {
  settle();
  warn_if_given_before(slot_of(slot));
  list_ = PendingList{};
  list_.active = slot_of(slot) != nullptr;
  list_.slot = slot;
  list_.type = type;
  // Text lists take no variables from a data set, so they never look up a source slot.
  list_.from_slot = type == GRAMMAR_VARIABLES_TEXT ? 0 : from_slot_;
  // A missing-data-set error for this list points at the end of the token before it.
  list_.offset = last_end_;
}

void ParseResultBuilder::end_element(int form, const Token* last) {
  // The names gathered by VARIABLE_NAME become one element. list_.element is moved out and cleared
  // for the next element.
  ListElement element{form, std::move(list_.element), last == nullptr ? 0 : last->position};
  list_.element.clear();
  if (!list_.active) return;
  if (list_.type == GRAMMAR_VARIABLES_TEXT) {
    for (const ElementName& name : element.names) list_.texts.push_back(name.text);
    return;
  }
  const std::vector<VariableInfo>* variables = variables_of(list_.from_slot);
  if (variables == nullptr) return;
  std::vector<VariableProblem> problems;
  // Numbers this element adds start at first_new, so only they get their open type settled.
  const size_t first_new = list_.numbers.size();
  resolve_element(element, *variables, need_of(list_.type),
                  resolver_->display_name(proc_slot(list_.from_slot)->value.data_set), list_.numbers, problems);
  settle_open_types(first_new, element.offset);
  for (const VariableProblem& problem : problems) {
    std::string evidence;
    // A nonzero problem.character makes the resolver supply evidence, which is appended to the
    // message.
    if (problem.character != 0)
      evidence = resolver_->character_evidence(proc_slot(list_.from_slot)->value.data_set, problem.character);
    diagnostics_.semantic_error(problem.offset, evidence.empty() ? problem.message : problem.message + " " + evidence);
  }
}

// A list that needs one type gives it to the variables of open type it took from `first_new`
// on, in the data set and in the variables known of it.
void ParseResultBuilder::settle_open_types(size_t first_new, size_t offset) {
  const VariableNeed need = need_of(list_.type);
  // Lists that accept either type leave open-typed variables open.
  if (need == VariableNeed::either) return;
  QorDataSet* data_set = proc_slot(list_.from_slot)->value.data_set;
  std::vector<VariableInfo>& variables = *variables_[data_set];
  for (size_t i = first_new; i < list_.numbers.size(); ++i) {
    // List numbers are 1-based indexes into the cached variables of the data set.
    VariableInfo& v = variables[static_cast<size_t>(list_.numbers[i]) - 1];
    if (!v.open_type) continue;
    const bool numeric = need == VariableNeed::numeric;
    // The cache changes only when the resolver accepts the type, so cache and data set agree. A
    // refusal is reported for each variable and leaves it open.
    if (!resolver_->settle_type(data_set, list_.numbers[i], numeric)) {
      diagnostics_.semantic_error(offset, "Variable " + v.name +
                                              " has no values, but its type "
                                              "cannot be settled for this use.");
      continue;
    }
    v.numeric = numeric;
    v.open_type = false;
  }
}

// The variables of the data set in PROC slot `from_slot`; null after reporting why there are
// none (once per list, and once per data set that cannot be read). A data set that was named
// but refused has had its one error: the statements that use it add none.
const std::vector<VariableInfo>* ParseResultBuilder::variables_of(int from_slot) {
  OptionSlot* slot = proc_slot(from_slot);
  // A data set whose naming failed stays silent here, because finish_data_set already reported it.
  if (unusable_data_sets_.count(slot) != 0) return nullptr;
  if (slot == nullptr || !slot->present || slot->value.data_set == nullptr || resolver_ == nullptr) {
    // The flag belongs to the list, so a list of many elements yields one error.
    if (!list_.no_data_set_reported)
      diagnostics_.semantic_error(list_.offset, "The " + keyword_ +
                                                    " statement names variables "
                                                    "of the " +
                                                    data_set_option_name(from_slot) + "= data set, but there is none.");
    list_.no_data_set_reported = true;
    return nullptr;
  }
  QorDataSet* data_set = slot->value.data_set;
  auto found = variables_.find(data_set);
  if (found == variables_.end()) {
    std::vector<VariableInfo> variables;
    std::string error;
    bool ok = resolver_->variables(data_set, variables, error);
    if (!ok) diagnostics_.semantic_error(list_.offset, error);
    // A failure is cached as nullopt, so an unreadable data set is reported once per step, not
    // once per list.
    found = variables_.emplace(data_set, ok ? std::optional(std::move(variables)) : std::nullopt).first;
  }
  return found->second ? &*found->second : nullptr;
}

void ParseResultBuilder::finish_list() {
  if (!list_.active) return;
  list_.active = false;
  OptionSlot* slot = slot_of(list_.slot);
  if (slot == nullptr) return;
  if (list_.type == GRAMMAR_VARIABLES_TEXT) {
    // Each text is stored after the block header as one length byte and then its bytes, and longer
    // texts are cut to 255. For "AB" and "C" the block needs the header plus 3 + 2 bytes.
    size_t bytes = sizeof(TextListBlock);
    for (std::string& text : list_.texts) {
      text.resize(std::min(text.size(), kMaxListText));
      bytes += 1 + text.size();
    }
    auto* block = static_cast<TextListBlock*>(allocate(bytes));
    if (block == nullptr) return;
    uint8_t* at = block->texts;
    for (const std::string& text : list_.texts) {
      *at++ = static_cast<uint8_t>(text.size());
      std::memcpy(at, text.data(), text.size());
      at += text.size();
    }
    // last_index is the count minus one, so -1 for an empty list.
    block->last_index = static_cast<int32_t>(list_.texts.size()) - 1;
    slot->value.n.count = static_cast<int32_t>(list_.texts.size());
    slot->list = block;
  } else {
    int32_t* numbers = nullptr;
    // An empty numeric list stores count 0 with a null list and is still marked present.
    if (!list_.numbers.empty()) {
      numbers = static_cast<int32_t*>(allocate(list_.numbers.size() * sizeof(int32_t)));
      if (numbers == nullptr) return;
      std::copy(list_.numbers.begin(), list_.numbers.end(), numbers);
    }
    slot->value.n.count = static_cast<int32_t>(list_.numbers.size());
    slot->list = numbers;
  }
  slot->present = 1;
}

// ---- Data sets ---------------------------------------------------------------------------

void ParseResultBuilder::start_data_set(int slot, int mode) {
  settle();
  warn_if_given_before(slot_of(slot));
  data_set_ = PendingDataSet{};
  data_set_.active = slot_of(slot) != nullptr;
  data_set_.slot = slot;
  data_set_.mode = mode == GRAMMAR_DATASET_OUTPUT ? DataSetMode::output : DataSetMode::input;
  named_slots_.push_back(slot);
}

void ParseResultBuilder::data_set_options(int phase, const Token* last) {
  // Only the END phase of a named data set's options completes it, taking the last token's text as
  // its options. The data set is then resolved at once rather than at the next settle().
  if (phase != GRAMMAR_DATASET_OPTIONS_END || !data_set_.named || last == nullptr) return;
  data_set_.has_options = true;
  data_set_.options = last->text;
  finish_data_set();
}

void ParseResultBuilder::finish_data_set() {
  // Clearing active first makes the resolution happen once, although settle() calls this again.
  if (!data_set_.active || !data_set_.named) return;
  data_set_.active = false;
  OptionSlot* slot = slot_of(data_set_.slot);
  if (slot == nullptr) return;
  if (resolver_ == nullptr) {
    diagnostics_.semantic_error(data_set_.offset, "The data set " + data_set_.name +
                                                      " cannot be used: no data library is "
                                                      "available.");
    return;
  }
  DataSetRequest request{data_set_.name, data_set_.mode, data_set_.has_options, data_set_.options};
  std::string error;
  QorDataSet* handle = resolver_->name_data_set(request, error);
  if (handle == nullptr) {
    diagnostics_.semantic_error(data_set_.offset, error);
    // The slot is remembered as unusable, so variables_of adds no second error for it.
    unusable_data_sets_.insert(slot);
    return;
  }
  slot->value.data_set = handle;
  slot->present = 1;
}

void ParseResultBuilder::default_data_set(int slot_number, int mode) {
  settle();
  OptionSlot* slot = slot_of(slot_number);
  // A default applies only to a slot still absent and not named in this statement. A named slot
  // whose naming failed is also absent, and it must not silently get a default.
  bool named = std::find(named_slots_.begin(), named_slots_.end(), slot_number) != named_slots_.end();
  if (slot == nullptr || slot->present || named || resolver_ == nullptr) return;
  std::string error;
  QorDataSet* handle =
      mode == GRAMMAR_DATASET_OUTPUT ? resolver_->default_output(error) : resolver_->default_input(error);
  if (handle == nullptr) {
    // An empty error means there is no default, which is not reported. Otherwise the resolver's
    // message is.
    if (!error.empty()) diagnostics_.semantic_error(here(), error);
    return;
  }
  slot->value.data_set = handle;
  slot->present = 1;
}

// The keyword of the option that names the data set of PROC slot `slot` ("DATA" for 11): the
// keyword before "=" in the first rule whose DATASET action stores into that slot.
std::string ParseResultBuilder::data_set_option_name(int slot) const {
  for (int r = 0; r < tables_.rule_count(); ++r) {
    std::span<const int16_t> items = tables_.rule_items(r);  // last to first
    // Items are stored last to first, so items[i], i+1 and i+2 read KEYWORD = DATASET in source
    // order. Actions appear as negated numbers.
    for (size_t i = 0; i + 2 < items.size(); ++i) {
      int action = -items[i];
      if (action < 1 || action > tables_.action_count() || tables_.action_kind(action) != GRAMMAR_ACTION_DATASET ||
          param(tables_.action_params(action), 0) != slot || items[i + 1] != GRAMMAR_PUNCT_EQUALS ||
          !tables_.is_terminal(items[i + 2]))
        continue;
      return std::string(tables_.text(items[i + 2]));
    }
  }
  // When no rule matches, the message names the slot by its number.
  return "slot " + std::to_string(slot);
}

// ---- Completion and memory ---------------------------------------------------------------

// Finishes what an earlier action left open; every action that starts something new calls it.
void ParseResultBuilder::settle() {
  finish_list();
  finish_data_set();
  // The pending data set is cleared after finishing, so a later token is not taken as its name. A
  // value that got no token is dropped unstored.
  data_set_ = PendingDataSet{};
  value_.active = false;
}

void* ParseResultBuilder::allocate(size_t bytes) {
  // Only the first failed allocation is reported. Callers just skip their write on null.
  void* block = runtime::pool_allocate(pool_, static_cast<int64_t>(bytes), true);
  if (block == nullptr && !out_of_memory_) {
    out_of_memory_ = true;
    diagnostics_.general_error("Out of memory while storing the statements of the step.");
  }
  return block;
}

// Statement-level messages point at the end of the last consumed token.
size_t ParseResultBuilder::here() const { return last_end_; }

// A value given again replaces the one before, as it always has; the warning says so and where,
// so that a slip (INTERVAL= twice, two DURATION statements) does not pass unseen.
void ParseResultBuilder::warn_if_given_before(const OptionSlot* slot) {
  if (slot == nullptr || !slot->present) return;
  // With no `=` seen in this statement, the repeated thing is taken to be the statement itself.
  if (option_name_.empty())
    diagnostics_.warning(here(), "The " + keyword_ + " statement is given more than once; only the last one is used.");
  else
    diagnostics_.warning(here(), option_name_ + "= is given more than once; only the last value is used.");
}

}  // namespace qor::lang
