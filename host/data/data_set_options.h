// Implements data-set options, the text in parentheses after a data-set name, and their effect
// on which variables a step sees and under which names.
//
//   input:   KEEP=a b c   DROP=a b   RENAME=(old=new ...)   FIRSTOBS=n   OBS=n|MAX
//   output:  KEEP=a b c   DROP=a b   RENAME=(old=new ...)   LABEL='text'
//
// Option names are case-insensitive; each option may appear once; any other option, or one not
// valid for the data set's role, is an error. FIRSTOBS= is the number of the first observation
// read (from 1); OBS= the number of the last one (OBS=0 reads none, OBS=MAX all).
// KEEP= and DROP= name variables by their old names (for input the stored names, for output the
// names the procedure defines); RENAME= maps old names to new ones. Variables keep their order.
// A name in KEEP=, DROP= or RENAME= that does not exist, or a RENAME= of a variable that is not
// kept, is an error: nothing is dropped or renamed silently.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/data/data_error.h"
#include "host/data/variable.h"

namespace qor::data {

enum class DataSetRole { input, output };

struct RenamePair {
  std::string from;
  std::string to;
  bool operator==(const RenamePair&) const = default;
};

struct DataSetOptions {
  bool has_keep = false;
  std::vector<std::string> keep;  // KEEP= names
  bool has_drop = false;
  std::vector<std::string> drop;   // DROP= names
  std::vector<RenamePair> rename;  // RENAME= pairs, in the order given
  int64_t firstobs = 1;            // FIRSTOBS=, 1 when not given
  int64_t obs = -1;                // OBS=, -1 when not given or MAX
  bool has_label = false;
  std::string label;  // LABEL=

  bool any() const { return has_keep || has_drop || !rename.empty() || limits_rows() || has_label; }
  // True when FIRSTOBS= or OBS= limits the observations read (their count is then unknown).
  bool limits_rows() const { return firstobs != 1 || obs >= 0; }
};

// Parses the text between the parentheses. `display` names the data set in errors, whose
// column is the 1-based position in `text`. False with `options` reset on any error.
bool parse_data_set_options(std::string_view text, DataSetRole role, const std::string& display,
                            DataSetOptions& options, DataError& error);

// Applies KEEP=, DROP= and RENAME= to `from` (stored variables for input, defined variables for
// output). `to` receives the variables that remain, renamed; `source[i]` is the 0-based index in
// `from` of variable i of `to`. The type and label of `from` carry over. False on an unknown,
// unkept or clashing name.
bool project_variables(const DataSetMeta& from, const DataSetOptions& options, const std::string& display,
                       DataSetMeta& to, std::vector<int>& source, DataError& error);

}  // namespace qor::data
