// Implements the steps shared by the definitions of the output data sets (see output_variables.h).
#include "output/output_variables.h"

#include <algorithm>
#include <cstring>

#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/zep_exit.h"

namespace zep {

void set_attribute_text(char* field, int32_t capacity, int32_t* length, const char* text) {
  // The copy is cut at capacity, and *length is the cut length, not strlen; text must be
  // NUL-terminated.
  int32_t n = std::min(static_cast<int32_t>(std::strlen(text)), capacity);
  text_copy_padded(text, n, field, capacity);
  *length = n;
}

QorFormatRef run_date_format(const ProjectContext* c) {
  QorFormatRef f{};
  // With no date format the name length is 0 and width and decimals stay zero from the
  // value-initialized record.
  text_copy_padded(c->date_format_name, c->date_format_name_length, f.name, sizeof f.name);
  f.name_length = c->date_format_name_length;
  if (f.name_length > 0) {
    f.width = c->date_format_width;
    f.decimals = c->date_format_decimals;
  }
  return f;
}

QorVariableAttributes computed_attributes(ProjectContext* c, const char* name, const char* label, int32_t type,
                                          int32_t length) {
  QorVariableAttributes a;
  // Starts from the host's default attributes; a refusal ends the run with 1020.
  if (host_var_attributes_init(&a) != 0) zep_exit(c, EXIT_IO);
  a.type = type;
  a.length = length;
  set_attribute_text(a.name, sizeof a.name, &a.name_length, name);
  set_attribute_text(a.label, sizeof a.label, &a.label_length, label);
  return a;
}

void add_out_variable(ProjectContext* c, QorTransfer* definition, const QorVariableAttributes& a, void* slot) {
  // The host signals a refusal with a negative result.
  if (host_out_add_variable(definition, &a, slot) < 0) zep_exit(c, EXIT_IO);
}

void copy_input_variable(ProjectContext* c, QorTransfer* definition, int32_t variable) {
  // Passes a count of 1 and the address of `variable`, so exactly that one DATA= variable is
  // copied.
  if (host_out_copy_variables(definition, c->data_ds, 1, &variable) < 0) zep_exit(c, EXIT_IO);
}

}  // namespace zep
