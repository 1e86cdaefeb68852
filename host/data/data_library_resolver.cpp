// Implements the statement parser's view of the data library (see data_library_resolver.h).
// Errors go back to the parser as one sentence that names the data set; the parser logs it
// with the statement's line and column.
#include "host/data/data_library_resolver.h"

#include <filesystem>
#include <system_error>

#include "host/data/data_set_handle.h"
#include "host/data/type_inference.h"
#include "host/lang/data_set_resolver.h"

namespace qor::data {
namespace {

// Whether a cell is written as an ISO 8601 date is (2027-02-30): four digits, "-", two, "-", two.
bool iso_date_shaped(std::string_view cell) {
  if (cell.size() != 10 || cell[4] != '-' || cell[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (cell[i] < '0' || cell[i] > '9') return false;
  return true;
}

// What a cell that made its column character is: a date that no calendar has (30 February)
// is named as such, since it looks like the dates the column was meant to hold.
const char* character_cell_kind(const CharacterCell& cell) {
  if (cell.mixed) return "is an ISO 8601 value of another kind than those above it";
  if (iso_date_shaped(cell.value)) return "is written as an ISO 8601 date but names no day of the calendar";
  return "is neither a number nor an ISO 8601 date";
}

// "Row 3 of tasks.csv has "4d" in column 3 (dur), ..." and the forms read as numbers.
std::string character_cell_sentence(const std::string& file, const std::string& name, size_t column,
                                    const CharacterCell& cell) {
  std::string text = "Row " + std::to_string(cell.row) + " of " + file + " has \"";
  text += cell.value;
  text += "\" in column " + std::to_string(column) + " (" + name + "), which ";
  text += character_cell_kind(cell);
  return text +
         ". A CSV file without a sidecar has a numeric column only when each value in it "
         "is a number or an ISO 8601 date (2027-03-01), time (08:30:00) or datetime "
         "(2027-03-01T08:30:00), one kind to a column.";
}

class DataLibraryResolver final : public lang::DataSetResolver {
 public:
  QorDataSet* name_data_set(const lang::DataSetRequest& request, std::string& error) override {
    DataError e;
    DataSetName name;
    std::string no_options;
    QorDataSet* ds = nullptr;
    if (parse_data_set_spec(request.name, name, no_options, e) && no_options.empty()) {
      const DataSetRole role = request.mode == lang::DataSetMode::input ? DataSetRole::input : DataSetRole::output;
      ds = data_set_for_name(name, request.has_options ? request.options : "", role, e);
    } else if (e.ok()) {
      fail(e, ErrorKind::bad_name, std::string(request.name), 0, 0, "options follow the name");
    }
    if (ds == nullptr) error = describe(e);
    return ds;
  }

  bool variables(QorDataSet* data_set, std::vector<lang::VariableInfo>& variables, std::string& error) override {
    variables.clear();
    QorDataSet* ds = live_data_set(data_set, "variables");
    if (ds == nullptr) {
      error = "The data-set handle is not valid.";
      return false;
    }
    for (const Variable& v : variables_of(*ds).variables) {
      variables.push_back({v.name, v.type == VarType::numeric, v.open_type});
    }
    return true;
  }

  bool settle_type(QorDataSet* data_set, int32_t variable, bool numeric) override {
    QorDataSet* ds = live_data_set(data_set, "settle_type");
    return ds != nullptr && settle_variable_type(*ds, variable, numeric ? VarType::numeric : VarType::character);
  }

  std::string character_evidence(QorDataSet* data_set, int32_t variable) override {
    QorDataSet* ds = live_data_set(data_set, "character_evidence");
    if (ds == nullptr || ds->role != DataSetRole::input || variable < 1) return {};
    std::error_code ec;
    if (std::filesystem::exists(ds->location.sidecar, ec)) return {};  // typed by its sidecar
    DataError e;
    DataSetMeta visible;
    std::vector<int> source;
    if (!project_variables(ds->stored, ds->options, ds->name.display(), visible, source, e) ||
        static_cast<size_t>(variable) > source.size())
      return {};
    const size_t column = static_cast<size_t>(source[static_cast<size_t>(variable) - 1]);
    CharacterCell cell;
    if (!character_cell(ds->location.csv, column, cell)) return {};
    return character_cell_sentence(ds->location.csv.string(), ds->stored.variables[column].name, column + 1, cell);
  }

  std::string display_name(QorDataSet* data_set) override {
    QorDataSet* ds = live_data_set(data_set, "display_name");
    return ds != nullptr ? ds->name.display() : std::string("(no data set)");
  }

  QorDataSet* default_input(std::string& error) override {
    if (!session_library().last_created().has_value()) return nullptr;
    DataError e;
    QorDataSet* ds = default_input_data_set(e);
    if (ds == nullptr) error = describe(e);
    return ds;
  }

  QorDataSet* default_output(std::string& error) override {
    DataError e;
    QorDataSet* ds = default_output_data_set(e);
    if (ds == nullptr) error = describe(e);
    return ds;
  }
};

}  // namespace

void install_data_library_resolver() {
  static DataLibraryResolver resolver;
  lang::set_data_set_resolver(&resolver);
}

}  // namespace qor::data
