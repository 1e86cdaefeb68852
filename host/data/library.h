// Implements libraries and data-set names: where a named data set lives on disk, the data set
// most recently created, and generated names for outputs that a step does not name.
//
// A library is a directory. One-level names refer to WORK; two-level names `ref.member` to a
// directory assigned by LIBNAME; a quoted string names a CSV file path (".csv" is added when the
// path does not end with it). Member `acts` is the file `acts.csv` with the sidecar
// `acts.csv-metadata.json` beside it.
//
// Invariants:
//  (1) Library references and member names are kept in upper case; files are created under the
//      member name in lower case. An existing file is found under the lower-case name, the name
//      as written, or else a unique case-insensitive match in the directory.
//  (2) new_output_name() never gives a name that exists in WORK or was given before.
//  (3) A folder is recovered (commit_journal.h) when the library first uses it: WORK when the
//      library is made, a LIBNAME folder when it is assigned, the folder of a quoted path when
//      the path is located; so a replacement a killed run left half done is finished, and its
//      temporaries removed, before any data set there is read or written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "host/data/data_error.h"

namespace qor::data {

struct DataSetName {
  std::string library;  // upper case; "WORK" for one-level names; empty for a quoted path
  std::string member;   // upper case; empty for a quoted path
  std::string path;     // the quoted path as written (quotes removed), else empty

  bool is_path() const { return !path.empty(); }
  std::string display() const;  // "WORK.ACTS" or the quoted path in quotes
  bool operator==(const DataSetName&) const = default;
};

struct DataSetLocation {
  std::filesystem::path csv;      // the CSV file
  std::filesystem::path sidecar;  // the metadata sidecar beside it
  std::string display;            // the name shown in messages
};

// Parses "member", "ref.member" or a quoted path ('...' or "...", doubled quotes inside), each
// optionally followed by "(options)"; `options_text` receives the text inside the parentheses.
// False (with `error`) on a malformed name.
bool parse_data_set_spec(std::string_view text, DataSetName& name, std::string& options_text, DataError& error);

class DataLibrary {
 public:
  explicit DataLibrary(std::filesystem::path work_directory);

  // Assigns a library reference (at most 8 characters) to an existing directory.
  bool assign(std::string_view ref, const std::filesystem::path& directory, DataError& error);

  // Where `name` lives. For input the file must exist (not_found otherwise); for output it is
  // the existing file, or where a new one will be created. False with `error` for an unknown library.
  bool locate(const DataSetName& name, bool for_input, DataSetLocation& location, DataError& error) const;

  const std::filesystem::path& work_directory() const { return work_; }

  // The data set most recently created (committed) in this session, if any.
  const std::optional<DataSetName>& last_created() const { return last_created_; }
  void note_created(const DataSetName& name) { last_created_ = name; }

  // A fresh WORK name DATA1, DATA2, ... for an output that a step does not name, invariant (2).
  DataSetName new_output_name();

 private:
  bool directory_of(const DataSetName& name, std::filesystem::path& directory, DataError& error) const;
  void open_folder(const std::filesystem::path& folder) const;  // invariant (3)

  std::filesystem::path work_;
  std::map<std::string, std::filesystem::path> refs_;  // upper-case reference -> directory
  std::optional<DataSetName> last_created_;
  int64_t generated_ = 0;                                   // last number used by new_output_name
  mutable std::set<std::filesystem::path> opened_folders_;  // recovered already
};

}  // namespace qor::data
