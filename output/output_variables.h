// Steps that the definitions of the output data sets (OUT= in schedule_define_out.h,
// RESOURCESCHED= in ressched_data_set.h) take alike: the attributes of a variable the procedure
// computes, the run's date format, adding a variable or copying one of DATA=, and the ordering
// variables in their one order.
//
// Every host refusal ends the run through zep_exit with 1020.
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

#include "input/project_context.h"
#include "qor/host_calls.h"

namespace zep {

// `text` into a blank-padded field of `capacity` bytes, cut to fit; its length into *length.
void set_attribute_text(char* field, int32_t capacity, int32_t* length, const char* text);

// The display format of the run's dates (none when the run has no date format).
QorFormatRef run_date_format(const ProjectContext* context);

// Fresh attributes of a computed variable: `name`, `label`, `type` and `length`, the host's
// default format.
QorVariableAttributes computed_attributes(ProjectContext* context, const char* name, const char* label, int32_t type,
                                          int32_t length);

// Adds the variable `a` to `definition`, its value taken from `slot`.
void add_out_variable(ProjectContext* context, QorTransfer* definition, const QorVariableAttributes& a, void* slot);

// Copies DATA= variable `variable` into `definition`, its value taken from the current observation.
void copy_input_variable(ProjectContext* context, QorTransfer* definition, int32_t variable);

// The ordering variables that the options ask for, always ES_ASC, ES_DESC, LS_ASC, LS_DESC,
// SS_ASC, SS_DESC, each handed to `add(name, label, slot)` with its own slot, which lie in
// another order (OutOrderValues): a variable is bound to its slot by name, never by position.
template <class Add>
void define_order_variables(ProjectContext* c, Add add) {
  OutOrderValues& o = c->out_values2.out_order_values;
  if (c->esorder) add("ES_ASC", "Ascending Early Start", &o.es_asc);
  if (c->esorder && c->descending) add("ES_DESC", "Descending Early Start", &o.es_desc);
  if (c->lsorder) add("LS_ASC", "Ascending Late Start", &o.ls_asc);
  if (c->lsorder && c->descending) add("LS_DESC", "Descending Late Start", &o.ls_desc);
  if (c->ssorder) add("SS_ASC", "Ascending Resource Start", &o.ss_asc);
  if (c->ssorder && c->descending) add("SS_DESC", "Descending Resource Start", &o.ss_desc);
}

}  // namespace zep
