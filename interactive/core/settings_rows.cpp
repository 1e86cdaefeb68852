// Implements the keyed read and write of settings rows over the host's update access: select
// the key, read, then put the three variables and replace or append.
//
// Uses only services reached through the service root.
#include "interactive/core/settings_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/fixed_text.h"
#include "base/missing_value.h"
#include "qor/host_calls.h"

namespace zq {
namespace {

enum class RowLookup { found, absent, failed };

// The key blank-padded to 8 characters.
struct Key {
  char text[SETTING_KEY_LENGTH];
};

Key padded_key(const char* key) {
  Key k;
  int32_t length = static_cast<int32_t>(strnlen(key, SETTING_KEY_LENGTH));
  zep::text_copy_padded(key, length, k.text, SETTING_KEY_LENGTH);
  return k;
}

// Selects the row of `key` and reads it, which makes it the current row of the data set.
RowLookup row_lookup(zep::ProjectContext* context, const Key& key) {
  QorDataSet* ds = context->attr_ds;
  auto* index = static_cast<QorDataSetIndex*>(context->attr_ds_locator);
  if (ds == nullptr || index == nullptr) return RowLookup::failed;
  if (host_ds_key_select(ds, index, key.text, 'E', key.text, 'E') != 0) return RowLookup::failed;
  int32_t status = host_ds_read(ds);
  if (status != QOR_DS_READ_OK) status = host_ds_read_status(ds, status, 0);
  if (status == QOR_DS_READ_OK) return RowLookup::found;
  return status == QOR_DS_NO_ROW_WITH_KEY ? RowLookup::absent : RowLookup::failed;
}

// Puts the three variables of the current row and stores it. The text is `length` bytes.
SettingsWriteResult row_store(zep::ProjectContext* context, const Key& key, const char* text, int32_t length,
                              double number) {
  RowLookup lookup = row_lookup(context, key);
  if (lookup == RowLookup::failed) return SETTINGS_NOT_WRITTEN;  // invariant (3)
  QorDataSet* ds = context->attr_ds;
  int rc = host_ds_put_value(ds, context->attr_key_var, key.text, SETTING_KEY_LENGTH);
  if (rc == 0 && context->attr_char_var != 0) rc = host_ds_put_value(ds, context->attr_char_var, text, length);
  if (rc == 0 && context->attr_num_var != 0) rc = host_ds_put_value(ds, context->attr_num_var, &number, 8);
  if (rc == 0) rc = lookup == RowLookup::absent ? host_ds_append(ds) : host_ds_replace(ds);
  return rc == 0 ? SETTINGS_WRITTEN : SETTINGS_NOT_WRITTEN;
}

}  // namespace

bool settings_row_read(zep::ProjectContext* context, const char* key, char* text) {
  if (context->attr_char_var == 0 || row_lookup(context, padded_key(key)) != RowLookup::found) return false;
  char value[SETTING_TEXT_LENGTH];
  if (host_ds_get_char(context->attr_ds, context->attr_char_var, SETTING_TEXT_LENGTH, value) != 0) return false;
  std::memcpy(text, value, SETTING_TEXT_LENGTH);
  return true;
}

bool settings_row_read(zep::ProjectContext* context, const char* key, double* value) {
  if (context->attr_num_var == 0 || row_lookup(context, padded_key(key)) != RowLookup::found) return false;
  double number = 0;
  if (host_ds_get_num(context->attr_ds, context->attr_num_var, &number) != 0) return false;
  *value = number;
  return true;
}

bool settings_row_read_whole(zep::ProjectContext* context, const char* key, int32_t smallest, int32_t largest,
                             int32_t* value) {
  double number = 0;
  if (!settings_row_read(context, key, &number) || !std::isfinite(number)) return false;
  const double whole = std::trunc(number);
  if (whole < smallest || whole > largest) return false;
  *value = static_cast<int32_t>(whole);
  return true;
}

SettingsWriteResult settings_row_write(zep::ProjectContext* context, const char* key, const char* text,
                                       int32_t length) {
  int32_t used = zep::text_trimmed_length(text, std::min(length, SETTING_TEXT_LENGTH));
  // an empty text is stored as one blank: the variable then reads back as all blanks
  return row_store(context, padded_key(key), used > 0 ? text : " ", std::max(used, 1), zep::MISSING_VALUE);
}

SettingsWriteResult settings_row_write(zep::ProjectContext* context, const char* key, double value) {
  return row_store(context, padded_key(key), " ", 1, value);
}

}  // namespace zq
