// The statement-binding fixture (see bind_fixture.h).
#include "tests/zep/bind_fixture.h"

#include <algorithm>
#include <cstring>

#include "base/exit_codes.h"
#include "base/statement_options.h"
#include "base/zep_exit.h"
#include "input/run_options_edit.h"
#include "zep/procedure_start.h"
#include "zep/statements_bind.h"

namespace zep::test {

// The fixture whose step is running. entry() is handed to FakeHost::run as a bare function
// pointer, so this is how it finds its fixture.
BindFixture* BindFixture::current_ = nullptr;

// ---- ParseResult ----

ParseResult::ParseResult() {
  // The PROC node gets 45 slots plus the two extra that add() also gives every node. `options`
  // points into a vector that is sized once and never resized, so the pointer stays valid. The
  // keyword is blank-padded and holds no terminator.
  TestNode& proc = nodes_.emplace_back();
  proc.slots.resize(45 + 2);
  proc.node.options = proc.slots.data();
  std::memset(proc.node.keyword, ' ', sizeof proc.node.keyword);
  std::memcpy(proc.node.keyword, "ZEP", 3);
}

TestNode& ParseResult::add(const char* keyword, int32_t slot_count) {
  // deque::emplace_back never moves existing elements, so earlier `next` and `options` pointers
  // stay valid. Only strlen(keyword) bytes are copied over the blanks.
  TestNode& node = nodes_.emplace_back();
  node.slots.resize(static_cast<size_t>(slot_count) + 2);
  node.node.options = node.slots.data();
  std::memset(node.node.keyword, ' ', sizeof node.node.keyword);
  std::memcpy(node.node.keyword, keyword, std::strlen(keyword));
  nodes_[nodes_.size() - 2].node.next = &node.node;  // nodes are chained in the order added
  return node;
}

// Bits are numbered from the most significant bit of each byte. For example, n = 10 gives 10/8 = 1
// and 0x80 >> 2 = 0x20, so bits[1] |= 0x20.
void ParseResult::bit(TestNode& node, int32_t n) { node.node.bits[n / 8] |= static_cast<uint8_t>(0x80u >> (n % 8)); }

void ParseResult::number(TestNode& node, int32_t slot, double value) {
  node.slots.at(static_cast<size_t>(slot)).present = 1;
  node.slots[static_cast<size_t>(slot)].value.number = value;
}

// An eight-byte, blank-padded name with no terminator.
void ParseResult::name8(TestNode& node, int32_t slot, const char* name) {
  OptionSlot& s = node.slots.at(static_cast<size_t>(slot));
  s.present = 1;
  std::memset(s.value.name, ' ', 8);
  std::memcpy(s.value.name, name, std::strlen(name));
}

void ParseResult::text(TestNode& node, int32_t slot, const std::string& text) {
  // The copy is kept in texts_ so `list` stays valid for the fixture's life. The count is the
  // text's length in bytes.
  const std::string& kept = texts_.emplace_back(text);
  OptionSlot& s = node.slots.at(static_cast<size_t>(slot));
  s.present = 1;
  s.value.n.count = static_cast<int32_t>(kept.size());
  s.list = kept.data();
}

void ParseResult::variables(TestNode& node, int32_t slot, std::vector<int32_t> numbers) {
  std::vector<int32_t>& kept = lists_.emplace_back(std::move(numbers));
  OptionSlot& s = node.slots.at(static_cast<size_t>(slot));
  s.present = 1;
  s.value.n.count = static_cast<int32_t>(kept.size());
  // An empty list gives a count of 0 and a null list.
  s.list = kept.empty() ? nullptr : kept.data();
}

void ParseResult::data_set(TestNode& node, int32_t slot, QorDataSet* data_set) {
  OptionSlot& s = node.slots.at(static_cast<size_t>(slot));
  // A null handle marks the slot as absent.
  s.present = data_set != nullptr ? 1 : 0;
  s.value.data_set = data_set;
}

// Resets the slot to a value-initialized OptionSlot, so nothing is present.
void ParseResult::clear(TestNode& node, int32_t slot) { node.slots.at(static_cast<size_t>(slot)) = OptionSlot{}; }

// Each block holds a TextListBlock header, then each text as a length byte followed by its bytes.
// Storage is rounded up to zeroed 8-byte words. last_index is the list-wide index of the block's
// last text: five texts with per_block 2 give blocks holding 0–1, 2–3 and 4, with last_index 1, 3
// and 4.
void ParseResult::text_list(TestNode& node, int32_t slot, const std::vector<std::string>& texts, int32_t per_block) {
  TextListBlock* first = nullptr;
  TextListBlock* last = nullptr;
  for (size_t i = 0; i < texts.size(); i += static_cast<size_t>(per_block)) {
    size_t bytes = sizeof(TextListBlock);
    size_t end = std::min(texts.size(), i + static_cast<size_t>(per_block));
    for (size_t k = i; k < end; ++k) bytes += 1 + texts[k].size();
    std::vector<uint64_t>& storage = blocks_.emplace_back((bytes + 7) / 8, 0);
    auto* block = reinterpret_cast<TextListBlock*>(storage.data());
    uint8_t* at = block->texts;
    for (size_t k = i; k < end; ++k) {
      *at++ = static_cast<uint8_t>(texts[k].size());
      std::memcpy(at, texts[k].data(), texts[k].size());
      at += texts[k].size();
    }
    block->last_index = static_cast<int32_t>(end) - 1;
    if (last != nullptr)
      last->next = block;
    else
      first = block;
    last = block;
  }
  OptionSlot& s = node.slots.at(static_cast<size_t>(slot));
  s.present = 1;
  s.value.n.count = static_cast<int32_t>(texts.size());
  s.list = first;
}

// ---- BindFixture ----

BindFixture::BindFixture() {
  // DATA= is handle 1 with ACT, SUCC and DUR as variables 1 to 3. A SUCCESSOR node with 5 slots
  // lists SUCC in slot 1. current_ is set last, once the parse and hooks exist.
  data = handle(1);
  FakeDataSet& acts = data_sets[data];
  acts.numbers = {{"ACT", 1}, {"SUCC", 2}, {"DUR", 3}};
  acts.types = {{1, QOR_VAR_CHARACTER}, {2, QOR_VAR_CHARACTER}, {3, QOR_VAR_NUMERIC}};
  parse.data_set(parse.proc(), PROC_SLOT_DATA, data);
  parse.variables(parse.proc(), PROC_SLOT_ACTIVITY, {1});
  parse.variables(parse.proc(), PROC_SLOT_DURATION, {3});
  TestNode& succ = parse.add("SUCCESSOR", 5);
  parse.variables(succ, 1, {2});
  install_hooks();
  current_ = this;
}

BindFixture::~BindFixture() { current_ = nullptr; }

// Only the first catalogue-224 message with that number counts. An absent message and one without
// arguments both give an empty vector.
std::vector<std::string> BindFixture::args(int32_t number) const {
  for (const qor::test::RecordedMessage& m : host.messages)
    if (m.catalogue == 224 && m.number == number) return m.args;
  return {};
}

std::vector<int32_t> BindFixture::numbers_224() const {
  std::vector<int32_t> numbers;
  for (const qor::test::RecordedMessage& m : host.messages)
    if (m.catalogue == 224) numbers.push_back(m.number);
  return numbers;
}

void BindFixture::check_outcome(int32_t code, const std::vector<int32_t>& messages,
                                const std::vector<std::string>& arguments,
                                const std::function<void(const ProjectContext&)>& then) {
  // Arguments are compared only with the first expected message, and only when both lists are
  // non-empty. A nonzero code must leave no bound context. On success, `then` runs only if given,
  // and the ASSERT ends the test when nothing was bound.
  EXPECT_EQ(bind(), code);
  EXPECT_EQ(numbers_224(), messages);
  if (!arguments.empty() && !messages.empty()) {
    EXPECT_EQ(args(messages[0]), arguments);
  }
  if (code != EXIT_OK) {
    EXPECT_FALSE(bound_valid);
  } else if (then) {
    ASSERT_TRUE(bound_valid);
    then(bound);
  }
}

TestNode& BindFixture::add_resource_statement() {
  // operator[] creates an empty fake data set for handle 2, so the hooks find an entry for it. The
  // RESOURCE node lists variable numbers 3 and 1.
  data_sets[handle(2)];
  parse.data_set(parse.proc(), PROC_SLOT_RESOURCEIN, handle(2));
  TestNode& resource = parse.add("RESOURCE", 30);
  parse.variables(resource, RES_SLOT_VARIABLES, {3});
  parse.variables(resource, RES_SLOT_OBSTYPE, {1});
  return resource;
}

void BindFixture::install_hooks() {
  qor::test::FakeHooks& h = host.hooks;
  // Only DEBUG is answered, and only when debug_option is set; every other name gives nullptr.
  h.host_option_get = [this](const char* name, int64_t* length) -> const char* {
    if (std::strcmp(name, "DEBUG") != 0 || debug_option == nullptr) return nullptr;
    *length = static_cast<int64_t>(std::strlen(debug_option));
    return debug_option;
  };
  // The parser state is just the address of a static marker; the parse hook ignores it.
  static int parser_state_marker = 0;
  h.host_parser_create_state = [](GrammarDescriptor*) -> void* { return &parser_state_marker; };
  // Records the trace argument and whether the context and literal callback were set beforehand.
  // It then feeds each (id, class) pair to the callback in order, and hands over the head node (or
  // null) along with error_count.
  h.host_parser_run = [this](GrammarDescriptor*, ParserSession* session, int32_t t, int32_t, int32_t, int32_t) {
    trace = t;
    context_set_before_parse = session->context != nullptr;
    callback_set_before_parse = session->literal_callback != nullptr;
    for (const auto& [id, token_class] : literals) {
      QorParseToken token{};
      token.token_class = token_class;
      QorParseRequest request{};
      request.parameter = id;
      if (session->literal_callback != nullptr) session->literal_callback(nullptr, &token, &request);
    }
    session->parse_result = parse_result_missing ? nullptr : parse.head();
    session->error_count = error_count;
  };
  // data_sets[ds] creates a default entry for an unregistered handle, which then opens with 0 and
  // has no variables. The ds_close hook here replaces FakeHost's, so ds_close_fails has no effect
  // with this fixture.
  h.host_ds_open = [this](QorDataSet* ds) { return data_sets[ds].open_result; };
  h.host_ds_close = [](QorDataSet*, int32_t) { return 0; };
  h.host_ds_finish_output = [](QorDataSet*) { return 0; };
  h.host_ds_variable_count = [this](QorDataSet* ds, int32_t* count) {
    *count = static_cast<int32_t>(data_sets[ds].numbers.size());
    return data_sets[ds].variable_count_result;
  };
  h.host_ds_attribute = [this](QorDataSet* ds, int32_t code, void* value) {
    // Only QOR_DS_ATTR_USABLE is answered; any other code gives -1.
    if (code != QOR_DS_ATTR_USABLE) return -1;
    *static_cast<int64_t*>(value) = data_sets[ds].usable;
    return 0;
  };
  h.host_ds_find_variable = [this](QorDataSet* ds, const char* name, int32_t length) {
    auto& numbers = data_sets[ds].numbers;
    auto found = numbers.find(std::string(name, static_cast<size_t>(length)));
    // Names are matched exactly, using the given length. An unknown name gives 0.
    return found == numbers.end() ? 0 : found->second;
  };
  h.host_var_attributes = [this](QorDataSet* ds, int32_t variable, QorVariableAttributes* a) {
    FakeDataSet& set = data_sets[ds];
    // A variable number with no type gives -1. The length defaults to 8 when none is set.
    if (set.types.count(variable) == 0) return -1;
    *a = QorVariableAttributes{};
    a->type = set.types[variable];
    a->length = set.lengths.count(variable) != 0 ? set.lengths[variable] : 8;
    return 0;
  };
}

void BindFixture::entry() {
  BindFixture& f = *current_;
  // When statements_bind ends the step itself, the lines after it never run, so bound_valid stays
  // false. The context is copied before zep_exit ends the step normally.
  procedure_start();
  auto* context = static_cast<ProjectContext*>(
      host_pool_allocate(qor_module_root->main_pool, sizeof(ProjectContext), QOR_ALLOC_CONTEXT));
  project_context_set_defaults(context);
  statements_bind(context, run_options_edit(*context));
  f.bound = *context;
  f.bound_valid = true;
  zep_exit(context, EXIT_OK);
}

int32_t BindFixture::bind() { return host.run(&entry); }

}  // namespace zep::test
