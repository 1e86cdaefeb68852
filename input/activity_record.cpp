// Implements the initialisation of a new activity record and the rule for an activity that a
// second observation describes again (see activity_record.h).
//
// Uses only services reached through the service root.
#include "input/activity_record.h"

#include <cfloat>
#include <cstring>

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "base/windowed_array.h"
#include "calendar/calendar_context.h"
#include "input/carried_vars.h"
#include "input/network_reader.h"
#include "input/project_context.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;
constexpr int32_t kDurationConflict = 44;
constexpr int16_t kCharacterIds = 2;

void init_base_block(ActivityRecord* activity) {
  std::memset(static_cast<void*>(activity), 0, ACT_BASE_BLOCK_SIZE);
  activity->duration_given = MISSING_VALUE;
  activity->duration = MISSING_VALUE;
  activity->effective_duration = MISSING_VALUE;
  activity->late_finish = DBL_MAX;
  activity->ind_late_finish = DBL_MAX;
  activity->flags = ACT_ELIGIBLE | ACT_CHILDREN_DONE;
}

// A new activity starts on DEFAULT when a calendar list exists, on no calendar otherwise.
void init_calendar(const CalendarContext& calendars, ActivityRecord* activity) {
  if (calendars.calendar_list == nullptr) {
    activity->calendar = nullptr;
    activity->calendar_index = -1;
    activity->calendar_id.number = MISSING_VALUE;
    return;
  }
  activity->calendar = calendars.calendar_list->definition;
  activity->calendar_index = 0;
  if (calendars.id_type == kCharacterIds) {
    std::memset(activity->calendar_id.text, BLANK, sizeof activity->calendar_id.text);
  } else {
    activity->calendar_id.number = MISSING_VALUE;
  }
}

void copy_templates(const ProjectContext& context, ActivityRecord* activity) {
  bool interactive = context.options->embedded_mode != 0;
  if (context.aligndate_var_count > 0 || context.start_finish_vars != 0 || interactive) {
    activity->align_block = context.new_activity_blocks.new_align_block;
  }
  if (context.progress_mode || interactive) activity->progress_block = context.new_activity_blocks.new_progress_block;
  if (context.resources_present) activity->ressched_block = context.obs_resource_values.new_ressched_block;
  if (context.splitting) activity->split_block = context.obs_resource_values.new_split_block;
  if (context.baseline_active || interactive) activity->baseline_block = context.new_baseline_block;
  if (context.project_var_count > 0) activity->tree_block = ProjectTreeBlock{};
}

}  // namespace

void activity_record_init(NetworkReader* reader, ActivityRecord* activity) {
  ProjectContext* context = reader->context;
  context->activity_count = windowed_array_count(reader->activities);
  init_base_block(activity);
  init_calendar(context->calendar, activity);
  copy_templates(*context, activity);
  if (context->carried_var_count > 0) carried_vars_clear(reader, activity);
}

void reader_repeated_activity(NetworkReader* reader) {
  auto* activity =
      static_cast<ActivityRecord*>(windowed_array_get(reader->activities, reader->current_activity, WA_READ));
  if (activity == nullptr) {
    reader->callback_status = EXIT_INTERNAL;
    return;
  }
  ProjectContext* context = reader->context;
  double stored = activity->duration;
  double observed = context->cur_duration;
  if (is_missing(stored) || is_missing(observed) || stored == observed) return;
  // A segment row of a saved schedule gives the segment's duration, not another one for the
  // activity: the activity's row before it holds that.
  const ReadLayout& layout = context->read_layout;
  if (layout.segment_no_var > 0 && !is_missing(layout.segment_no)) {
    context->cur_duration = stored;
    return;
  }
  context->read_layout.obs_warning_seen = 1;
  if (!context->options->suppressobswarn)
    message_issue(kCatalogue, kDurationConflict, {msg_int(reader->observation_number)});
  context->cur_duration = stored;
}

}  // namespace zep
