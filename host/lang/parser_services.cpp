// Implements the parser services of family 10: the bookkeeping a procedure does before its
// first parse, and host_parser_run, which parses the running step's statements with the
// procedure's grammar tables into its parser session (step_parser.h).
//
// The routine handles exist so that a procedure can register them as callbacks, as it does
// before its first parse; the host's parser does not need them called. The session handles are
// fixed, distinct markers: the parse keeps its state in the parser state and the session.
// Called on the module thread only.
#include <string>

#include "host/lang/data_set_resolver.h"
#include "host/lang/parser_state.h"
#include "host/lang/step_parser.h"
#include "host/log/log.h"
#include "host/runtime/services.h"
#include "host/runtime/session.h"
#include "host/runtime/step_runner.h"

namespace qor::lang {
namespace {

uint8_t g_handle_markers[3];

// Parser states belong to the step that made them (parser_state.h).
void release_states_at_step_end() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  runtime::add_step_end_hook([](int64_t step, int32_t code) {
    release_parser_states(step);
    return code;
  });
}

ParserState* new_state(GrammarDescriptor& descriptor) {
  release_states_at_step_end();
  std::string reason;
  ParserState* state = make_parser_state(descriptor, runtime::session().step_id, reason);
  if (state == nullptr) log::error("The statement grammar of the procedure cannot be used: " + reason + ".");
  return state;
}

void fail_parse(ParserSession* session, const std::string& text) {
  log::error(text);
  if (session == nullptr) return;
  session->parse_result = nullptr;
  session->error_count = 1;
}

}  // namespace
}  // namespace qor::lang

namespace qor::svc {

int32_t host_parse_begin(QorTaskHandle* task) { return task == nullptr ? -1 : 0; }

int32_t host_parse_bind_task(QorTaskHandle* task, void** slot) {
  if (slot == nullptr) return -1;
  *slot = task;
  return 0;
}

void* host_parse_handle_a(void* unused) {
  (void)unused;
  return &lang::g_handle_markers[0];
}

void* host_parse_handle_b(void* unused) {
  (void)unused;
  return &lang::g_handle_markers[1];
}

void* host_parse_handle_c(void* unused) {
  (void)unused;
  return &lang::g_handle_markers[2];
}

int32_t host_parser_routine_a(void* unused) {
  (void)unused;
  return 0;
}

int32_t host_parser_routine_b(void* unused) {
  (void)unused;
  return 0;
}

void* host_parser_create_state(GrammarDescriptor* descriptor) {
  if (descriptor == nullptr) return nullptr;
  return lang::new_state(*descriptor);
}

void host_parser_run(GrammarDescriptor* descriptor, ParserSession* session, int32_t trace, int32_t argument,
                     int32_t reserved1, int32_t reserved2) {
  (void)argument;  // the procedures pass 0; the host's parse has no use for it
  (void)reserved1;
  (void)reserved2;
  if (descriptor == nullptr || session == nullptr) {
    lang::fail_parse(session,
                     "The statements cannot be parsed: the procedure gave no grammar "
                     "or no parser session.");
    return;
  }
  lang::ParserState* state = lang::live_parser_state(*descriptor);
  if (state == nullptr) {
    state = lang::new_state(*descriptor);
    if (state == nullptr) {
      lang::fail_parse(session, "The statements of the step were not parsed.");
      return;
    }
    descriptor->parser_state = state;
  }
  const runtime::StepSource* step = runtime::current_step_source();
  if (step == nullptr) {
    lang::fail_parse(session, "The statements cannot be parsed: no procedure step is running.");
    return;
  }
  MemoryPool* pool = runtime::pool_create(runtime::session().step_id);
  lang::parse_step({state, pool, lang::data_set_resolver(), trace}, *step, *session);
}

}  // namespace qor::svc
