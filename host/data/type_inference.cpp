// Implements the typing of CSV files without a sidecar (see type_inference.h).
#include "host/data/type_inference.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/data/cell_codec.h"
#include "host/data/csv_scanner.h"
#include "host/data/name_set.h"

namespace qor::data {
namespace {

// What one column has shown so far.
struct ColumnEvidence {
  bool valued = false;  // a cell that is not empty (blanks alone count as empty)
  bool text = false;    // a cell that is no number, missing value or ISO time
  bool date = false;
  bool datetime = false;
  bool time = false;
  size_t longest = 0;  // bytes of the longest value without trailing blanks
};

size_t trimmed_length(std::string_view cell) {
  size_t n = cell.size();
  while (n > 0 && cell[n - 1] == ' ') --n;
  return n;
}

// The scanner has refused a cell longer than any character value (csv_scanner.h).
void observe(ColumnEvidence& e, std::string_view cell) {
  size_t length = trimmed_length(cell);
  e.longest = std::max(e.longest, length);
  if (length > 0) e.valued = true;
  if (e.text) return;
  double value = 0.0;
  switch (parse_numeric_cell(cell, value)) {
    case CellForm::missing:
    case CellForm::number: break;
    case CellForm::iso_date: e.date = true; break;
    case CellForm::iso_datetime: e.datetime = true; break;
    case CellForm::iso_time: e.time = true; break;
    case CellForm::not_numeric:
    case CellForm::out_of_range: e.text = true; break;
  }
}

Variable decide(std::string_view name, const ColumnEvidence& e) {
  Variable v;
  v.name = std::string(name);
  int iso_kinds = int{e.date} + int{e.datetime} + int{e.time};
  if (e.text || iso_kinds > 1) {
    v.type = VarType::character;
    v.length = static_cast<int32_t>(std::max<size_t>(e.longest, 1));
  } else if (e.date) {
    v.format = {"DATE", 9, 0};
  } else if (e.datetime) {
    v.format = {"DATETIME", 19, 0};
  } else if (e.time) {
    v.format = {"TIME", 8, 0};
  }
  v.open_type = !e.valued;
  return v;
}

// The ISO kind of a cell (0 none, else 1 date, 2 datetime, 3 time); -1 when the cell is no
// number, missing value or ISO value at all.
int iso_kind(std::string_view cell) {
  double value = 0.0;
  switch (parse_numeric_cell(cell, value)) {
    case CellForm::missing:
    case CellForm::number: return 0;
    case CellForm::iso_date: return 1;
    case CellForm::iso_datetime: return 2;
    case CellForm::iso_time: return 3;
    case CellForm::not_numeric:
    case CellForm::out_of_range: break;
  }
  return -1;
}

}  // namespace

bool character_cell(const std::filesystem::path& csv, size_t column, CharacterCell& cell) {
  cell = CharacterCell{};
  CsvScanner scanner;
  DataError error;
  if (!scanner.open(csv, csv.string(), error) || scanner.next(error) != CsvScanner::Result::record) return false;
  const size_t width = scanner.cells().size();
  if (column >= width) return false;
  int first_kind = 0;
  while (scanner.next_row(width, error) == CsvScanner::Result::record) {
    std::string_view text = scanner.cells()[column];
    text = text.substr(0, trimmed_length(text));
    const int kind = iso_kind(text);
    const bool mixed = kind > 0 && first_kind > 0 && kind != first_kind;
    if (kind < 0 || mixed) {
      cell = CharacterCell{scanner.row(), std::string(text), mixed};
      return true;
    }
    if (first_kind == 0) first_kind = kind;
  }
  return false;
}

bool check_header_names(const std::vector<std::string_view>& cells, const std::string& display, DataError& error) {
  NameSet names;
  for (size_t i = 0; i < cells.size(); ++i) {
    const int32_t column = static_cast<int32_t>(i) + 1;
    if (!valid_name(cells[i])) {
      std::string detail(1, '"');  // appended to: GCC 12 warns falsely at -O3 about a prefix
      detail += cells[i];
      detail +=
          "\" is not a valid variable name: a name is 1 to 32 ASCII letters, digits and underscores, and does not ";
      detail += "begin with a digit";
      return fail(error, ErrorKind::bad_header, display, 1, column, std::move(detail));
    }
    if (size_t earlier = names.add(cells[i]); earlier != 0) {
      return fail(error, ErrorKind::bad_header, display, 1, column,
                  std::string(cells[i]) + " repeats column " + std::to_string(earlier));
    }
  }
  return true;
}

bool infer_meta(const std::filesystem::path& csv, const std::string& display, DataSetMeta& meta, DataError& error) {
  meta = DataSetMeta{};
  std::shared_ptr<const SharedFile> file = SharedFile::open(csv);
  if (file == nullptr) return fail(error, ErrorKind::file_open, display, 0, 0, std::strerror(errno));
  return infer_meta(std::move(file), display, meta, error);
}

bool infer_meta(std::shared_ptr<const SharedFile> csv, const std::string& display, DataSetMeta& meta, DataError& error,
                int64_t* records) {
  meta = DataSetMeta{};
  if (records != nullptr) *records = -1;
  CsvScanner scanner;
  scanner.open(std::move(csv), display);
  CsvScanner::Result r = scanner.next(error);
  if (r == CsvScanner::Result::error) return false;
  if (r == CsvScanner::Result::end) {
    return fail(error, ErrorKind::bad_header, display, 1, 0, "the file has no header row");
  }
  const std::vector<std::string> names(scanner.cells().begin(), scanner.cells().end());
  if (!check_header_names(scanner.cells(), display, error)) return false;
  std::vector<ColumnEvidence> evidence(names.size());
  DataSetMeta result;
  // A bad record ends the evidence and is left to the reader (see the header).
  DataError bad_record;
  int64_t rows = 0;
  CsvScanner::Result row;
  while ((row = scanner.next_row(names.size(), bad_record)) == CsvScanner::Result::record) {
    for (size_t i = 0; i < names.size(); ++i) {
      observe(evidence[i], scanner.cells()[i]);
    }
    ++rows;
  }
  // next_row gives every line the count takes as a record (a blank line before a record of a
  // one-column file as an empty cell) and drops the blank lines at the end, as the count does
  if (records != nullptr && row == CsvScanner::Result::end) *records = rows;
  for (size_t i = 0; i < names.size(); ++i) {
    result.variables.push_back(decide(names[i], evidence[i]));
  }
  meta = std::move(result);
  return true;
}

}  // namespace qor::data
