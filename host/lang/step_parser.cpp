// Implements the parse of a whole procedure step (see step_parser.h).
#include "host/lang/step_parser.h"

#include "host/lang/parse_diagnostics.h"
#include "host/lang/parse_result_builder.h"
#include "host/lang/statement_parser.h"

namespace qor::lang {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Offset just after a leading word PROC (any case) followed by a blank, else 0.
size_t after_proc_word(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  if (text.size() - i < 5 || upper_ascii(text.substr(i, 4)) != "PROC" || !is_blank(text[i + 4])) return 0;
  return i + 4;
}

}  // namespace

int parse_step(const StepParse& parse, const runtime::StepSource& step, ParserSession& session) {
  ParseDiagnostics diagnostics;
  ParseResultBuilder builder(*parse.state->tables, parse.pool, session, parse.resolver, diagnostics);
  session.parse_result = nullptr;
  for (size_t i = 0; i < step.statements.size() && !diagnostics.exhausted(); ++i) {
    const runtime::SourceStatement& statement = step.statements[i];
    diagnostics.begin_statement(statement.text, statement.line, statement.column);
    builder.start_statement();
    size_t start = i == 0 ? after_proc_word(statement.text) : 0;
    parse_statement(*parse.state, statement.text, start, diagnostics, builder, parse.trace);
  }
  session.error_count = diagnostics.error_count();
  return diagnostics.error_count();
}

}  // namespace qor::lang
