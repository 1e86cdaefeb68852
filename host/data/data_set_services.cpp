// Implements the data-set services of family 7 that open, describe, read and close data sets
// (services.def describes each; the handles are those of data_set_handle.h). Transfers and
// output definitions are in transfer_services.cpp, keyed update access in update_services.cpp.
//
// Every service checks its handle first (a pointer that is not a live handle is refused and
// logged), then the handle's state; a failure gives a negative result and a logged reason.
#include <algorithm>
#include <cstring>

#include "host/data/csv_scanner.h"
#include "host/data/data_set_handle.h"
#include "host/data/variable_attributes.h"
#include "host/log/log.h"
#include "host/runtime/services.h"

namespace qor::svc {
namespace {

using data::DataError;
using data::DataSetRole;
using data::VarType;

// Every failing service returns this negative value; the reason goes to the log, not into the
// result.
constexpr int32_t kFailed = -1;
// Passed to host_procedure_end by host_ds_read_status when a read failure is to end the step.
constexpr int32_t kIoCode = 1020;  // the step's code for an input or output failure

// Logs the reason prefixed with the data set's display name and returns kFailed, so a service can
// write `return refuse(...)` in one step.
int32_t refuse(const QorDataSet& ds, const std::string& what) {
  log::error(ds.name.display() + ": " + what);
  return kFailed;
}

bool is_input(const QorDataSet& ds) { return ds.role == DataSetRole::input; }

// Opens the reader of an input once.
bool ensure_reader(QorDataSet& ds) {
  // A keyed table from update mode takes the place of a reader, so none is opened then. An
  // existing reader is reused, so its position survives between calls.
  if (ds.reader != nullptr || ds.table != nullptr) return true;
  DataError error;
  ds.reader = data::DataSetReader::open(ds.location, data::stored_version(ds), ds.options, error);
  // A failed open leaves ds.reader null, so the next call tries again and logs again.
  if (ds.reader == nullptr) data::log_data_error(error);
  return ds.reader != nullptr;
}

// Observations of an input: in update mode the rows; otherwise as the reader counts them,
// without opening one for the count (-1 for FIRSTOBS=/OBS= when `exact` is false).
int64_t input_observations(QorDataSet& ds, bool exact) {
  // The sources are tried in this order: table rows, then the open reader's count, then a count
  // made without a reader.
  if (ds.table != nullptr) return ds.table->row_count();
  if (ds.reader != nullptr) {
    return exact ? ds.reader->available_observations() : ds.reader->observation_count();
  }
  // Matches DataSetReader::observation_count: FIRSTOBS= or OBS= make the plain count unknown.
  if (!exact && ds.options.limits_rows()) return -1;
  // A count kept with the stored version is used as is. Otherwise the stored file is counted; with
  // no file, or a failed count, the result is -1.
  int64_t total = ds.stored_records;
  DataError error;
  if (total < 0 &&
      (ds.stored_file == nullptr || !data::count_data_records(*ds.stored_file, ds.location.csv.string(), total, error)))
    return -1;
  // The same arithmetic as available_observations. With 10 records, FIRSTOBS=3 and OBS=7, last is
  // 7 and the result is 7-3+1 = 5. With FIRSTOBS=12 it is max(0, 10-12+1) = 0.
  const int64_t last = ds.options.obs >= 0 ? std::min(total, ds.options.obs) : total;
  return std::max<int64_t>(0, last - ds.options.firstobs + 1);
}

// An output with no writer yet counts as having no rows.
int64_t output_rows(const QorDataSet& ds) { return ds.writer != nullptr ? ds.writer->rows_written() : 0; }

// Blank-fills the whole field, then copies at most `capacity` bytes, with no terminator. "AB" into
// 8 bytes gives "AB" and six blanks; longer text is cut.
void put_padded(void* value, size_t capacity, const std::string& text) {
  char* out = static_cast<char*>(value);
  std::memset(out, ' ', capacity);
  std::memcpy(out, text.data(), std::min(text.size(), capacity));
}

// A negative length counts as zero. Trailing blanks and NULs are dropped, so a blank-padded or
// NUL-padded field gives the bare text.
std::string trimmed(const char* text, int32_t length) {
  size_t n = length > 0 ? static_cast<size_t>(length) : 0;
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
  return std::string(text, n);
}

// Codes outside the five that host_ds_attribute routes here give 0.
int64_t numeric_attribute(QorDataSet& ds, int32_t code) {
  const data::DataSetMeta& meta = data::variables_of(ds);
  switch (code) {
    case QOR_DS_ATTR_OBSERVATIONS: return is_input(ds) ? input_observations(ds, false) : output_rows(ds);
    case QOR_DS_ATTR_OBSERVATION_LENGTH: return data::layout_of(meta).length;
    case QOR_DS_ATTR_USABLE: {
      int64_t n = is_input(ds) ? input_observations(ds, true) : output_rows(ds);
      // USABLE folds the exact count into -1 (unknown), 1 (some observations) or 0 (none).
      return n < 0 ? -1 : n > 0 ? 1 : 0;
    }
    // Outputs report the largest allowed name length rather than measuring their variables.
    case QOR_DS_ATTR_LONGEST_NAME: return is_input(ds) ? data::longest_name_length(meta) : data::kMaxNameLength;
    case QOR_DS_ATTR_VARIABLES: return static_cast<int64_t>(meta.variables.size());
    default: return 0;
  }
}

// The variable `variable` (1-based) of the data set, or null (logged) when out of range.
const data::Variable* variable_at(QorDataSet& ds, int32_t variable, const char* service) {
  const data::DataSetMeta& meta = data::variables_of(ds);
  // Variable numbers are 1-based: 0, negatives and numbers past the count are refused.
  if (variable >= 1 && static_cast<size_t>(variable) <= meta.variables.size()) {
    return &meta.variables[static_cast<size_t>(variable) - 1];
  }
  refuse(ds, std::string(service) + ": there is no variable number " + std::to_string(variable));
  return nullptr;
}

// Where variable `variable` lies in the current observation; null (logged) when there is none.
const char* field_of(QorDataSet& ds, int32_t variable, VarType type, const char* service) {
  // The variable is checked first, so a bad number is the one error reported even when nothing has
  // been read.
  const data::Variable* v = variable_at(ds, variable, service);
  const char* observation = data::current_observation(ds);
  if (v == nullptr) return nullptr;
  if (observation == nullptr) {
    refuse(ds, std::string(service) + ": the data set is not open for reading");
    return nullptr;
  }
  // The refusal names the variable's actual type, so a caller asking with the wrong getter can see
  // why.
  if (v->type != type) {
    refuse(ds,
           std::string(service) + ": " + v->name + " is " + (v->type == VarType::numeric ? "numeric" : "character"));
    return nullptr;
  }
  // The offset comes from the layout of the visible variables, the same layout the reader decodes
  // into.
  return observation + data::layout_of(data::variables_of(ds)).offsets[static_cast<size_t>(variable) - 1];
}

}  // namespace

int32_t host_ds_close(QorDataSet* data_set, int32_t mode) {
  (void)mode;  // every close is an ordinary one
  QorDataSet* ds = data::live_data_set(data_set, "host_ds_close");
  if (ds == nullptr) return kFailed;
  // A second close succeeds and does nothing. The data set is marked closed before finish_output,
  // so it stays closed even when finishing the output fails.
  if (ds->closed) return 0;
  ds->closed = true;
  ds->reader.reset();
  return data::finish_output(*ds) ? 0 : kFailed;
}

int32_t host_ds_finish_output(QorDataSet* data_set) {
  QorDataSet* ds = data::live_data_set(data_set, "host_ds_finish_output");
  if (ds == nullptr) return kFailed;
  if (ds->role != DataSetRole::output) return refuse(*ds, "host_ds_finish_output: not an output");
  return data::finish_output(*ds) ? 0 : kFailed;
}

namespace {

// `text` into the `capacity` bytes of `field`, cut between characters, blank-padded.
void reason_field(const std::string& text, char* field, int32_t capacity) {
  // A null field or a capacity of zero or less is left untouched.
  if (field == nullptr || capacity <= 0) return;
  host_text_convert(text.data(), static_cast<int64_t>(text.size()), field, capacity);
}

}  // namespace

int32_t host_ds_output_check(QorDataSet* data_set, char* reason, int32_t capacity) {
  QorDataSet* ds = data::live_data_set(data_set, "host_ds_output_check");
  if (ds == nullptr) return kFailed;
  data::DataError error;
  if (data::output_writable(*ds, error)) {
    // On success the reason field is blanked rather than left holding an earlier text.
    reason_field("", reason, capacity);
    return 0;
  }
  reason_field(data::describe(error), reason, capacity);
  return kFailed;
}

int32_t host_ds_output_restart(QorDataSet* data_set, char* reason, int32_t capacity) {
  QorDataSet* ds = data::live_data_set(data_set, "host_ds_output_restart");
  if (ds == nullptr) return kFailed;
  data::DataError failure;
  // False from restart_output only means the data set is not an output. A restart that met a
  // failure still returns 0, with the failure described in `reason`.
  if (!data::restart_output(*ds, failure)) return refuse(*ds, "host_ds_output_restart: not an output");
  reason_field(failure.ok() ? std::string() : data::describe(failure), reason, capacity);
  return 0;
}

int32_t host_ds_open(QorDataSet* data_set) {
  QorDataSet* ds = data::live_data_set(data_set, "host_ds_open");
  if (ds == nullptr) return kFailed;
  if (ds->closed) return refuse(*ds, "host_ds_open: the data set is closed");
  // Outputs need nothing opened here; an input opens its reader now so that open failures show at
  // open time.
  if (!is_input(*ds)) return 0;
  return ensure_reader(*ds) ? 0 : kFailed;
}

int32_t host_ds_rewind(QorDataSet* data_set) {
  QorDataSet* ds = data::live_data_set(data_set, "host_ds_rewind");
  if (ds == nullptr) return kFailed;
  // In update mode a rewind succeeds without doing anything.
  if (ds->table != nullptr) return 0;
  // A reader not yet opened is opened here, and then rewound.
  if (!is_input(*ds) || ds->closed || !ensure_reader(*ds)) {
    return refuse(*ds, "host_ds_rewind: the data set is not an open input");
  }
  if (!ds->reader->rewind()) {
    data::log_data_error(ds->reader->error());
    return kFailed;
  }
  // Lets the next read failure be logged again, since host_ds_read logs only the first of a run.
  ds->error_logged = false;
  return 0;
}

int32_t host_ds_set_mode(QorDataSet* data_set, uint32_t mode) {
  QorDataSet* ds = data::live_data_set(data_set, "host_ds_set_mode");
  if (ds == nullptr) return kFailed;
  // A mode without the update bit, or a data set already in update mode, is a no-op success.
  if ((mode & QOR_DS_MODE_UPDATE) == 0 || ds->table != nullptr) return 0;
  if (!is_input(*ds) || ds->closed) return refuse(*ds, "host_ds_set_mode: not an open input");
  // The table loads the stored version whole, so options that select or rename variables or rows
  // cannot apply.
  if (ds->options.any()) {
    return refuse(*ds, "data-set options cannot be given for a data set that is updated");
  }
  DataError error;
  ds->table = data::KeyedTable::load(ds->location, data::stored_version(*ds), error);
  if (ds->table == nullptr) {
    data::log_data_error(error);
    return kFailed;
  }
  // The reader goes only after the table has loaded, so a failed load leaves reading as it was.
  ds->reader.reset();
  return 0;
}

int32_t host_ds_attribute(QorDataSet* data_set, int32_t code, void* value) {
  QorDataSet* ds = data::live_data_set(data_set, "host_ds_attribute");
  if (ds == nullptr) return kFailed;
  if (value == nullptr) return refuse(*ds, "host_ds_attribute: no place for the value");
  const bool input = is_input(*ds);
  switch (code) {
    // Inputs report the stored type and label. Outputs report what was set, with a LABEL= option
    // taking precedence over host_ds_set_attribute.
    case QOR_DS_ATTR_TYPE: put_padded(value, data::kMaxTypeLength, input ? ds->stored.type : ds->type); return 0;
    case QOR_DS_ATTR_LABEL:
      put_padded(value, data::kMaxLabelLength,
                 input                   ? ds->stored.label
                 : ds->options.has_label ? ds->options.label
                                         : ds->label);
      return 0;
    case QOR_DS_ATTR_OBSERVATIONS:
    case QOR_DS_ATTR_OBSERVATION_LENGTH:
    case QOR_DS_ATTR_USABLE:
    case QOR_DS_ATTR_LONGEST_NAME:
    case QOR_DS_ATTR_VARIABLES: {
      int64_t n = numeric_attribute(*ds, code);
      // The 64-bit value is copied bytewise, so `value` need not be aligned.
      std::memcpy(value, &n, sizeof n);
      return 0;
    }
    default: return refuse(*ds, "host_ds_attribute: unknown attribute code " + std::to_string(code));
  }
}

int32_t host_ds_set_attribute(QorDataSet* data_set, int32_t code, const char* text, int32_t length) {
  QorDataSet* ds = data::live_data_set(data_set, "host_ds_set_attribute");
  if (ds == nullptr) return kFailed;
  // Only an output not yet finished takes attributes.
  if (ds->role != DataSetRole::output || ds->output_finished) {
    return refuse(*ds, "host_ds_set_attribute: not an output being written");
  }
  const std::string value = text != nullptr ? trimmed(text, length) : std::string();
  // Over-long values are refused, not cut, and codes other than type and label are refused too.
  if (code == QOR_DS_ATTR_TYPE && value.size() <= static_cast<size_t>(data::kMaxTypeLength)) {
    ds->type = value;
  } else if (code == QOR_DS_ATTR_LABEL && value.size() <= static_cast<size_t>(data::kMaxLabelLength)) {
    ds->label = value;
  } else {
    return refuse(*ds,
                  "host_ds_set_attribute: attribute " + std::to_string(code) + " cannot be set to \"" + value + "\"");
  }
  // A writer that already exists is told at once; one made later takes the stored type and label.
  if (ds->writer != nullptr) ds->writer->set_type_and_label(ds->type, ds->label);
  return 0;
}

int32_t host_ds_variable_count(QorDataSet* data_set, int32_t* count) {
  QorDataSet* ds = data::live_data_set(data_set, "host_ds_variable_count");
  if (ds == nullptr || count == nullptr) return kFailed;
  *count = static_cast<int32_t>(data::variables_of(*ds).variables.size());
  return 0;
}

int32_t host_ds_find_variable(QorDataSet* data_set, const char* name, int32_t length) {
  QorDataSet* ds = data::live_data_set(data_set, "host_ds_find_variable");
  if (ds == nullptr || name == nullptr || length < 0) return kFailed;
  // The name is trimmed of padding first; find_variable's result is returned unchanged.
  return data::find_variable(data::variables_of(*ds), trimmed(name, length));
}

int32_t host_var_attributes_init(QorVariableAttributes* attributes) {
  if (attributes == nullptr) return kFailed;
  data::clear_attribute_record(*attributes);
  return 0;
}

int32_t host_var_attributes(QorDataSet* data_set, int32_t variable, QorVariableAttributes* attributes) {
  QorDataSet* ds = data::live_data_set(data_set, "host_var_attributes");
  if (ds == nullptr || attributes == nullptr) return kFailed;
  const data::Variable* v = variable_at(*ds, variable, "host_var_attributes");
  if (v == nullptr) return kFailed;
  data::to_attribute_record(*v, *attributes);
  return 0;
}

int32_t host_var_settle_type(QorDataSet* data_set, int32_t variable, int32_t type) {
  QorDataSet* ds = data::live_data_set(data_set, "host_var_settle_type");
  if (ds == nullptr || (type != QOR_VAR_NUMERIC && type != QOR_VAR_CHARACTER)) return kFailed;
  const VarType wanted = type == QOR_VAR_NUMERIC ? VarType::numeric : VarType::character;
  return data::settle_variable_type(*ds, variable, wanted) ? 0 : kFailed;
}

int32_t host_ds_read(QorDataSet* data_set) {
  QorDataSet* ds = data::live_data_set(data_set, "host_ds_read");
  if (ds == nullptr) return QOR_DS_READ_ERROR;
  // In update mode the table's own result codes are passed through.
  if (ds->table != nullptr) return ds->table->read_next();
  if (!is_input(*ds) || ds->closed) {
    refuse(*ds, "host_ds_read: the data set is not an open input");
    return QOR_DS_READ_ERROR;
  }
  if (!ensure_reader(*ds)) return QOR_DS_READ_ERROR;
  switch (ds->reader->next()) {
    case data::DataSetReader::ReadResult::row: return QOR_DS_READ_OK;
    case data::DataSetReader::ReadResult::end: return QOR_DS_END_OF_DATA;
    case data::DataSetReader::ReadResult::error: break;
  }
  // The reader's error stays in place until a rewind, so repeated reads keep failing. Only the
  // first failure of a run is logged.
  if (!ds->error_logged) data::log_data_error(ds->reader->error());
  ds->error_logged = true;
  return QOR_DS_READ_ERROR;
}

const void* host_ds_peek(QorDataSet* data_set, int32_t ahead) {
  QorDataSet* ds = data::live_data_set(data_set, "host_ds_peek");
  // Peeking works only on an open reader; without one it gives null, as the reader does without
  // threads.
  if (ds == nullptr || ds->reader == nullptr || ds->table != nullptr || ds->closed || ahead < 1) return nullptr;
  return ds->reader->peek(ahead);
}

int32_t host_ds_read_status(QorDataSet* data_set, int32_t status, int32_t flags) {
  // Only a negative status with the flag ends the step, through host_procedure_end with kIoCode. A
  // handle that is not live still gets a message, with a generic name.
  if (status < 0 && (flags & QOR_DS_END_STEP_ON_ERROR) != 0) {
    QorDataSet* ds = data::live_data_set(data_set, "host_ds_read_status");
    log::error("The step ends because " + (ds != nullptr ? ds->name.display() : "a data set") + " could not be read.");
    host_procedure_end(kIoCode, 0);
  }
  return status;
}

int32_t host_ds_clear_observation(QorDataSet* data_set, void* buffer) {
  QorDataSet* ds = data::live_data_set(data_set, "host_ds_clear_observation");
  if (ds == nullptr || buffer == nullptr) return kFailed;
  const data::DataSetMeta& meta = data::variables_of(*ds);
  data::clear_observation(meta, data::layout_of(meta), static_cast<char*>(buffer));
  return 0;
}

int32_t host_ds_get_num(QorDataSet* data_set, int32_t variable, double* value) {
  QorDataSet* ds = data::live_data_set(data_set, "host_ds_get_num");
  if (ds == nullptr || value == nullptr) return kFailed;
  const char* field = field_of(*ds, variable, VarType::numeric, "host_ds_get_num");
  if (field == nullptr) return kFailed;
  // Copied bytewise, since a field's offset in the observation need not suit a double's alignment.
  std::memcpy(value, field, sizeof *value);
  return 0;
}

int32_t host_ds_get_char(QorDataSet* data_set, int32_t variable, int32_t capacity, char* buffer) {
  QorDataSet* ds = data::live_data_set(data_set, "host_ds_get_char");
  if (ds == nullptr || buffer == nullptr || capacity < 0) return kFailed;
  const char* field = field_of(*ds, variable, VarType::character, "host_ds_get_char");
  if (field == nullptr) return kFailed;
  // The field is `length` bytes. The caller gets min(length, capacity) of them, blank-padded to
  // capacity: length 5 into 8 gives 5 bytes and 3 blanks, and into 3 gives the first 3 bytes.
  const size_t length =
      static_cast<size_t>(data::variables_of(*ds).variables[static_cast<size_t>(variable) - 1].length);
  const size_t n = std::min(length, static_cast<size_t>(capacity));
  std::memcpy(buffer, field, n);
  std::memset(buffer + n, ' ', static_cast<size_t>(capacity) - n);
  return 0;
}

}  // namespace qor::svc
