// Implements the data-set services of family 7 that move values between data sets and module
// memory: input transfer lists, output definitions, the transfer of an observation out and its
// append (services.def describes each).
//
// Invariants:
//  (1) A value is never copied past the capacity the module declared for it: a character
//      binding gets at most its length and is blank-padded to it.
//  (2) An output's variables are stored in the order they were defined; a name defined twice
//      is refused and logged, never renamed.
#include <algorithm>
#include <cstring>

#include "host/data/data_set_handle.h"
#include "host/data/missing_value.h"
#include "host/data/variable_attributes.h"
#include "host/log/log.h"
#include "host/runtime/services.h"

namespace qor::svc {
namespace {

using data::DataError;
using data::DataSetRole;
using data::VarType;

// Failure value of every int32_t service here; the services that give a pointer give null instead.
constexpr int32_t kFailed = -1;

// Logs `what` after the data set's display name and gives kFailed, so a caller can write `return
// refuse(...)`.
int32_t refuse(const QorDataSet& ds, const std::string& what) {
  log::error(ds.name.display() + ": " + what);
  return kFailed;
}

// Copies a character value of `length` bytes into a field of `capacity` bytes, invariant (1).
void copy_text(char* to, size_t capacity, const char* from, size_t length) {
  // Copies min(capacity, length) bytes and blank-fills the rest. For example, capacity 8 and
  // length 3 copies 3 bytes and 5 blanks, while length 12 copies only the first 8 bytes.
  const size_t n = std::min(capacity, length);
  std::memcpy(to, from, n);
  if (n < capacity) std::memset(to + n, ' ', capacity - n);
}

// Sets a field to the missing value or to blanks.
void clear_field(const data::Variable& v, char* field) {
  // A numeric field gets the raw bytes of the missing double (sizeof(double) bytes); a character
  // field gets v.length blanks.
  if (v.type == VarType::numeric) {
    const double missing = data::missing_value();
    std::memcpy(field, &missing, sizeof missing);
  } else {
    std::memset(field, ' ', static_cast<size_t>(v.length));
  }
}

// An output definition that may still take variables; null (logged) otherwise.
QorTransfer* open_definition(QorTransfer* definition, const char* service) {
  QorTransfer* t = data::live_transfer(definition, service);
  if (t == nullptr) return nullptr;
  // Input lists (output false) and definitions already ended by host_out_define_end (complete)
  // cannot take variables.
  if (!t->output || t->complete) {
    refuse(*t->data_set, std::string(service) + ": the definition is not open");
    return nullptr;
  }
  return t;
}

// Adds `v` to the definition unless its name is taken, invariant (2).
int32_t define(QorTransfer& t, const data::Variable& v, QorTransfer::Source source) {
  // add() gives nonzero when the name is already present. The variable and its source are pushed
  // together, so sources[i] always matches defined.variables[i], which host_ds_transfer_out relies
  // on. The result is the 1-based count, e.g. 3 for the third variable.
  if (t.defined_names.add(v.name) != 0) {
    return refuse(*t.data_set, "the variable " + v.name + " is defined twice");
  }
  t.defined.variables.push_back(v);
  t.sources.push_back(source);
  return static_cast<int32_t>(t.defined.variables.size());
}

// The value of carried variable `source` for the next observation: from `buffer` (in the
// carrying input's layout) when given, else from its current observation; null when neither
// exists (the value is then missing or blank).
const char* carried_value(const QorTransfer::Source& source, const char* buffer) {
  const QorDataSet& from = *source.carried_from;
  const char* observation = buffer != nullptr ? buffer : data::current_observation(from);
  if (observation == nullptr) return nullptr;
  // The carried variable's index selects its offset in the carrying input's layout, not in the
  // output's.
  return observation + from.layout.offsets[source.carried_variable];
}

}  // namespace

QorTransfer* host_transfer_create(QorDataSet* data_set, int32_t capacity) {
  QorDataSet* ds = data::live_data_set(data_set, "host_transfer_create");
  if (ds == nullptr) return nullptr;
  // Only inputs take transfer lists. The new list is owned by the data set's `transfers`, and the
  // pointer given stays valid as long as that vector keeps it.
  if (ds->role != DataSetRole::input) {
    refuse(*ds, "host_transfer_create: not an input");
    return nullptr;
  }
  auto t = std::make_unique<QorTransfer>();
  t->data_set = ds;
  // Clamped so that a negative capacity reserves nothing instead of converting to a huge size_t.
  t->bindings.reserve(static_cast<size_t>(std::max(capacity, 0)));
  data::register_transfer(t.get());
  ds->transfers.push_back(std::move(t));
  return ds->transfers.back().get();
}

int32_t host_transfer_bind(QorTransfer* transfer, int32_t variable, void* address, int32_t length) {
  QorTransfer* t = data::live_transfer(transfer, "host_transfer_bind");
  if (t == nullptr) return kFailed;
  QorDataSet& ds = *t->data_set;
  // Binding is refused on output definitions and on a list that host_transfer_free has marked
  // complete.
  if (t->output || t->complete) return refuse(ds, "host_transfer_bind: the list is complete");
  const data::DataSetMeta& meta = data::variables_of(ds);
  // `variable` is 1-based; it is checked against the data set's variables and then used as
  // `variable - 1`.
  if (variable < 1 || static_cast<size_t>(variable) > meta.variables.size()) {
    return refuse(ds, "host_transfer_bind: there is no variable number " + std::to_string(variable));
  }
  const data::Variable& v = meta.variables[static_cast<size_t>(variable) - 1];
  // A numeric binding must be exactly kNumericLength bytes. A character binding may have any
  // positive length, since copy_text truncates or pads to it.
  const bool length_ok = v.type == VarType::numeric ? length == data::kNumericLength : length >= 1;
  if (address == nullptr || !length_ok) {
    return refuse(ds, "host_transfer_bind: " + v.name + " cannot be bound to " + std::to_string(length) + " bytes");
  }
  const size_t index = static_cast<size_t>(variable) - 1;
  // The field's offset and length are taken from the layout now, so host_ds_transfer_in does no
  // lookups per observation.
  t->bindings.push_back(
      {index, address, length, static_cast<size_t>(ds.layout.offsets[index]), v.length, v.type == VarType::numeric});
  return 0;
}

int32_t host_transfer_free(QorTransfer* transfer) {
  QorTransfer* t = data::live_transfer(transfer, "host_transfer_free");
  if (t == nullptr) return kFailed;
  // Only marks the list complete; it stays owned by the data set. Later binds are refused, but
  // host_ds_transfer_in does not check this flag and still copies.
  t->complete = true;
  return 0;
}

int32_t host_ds_transfer_in(QorTransfer* transfer, void* buffer) {
  QorTransfer* t = data::live_transfer(transfer, "host_ds_transfer_in");
  if (t == nullptr) return kFailed;
  const QorDataSet& ds = *t->data_set;
  const char* observation = data::current_observation(ds);
  // A null current observation means the input has no observation to copy.
  if (t->output || observation == nullptr) {
    return refuse(ds, "host_ds_transfer_in: the data set is not an open input");
  }
  for (const QorTransfer::Binding& b : t->bindings) {
    const char* field = observation + b.offset;
    if (b.numeric) {
      // Numeric values are copied as raw bytes, with no conversion.
      std::memcpy(b.address, field, data::kNumericLength);
    } else {
      copy_text(static_cast<char*>(b.address), static_cast<size_t>(b.length), field,
                static_cast<size_t>(b.field_length));
    }
  }
  // `buffer` receives the whole observation (layout.length bytes); carried_value later reads
  // carried variables from such a buffer.
  if (buffer != nullptr) std::memcpy(buffer, observation, static_cast<size_t>(ds.layout.length));
  return 0;
}

QorTransfer* host_out_define_begin(QorDataSet* data_set, int32_t count, int32_t flags) {
  (void)flags;  // no flags are defined
  QorDataSet* ds = data::live_data_set(data_set, "host_out_define_begin");
  if (ds == nullptr) return nullptr;
  // An output takes one definition only: a second begin is refused while the first exists.
  if (ds->role != DataSetRole::output || ds->definition != nullptr) {
    refuse(*ds, "host_out_define_begin: not an output, or defined already");
    return nullptr;
  }
  ds->definition = std::make_unique<QorTransfer>();
  ds->definition->data_set = ds;
  ds->definition->output = true;
  ds->definition->defined.variables.reserve(static_cast<size_t>(std::max(count, 0)));
  data::register_transfer(ds->definition.get());
  return ds->definition.get();
}

int32_t host_out_add_variable(QorTransfer* definition, const QorVariableAttributes* attributes, void* value) {
  QorTransfer* t = open_definition(definition, "host_out_add_variable");
  if (t == nullptr) return kFailed;
  data::Variable v;
  std::string problem;
  if (attributes == nullptr || !data::from_attribute_record(*attributes, v, problem)) {
    return refuse(*t->data_set, "host_out_add_variable: " + (attributes == nullptr ? "no attributes" : problem));
  }
  // The value is read from this address, v.length bytes of it, at every host_ds_transfer_out.
  if (value == nullptr) return refuse(*t->data_set, "host_out_add_variable: no value for " + v.name);
  return define(*t, v, {value, nullptr, 0});
}

int32_t host_out_copy_variables(QorTransfer* definition, QorDataSet* source, int32_t count, const int32_t* variables) {
  QorTransfer* t = open_definition(definition, "host_out_copy_variables");
  QorDataSet* from = data::live_data_set(source, "host_out_copy_variables");
  if (t == nullptr || from == nullptr) return kFailed;
  // A count of 0 with null `variables` is accepted and defines nothing; a negative count is
  // refused.
  if (from->role != DataSetRole::input || count < 0 || (count > 0 && variables == nullptr)) {
    return refuse(*t->data_set, "host_out_copy_variables: the source is not an input");
  }
  for (int32_t i = 0; i < count; ++i) {
    const int32_t n = variables[i];
    // Numbers index the source's visible variables, 1-based.
    if (n < 1 || static_cast<size_t>(n) > from->visible.variables.size()) {
      return refuse(*t->data_set, "host_out_copy_variables: " + from->name.display() + " has no variable number " +
                                      std::to_string(n));
    }
    const size_t k = static_cast<size_t>(n) - 1;
    // define() has already logged the refusal. Variables defined before the failing one stay
    // defined.
    if (define(*t, from->visible.variables[k], {nullptr, from, k}) < 0) return kFailed;
  }
  return 0;
}

int32_t host_out_define_end(QorTransfer* definition) {
  QorTransfer* t = open_definition(definition, "host_out_define_end");
  if (t == nullptr) return kFailed;
  QorDataSet& ds = *t->data_set;
  // Set before the writer is made, so even a failed create closes the definition: later adds and a
  // second end are refused. The error is kept in ds.failure.
  t->complete = true;
  t->defined.type = ds.type;
  t->defined.label = ds.label;
  DataError error;
  ds.writer = data::DataSetWriter::create(ds.location, t->defined, ds.options, error);
  if (ds.writer == nullptr) {
    data::log_data_error(error);
    ds.failure = error;
    return kFailed;
  }
  // The output's layout comes from the defined variables. next_row starts as all blanks, and
  // clear_observation then sets its fields for the defined variables.
  ds.layout = data::layout_of(t->defined);
  ds.next_row.assign(static_cast<size_t>(ds.layout.length), ' ');
  data::clear_observation(t->defined, ds.layout, ds.next_row.data());
  return 0;
}

int32_t host_ds_transfer_out(QorTransfer* definition, const void* buffer) {
  QorTransfer* t = data::live_transfer(definition, "host_ds_transfer_out");
  if (t == nullptr) return kFailed;
  QorDataSet& ds = *t->data_set;
  // Needs a successful host_out_define_end (a writer) and an output not yet finished.
  if (!t->output || ds.writer == nullptr || ds.output_finished) {
    return refuse(ds, "host_ds_transfer_out: the output is not being written");
  }
  for (size_t i = 0; i < t->sources.size(); ++i) {
    const QorTransfer::Source& s = t->sources[i];
    const data::Variable& v = t->defined.variables[i];
    // offsets[i], sources[i] and defined.variables[i] all describe the same variable, in
    // definition order.
    char* field = ds.next_row.data() + ds.layout.offsets[i];
    const char* value =
        s.slot != nullptr ? static_cast<const char*>(s.slot) : carried_value(s, static_cast<const char*>(buffer));
    // Null only for a carried variable whose input has neither a given buffer nor a current
    // observation; the field is then cleared.
    if (value == nullptr) {
      clear_field(v, field);
    } else {
      std::memcpy(field, value, static_cast<size_t>(v.length));
    }
  }
  return 0;
}

int32_t host_ds_append(QorDataSet* data_set) {
  QorDataSet* ds = data::live_data_set(data_set, "host_ds_append");
  if (ds == nullptr) return kFailed;
  // A data set with a table hands the append to it, with no role or writer checks.
  if (ds->table != nullptr) {
    ds->table->append();
    return 0;
  }
  if (ds->role != DataSetRole::output || ds->writer == nullptr || ds->output_finished) {
    return refuse(*ds, "host_ds_append: the output is not being written");
  }
  // next_row is not cleared after a write, so appending again without host_ds_transfer_out writes
  // the same values again.
  if (ds->writer->write(ds->next_row.data())) return 0;
  // The writer's error is logged once per data set, but every failing append still gives kFailed.
  if (!ds->error_logged) data::log_data_error(ds->writer->error());
  ds->error_logged = true;
  return kFailed;
}

}  // namespace qor::svc
