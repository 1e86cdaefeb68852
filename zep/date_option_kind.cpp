// Implements the literal callback that records the kind of a date option's literal while the
// host parses (see statements_bind.h).
#include "base/value_kind.h"
#include "input/project_context.h"
#include "zep/statement_grammar.h"
#include "zep/statements_bind.h"

namespace zep {
namespace {

int32_t literal_kind(uint16_t token_class) {
  switch (token_class) {
    case GRAMMAR_TOKEN_DATE: return VALUE_KIND_DATE;
    case GRAMMAR_TOKEN_DATETIME: return VALUE_KIND_DATETIME;
    case GRAMMAR_TOKEN_TIME: return VALUE_KIND_TIME;
    default: return VALUE_KIND_NONE;
  }
}

// The context field that callback id `id` names, or null for an id of no date option.
int32_t* literal_kind_field(ProjectContext* context, uint16_t id) {
  switch (id) {
    case GRAMMAR_CALLBACK_DATE: return &context->date_literal_kind;
    case GRAMMAR_CALLBACK_TIMENOW: return &context->timenow_literal_kind;
    case GRAMMAR_CALLBACK_MINDATE: return &context->mindate_literal_kind;
    case GRAMMAR_CALLBACK_MAXDATE: return &context->maxdate_literal_kind;
    case GRAMMAR_CALLBACK_FBDATE: return &context->fbdate_literal_kind;
    case GRAMMAR_CALLBACK_STOPDATE: return &context->stopdate_literal_kind;
    default: return nullptr;
  }
}

}  // namespace

int32_t date_option_kind_callback(void* unused, const QorParseToken* token, const QorParseRequest* request) {
  (void)unused;
  auto* context = static_cast<ProjectContext*>(parser_session_current()->context);
  if (context == nullptr) return 0;
  int32_t* field = literal_kind_field(context, request->parameter);
  if (field != nullptr) *field = literal_kind(token->token_class);
  return 0;
}

}  // namespace zep
