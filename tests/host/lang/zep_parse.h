// A fixture for parser tests: parses a step's statements with the real ZEP tables (or the ZQ
// ones) and a fake data library, and captures the log lines the parse writes.
//
// Statement i of a step stands on line i + 1, column 1 of the program, unless the test says
// otherwise. The data sets ACTS (DATA=), HOLS (HOLIDATA=) and RES (RESOURCEIN=) are defined,
// each with numeric and character variables (see the constructor).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "fake_data_sets.h"
#include "host/lang/parser_state.h"
#include "host/lang/statement_parser.h"
#include "host/lang/step_parser.h"
#include "host/log/log.h"
#include "host/runtime/memory_pool.h"
#include "qor/grammar.h"
#include "qor/parse_records.h"

namespace qor::test {

// Sends the log to a temporary file while it lives; `lines()` reads what was written.
class LogCapture {
 public:
  LogCapture() : file_(std::tmpfile()) { log::set_sink(file_); }
  ~LogCapture() {
    log::set_sink(nullptr);
    if (file_ != nullptr) std::fclose(file_);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    if (file_ == nullptr) return out;
    std::fflush(file_);
    std::rewind(file_);
    std::string line;
    for (int c; (c = std::fgetc(file_)) != EOF;) {
      if (c == '\n') {
        out.push_back(line);
        line.clear();
      } else {
        line += static_cast<char>(c);
      }
    }
    std::fseek(file_, 0, SEEK_END);
    return out;
  }

 private:
  std::FILE* file_;
};

struct ParsedStep {
  ParserSession session{};
  std::vector<std::string> log;

  int errors() const { return session.error_count; }
  // Node i of the chain (0 is the PROC node), or null.
  const StatementNode* node(int i) const {
    const StatementNode* n = session.parse_result;
    while (n != nullptr && i-- > 0) n = n->next;
    return n;
  }
  // True when some log line contains every one of `parts`.
  bool logged(const std::vector<std::string>& parts) const {
    for (const std::string& line : log) {
      bool all = true;
      for (const std::string& part : parts) all = all && line.find(part) != std::string::npos;
      if (all) return true;
    }
    return false;
  }
};

inline bool bit_set(const StatementNode* node, int bit) { return (node->bits[bit / 8] & (0x80 >> (bit % 8))) != 0; }

inline std::string slot_text(const OptionSlot& slot) {
  return std::string(static_cast<const char*>(slot.list), slot.value.n.count);
}

inline std::vector<int32_t> slot_numbers(const OptionSlot& slot) {
  const auto* numbers = static_cast<const int32_t*>(slot.list);
  return std::vector<int32_t>(numbers, numbers + slot.value.n.count);
}

class ZepParser {
 public:
  explicit ZepParser(const GrammarDescriptor& language = qor_grammar_zep_template) : descriptor_(language) {
    std::string reason;
    state_ = lang::make_parser_state(descriptor_, 0, reason);
    pool_ = runtime::pool_create(0);
    data.define("acts", {{"act", false},
                         {"succ", false},
                         {"dur", true},
                         {"num1", true},
                         {"chr1", false},
                         {"a1", true},
                         {"a2", true},
                         {"a3", true},
                         {"a4", true},
                         {"a5", true},
                         {"l1", false},
                         {"l2", false},
                         {"l3", false},
                         {"lag", false},
                         {"num2", true}});
    data.define("hols", {{"hnum", true}, {"hchr", false}, {"hnum2", true}});
    data.define("res", {{"rnum", true}, {"rchr", false}, {"rnum2", true}});
    data.last_created = "acts";
  }
  ~ZepParser() {
    runtime::pool_destroy(pool_);
    lang::release_parser_states(0);
  }
  ZepParser(const ZepParser&) = delete;
  ZepParser& operator=(const ZepParser&) = delete;

  bool ready() const { return state_ != nullptr; }

  // Parses a step whose first statement is `proc` and whose others follow, each on its own line.
  ParsedStep parse(const std::string& proc, const std::vector<std::string>& others = {}, int trace = 0,
                   QorLiteralCallback callback = nullptr) {
    runtime::StepSource step{"ZEP", {{proc, 1, 1}}};
    for (size_t i = 0; i < others.size(); ++i) step.statements.push_back({others[i], static_cast<int>(i) + 2, 1});
    return parse_step(step, trace, callback);
  }

  ParsedStep parse_step(const runtime::StepSource& step, int trace = 0, QorLiteralCallback callback = nullptr) {
    ParsedStep parsed;
    parsed.session.literal_callback = callback;
    LogCapture capture;
    lang::parse_step({state_, pool_, &data, trace}, step, parsed.session);
    parsed.log = capture.lines();
    return parsed;
  }

  FakeDataSets data;

 private:
  GrammarDescriptor descriptor_;
  lang::ParserState* state_ = nullptr;
  MemoryPool* pool_ = nullptr;
};

}  // namespace qor::test
