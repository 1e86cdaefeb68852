// Implements the data-set handles that modules hold (QorDataSet, QorTransfer, QorDataSetIndex)
// and their life within a step: created when a statement names a data set, used through the
// services of family 7, released when the step ends, when the commit rule decides the fate of
// every output (output_commit.h).
//
// States of a handle:
//   input:  NAMED [data_set_for_statement: variables known] -> OPEN [host_ds_open]
//           -> UPDATE [host_ds_set_mode with QOR_DS_MODE_UPDATE] -> CLOSED [host_ds_close]
//   output: NAMED -> DEFINING [host_out_define_begin] -> WRITING [host_out_define_end]
//           -> FINISHED [host_ds_finish_output or host_ds_close] -> CLOSED [host_ds_close]
//   any -> RELEASED [end_step_data_sets]: inputs closed, outputs committed or discarded.
//
// Invariants:
//  (1) A handle belongs to the step that made it and is valid until that step ends; the
//      services refuse (negative result, logged) any pointer that is not a live handle.
//  (2) The variables of an input are those left by its KEEP=, DROP= and RENAME=, numbered from
//      1; they are known from the moment the handle exists.
//  (3) An output's new version never replaces the previous one before end_step_data_sets, and
//      only when the step's code is 0 or 1012; a data set open for update is written back the
//      same way.
//  (4) Inputs are closed before outputs are committed, so OUT= may name the DATA= data set.
//
// Called on the step's thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/data/data_error.h"
#include "host/data/data_set_options.h"
#include "host/data/data_set_reader.h"
#include "host/data/data_set_writer.h"
#include "host/data/keyed_table.h"
#include "host/data/library.h"
#include "host/data/name_set.h"
#include "host/data/variable.h"
#include "qor/abi.h"

struct QorDataSetIndex {
  std::string name;      // upper case, without trailing blanks
  int key_variable = 0;  // 1-based
  int key_length = 0;    // bytes
};

// A transfer list of an input, or the definition of an output.
struct QorTransfer {
  struct Binding {    // input: variable -> module address
    size_t variable;  // 0-based
    void* address;
    int32_t length;  // capacity at address
    // The variable's place in an observation, taken when it is bound: an input's variables
    // and layout are fixed when its handle is made, so every transfer reuses them.
    size_t offset;         // byte offset of the field in an observation
    int32_t field_length;  // bytes of the field
    bool numeric;
  };
  struct Source {              // output: where each defined variable's value comes from
    const void* slot;          // module address, or null when carried
    QorDataSet* carried_from;  // input that carries it, or null
    size_t carried_variable;   // 0-based variable of carried_from
  };

  QorDataSet* data_set = nullptr;
  bool output = false;
  bool complete = false;             // binding or definition ended
  std::vector<Binding> bindings;     // input lists
  qor::data::DataSetMeta defined;    // output definitions: the variables in order
  qor::data::NameSet defined_names;  // the names of `defined`, to refuse one defined twice
  std::vector<Source> sources;       // one per defined variable
};

struct QorDataSet {
  qor::data::DataSetName name;
  qor::data::DataSetLocation location;
  qor::data::DataSetOptions options;
  qor::data::DataSetRole role = qor::data::DataSetRole::input;
  int64_t owner_step = 0;
  bool closed = false;
  bool error_logged = false;  // a read or write error was logged (it is logged once)

  // ---- input ----
  qor::data::DataSetMeta stored;  // the variables in the file
  // The CSV file `stored` was read with, held open: every read of the step reads this version.
  std::shared_ptr<const qor::data::SharedFile> stored_file;
  // The data records of stored_file when its inference counted them, else -1.
  int64_t stored_records = -1;
  qor::data::DataSetMeta visible;                    // invariant (2)
  qor::data::ObservationLayout layout;               // of visible
  std::unique_ptr<qor::data::DataSetReader> reader;  // from host_ds_open
  std::vector<std::unique_ptr<QorTransfer>> transfers;

  // ---- update ----
  std::unique_ptr<qor::data::KeyedTable> table;  // from host_ds_set_mode
  std::vector<std::unique_ptr<QorDataSetIndex>> indexes;
  QorDataSetIndex* index_in_use = nullptr;

  // ---- output ----
  std::unique_ptr<QorTransfer> definition;           // from host_out_define_begin
  std::unique_ptr<qor::data::DataSetWriter> writer;  // from host_out_define_end
  std::vector<char> next_row;                        // the observation host_ds_append writes
  std::string type;                                  // host_ds_set_attribute code 21
  std::string label;                                 // code 22
  bool output_finished = false;
  bool lost = false;  // finishing it failed: the step ends with 1020
  // Its name was generated (WORK.DATAn): another run may take it meanwhile, and the output
  // then takes the next free one rather than replace that run's data set.
  bool generated_name = false;
  qor::data::DataError failure;  // the error that failed its writing, if one did
};

namespace qor::data {

// The library of the session: WORK and the LIBNAME references of runtime::session().
DataLibrary& session_library();

// A handle for a data set named in a statement of the running step: `spec` is the name as
// written, with its options in parentheses. An input must exist and be readable (its variables
// are loaded at once). Null with `error` filled otherwise.
QorDataSet* data_set_for_statement(std::string_view spec, DataSetRole role, DataError& error);

// The same for a name already parsed, with the text of its options (without parentheses).
QorDataSet* data_set_for_name(const DataSetName& name, std::string_view options_text, DataSetRole role,
                              DataError& error);

// DATA= when a step names none: the data set most recently created. Null with `error` when
// the session has created none.
QorDataSet* default_input_data_set(DataError& error);

// OUT= when a step names none: a new WORK.DATAn.
QorDataSet* default_output_data_set(DataError& error);

// The live handle `p`, or null (logged, naming `service`) when `p` is not one, invariant (1).
QorDataSet* live_data_set(QorDataSet* p, const char* service);
QorTransfer* live_transfer(QorTransfer* p, const char* service);

// Makes `t` (owned by its data set) a live transfer list until the step ends.
void register_transfer(const QorTransfer* t);

// The variables a module sees: an input's after its options (also in update mode), an
// output's as defined so far.
const DataSetMeta& variables_of(const QorDataSet& ds);

// The observation that get and transfer services read: the current row in update mode, else
// the observation last read (cleared before the first); null for an output or before
// host_ds_open. Laid out as layout_of(variables_of(ds)).
const char* current_observation(const QorDataSet& ds);

// Gives visible variable `variable` (1-based) of input `ds` the type `type` when its type is
// open (variable.h): for the rest of the step it is a character variable of length 1 or a
// numeric one, and every cell of its column reads as blank or missing. True when the variable
// has that type now; false when it has the other one, or when observations or bindings of
// the data set already depend on its type.
bool settle_variable_type(QorDataSet& ds, int variable, VarType type);

// The version of input `ds` that the step reads: its stored variables and its open CSV file.
StoredVersion stored_version(const QorDataSet& ds);

// Logs a data error as the host's ERROR line.
void log_data_error(const DataError& error);

// Releases every handle of `step`: closes inputs, then commits the step's outputs when `code`
// is 0 or 1012 and discards them otherwise, logging what happened to each (invariants 3, 4).
// Gives the code the step ends with: `code`, or 1020 when an output could not be finished or
// committed while `code` would have kept it.
int32_t end_step_data_sets(int64_t step, int32_t code);

// Finishes output `ds` (no more observations) and hands it to the step's pending outputs; for
// a data set open for update, writes back its rows if any changed. False (logged) on failure.
bool finish_output(QorDataSet& ds);

// Whether a new version of output `ds` could be written and put in place now (a new file can be
// made in its folder; neither target is a folder or immutable). False with `error` filled.
bool output_writable(const QorDataSet& ds, DataError& error);

// Drops the version of output `ds` being written or finished, so that it can be defined and
// written again; `failure` gets the error that failed it (none when none did). The step no
// longer counts it as lost. False when `ds` is not an output.
bool restart_output(QorDataSet& ds, DataError& failure);

// Number of live handles (for tests).
size_t live_data_set_count();

}  // namespace qor::data
