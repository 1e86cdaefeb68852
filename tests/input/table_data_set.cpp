// Implements the table-backed DATA= of the input tests (see table_data_set.h).
#include "tests/input/table_data_set.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "base/missing_value.h"
#include "qor/data_set.h"

namespace zep::test {

namespace {

// Compares names byte by byte with toupper, so "Owner" matches "OWNER". The four-iterator
// std::equal also requires equal lengths, so "OWNER" does not match "OWNERS". Each char is cast to
// unsigned char before toupper because toupper is undefined for negative values other than EOF.
bool same_name(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
  });
}

}  // namespace

double missing() { return MISSING_VALUE; }

TableDataSet::TableDataSet(std::vector<Column> columns, std::vector<std::vector<Cell>> rows)
    : columns_(std::move(columns)), rows_(std::move(rows)) {}

// Unlike the host_ds_find_variable hook, this lookup is exact and case-sensitive and does not trim
// blanks. When two columns share a name, the first one wins. The result is the 1-based column
// number, so 0 can mean "not found".
int32_t TableDataSet::variable(const std::string& name) const {
  for (size_t k = 0; k < columns_.size(); ++k) {
    if (columns_[k].name == name) return static_cast<int32_t>(k + 1);
  }
  return 0;
}

// Fills every bound buffer from the current row, which is row rows_read (1-based), so a successful
// host_ds_read must come first. The kind of copy depends on the cell's own alternative, not on the
// column's type.
void TableDataSet::transfer_in() const {
  const std::vector<Cell>& row = rows_[static_cast<size_t>(rows_read - 1)];
  for (const Binding& b : bindings_) {
    const Cell& cell = row[static_cast<size_t>(b.variable - 1)];
    if (const double* number = std::get_if<double>(&cell)) {
      // A number is copied as its 8 raw bytes, which matches the length of 8 that
      // host_var_attributes reports for numeric columns.
      std::memcpy(b.address, number, sizeof(double));
      continue;
    }
    const std::string& text = std::get<std::string>(cell);
    // Text is blank-filled to the bound length and then cut to fit. For example, "bob" bound with
    // length 5 becomes "bob  ", and with length 2 becomes "bo".
    std::memset(b.address, ' ', static_cast<size_t>(b.length));
    std::memcpy(b.address, text.data(), std::min(text.size(), static_cast<size_t>(b.length)));
  }
}

// Each hook captures this, so the table must stay alive for as long as the host may call the
// hooks. Every hook is replaced except a peek hook the test has already set.
void TableDataSet::serve(qor::test::FakeHost& host) {
  auto& h = host.hooks;
  h.host_var_attributes = [this](QorDataSet*, int32_t variable, QorVariableAttributes* attributes) {
    // A variable number outside 1..columns_.size() gets -1 before any column is indexed.
    if (variable < 1 || variable > static_cast<int32_t>(columns_.size())) return -1;
    const Column& column = columns_[static_cast<size_t>(variable - 1)];
    *attributes = QorVariableAttributes{};
    attributes->type = column.numeric ? QOR_VAR_NUMERIC : QOR_VAR_CHARACTER;
    attributes->length = column.numeric ? 8 : column.length;
    // The name field is filled with blanks first, and name_length gives the real length, so the
    // host never depends on a terminator.
    std::memset(attributes->name, ' ', sizeof attributes->name);
    std::memcpy(attributes->name, column.name.data(), column.name.size());
    attributes->name_length = static_cast<int32_t>(column.name.size());
    return 0;
  };
  // Clearing here means each new transfer list starts with no bindings. The table's own address
  // serves as the handle; the other hooks ignore it and use the captured table.
  h.host_transfer_create = [this](QorDataSet*, int32_t) {
    bindings_.clear();
    return reinterpret_cast<QorTransfer*>(this);
  };
  // Bindings are kept in the order they are bound, and a variable bound twice is filled twice.
  h.host_transfer_bind = [this](QorTransfer*, int32_t variable, void* address, int32_t length) {
    bindings_.push_back({variable, address, length});
    return 0;
  };
  h.host_transfer_free = [](QorTransfer*) { return 0; };
  // no row held ahead, unless a test hooked the peek itself
  if (!h.host_ds_peek) h.host_ds_peek = [](QorDataSet*, int32_t) -> const void* { return nullptr; };
  h.host_ds_read = [this](QorDataSet*) {
    // The error check comes before the end-of-data check, and it does not advance rows_read. With
    // read_error_at_row = 2, the first read moves rows_read from 0 to 1, and every later read
    // fails. With 0 the check never fires, because rows_read + 1 is at least 1.
    if (rows_read + 1 == read_error_at_row) return static_cast<int32_t>(QOR_DS_READ_ERROR);
    if (rows_read >= static_cast<int32_t>(rows_.size())) return static_cast<int32_t>(QOR_DS_END_OF_DATA);
    ++rows_read;
    return static_cast<int32_t>(QOR_DS_READ_OK);
  };
  // Passes the read status back to the caller unchanged.
  h.host_ds_read_status = [](QorDataSet*, int32_t status, int32_t) { return status; };
  h.host_ds_transfer_in = [this](QorTransfer*, void*) {
    transfer_in();
    return 0;
  };
  h.host_ds_attribute = [this](QorDataSet*, int32_t code, void* value) {
    // Only the observation count is answered. When count_known is false, the count is -1 whatever
    // the number of rows.
    if (code != QOR_DS_ATTR_OBSERVATIONS) return -1;
    *static_cast<int64_t*>(value) = count_known ? static_cast<int64_t>(rows_.size()) : -1;
    return 0;
  };
  h.host_ds_close = [](QorDataSet*, int32_t) { return 0; };
  // names are found as the host finds them: trailing blanks ignored, any case
  h.host_ds_find_variable = [this](QorDataSet*, const char* name, int32_t length) {
    if (name == nullptr || length < 0) return -1;
    // A name with trailing blanks, such as "owner   ", finds OWNER. A name made only of blanks
    // trims to empty, which matches only a column whose name is empty.
    std::string_view wanted(name, static_cast<size_t>(length));
    while (!wanted.empty() && wanted.back() == ' ') wanted.remove_suffix(1);
    for (size_t k = 0; k < columns_.size(); ++k)
      if (same_name(columns_[k].name, wanted)) return static_cast<int32_t>(k + 1);
    return 0;
  };
  // every column of a table has its type: it settles only to that one
  h.host_var_settle_type = [this](QorDataSet*, int32_t variable, int32_t type) {
    // The request succeeds only for the column's own type. Out-of-range variables and the other
    // type both give -1.
    if (variable < 1 || variable > static_cast<int32_t>(columns_.size())) return -1;
    const bool numeric = columns_[static_cast<size_t>(variable - 1)].numeric;
    return type == (numeric ? QOR_VAR_NUMERIC : QOR_VAR_CHARACTER) ? 0 : -1;
  };
}

}  // namespace zep::test
