// Implements the start of a procedure step (see procedure_start.h).
//
// Uses only services reached through the service root.
#include "zep/procedure_start.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/host_access.h"
#include "base/spill_file.h"
#include "base/zep_exit.h"
#include "qor/host_calls.h"

namespace zep {
namespace {

// Lengths up to this many bytes are copied to the stack buffer: a 200-byte DEBUG text stays local,
// while a 201-byte one goes to the main pool.
constexpr int32_t kLocalOptionBytes = 200;  // longer DEBUG texts are copied into the pool

// Reports the size that could not be had, then ends the step through the context-free exit with
// EXIT_NO_MEMORY; it does not return.
[[noreturn]] void no_memory(int64_t size) {
  host_memory_report_failure(size);
  zep_end_without_context(EXIT_NO_MEMORY);
}

// With a multibyte national language, the host upper-cases the text, since a byte table cannot map
// multibyte characters. Otherwise each byte is replaced by the module root's table entry at the
// byte's unsigned value.
void upcase_in_place(char* text, int32_t length) {
  const QorNationalLanguage* language = qor_module_root->language;
  if (language != nullptr && language->multibyte != 0) {
    host_text_upcase(text, length);
    return;
  }
  const uint8_t* table = qor_module_root->upcase_table;
  for (int32_t i = 0; i < length; ++i) text[i] = static_cast<char>(table[static_cast<uint8_t>(text[i])]);
}

// Sets the SYN and SEM switches from the DEBUG option; an unset or blank option sets nothing.
void trace_switches_read(ParserSession* session) {
  int64_t given_length = 0;
  const char* option = host_option_get("DEBUG", &given_length);
  // Clamps the host's 64-bit length into int32 for the buffer and the search calls below.
  int32_t length = static_cast<int32_t>(std::min<int64_t>(given_length, INT32_MAX));
  if (option == nullptr || length <= 0 || text_all_bytes_equal(BLANK, option, length)) return;
  char local[kLocalOptionBytes];
  char* copy = local;
  MemoryPool* pool = qor_module_root->main_pool;
  // Only texts longer than the local buffer take a pool block, and a failed allocation ends the
  // step.
  if (length > kLocalOptionBytes) {
    copy = static_cast<char*>(host_pool_allocate(pool, length, QOR_ALLOC_MAY_FAIL));
    if (copy == nullptr) no_memory(length);
  }
  // Working on a copy leaves the host's option text unchanged by the upper-casing.
  std::memcpy(copy, option, static_cast<size_t>(length));
  upcase_in_place(copy, length);
  // Each switch is a plain substring test anywhere in the text: "debug=sem" upper-cases to contain
  // "SEM", so trace_semantics becomes 1 and trace_syntax 0.
  session->trace_syntax = text_find(copy, length, "SYN", 3) >= 0 ? 1 : 0;
  session->trace_semantics = text_find(copy, length, "SEM", 3) >= 0 ? 1 : 0;
  // Only a pool copy is freed; the stack buffer needs nothing.
  if (copy != local) host_pool_free(pool, copy, length, 4);
}

}  // namespace

// The session must be on the parse record before parser_session_current can find it, and the trace
// switches are read last because they are written into that session.
void procedure_start() {
  spill_failure_clear();
  auto* session = static_cast<ParserSession*>(
      host_pool_allocate(qor_module_root->main_pool, sizeof(ParserSession), QOR_ALLOC_CONTEXT));
  if (session == nullptr) no_memory(static_cast<int64_t>(sizeof(ParserSession)));
  qor_module_root->current_task->step_record->parse_record->session = session;
  QorTaskHandle* task = owning_task_handle();
  host_parse_begin(task);
  host_parse_bind_task(task, &session->bound_task);
  session->handle_b = host_parse_handle_b(nullptr);
  session->handle_a = host_parse_handle_a(nullptr);
  session->handle_c = host_parse_handle_c(nullptr);
  host_message_group_mode(nullptr, -2);
  trace_switches_read(session);
}

}  // namespace zep
