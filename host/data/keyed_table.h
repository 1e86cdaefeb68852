// Implements update access to a small data set by key (the interactive procedure's settings
// data set): the whole data set in memory, an index on one character variable, selection of the
// rows of a key, reading, replacing and appending rows, and writing the result back as a new
// version (through DataSetWriter, so the commit rule applies to it like to any output).
//
// The current row: read_next() copies the row it finds into it, or clears it (missing values,
// blanks) when no selected row is left; put_number()/put_text() change it; replace() stores it
// over the row read last; append() adds it as a new row.
//
// Invariants:
//  (1) The index holds every row, by the first key_length bytes of its key variable
//      (blank-padded); appended rows enter it at once.
//  (2) A selection is fixed when it is made: rows appended later are not part of it.
//  (3) modified() is true once a row was replaced or appended, and only then is there anything
//      to write back.
//  (4) Every key of a row replaced (before and after) or appended under the index is a changed
//      key; a change made without an index, or before the index was changed, cannot be told by
//      key, and apply_changes_to() refuses it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/data/data_error.h"
#include "host/data/data_set_reader.h"
#include "host/data/data_set_writer.h"
#include "host/data/library.h"
#include "host/data/variable.h"

namespace qor::data {

// Read status when no (more) selected row has the key.
constexpr int kNoRowWithKey = 2049;

class KeyedTable {
 public:
  // Reads all observations of a data set whose stored variables are `meta`. Null with `error`
  // filled on any bad cell.
  static std::unique_ptr<KeyedTable> load(const DataSetLocation& location, const DataSetMeta& meta, DataError& error);

  // The same for the version `stored` (data_set_reader.h), whatever has replaced it since.
  static std::unique_ptr<KeyedTable> load(const DataSetLocation& location, const StoredVersion& stored,
                                          DataError& error);

  // Indexes the rows on character variable `key_var` (1-based) over `key_length` bytes
  // (0: the variable's length). False for a numeric or unknown variable or a bad length.
  bool create_index(int key_var, int key_length, DataError& error);
  bool has_index() const { return key_var_ > 0; }
  // True when the index is on `key_var` over `key_length` bytes.
  bool index_matches(int key_var, int key_length) const {
    return key_var_ == key_var && key_length_ == static_cast<size_t>(key_length);
  }

  // Selects the rows whose key lies between `low` and `high`; each bound is inclusive when its
  // kind is 'E' and exclusive when it is 'X'. Keys shorter than key_length are blank-padded.
  // REQUIRES: has_index().
  void select(std::string_view low, char low_kind, std::string_view high, char high_kind);

  // Reads the next selected row into the current row: 0, or kNoRowWithKey.
  int read_next();

  // Values of the current row. REQUIRES: 1 <= var <= number of variables, of the right type.
  double get_number(int var) const;
  std::string_view get_text(int var) const;

  // Sets a value of the current row. A text longer than the variable is refused (false), never
  // cut; a shorter one is blank-padded. False also for a variable of the other type.
  bool put_number(int var, double value);
  bool put_text(int var, std::string_view text);

  // Stores the current row over the row read last. False when no row was read.
  bool replace();
  // Adds the current row at the end.
  void append();

  // The current row, in the layout of meta().
  const char* current_row() const { return current_.data(); }

  bool modified() const { return modified_; }
  int64_t row_count() const { return static_cast<int64_t>(rows_.size() / row_length()); }
  const DataSetMeta& meta() const { return meta_; }

  // Writes every row to a new version of `target` (not yet committed). Null with `error`.
  std::unique_ptr<DataSetWriter> write_back(const DataSetLocation& target, DataError& error) const;

  // Gives `current`, a later version of the data set this table was loaded from, this table's
  // changes, so that a write-back keeps what another run stored meanwhile: the rows of each
  // changed key (invariant 4) take the place of current's rows of that key (where the first of
  // them stands, else at the end); every other row of current stays. False with `error`
  // (naming `display`) when the changes cannot be told by key or current's variables differ.
  bool apply_changes_to(KeyedTable& current, const std::string& display, DataError& error) const;

 private:
  // The table of every observation `reader` gives (null when it could not be opened).
  static std::unique_ptr<KeyedTable> read_all(std::unique_ptr<DataSetReader> reader, const DataSetMeta& meta,
                                              DataError& error);

  KeyedTable() = default;
  size_t row_length() const { return static_cast<size_t>(layout_.length); }  // never 0
  std::string key_of_row(size_t row) const;
  std::string padded_key(std::string_view key) const;
  void index_row(size_t row);
  void note_changed_key(size_t row);
  void append_rows_of_key(const std::string& key, std::vector<char>& rows) const;

  DataSetMeta meta_;
  ObservationLayout layout_;
  std::vector<char> rows_;     // all rows, row_length() bytes each
  std::vector<char> current_;  // the current row
  int key_var_ = 0;            // 1-based; 0 before create_index
  size_t key_length_ = 0;
  std::multimap<std::string, size_t> index_;  // key -> row number, invariant (1)
  std::vector<size_t> selection_;             // rows of the last select, invariant (2)
  size_t next_selected_ = 0;
  int64_t last_read_ = -1;  // row of the last successful read_next
  bool modified_ = false;
  std::set<std::string> changed_keys_;  // invariant (4)
  bool unkeyed_change_ = false;         // a change not told by key, invariant (4)
};

}  // namespace qor::data
