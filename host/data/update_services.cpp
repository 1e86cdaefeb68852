// Implements the data-set services of family 7 for update access by key: indexes, key
// selection, setting values of the current row and replacing rows (services.def describes
// each; reading, getting values and appending are shared with other data sets).
//
// A data set is in update mode after host_ds_set_mode with QOR_DS_MODE_UPDATE; its rows are
// in a KeyedTable, written back when it is closed, under the commit rule (data_set_handle.h).
#include <cstring>

#include "host/data/data_set_handle.h"
#include "host/log/log.h"
#include "host/runtime/services.h"

namespace qor::svc {
namespace {

using data::DataError;
using data::VarType;

// The status every service here returns on failure; success is 0, and host_ds_index_find alone
// also returns HOST_STATUS_NO_INDEX, for a name that no index has.
constexpr int32_t kFailed = -1;

// Logs the message after the data set's display name and returns kFailed, so a service can refuse
// with a single `return refuse(...)`.
int32_t refuse(const QorDataSet& ds, const std::string& what) {
  log::error(ds.name.display() + ": " + what);
  return kFailed;
}

// Drops trailing blanks and NUL bytes, so a padded fixed-width name matches a stored one: "ID  "
// with length 4 gives "ID", and length 0 gives an empty string.
std::string trimmed(const char* text, size_t length) {
  while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\0')) --length;
  return std::string(text, length);
}

// The live data set in update mode, or null (logged).
QorDataSet* updated(QorDataSet* data_set, const char* service) {
  QorDataSet* ds = data::live_data_set(data_set, service);
  if (ds == nullptr) return nullptr;
  // Without a KeyedTable the data set was not put in update mode, so every service in this file
  // refuses it here.
  if (ds->table == nullptr) {
    refuse(*ds, std::string(service) + ": the data set is not open for update");
    return nullptr;
  }
  return ds;
}

// True when `index` is one of the data set's indexes.
bool owns(const QorDataSet& ds, const QorDataSetIndex* index) {
  // Compares addresses, so a null pointer or an index that belongs to another data set gives
  // false.
  for (const auto& i : ds.indexes) {
    if (i.get() == index) return true;
  }
  return false;
}

}  // namespace

int32_t host_ds_index_find(QorDataSet* data_set, const char* name, int32_t length, QorDataSetIndex** index) {
  QorDataSet* ds = updated(data_set, "host_ds_index_find");
  // On a failed check *index is left as it was; only past this point is it cleared to null.
  if (ds == nullptr || name == nullptr || length < 0 || index == nullptr) return kFailed;
  *index = nullptr;
  // Index names are stored upper case at creation, so the match ignores ASCII case and trailing
  // padding: "cust_id " with length 8 looks for "CUST_ID".
  const std::string wanted = data::upper_name(trimmed(name, static_cast<size_t>(length)));
  for (const auto& i : ds->indexes) {
    if (i->name == wanted) {
      *index = i.get();
      return 0;
    }
  }
  // Unlike the other failures in this file, a missing index is not logged.
  return HOST_STATUS_NO_INDEX;
}

QorDataSetIndex* host_ds_index_create(QorDataSet* data_set, const QorIndexDescription* description, int32_t flags,
                                      int32_t kind) {
  (void)flags;  // every index lives in memory for this opening, whatever the flags and kind
  (void)kind;
  QorDataSet* ds = updated(data_set, "host_ds_index_create");
  if (ds == nullptr || description == nullptr) return nullptr;
  DataError error;
  // The table builds the index first; if that fails, nothing is added to ds->indexes.
  if (!ds->table->create_index(description->key_variable, description->key_length, error)) {
    refuse(*ds, "host_ds_index_create: " + error.detail);
    return nullptr;
  }
  auto index = std::make_unique<QorDataSetIndex>();
  // The name comes from the whole fixed-size name field, with its padding trimmed.
  index->name = data::upper_name(trimmed(description->name, sizeof description->name));
  index->key_variable = description->key_variable;
  // A key length of 0 means the variable's full length; key_variable is 1-based, so variable 3
  // reads variables[2].
  index->key_length = description->key_length == 0
                          ? ds->table->meta().variables[static_cast<size_t>(description->key_variable) - 1].length
                          : description->key_length;
  ds->indexes.push_back(std::move(index));
  // The pointer stays valid when the vector grows, because only the unique_ptr moves and the
  // QorDataSetIndex does not.
  return ds->indexes.back().get();
}

int32_t host_ds_index_use(QorDataSet* data_set, QorDataSetIndex* index) {
  QorDataSet* ds = updated(data_set, "host_ds_index_use");
  if (ds == nullptr) return kFailed;
  if (!owns(*ds, index)) return refuse(*ds, "host_ds_index_use: not an index of this data set");
  // Only records the choice; host_ds_key_select builds the table's index when it needs it.
  ds->index_in_use = index;
  return 0;
}

int32_t host_ds_key_select(QorDataSet* data_set, QorDataSetIndex* index, const char* low, char low_kind,
                           const char* high, char high_kind) {
  QorDataSet* ds = updated(data_set, "host_ds_key_select");
  if (ds == nullptr) return kFailed;
  // A null index falls back to the one set by host_ds_index_use; if none was set, owns rejects the
  // null.
  if (index == nullptr) index = ds->index_in_use;
  if (!owns(*ds, index) || low == nullptr || high == nullptr) {
    return refuse(*ds, "host_ds_key_select: no index or no key");
  }
  if ((low_kind != 'E' && low_kind != 'X') || (high_kind != 'E' && high_kind != 'X')) {
    return refuse(*ds, "host_ds_key_select: a bound is 'E' (inclusive) or 'X' (exclusive)");
  }
  DataError error;
  // Unless the table already has an index for this variable and key length, one is created before
  // the selection.
  if (!ds->table->index_matches(index->key_variable, index->key_length) &&
      !ds->table->create_index(index->key_variable, index->key_length, error)) {
    return refuse(*ds, "host_ds_key_select: " + error.detail);
  }
  // Both bounds are read as exactly key_length bytes, so with a key length of 6 each buffer must
  // hold six bytes, padding included.
  const size_t n = static_cast<size_t>(index->key_length);
  ds->table->select(std::string_view(low, n), low_kind, std::string_view(high, n), high_kind);
  return 0;
}

int32_t host_ds_put_value(QorDataSet* data_set, int32_t variable, const void* value, int32_t length) {
  QorDataSet* ds = updated(data_set, "host_ds_put_value");
  if (ds == nullptr) return kFailed;
  const data::DataSetMeta& meta = ds->table->meta();
  // variable is 1-based: a data set with 4 variables accepts 1 to 4.
  if (variable < 1 || static_cast<size_t>(variable) > meta.variables.size() || value == nullptr || length < 0) {
    return refuse(*ds, "host_ds_put_value: no variable number " + std::to_string(variable));
  }
  const data::Variable& v = meta.variables[static_cast<size_t>(variable) - 1];
  bool stored = false;
  // A numeric value must be exactly 8 bytes; any other length leaves stored false and is refused.
  // memcpy reads the double without an alignment requirement on value.
  if (v.type == VarType::numeric && length == data::kNumericLength) {
    double number;
    std::memcpy(&number, value, sizeof number);
    stored = ds->table->put_number(variable, number);
  } else if (v.type == VarType::character) {
    // For a character variable, put_text decides whether the length fits.
    stored =
        ds->table->put_text(variable, std::string_view(static_cast<const char*>(value), static_cast<size_t>(length)));
  }
  if (!stored) {
    return refuse(
        *ds, "the value for " + v.name + " does not fit it (" + std::to_string(length) + " bytes); nothing was stored");
  }
  return 0;
}

int32_t host_ds_replace(QorDataSet* data_set) {
  QorDataSet* ds = updated(data_set, "host_ds_replace");
  if (ds == nullptr) return kFailed;
  // Fails when no current row exists to replace.
  if (!ds->table->replace()) return refuse(*ds, "host_ds_replace: no row was read to replace");
  return 0;
}

}  // namespace qor::svc
