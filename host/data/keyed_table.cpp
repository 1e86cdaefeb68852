// Implements update access by key (see keyed_table.h).
#include "host/data/keyed_table.h"

#include <cstring>

#include "host/data/data_set_reader.h"

namespace qor::data {

std::unique_ptr<KeyedTable> KeyedTable::load(const DataSetLocation& location, const DataSetMeta& meta,
                                             DataError& error) {
  return read_all(DataSetReader::open(location, meta, {}, error), meta, error);
}

std::unique_ptr<KeyedTable> KeyedTable::load(const DataSetLocation& location, const StoredVersion& stored,
                                             DataError& error) {
  return read_all(DataSetReader::open(location, stored, {}, error), stored.meta, error);
}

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

std::string KeyedTable::padded_key(std::string_view key) const {
  std::string k(key.substr(0, key_length_));
  k.resize(key_length_, ' ');
  return k;
}

std::string KeyedTable::key_of_row(size_t row) const {
  const char* field = rows_.data() + row * row_length() + layout_.offsets[static_cast<size_t>(key_var_) - 1];
  return std::string(field, key_length_);
}

void KeyedTable::index_row(size_t row) { index_.emplace(key_of_row(row), row); }

bool KeyedTable::create_index(int key_var, int key_length, DataError& error) {
  if (key_var < 1 || key_var > static_cast<int>(meta_.variables.size())) {
    return fail(error, ErrorKind::unknown_variable, "", 0, 0, "variable number " + std::to_string(key_var));
  }
  const Variable& v = meta_.variables[static_cast<size_t>(key_var) - 1];
  if (v.type != VarType::character || key_length < 0 || key_length > v.length) {
    return fail(error, ErrorKind::bad_request, "", 0, 0,
                "an index key must be a character variable, and no longer than it");
  }
  key_var_ = key_var;
  key_length_ = static_cast<size_t>(key_length == 0 ? v.length : key_length);
  index_.clear();
  for (size_t row = 0; row < static_cast<size_t>(row_count()); ++row) index_row(row);
  return true;
}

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

double KeyedTable::get_number(int var) const {
  double value;
  std::memcpy(&value, current_.data() + layout_.offsets[static_cast<size_t>(var) - 1], sizeof value);
  return value;
}

std::string_view KeyedTable::get_text(int var) const {
  const size_t i = static_cast<size_t>(var) - 1;
  return std::string_view(current_.data() + layout_.offsets[i], static_cast<size_t>(meta_.variables[i].length));
}

bool KeyedTable::put_number(int var, double value) {
  const size_t i = static_cast<size_t>(var) - 1;
  if (meta_.variables[i].type != VarType::numeric) return false;
  std::memcpy(current_.data() + layout_.offsets[i], &value, sizeof value);
  return true;
}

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

bool KeyedTable::replace() {
  if (last_read_ < 0) return false;
  const size_t row = static_cast<size_t>(last_read_);
  const bool key_changes =
      key_var_ > 0 &&
      key_of_row(row) != std::string(current_.data() + layout_.offsets[static_cast<size_t>(key_var_) - 1], key_length_);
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
  modified_ = true;
  return true;
}

void KeyedTable::append() {
  rows_.insert(rows_.end(), current_.begin(), current_.end());
  if (key_var_ > 0) index_row(static_cast<size_t>(row_count()) - 1);
  modified_ = true;
}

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
