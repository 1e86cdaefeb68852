// Implements the parser's view of the data library: everything the parse needs of data sets,
// behind one small interface, so that the parser does not depend on how data sets are stored.
//
// The parser asks for a handle for each data set a statement names (DATA=acts(keep=a b)), for
// the variables behind a handle (to resolve variable lists) and for the defaults of DATA= and
// OUT= when a step names none. A handle is only a name bound to its options: making one opens
// nothing. Handles belong to the data library, which releases them when the step ends.
//
// One resolver is installed for the process (`set_data_set_resolver`); without one, every data
// set a statement names is an error that says so. Called on the module thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "qor/abi.h"

namespace qor::lang {

enum class DataSetMode { input, output };

struct DataSetRequest {
  std::string_view name;  // as written: member, ref.member, or a quoted path with its quotes
  DataSetMode mode;
  bool has_options = false;  // parentheses followed the name
  std::string_view options;  // the text between them (blanks at both ends removed)
};

struct VariableInfo {
  std::string name;        // as stored
  bool numeric = false;    // false: character
  bool open_type = false;  // either type serves until a use settles it (settle_type)
};

class DataSetResolver {
 public:
  virtual ~DataSetResolver() = default;

  // A handle for the data set a statement names, not opened. Null with `error` set (a sentence
  // that names the data set and what is wrong) when the name or the options are bad.
  virtual QorDataSet* name_data_set(const DataSetRequest& request, std::string& error) = 0;

  // The variables that the step sees through `data_set` (its options applied), in order. False
  // with `error` set when they cannot be had (for example an input that does not exist).
  virtual bool variables(QorDataSet* data_set, std::vector<VariableInfo>& variables, std::string& error) = 0;

  // Gives variable `variable` (1-based) of `data_set`, whose type is open, the numeric or the
  // character type for the rest of the step. False when it cannot (it then keeps its type).
  virtual bool settle_type(QorDataSet* data_set, int32_t variable, bool numeric) {
    (void)data_set;
    (void)variable;
    (void)numeric;
    return false;
  }

  // Why variable `variable` (1-based) of `data_set` is character, when the data set says more
  // than its type: for a CSV file without a sidecar, the sentence that names the first cell
  // that made the column character (file, row, column, value) and the forms read as numbers.
  // Empty when there is nothing more to say.
  virtual std::string character_evidence(QorDataSet* data_set, int32_t variable) {
    (void)data_set;
    (void)variable;
    return {};
  }

  // The name of `data_set` as messages show it (WORK.ACTS).
  virtual std::string display_name(QorDataSet* data_set) = 0;

  // The default input: the data set created most recently, or null (with `error` empty) when
  // none was. Null with `error` set when it exists but no handle can be made.
  virtual QorDataSet* default_input(std::string& error) = 0;

  // A new output data set under a generated name; null with `error` set on failure.
  virtual QorDataSet* default_output(std::string& error) = 0;
};

// Installs the resolver of the process (not owned; null removes it).
void set_data_set_resolver(DataSetResolver* resolver);
DataSetResolver* data_set_resolver();

}  // namespace qor::lang
