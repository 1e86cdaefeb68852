// A fixture for tests of the statement binding: parse results built by hand, as the host's
// parser leaves them, handed to the module through a parser hook of the fake host, with fake
// data sets whose variables the test names.
//
// The default parse is a small valid activity-on-node project: PROC ZEP DATA=acts; ACTIVITY
// act; SUCCESSOR succ; DURATION dur; with DATA= holding ACT (1), SUCC (2), DUR (3). A test
// changes what it needs and calls bind(), which runs a step: procedure start, context, binding,
// then (when the binding did not end the run) a copy of the bound context and a normal exit.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "input/project_context.h"
#include "qor/host_calls.h"
#include "tests/support/fake_host.h"

namespace zep::test {

// A statement node with its option record, built by the test.
struct TestNode {
  StatementNode node{};
  std::vector<OptionSlot> slots;  // slot_count + 2 slots, never resized
};

// A parse result built by hand. Everything it hands out stays where it is until it dies.
class ParseResult {
 public:
  // The PROC node (45 slots); made by the constructor.
  ParseResult();
  TestNode& proc() { return nodes_.front(); }
  // Node i in the order added (0 is the PROC node).
  TestNode& node(size_t i) { return nodes_.at(i); }
  // A statement node after the last one, with `slot_count` slots.
  TestNode& add(const char* keyword, int32_t slot_count);

  void bit(TestNode& node, int32_t n);
  void number(TestNode& node, int32_t slot, double value);
  void name8(TestNode& node, int32_t slot, const char* name);
  void text(TestNode& node, int32_t slot, const std::string& text);
  void variables(TestNode& node, int32_t slot, std::vector<int32_t> numbers);
  void data_set(TestNode& node, int32_t slot, QorDataSet* data_set);
  void clear(TestNode& node, int32_t slot);
  // A value kept as a text list (CALID), in blocks of `per_block` texts.
  void text_list(TestNode& node, int32_t slot, const std::vector<std::string>& texts, int32_t per_block);

  StatementNode* head() { return &nodes_.front().node; }

 private:
  std::deque<TestNode> nodes_;
  std::deque<std::vector<int32_t>> lists_;
  std::deque<std::string> texts_;
  std::deque<std::vector<uint64_t>> blocks_;  // 8-byte aligned storage of text-list blocks
};

// Fake data sets: distinct handles, each with named variables (name -> number and type).
struct FakeDataSet {
  std::map<std::string, int32_t> numbers;
  std::map<int32_t, int32_t> types;  // QOR_VAR_*
  std::map<int32_t, int32_t> lengths;
  int64_t usable = 1;
  int32_t open_result = 0;
  int32_t variable_count_result = 0;
};

// A row of a table of binding cases: a change to the default project (`given`, whose parameters
// each table chooses), the completion code, the catalogue-224 messages in the order issued, the
// arguments of the first of them (checked when given), and what the bound context holds when
// the step ends normally (checked when given).
template <typename Given>
struct BindCase {
  const char* name;
  Given given;
  int32_t code;
  std::vector<int32_t> messages;
  std::vector<std::string> arguments;
  std::function<void(const ProjectContext&)> then;
};

class BindFixture : public ::testing::Test {
 public:
  BindFixture();
  ~BindFixture() override;

  // Runs the step and gives its completion code; `bound` holds the context when the binding
  // did not end the run.
  int32_t bind();

  // Runs the step and checks it against a case's code, messages and context. A failed step
  // must leave no bound context.
  template <typename Given>
  void expect_outcome(const BindCase<Given>& c) {
    check_outcome(c.code, c.messages, c.arguments, c.then);
  }

  // RESOURCEIN= (handle 2) and a RESOURCE statement naming DUR as its resource variable and ACT
  // as OBSTYPE, so that the options that need RESOURCEIN= count and no note about a missing
  // OBSTYPE variable is issued. Gives the RESOURCE node.
  TestNode& add_resource_statement();

  // A fake data set handle; its variables come from data_sets[handle].
  QorDataSet* handle(int n) { return reinterpret_cast<QorDataSet*>(static_cast<uintptr_t>(0x1000 + n)); }

  // Messages of catalogue 224 issued, by number, and the arguments of the first one.
  bool issued(int32_t number) const { return host.has_message(224, number); }
  std::vector<std::string> args(int32_t number) const;
  std::vector<int32_t> numbers_224() const;

  qor::test::FakeHost host;
  ParseResult parse;
  std::map<QorDataSet*, FakeDataSet> data_sets;
  QorDataSet* data = nullptr;  // the DATA= handle
  int32_t error_count = 0;     // what the parser reports
  bool parse_result_missing = false;
  // Literal callbacks the parser makes while parsing: (callback id, token class).
  std::vector<std::pair<uint16_t, uint16_t>> literals;
  const char* debug_option = nullptr;  // host option DEBUG

  // What the parser saw.
  int32_t trace = -1;
  bool context_set_before_parse = false;
  bool callback_set_before_parse = false;

  bool bound_valid = false;
  ProjectContext bound{};

 private:
  void check_outcome(int32_t code, const std::vector<int32_t>& messages, const std::vector<std::string>& arguments,
                     const std::function<void(const ProjectContext&)>& then);
  void install_hooks();
  static void entry();
  static BindFixture* current_;
};

}  // namespace zep::test
