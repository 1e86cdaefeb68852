// Implements the module's side of the statement parse (see statement_grammar.h).
#include "zep/statement_grammar.h"

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "base/zep_exit.h"
#include "qor/host_calls.h"

namespace zep {
namespace {

constexpr int32_t kHostCatalogue = 129;
constexpr int32_t kParserSetupFailed = 54;

// The host refused to set up its parser for this module: nothing can be parsed.
[[noreturn]] void parser_setup_failed() {
  message_issue(kHostCatalogue, kParserSetupFailed);
  zep_end_without_context(EXIT_UNKNOWN);
}

// Registers `routine` with the host when `handle` is still empty.
void parser_routine_register(void** handle, int32_t (*routine)(void*)) {
  if (*handle != nullptr) return;
  QorCallbackHandle* made = nullptr;
  int32_t rc = host_callback_register(reinterpret_cast<void*>(routine), &made, owning_task_handle(), qor_module_image);
  if (rc != 0 || made == nullptr) parser_setup_failed();
  *handle = made;
}

// Forgets the routine handles and the parser state of an earlier step: the host releases them
// when the step that made them ends (invariant 1).
void step_fields_clear(GrammarDescriptor* descriptor) {
  descriptor->parser_routine_a = nullptr;
  descriptor->parser_routine_b = nullptr;
  descriptor->parser_state = nullptr;
}

// The trace argument of the parser: 1 for the semantic actions, 2 for the syntax.
int32_t parser_trace(const ParserSession* session) {
  return (session->trace_semantics != 0 ? 1 : 0) + (session->trace_syntax != 0 ? 2 : 0);
}

}  // namespace

ParserSession* parser_session_current() {
  return static_cast<ParserSession*>(qor_module_root->current_task->step_record->parse_record->session);
}

GrammarDescriptor* zep_grammar_descriptor_create() {
  static GrammarDescriptor descriptor = qor_grammar_zep_template;
  step_fields_clear(&descriptor);
  return &descriptor;
}

void statements_parse(GrammarDescriptor* descriptor, int32_t argument) {
  ParserSession* session = parser_session_current();
  parser_routine_register(&descriptor->parser_routine_a, &host_parser_routine_a);
  parser_routine_register(&descriptor->parser_routine_b, &host_parser_routine_b);
  if (descriptor->parser_state == nullptr) {
    descriptor->parser_state = host_parser_create_state(descriptor);
    if (descriptor->parser_state == nullptr) parser_setup_failed();
  }
  host_parser_run(descriptor, session, parser_trace(session), argument, 0, 0);
}

int32_t parse_list_item(const TextListBlock* list, int32_t n, const char** text, int32_t* length) {
  if (n < 0) return 1;
  int32_t first = 0;  // list-wide index of the block's first text
  for (const TextListBlock* block = list; block != nullptr; block = block->next) {
    if (n <= block->last_index) {
      const uint8_t* item = block->texts;
      for (int32_t i = first; i < n; ++i) item += 1 + item[0];
      *text = reinterpret_cast<const char*>(item + 1);
      *length = item[0];
      return 0;
    }
    if (block->last_index >= first) first = block->last_index + 1;
  }
  return 1;
}

}  // namespace zep
