// Implements the fetch of an activity's name record (see activity_name_fetch.h).
#include "output/activity_name_fetch.h"

#include "base/exit_codes.h"
#include "base/paged_record_store.h"
#include "base/zep_exit.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "qor/host_calls.h"

namespace zep {

const uint8_t* activity_name_fetch(ProjectContext* context, int32_t activity) {
  uint8_t* record = nullptr;
  // Each of the three failures logs its message and ends the run through zep_exit with its own
  // code.
  int32_t rc = paged_store_fetch(&context->activity_names, activity, 1, &record);
  if (rc == STORE_FILE_ERROR) {
    host_log_diagnostic("Utility file problem");
    zep_exit(context, EXIT_IO);
  }
  if (rc != 0) {
    host_log_diagnostic("Problem in the forest routines");
    zep_exit(context, EXIT_INTERNAL);
  }
  // Catches a record whose number breaks the rule that record n names activity n.
  if (name_record_number(record) != activity) {
    host_log_diagnostic("Problem locating node in tree");
    zep_exit(context, EXIT_INTERNAL);
  }
  return record;
}

}  // namespace zep
