// Implements the commit rule for the outputs of one step: every new version of a data set
// written during the step waits here, and when the step ends they all replace their targets
// if the step's code is 0 or 1012, or are all discarded otherwise (docs/ARCHITECTURE.md).
//
// Invariants:
//  (1) No output of a step replaces its target before the step has ended.
//  (2) end_step() leaves no pending output and no temporary file behind, whatever the code.
//  (3) An output that cannot be finished or committed is reported and does not stop the others;
//      the step then ends with kCodeOutputFailed (data_set_handle.h).
//  (4) An output whose commit was superseded by another run (an update whose data set that run
//      replaced after the step read it; a generated name that run took meanwhile) is made again
//      (a few times at most, should the data set keep changing), so the other run's version is
//      never lost silently: the output ends committed beside it or with both runs' changes, or
//      failed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/data/data_error.h"
#include "host/data/data_set_writer.h"
#include "host/data/library.h"

namespace qor::data {

// True for the step codes under which outputs are kept: 0 and 1012.
bool step_code_keeps_outputs(int code);

// The code a step ends with when one of its outputs could not be committed: an input/output
// failure, so that a run whose data set was not replaced never reports success.
constexpr int32_t kCodeOutputFailed = 1020;

// What happened to one output at the end of a step; the host logs it.
struct OutputOutcome {
  enum class Kind { committed, discarded, failed } kind;
  std::string data_set;  // display name
  int64_t rows = 0;      // observations written
  int variables = 0;     // variables stored
  DataError error;       // for failed
};

class PendingOutputs {
 public:
  // Makes an output whose commit was superseded (`writer`, DataSetWriter::superseded()) again,
  // finished, in `writer`: an update's write-back from the version of its data set there now,
  // a generated name's output under another name, which it sets in `name`. False with `error`
  // when it cannot; `writer` then stays a writer that failed.
  using Remake = std::function<bool(std::unique_ptr<DataSetWriter>& writer, DataSetName& name, DataError& error)>;

  // Adds an output of the running step. `name` becomes the most recently created data set when
  // it is committed (unless `is_update`, the write-back of a data set opened for update).
  // `remake`, for a writer that commits only over the version it was made from or only where
  // there is no file (DataSetWriter::made_from, must_be_new), makes it again when another run
  // replaced that version or made that file.
  void add(std::unique_ptr<DataSetWriter> writer, DataSetName name, bool is_update, Remake remake = nullptr);

  bool empty() const { return pending_.empty(); }

  // Drops the outputs whose CSV file is `csv` (their temporaries are removed): a version that
  // its procedure will write anew.
  void drop(const std::filesystem::path& csv);

  // Ends the step: finishes outputs still open, then commits them all when
  // step_code_keeps_outputs(code), else discards them. Outcomes come in the order of add().
  std::vector<OutputOutcome> end_step(int code, DataLibrary& library);

 private:
  struct Pending {
    std::unique_ptr<DataSetWriter> writer;
    DataSetName name;
    bool is_update;
    Remake remake;
  };
  static bool commit(Pending& p, DataError& error);
  std::vector<Pending> pending_;
};

}  // namespace qor::data
