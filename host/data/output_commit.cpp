// Implements the commit rule for the outputs of one step (see output_commit.h).
#include "host/data/output_commit.h"

#include <utility>
#include <vector>

namespace qor::data {
namespace {

// How many times an output is made again while other runs keep superseding it.
constexpr int kMaxRemakes = 5;

}  // namespace

bool step_code_keeps_outputs(int code) { return code == 0 || code == 1012; }

void PendingOutputs::add(std::unique_ptr<DataSetWriter> writer, DataSetName name, bool is_update, Remake remake) {
  pending_.push_back({std::move(writer), std::move(name), is_update, std::move(remake)});
}

// Finishes and commits one output, invariant (4); false with `error` when it is lost.
bool PendingOutputs::commit(Pending& p, DataError& error) {
  for (int remade = 0;; ++remade) {
    DataSetWriter& w = *p.writer;
    if ((w.finished() || w.finish()) && w.commit()) {
      error = DataError{};
      return true;
    }
    error = w.error();
    if (!w.superseded() || p.remake == nullptr || remade == kMaxRemakes) return false;
    DataError remade_error;
    if (!p.remake(p.writer, p.name, remade_error)) {
      error = remade_error;
      return false;
    }
  }
}

void PendingOutputs::drop(const std::filesystem::path& csv) {
  std::erase_if(pending_, [&](const Pending& p) { return p.writer->target().csv == csv; });
}

std::vector<OutputOutcome> PendingOutputs::end_step(int code, DataLibrary& library) {
  std::vector<OutputOutcome> outcomes;
  const bool keep = step_code_keeps_outputs(code);
  for (Pending& p : pending_) {
    OutputOutcome outcome{OutputOutcome::Kind::discarded, "", 0, 0, {}};
    if (keep) {
      const bool ok = commit(p, outcome.error);
      outcome.kind = ok ? OutputOutcome::Kind::committed : OutputOutcome::Kind::failed;
      if (ok && !p.is_update) library.note_created(p.name);
    } else {
      p.writer->discard();
    }
    outcome.data_set = p.writer->target().display;  // a generated name may have changed
    outcome.rows = p.writer->rows_written();
    outcome.variables = static_cast<int>(p.writer->stored_meta().variables.size());
    outcomes.push_back(std::move(outcome));
  }
  pending_.clear();  // a writer that failed removes its temporary files here
  return outcomes;
}

}  // namespace qor::data
