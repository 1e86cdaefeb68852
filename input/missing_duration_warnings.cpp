// Implements the held missing-duration warnings of a project tree (see missing_duration_warnings.h).
#include "input/missing_duration_warnings.h"

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "base/zep_exit.h"
#include "input/activity_record.h"
#include "input/network_reader.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/run_arrays.h"

namespace zep {
namespace {

// The catalogue and message number of the missing-duration warning issued for each held entry.
constexpr int32_t kCatalogue = 224;
constexpr int32_t kDurationMissing = 37;
// Used as both the window size and the growth step of the held-warning array.
constexpr int64_t kWindowElements = 256;

// One held warning: the observation and the activity it describes.
struct HeldWarning {
  int32_t observation;
  int32_t activity;
};

}  // namespace

// Warnings wait only when the run has project variables (a tree) and is not read in arc form.
bool missing_duration_warnings_wait(const ProjectContext* context) {
  return context->project_var_count > 0 && !context->arc_form;
}

void missing_duration_warning_hold(NetworkReader* reader) {
  ProjectContext* c = reader->context;
  // The array is made on the first held warning, so a run with no missing durations never creates
  // one.
  if (c->held_duration_warnings == nullptr)
    run_array_make(c, &c->held_duration_warnings, kWindowElements, sizeof(HeldWarning), kWindowElements);
  auto* held = static_cast<HeldWarning*>(windowed_array_append(c->held_duration_warnings, RECORD_MODIFY));
  if (held == nullptr) zep_exit(c, EXIT_INTERNAL);
  *held = HeldWarning{reader->observation_number, reader->current_activity};
}

// Walks the held warnings in append order, which is observation order, and issues one only when
// its activity has no children.
void missing_duration_warnings_issue(ProjectContext* c) {
  if (c->held_duration_warnings == nullptr) return;
  const int32_t count = windowed_array_count(c->held_duration_warnings);
  for (int32_t i = 0; i < count; ++i) {
    const auto* held = static_cast<const HeldWarning*>(windowed_array_get(c->held_duration_warnings, i, WA_READ));
    if (held == nullptr) zep_exit(c, EXIT_INTERNAL);
    const HeldWarning warning = *held;
    const ActivityRecord* record = activity_at(c->reader.activities, warning.activity, RECORD_READ);
    if (record == nullptr) zep_exit(c, EXIT_INTERNAL);
    if (record->tree_block.child_count == 0)
      message_issue(kCatalogue, kDurationMissing, {msg_int(warning.observation)});
  }
  // Destroying the array afterwards keeps the warnings from being issued twice; an I/O failure
  // there ends the run.
  if (windowed_array_destroy(&c->held_duration_warnings) == EXIT_IO) zep_exit(c, EXIT_IO);
}

}  // namespace zep
