// Implements data-set handles and their release at the end of a step (see data_set_handle.h).
#include "host/data/data_set_handle.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "host/data/commit_journal.h"
#include "host/data/live_pointers.h"
#include "host/data/temporary_file.h"

#include "host/data/output_commit.h"
#include "host/data/sidecar.h"
#include "host/data/system_calls.h"
#include "host/log/log.h"
#include "host/runtime/session.h"
#include "host/runtime/step_runner.h"

namespace qor::data {
namespace {

// Process-wide state shared by every handle of every step. `handles` owns each QorDataSet. `live`
// and `live_transfers` are the pointer sets the services check before they use a pointer a module
// passes. `pending` holds finished outputs until end_step_data_sets decides them. `library` caches
// the session library.
struct Registry {
  std::vector<std::unique_ptr<QorDataSet>> handles;
  LivePointers<QorDataSet> live;
  LivePointers<QorTransfer> live_transfers;
  PendingOutputs pending;
  bool output_lost = false;  // an output of the running step could not be finished
  std::unique_ptr<DataLibrary> library;
  // Guards add_step_end_hook so that end_step_data_sets is registered only once.
  bool hook_installed = false;
};

// A function-local static, built on the first call and shared by every function in this file.
Registry& registry() {
  static Registry r;
  return r;
}

// The step runner calls end_step_data_sets after every step; installed with the first handle.
void install_step_hook() {
  Registry& r = registry();
  if (r.hook_installed) return;
  r.hook_installed = true;
  runtime::add_step_end_hook(end_step_data_sets);
}

}  // namespace

// The handle is built before anything can fail, so a failure only drops the unique_ptr and returns
// null, with nothing registered. Options are parsed first, then the name is located; `locate` is
// told whether the data set must already exist, which is true only for an input.
QorDataSet* data_set_for_name(const DataSetName& name, std::string_view options_text, DataSetRole role,
                              DataError& error) {
  auto ds = std::make_unique<QorDataSet>();
  ds->name = name;
  ds->role = role;
  if (!parse_data_set_options(options_text, role, name.display(), ds->options, error) ||
      !session_library().locate(name, role == DataSetRole::input, ds->location, error)) {
    return nullptr;
  }
  // Only an input reads its stored version here, so its variables are known once the handle exists
  // (invariant 2). An output gets its variables later, from its definition.
  if (role == DataSetRole::input) {
    // `source` maps each visible variable to its stored index. It is not kept, because
    // settle_variable_type computes it again.
    std::vector<int> source;
    StoredVersion version;
    if (!open_stored_version(ds->location, version, error)) return nullptr;
    ds->stored = std::move(version.meta);
    ds->stored_file = std::move(version.csv);
    ds->stored_records = version.records;
    if (!project_variables(ds->stored, ds->options, name.display(), ds->visible, source, error)) return nullptr;
    ds->layout = layout_of(ds->visible);
    // Unknown formats only produce warnings; they never make the handle fail.
    for (const std::string& sentence : unknown_format_names(ds->stored, name.display())) {
      log::warning(sentence);
    }
  }
  // `owner_step` ties the handle to the running step; release_handles and end_step_data_sets
  // select handles by this id.
  ds->owner_step = runtime::session().step_id;
  // The step hook is installed lazily, when the first handle is made.
  install_step_hook();
  Registry& r = registry();
  // The pointer goes into `live` before ownership moves into `handles`; the object stays on the
  // heap, so the returned pointer remains valid until the step ends.
  r.live.insert(ds.get());
  r.handles.push_back(std::move(ds));
  return r.handles.back().get();
}

namespace {

// The write-back of `table` made again, in `writer`, from the version of its data set there
// now, which another run stored after the step read the data set: that run's rows stay, this
// step's changes are applied to them (KeyedTable::apply_changes_to). False with `error`
// otherwise.
bool remake_update(const KeyedTable& table, const DataSetLocation& location, const std::string& display,
                   std::unique_ptr<DataSetWriter>& writer, DataError& error) {
  // Reads the version stored now rather than the one the step read, loads it as a keyed table and
  // applies this step's changes to it.
  StoredVersion version;
  if (!open_stored_version(location, version, error)) return false;
  std::unique_ptr<KeyedTable> current = KeyedTable::load(location, version, error);
  if (current == nullptr || !table.apply_changes_to(*current, display, error)) return false;
  std::unique_ptr<DataSetWriter> again = current->write_back(location, error);
  if (again == nullptr) return false;
  // The new writer must finish before it replaces `writer`, so on any failure the caller's writer
  // is left untouched.
  if (!again->finish()) {
    error = again->error();
    return false;
  }
  // The remade version is marked as made from the version just read, not from the one the step
  // read.
  again->made_from(version.csv);
  writer = std::move(again);
  log::note("The data set " + display +
            " was replaced by another run after this step read it: this step's changes are applied to "
            "that version.");
  return true;
}

// A generated output moved to the next free generated name, another run having taken its name
// (both chose it while neither had committed yet): `writer` then writes that name's files.
bool rename_generated_output(DataSetWriter& writer, DataSetName& name, DataError& error) {
  // The taken name is kept only for the log line.
  const std::string taken = name.display();
  DataSetName next = session_library().new_output_name();
  DataSetLocation location;
  // The next generated name is located without requiring it to exist, since it names a new data
  // set.
  if (!session_library().locate(next, false, location, error)) return false;
  if (!writer.retarget(location)) {
    error = writer.error();
    return false;
  }
  // The writer is marked must_be_new again, as finish_output did for the first name, so it also
  // cannot replace a data set under the new name.
  writer.must_be_new();
  name = next;
  log::note("Another run created a data set named " + taken + " meanwhile: this step's data set is named " +
            next.display() + ".");
  return true;
}

// The input of `output`'s step that `output` replaces (DATA=plan OUT=plan), or null.
const QorDataSet* input_replaced_by(const QorDataSet& output) {
  // Paths are compared after weakly_canonical, so two spellings of the same CSV path match. Errors
  // land in `ec` and are not checked.
  std::error_code ec;
  const std::filesystem::path target = std::filesystem::weakly_canonical(output.location.csv, ec);
  for (const auto& h : registry().handles) {
    // Only inputs of the same step that opened a stored version are candidates.
    if (h->owner_step != output.owner_step || h->role != DataSetRole::input || h->stored_file == nullptr) continue;
    if (std::filesystem::weakly_canonical(h->location.csv, ec) == target) return h.get();
  }
  return nullptr;
}

// An output made from the version of its target that its step read, which another run replaced
// meanwhile: the step's version still replaces it, as the program asks, but the log says so.
bool replace_other_runs_version(DataSetWriter& writer, const DataSetName& name) {
  log::warning("The data set " + name.display() +
               " was replaced by another run after this step read it: this step's version, made from the one "
               "it read, replaces that run's.");
  // This callback always returns true. After the warning, the writer is told to replace whatever
  // version is there.
  writer.replace_any_version();
  return true;
}

// `code` appears only in the line for a discarded output.
void log_outcome(const OutputOutcome& o, int32_t code) {
  switch (o.kind) {
    case OutputOutcome::Kind::committed:
      log::note("The data set " + o.data_set + " has " + std::to_string(o.rows) + " observations and " +
                std::to_string(o.variables) + " variables.");
      break;
    case OutputOutcome::Kind::discarded:
      log::warning("The data set " + o.data_set +
                   " was not written because the step ended with "
                   "code " +
                   std::to_string(code) + "; any previous version is kept.");
      break;
    case OutputOutcome::Kind::failed:
      log_data_error(o.error);
      log::error("The data set " + o.data_set + " could not be replaced with its new version.");
      break;
  }
}

// Closes the inputs of `step` and hands its unfinished outputs to the pending list.
void release_handles(int64_t step) {
  // Each reader is reset before the same handle's output or update is finished (invariant 4).
  // `closed` makes a later release skip the handle. The result of finish_output is not needed here
  // because a failure sets `lost` and `output_lost`.
  for (const auto& h : registry().handles) {
    QorDataSet& ds = *h;
    if (ds.owner_step != step) continue;
    ds.reader.reset();
    if (!ds.closed && (ds.table != nullptr || ds.role == DataSetRole::output)) finish_output(ds);
    ds.closed = true;
  }
}

}  // namespace

// The library is rebuilt on the first call and whenever the session's work directory changes.
// Every LIBNAME is assigned again on each call, so a reference added since the last call is seen.
DataLibrary& session_library() {
  Registry& r = registry();
  const runtime::Session& s = runtime::session();
  if (r.library == nullptr || r.library->work_directory() != s.work_directory) {
    r.library = std::make_unique<DataLibrary>(s.work_directory);
  }
  for (const auto& [ref, directory] : s.libnames) {
    DataError ignored;  // a directory that vanished shows later as an unknown library
    r.library->assign(ref, directory, ignored);
  }
  return *r.library;
}

QorDataSet* data_set_for_statement(std::string_view spec, DataSetRole role, DataError& error) {
  DataSetName name;
  std::string options_text;
  // Splits the name from its parenthesized options, then takes the same path as a name already
  // parsed.
  if (!parse_data_set_spec(spec, name, options_text, error)) return nullptr;
  return data_set_for_name(name, options_text, role, error);
}

QorDataSet* default_input_data_set(DataError& error) {
  // When the session has created no data set yet, this fails with a not_found error that names
  // "DATA=".
  const std::optional<DataSetName>& last = session_library().last_created();
  if (!last.has_value()) {
    fail(error, ErrorKind::not_found, "DATA=", 0, 0, "no data set was created before this step to serve as DATA=");
    return nullptr;
  }
  return data_set_for_name(*last, "", DataSetRole::input, error);
}

QorDataSet* default_output_data_set(DataError& error) {
  QorDataSet* ds = data_set_for_name(session_library().new_output_name(), "", DataSetRole::output, error);
  // The flag makes finish_output give this output the rename retry in case another run takes its
  // name.
  if (ds != nullptr) ds->generated_name = true;
  return ds;
}

namespace {

// The refusal of a handle that is not live, kept out of line: the checks run for every
// observation read or written, and their usual path then saves no registers for it.
[[gnu::cold, gnu::noinline]] void refuse_handle(const char* service, const char* what) {
  log::error(std::string(service) + ": the " + what + " is not valid.");
}

}  // namespace

QorDataSet* live_data_set(QorDataSet* p, const char* service) {
  // A null pointer, and any pointer not in `live`, is refused. This includes a handle of a
  // finished step, because end_step_data_sets erases it from `live` before destroying it.
  if (p != nullptr && registry().live.contains(p)) return p;
  refuse_handle(service, "data-set handle");
  return nullptr;
}

QorTransfer* live_transfer(QorTransfer* p, const char* service) {
  if (p != nullptr && registry().live_transfers.contains(p)) return p;
  refuse_handle(service, "transfer list");
  return nullptr;
}

// The entry lasts until end_step_data_sets or restart_output erases it.
void register_transfer(const QorTransfer* t) { registry().live_transfers.insert(t); }

const DataSetMeta& variables_of(const QorDataSet& ds) {
  // A static empty meta is returned for an output whose definition has not begun, so the returned
  // reference stays valid.
  static const DataSetMeta kNone;
  if (ds.role == DataSetRole::input) return ds.visible;
  return ds.definition != nullptr ? ds.definition->defined : kNone;
}

bool settle_variable_type(QorDataSet& ds, int variable, VarType type) {
  // `variable` is 1-based and checked against the visible variables; an output is always refused.
  if (ds.role != DataSetRole::input || variable < 1 || static_cast<size_t>(variable) > ds.visible.variables.size()) {
    return false;
  }
  const Variable& seen = ds.visible.variables[static_cast<size_t>(variable) - 1];
  // For a type already settled, the answer is only whether it matches `type`.
  if (!seen.open_type) return seen.type == type;
  const bool retyped = seen.type != type;
  const bool read_from = ds.reader != nullptr && ds.reader->observation_number() > 0;
  // A change of type is refused once an observation has been read, an update table exists, or
  // transfers are bound. Asking for the type the variable already has is never refused here.
  if (retyped && (read_from || ds.table != nullptr || !ds.transfers.empty())) return false;
  DataError error;
  std::vector<int> source;
  DataSetMeta visible;
  // This first projection only yields `source`, which maps the visible index to the stored one.
  // For example, with stored a b c and DROP=a, visible variable 1 is b, source[0] is 1, and
  // stored.variables[1] is the one changed.
  if (!project_variables(ds.stored, ds.options, ds.name.display(), visible, source, error)) return false;
  Variable& stored = ds.stored.variables[static_cast<size_t>(source[static_cast<size_t>(variable) - 1])];
  stored.type = type;
  stored.length = type == VarType::character ? 1 : kNumericLength;
  stored.open_type = false;
  // Projecting again carries the new type into `visible`, and the layout is rebuilt from it.
  if (!project_variables(ds.stored, ds.options, ds.name.display(), ds.visible, source, error)) return false;
  ds.layout = layout_of(ds.visible);
  // The reader is reopened only when the type actually changed; the check above means no
  // observation has been read from it yet.
  if (!retyped || ds.reader == nullptr) return true;
  // Opened before any read: opened again, to decode the column with its new type.
  ds.reader = DataSetReader::open(ds.location, stored_version(ds), ds.options, error);
  if (ds.reader == nullptr) log_data_error(error);
  return ds.reader != nullptr;
}

StoredVersion stored_version(const QorDataSet& ds) { return {ds.stored, ds.stored_file, ds.stored_records}; }

const char* current_observation(const QorDataSet& ds) {
  // In update mode the table's current row takes precedence over the reader.
  if (ds.table != nullptr) return ds.table->current_row();
  return ds.reader != nullptr ? ds.reader->observation() : nullptr;
}

void log_data_error(const DataError& error) { log::error(describe(error)); }

bool finish_output(QorDataSet& ds) {
  Registry& r = registry();
  DataError error;
  if (ds.table != nullptr) {
    // The table is moved out of `ds`, so a second call finds it null and falls through to the
    // output checks. An unmodified table writes nothing.
    std::shared_ptr<const KeyedTable> table = std::move(ds.table);
    if (!table->modified()) return true;
    std::unique_ptr<DataSetWriter> writer = table->write_back(ds.location, error);
    if (writer == nullptr || !writer->finish()) {
      // The error comes from write_back when no writer was made, else from the writer. `lost`
      // marks both the handle and the registry, so the step's code becomes kCodeOutputFailed.
      ds.failure = writer == nullptr ? error : writer->error();
      log_data_error(ds.failure);
      r.output_lost = ds.lost = true;
      return false;
    }
    writer->made_from(ds.stored_file);
    // The callback holds a shared_ptr to the table, which keeps it alive until the pending outputs
    // are decided. It remakes the update over another run's version.
    r.pending.add(
        std::move(writer), ds.name, true,
        [table, location = ds.location](std::unique_ptr<DataSetWriter>& w, DataSetName& name, DataError& error) {
          return remake_update(*table, location, name.display(), w, error);
        });
    return true;
  }
  // There is nothing to do for an input, for an output already finished, or for one never written.
  if (ds.role != DataSetRole::output || ds.output_finished || ds.writer == nullptr) return true;
  // `output_finished` is set before finishing, so a failed output is not finished a second time.
  ds.output_finished = true;
  if (!ds.writer->finish()) {
    ds.failure = ds.writer->error();
    if (!ds.error_logged) log_data_error(ds.failure);  // a failed append logged it
    // The failed writer is dropped, and its temporary files go with it.
    ds.writer.reset();
    r.output_lost = ds.lost = true;
    return false;
  }
  // This is the DATA=plan OUT=plan case: the version read is recorded, and if another run replaced
  // it, this step's version still replaces that run's.
  if (const QorDataSet* input = input_replaced_by(ds); input != nullptr) {
    ds.writer->made_from(input->stored_file);
    r.pending.add(std::move(ds.writer), ds.name, false,
                  [](std::unique_ptr<DataSetWriter>& w, DataSetName& name, DataError&) {
                    return replace_other_runs_version(*w, name);
                  });
    return true;
  }
  if (!ds.generated_name) {
    // A named output, neither generated nor replacing its own input, gets no callback.
    r.pending.add(std::move(ds.writer), ds.name, false);
    return true;
  }
  // A generated name must be new, so another run's data set of that name is never replaced; the
  // callback moves the output to the next free name instead.
  ds.writer->must_be_new();
  r.pending.add(std::move(ds.writer), ds.name, false,
                [](std::unique_ptr<DataSetWriter>& w, DataSetName& name, DataError& error) {
                  return rename_generated_output(*w, name, error);
                });
  return true;
}

// The check creates and removes a temporary file beside the CSV to prove the folder is writable,
// then checks that both the CSV and the sidecar targets can be replaced.
bool output_writable(const QorDataSet& ds, DataError& error) {
  if (ds.role != DataSetRole::output) {
    return fail(error, ErrorKind::bad_request, ds.name.display(), 0, 0, "the data set is not an output");
  }
  std::filesystem::path probe;
  const int fd = create_temporary(ds.location.csv, ".tmp", probe);
  // errno is read right after create_temporary fails, before any other call can change it.
  if (fd < 0) return fail(error, ErrorKind::file_open, ds.location.csv.string(), 0, 0, std::strerror(errno));
  sys_unlink(probe.c_str());
  sys_close(fd);
  std::string reason;
  if (!target_is_replaceable(ds.location.csv, reason) || !target_is_replaceable(ds.location.sidecar, reason)) {
    return fail(error, ErrorKind::file_replace, ds.name.display(), 0, 0, reason);
  }
  return true;
}

bool restart_output(QorDataSet& ds, DataError& failure) {
  if (ds.role != DataSetRole::output) return false;
  Registry& r = registry();
  // The failure is taken from `ds.failure` first, else from the live writer's error, and this
  // happens before the writer is dropped.
  failure = ds.failure;
  if (failure.ok() && ds.writer != nullptr) failure = ds.writer->error();
  ds.writer.reset();  // its temporary files go with it
  // Removes a version that finish_output already handed to the pending list.
  r.pending.drop(ds.location.csv);
  // The definition's pointer leaves `live_transfers` before it is destroyed, so a module still
  // holding it is refused.
  if (ds.definition != nullptr) r.live_transfers.erase(ds.definition.get());
  ds.definition.reset();
  ds.next_row.clear();
  ds.output_finished = false;
  ds.error_logged = false;
  ds.closed = false;
  ds.lost = false;
  ds.failure = DataError{};
  // `output_lost` is computed again from the step's other handles rather than cleared, since
  // another output may still be lost.
  r.output_lost = std::any_of(r.handles.begin(), r.handles.end(), [&](const std::unique_ptr<QorDataSet>& h) {
    return h->owner_step == ds.owner_step && h->lost;
  });
  return true;
}

int32_t end_step_data_sets(int64_t step, int32_t code) {
  Registry& r = registry();
  // Handles are released, closing inputs and finishing outputs, before any commit (invariant 4).
  release_handles(step);
  // A step whose output was lost did not do its work, whatever code its procedure gave.
  int32_t step_code = r.output_lost && step_code_keeps_outputs(code) ? kCodeOutputFailed : code;
  // Cleared here so that the next step starts without the flag.
  r.output_lost = false;
  for (const OutputOutcome& o : r.pending.end_step(code, session_library())) {
    log_outcome(o, code);
    // A failed commit also makes the step end with kCodeOutputFailed.
    if (o.kind == OutputOutcome::Kind::failed) step_code = kCodeOutputFailed;
  }
  auto owned = [step](const std::unique_ptr<QorDataSet>& h) { return h->owner_step == step; };
  // Every pointer of the step's handles, their transfers and definitions, leaves the live sets
  // before the handles are destroyed, so no live entry dangles.
  for (const auto& h : r.handles) {
    if (!owned(h)) continue;
    r.live.erase(h.get());
    for (const auto& t : h->transfers) r.live_transfers.erase(t.get());
    if (h->definition != nullptr) r.live_transfers.erase(h->definition.get());
  }
  // Destroys only this step's handles; the handles of other steps stay.
  r.handles.erase(std::remove_if(r.handles.begin(), r.handles.end(), owned), r.handles.end());
  return step_code;
}

size_t live_data_set_count() { return registry().live.size(); }

}  // namespace qor::data
