// libFuzzer target: parses arbitrary text as the statements of a procedure step, with the real
// ZEP and ZQ tables and a fake data library, and checks the invariants of the parse result.
//
// The input's first byte picks the grammar (bit 0: ZQ) and the traces (bit 7: SYN and SEM);
// the rest is split at ";" into statements, the first of which is prefixed with "PROC ZEP " (or
// "PROC ZQ "), so that most inputs reach past the procedure keyword. Any crash, hang, sanitizer
// report or broken invariant is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fake_data_sets.h"
#include "host/lang/parser_state.h"
#include "host/lang/step_parser.h"
#include "host/log/log.h"
#include "host/runtime/memory_pool.h"
#include "qor/grammar.h"
#include "qor/parse_records.h"

namespace {

struct Language {
  GrammarDescriptor descriptor;
  qor::lang::ParserState* state;
  const char* keyword;
};

Language* language(bool zq) {
  static Language languages[2] = {{qor_grammar_zep_template, nullptr, "ZEP"}, {qor_grammar_zq_template, nullptr, "ZQ"}};
  Language& l = languages[zq ? 1 : 0];
  if (l.state == nullptr) {
    std::string reason;
    l.state = qor::lang::make_parser_state(l.descriptor, 0, reason);
    if (l.state == nullptr) std::abort();
  }
  return &l;
}

qor::test::FakeDataSets& data_sets() {
  static qor::test::FakeDataSets data = [] {
    qor::test::FakeDataSets d;
    d.define(
        "acts",
        {{"act", false}, {"succ", false}, {"dur", true}, {"a1", true}, {"a2", true}, {"a3", true}, {"lag", false}});
    d.define("hols", {{"h", true}, {"hname", false}});
    d.last_created = "acts";
    return d;
  }();
  return data;
}

int32_t literal_callback(void*, const QorParseToken*, const QorParseRequest*) { return 0; }

// The chain has at most one node per statement, and the error count is not negative.
void check_result(const ParserSession& session, size_t node_limit) {
  size_t nodes = 0;
  for (const StatementNode* n = session.parse_result; n != nullptr; n = n->next)
    if (++nodes > node_limit) std::abort();
  if (session.error_count < 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::FILE* null_log = [] {
    std::FILE* f = std::fopen("/dev/null", "w");
    qor::log::set_sink(f);
    return f;
  }();
  (void)null_log;
  if (size == 0) return 0;
  Language* l = language(data[0] & 1);
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  qor::runtime::StepSource step{l->keyword, {}};
  size_t start = 0;
  for (int line = 1;; ++line) {
    size_t end = text.find(';', start);
    std::string statement = text.substr(start, end == std::string::npos ? end : end - start);
    if (step.statements.empty()) statement = std::string("PROC ") + l->keyword + " " + statement;
    step.statements.push_back({statement, line, 1});
    if (end == std::string::npos) break;
    start = end + 1;
  }
  data_sets().handles.clear();
  ParserSession session{};
  session.literal_callback = literal_callback;
  MemoryPool* pool = qor::runtime::pool_create(0);
  qor::lang::parse_step({l->state, pool, &data_sets(), 3 * (data[0] >> 7)}, step, session);
  check_result(session, step.statements.size());
  qor::runtime::pool_destroy(pool);
  return 0;
}
