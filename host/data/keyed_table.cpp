// Implements update access by key (see keyed_table.h).
#include "host/data/keyed_table.h"

#include <algorithm>
#include <cstring>

#include "host/data/data_set_reader.h"

namespace qor::data {
namespace {

// True when both have the same variables in the same order, of the same types and lengths: rows
// of one are rows of the other.
bool same_columns(const DataSetMeta& a, const DataSetMeta& b) {
  // The four-iterator form of std::equal gives false when the counts of variables differ, so a
  // prefix never matches.
  return std::equal(a.variables.begin(), a.variables.end(), b.variables.begin(), b.variables.end(),
                    [](const Variable& x, const Variable& y) {
                      return names_equal(x.name, y.name) && x.type == y.type && x.length == y.length;
                    });
}

}  // namespace

// A failed open gives a null reader, which read_all turns into a null table.
std::unique_ptr<KeyedTable> KeyedTable::load(const DataSetLocation& location, const DataSetMeta& meta,
                                             DataError& error) {
  return read_all(DataSetReader::open(location, meta, {}, error), meta, error);
}

std::unique_ptr<KeyedTable> KeyedTable::load(const DataSetLocation& location, const StoredVersion& stored,
                                             DataError& error) {
  return read_all(DataSetReader::open(location, stored, {}, error), stored.meta, error);
}

// Copies every row, one after another, into rows_. current_ starts as a cleared observation, so
// values put before any read land on an empty row. A read error gives null with the reader's
// error.
std::unique_ptr<KeyedTable> KeyedTable::read_all(std::unique_ptr<DataSetReader> reader, const DataSetMeta& meta,
                                                 DataError& error) {
  if (reader == nullptr) return nullptr;
  std::unique_ptr<KeyedTable> table(new KeyedTable());
  table->meta_ = meta;
  table->layout_ = layout_of(meta);
  DataSetReader::ReadResult r;
  while ((r = reader->next()) == DataSetReader::ReadResult::row) {
    table->rows_.insert(table->rows_.end(), reader->observation(), reader->observation() + table->layout_.length);
  }
  if (r == DataSetReader::ReadResult::error) {
    error = reader->error();
    return nullptr;
  }
  table->current_.assign(table->row_length(), ' ');
  clear_observation(table->meta_, table->layout_, table->current_.data());
  return table;
}

// Cuts or pads with spaces to key_length_. With key_length_ 4, "AB" becomes "AB  " and "ABCDEF"
// becomes "ABCD".
std::string KeyedTable::padded_key(std::string_view key) const {
  std::string k(key.substr(0, key_length_));
  k.resize(key_length_, ' ');
  return k;
}

// Gives the first key_length_ bytes of the key variable's field in that stored row. REQUIRES:
// key_var_ > 0.
std::string KeyedTable::key_of_row(size_t row) const {
  const char* field = rows_.data() + row * row_length() + layout_.offsets[static_cast<size_t>(key_var_) - 1];
  return std::string(field, key_length_);
}

void KeyedTable::index_row(size_t row) { index_.emplace(key_of_row(row), row); }

// The recorded keys decide which rows apply_changes_to takes from this table. Without an index, a
// change cannot be tied to a key, so the whole table is marked instead.
void KeyedTable::note_changed_key(size_t row) {
  if (key_var_ > 0) {
    changed_keys_.insert(key_of_row(row));
  } else {
    unkeyed_change_ = true;
  }
}

// A key_length of 0 means the whole variable, so for a length-8 variable 0 gives 8 and 3 gives the
// first 3 bytes. Changing the key after a modification makes the keys already recorded
// meaningless, so the change is treated as unkeyed. The index is then rebuilt over every row.
bool KeyedTable::create_index(int key_var, int key_length, DataError& error) {
  if (key_var < 1 || key_var > static_cast<int>(meta_.variables.size())) {
    return fail(error, ErrorKind::unknown_variable, "", 0, 0, "variable number " + std::to_string(key_var));
  }
  const Variable& v = meta_.variables[static_cast<size_t>(key_var) - 1];
  if (v.type != VarType::character || key_length < 0 || key_length > v.length) {
    return fail(error, ErrorKind::bad_request, "", 0, 0,
                "an index key must be a character variable, and no longer than it");
  }
  const size_t length = static_cast<size_t>(key_length == 0 ? v.length : key_length);
  if (modified_ && (key_var_ != key_var || key_length_ != length)) unkeyed_change_ = true;
  key_var_ = key_var;
  key_length_ = length;
  index_.clear();
  for (size_t row = 0; row < static_cast<size_t>(row_count()); ++row) index_row(row);
  return true;
}

// With low_kind 'E' the range includes keys equal to low, otherwise only greater keys; with
// high_kind 'E' it includes keys equal to high, otherwise only smaller keys. For example, with
// keys A, B, C, the call select("A",'E',"C",'L') gives A and B, in key order. last_read_ is reset,
// so replace() needs a fresh read.
void KeyedTable::select(std::string_view low, char low_kind, std::string_view high, char high_kind) {
  const std::string lo = padded_key(low), hi = padded_key(high);
  auto first = low_kind == 'E' ? index_.lower_bound(lo) : index_.upper_bound(lo);
  selection_.clear();
  for (auto it = first; it != index_.end(); ++it) {
    if (high_kind == 'E' ? it->first > hi : it->first >= hi) break;
    selection_.push_back(it->second);
  }
  next_selected_ = 0;
  last_read_ = -1;
}

// Copies the next selected row into current_. Past the end, it clears current_ and forgets the
// last row, so a following replace() fails.
int KeyedTable::read_next() {
  if (next_selected_ >= selection_.size()) {
    last_read_ = -1;
    clear_observation(meta_, layout_, current_.data());
    return kNoRowWithKey;
  }
  size_t row = selection_[next_selected_++];
  std::memcpy(current_.data(), rows_.data() + row * row_length(), row_length());
  last_read_ = static_cast<int64_t>(row);
  return 0;
}

// var is 1-based. REQUIRES: a numeric variable, because the 8 bytes are read without a check of
// the type.
double KeyedTable::get_number(int var) const {
  double value;
  std::memcpy(&value, current_.data() + layout_.offsets[static_cast<size_t>(var) - 1], sizeof value);
  return value;
}

std::string_view KeyedTable::get_text(int var) const {
  const size_t i = static_cast<size_t>(var) - 1;
  return std::string_view(current_.data() + layout_.offsets[i], static_cast<size_t>(meta_.variables[i].length));
}

// A character variable is refused and current_ is left unchanged.
bool KeyedTable::put_number(int var, double value) {
  const size_t i = static_cast<size_t>(var) - 1;
  if (meta_.variables[i].type != VarType::numeric) return false;
  std::memcpy(current_.data() + layout_.offsets[i], &value, sizeof value);
  return true;
}

// Trailing spaces beyond the field length are dropped first. With length 3, "AB   " is cut to "AB
// " and fits, while "ABCD" is refused. The rest of the field is padded with spaces.
bool KeyedTable::put_text(int var, std::string_view text) {
  const size_t i = static_cast<size_t>(var) - 1;
  const Variable& v = meta_.variables[i];
  while (text.size() > static_cast<size_t>(v.length) && text.back() == ' ') text.remove_suffix(1);
  if (v.type != VarType::character || text.size() > static_cast<size_t>(v.length)) return false;
  char* field = current_.data() + layout_.offsets[i];
  std::memcpy(field, text.data(), text.size());
  std::memset(field + text.size(), ' ', static_cast<size_t>(v.length) - text.size());
  return true;
}

// Overwrites the row last given by read_next(). key_changes is computed before the copy, because
// key_of_row reads the stored row. The row's index entry is moved from the old key to the new one.
// note_changed_key runs before and after the copy, so both the old key and the new key are
// recorded.
bool KeyedTable::replace() {
  if (last_read_ < 0) return false;
  const size_t row = static_cast<size_t>(last_read_);
  const bool key_changes =
      key_var_ > 0 &&
      key_of_row(row) != std::string(current_.data() + layout_.offsets[static_cast<size_t>(key_var_) - 1], key_length_);
  note_changed_key(row);
  if (key_changes) {
    auto [first, last] = index_.equal_range(key_of_row(row));
    for (auto it = first; it != last; ++it) {
      if (it->second == row) {
        index_.erase(it);
        break;
      }
    }
  }
  std::memcpy(rows_.data() + row * row_length(), current_.data(), row_length());
  if (key_changes) index_row(row);
  note_changed_key(row);
  modified_ = true;
  return true;
}

// current_ becomes a new last row and is not cleared, so a second append() repeats its values
// unless they are put again.
void KeyedTable::append() {
  rows_.insert(rows_.end(), current_.begin(), current_.end());
  if (key_var_ > 0) index_row(static_cast<size_t>(row_count()) - 1);
  note_changed_key(static_cast<size_t>(row_count()) - 1);
  modified_ = true;
}

// Adds this table's rows of `key` to `rows`, in their order. A scan: the tables updated by key
// are small (a few hundred settings).
void KeyedTable::append_rows_of_key(const std::string& key, std::vector<char>& rows) const {
  for (size_t row = 0; row < static_cast<size_t>(row_count()); ++row) {
    if (key_of_row(row) != key) continue;
    const char* bytes = rows_.data() + row * row_length();
    rows.insert(rows.end(), bytes, bytes + row_length());
  }
}

// Merges this table's changes into `current`, a newer reading. Rows of unchanged keys keep
// current's order. At the first row of a changed key, all of this table's rows for that key go
// there instead of current's. Changed keys that current lacks follow at the end. For example,
// current A, B, C with B changed to B1, B2 gives A, B1, B2, C. A new key D would go after C.
bool KeyedTable::apply_changes_to(KeyedTable& current, const std::string& display, DataError& error) const {
  if (unkeyed_change_) {
    return fail(error, ErrorKind::file_replace, display, 0, 0,
                "another run replaced it after this step read it, and this step's changes were not made by key");
  }
  if (!same_columns(current.meta_, meta_)) {
    return fail(error, ErrorKind::file_replace, display, 0, 0,
                "another run replaced it after this step read it with other variables, to which this step's "
                "changes cannot be applied");
  }
  if (!current.create_index(key_var_, static_cast<int>(key_length_), error)) return false;
  std::vector<char> rows;
  std::set<std::string> placed;
  for (size_t row = 0; row < static_cast<size_t>(current.row_count()); ++row) {
    const std::string key = current.key_of_row(row);
    if (changed_keys_.count(key) == 0) {
      const char* bytes = current.rows_.data() + row * row_length();
      rows.insert(rows.end(), bytes, bytes + row_length());
    } else if (placed.insert(key).second) {
      append_rows_of_key(key, rows);
    }
  }
  for (size_t row = 0; row < static_cast<size_t>(row_count()); ++row) {
    const std::string key = key_of_row(row);
    if (changed_keys_.count(key) != 0 && placed.insert(key).second) append_rows_of_key(key, rows);
  }
  current.rows_ = std::move(rows);
  current.index_.clear();
  for (size_t row = 0; row < static_cast<size_t>(current.row_count()); ++row) current.index_row(row);
  current.selection_.clear();
  current.last_read_ = -1;
  // current takes over the recorded keys, so it can itself be merged again into a later reading.
  current.changed_keys_ = changed_keys_;
  current.modified_ = true;
  return true;
}

// Writes every stored row in order and returns the writer after the last one; any write failure
// gives null with the writer's error.
std::unique_ptr<DataSetWriter> KeyedTable::write_back(const DataSetLocation& target, DataError& error) const {
  std::unique_ptr<DataSetWriter> writer = DataSetWriter::create(target, meta_, {}, error);
  if (writer == nullptr) return nullptr;
  for (size_t row = 0; row < static_cast<size_t>(row_count()); ++row) {
    if (!writer->write(rows_.data() + row * row_length())) {
      error = writer->error();
      return nullptr;
    }
  }
  return writer;
}

}  // namespace qor::data
