// Implements the metadata sidecar `member.csv-metadata.json`: the data set's variables, type
// and label in the vocabulary of the W3C "CSV on the Web" metadata, with our own properties
// (prefix "qor:") for what that vocabulary lacks.
//
//   {
//     "@context": "http://www.w3.org/ns/csvw",
//     "url": "schedule.csv",
//     "qor:type": "SCHEDULE",                 data-set type (omitted when blank)
//     "qor:label": "Early schedule",          data-set label (omitted when empty)
//     "tableSchema": {
//       "columns": [
//         { "name": "ACT", "titles": "Activity", "datatype": "string", "qor:length": 12 },
//         { "name": "E_START", "titles": "Early Start", "datatype": "number",
//           "qor:format": { "name": "DATE", "width": 9, "decimals": 0 },
//           "qor:informat": { "name": "DATE", "width": 9, "decimals": 0 } }
//       ]
//     }
//   }
//
// "titles" is the variable's label (a string, or an array whose first string is used);
// "datatype" is "number" (also "double", "decimal", "integer", "float") or "string", as a
// name or as {"base": name}; a missing datatype means string, as in the vocabulary.
// "qor:length" is required for string columns and must be 8 when given for number columns.
//
// Invariant: read_sidecar(write_sidecar(meta)) == meta for every valid meta.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/data/data_error.h"
#include "host/data/variable.h"

namespace qor::data {

// The sidecar document for `meta`; `csv_file_name` goes into "url".
std::string write_sidecar(const DataSetMeta& meta, std::string_view csv_file_name);

// One sentence for each format or informat name in `meta` that the host does not know (a
// sidecar written by hand may name any), naming `display_name`, the variable and the name.
// Such a name is kept with the variable, but no value is shown or read through it.
std::vector<std::string> unknown_format_names(const DataSetMeta& meta, const std::string& display_name);

// Reads a sidecar document. False (with `error` naming `display_name`) when it is not valid
// JSON or does not describe valid variables; `meta` is then empty.
bool read_sidecar(std::string_view text, const std::string& display_name, DataSetMeta& meta, DataError& error);

}  // namespace qor::data
