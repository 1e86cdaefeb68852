// Implements the statement parser's view of the data library (see data_library_resolver.h).
// Errors go back to the parser as one sentence that names the data set; the parser logs it
// with the statement's line and column.
#include "host/data/data_library_resolver.h"

#include "host/data/data_set_handle.h"
#include "host/lang/data_set_resolver.h"

namespace qor::data {
namespace {

class DataLibraryResolver final : public lang::DataSetResolver {
 public:
  QorDataSet* name_data_set(const lang::DataSetRequest& request, std::string& error) override {
    DataError e;
    DataSetName name;
    std::string no_options;
    QorDataSet* ds = nullptr;
    if (parse_data_set_spec(request.name, name, no_options, e) && no_options.empty()) {
      const DataSetRole role =
          request.mode == lang::DataSetMode::input ? DataSetRole::input : DataSetRole::output;
      ds = data_set_for_name(name, request.has_options ? request.options : "", role, e);
    } else if (e.ok()) {
      fail(e, ErrorKind::bad_name, std::string(request.name), 0, 0, "options follow the name");
    }
    if (ds == nullptr) error = describe(e);
    return ds;
  }

  bool variables(QorDataSet* data_set, std::vector<lang::VariableInfo>& variables,
                 std::string& error) override {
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
    return ds != nullptr &&
           settle_variable_type(*ds, variable, numeric ? VarType::numeric : VarType::character);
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
