// Implements the commit rule for the outputs of one step (see output_commit.h).
#include "host/data/output_commit.h"

#include <utility>
#include <vector>

namespace qor::data {

bool step_code_keeps_outputs(int code) { return code == 0 || code == 1012; }

void PendingOutputs::add(std::unique_ptr<DataSetWriter> writer, DataSetName name, bool is_update) {
  pending_.push_back({std::move(writer), std::move(name), is_update});
}

void PendingOutputs::drop(const std::filesystem::path& csv) {
  std::erase_if(pending_, [&](const Pending& p) { return p.writer->target().csv == csv; });
}

std::vector<OutputOutcome> PendingOutputs::end_step(int code, DataLibrary& library) {
  std::vector<OutputOutcome> outcomes;
  const bool keep = step_code_keeps_outputs(code);
  for (Pending& p : pending_) {
    DataSetWriter& w = *p.writer;
    OutputOutcome outcome{OutputOutcome::Kind::discarded,
                          w.target().display,
                          w.rows_written(),
                          static_cast<int>(w.stored_meta().variables.size()),
                          {}};
    if (keep) {
      bool ok = (w.finished() || w.finish()) && w.commit();
      outcome.kind = ok ? OutputOutcome::Kind::committed : OutputOutcome::Kind::failed;
      outcome.error = w.error();
      if (ok && !p.is_update) library.note_created(p.name);
    } else {
      w.discard();
    }
    outcomes.push_back(std::move(outcome));
  }
  pending_.clear();  // a writer that failed removes its temporary files here
  return outcomes;
}

}  // namespace qor::data
