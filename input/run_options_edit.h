// The owner's handle on the run's options: the one way to change a setting after the context
// is made. Included only by the owners of a run (the batch driver, the interactive procedure's
// engine bridge and document, the context's defaults, test fixtures); a function they hand the
// options to takes `RunOptions&`, so its signature says that it may change a setting.
//
// Called only on the module thread.
#pragma once

#include "input/project_context.h"
#include "input/run_options.h"

namespace zep {

// The options of `context`, writable.
RunOptions& run_options_edit(ProjectContext& context);

}  // namespace zep
