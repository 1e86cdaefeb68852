// The document's display modes: progress mode (actual dates against a time-now date line) and
// the baseline (shown or hidden, and set from a chosen schedule).
//
// Invariant: in progress mode ProjectContext.progress_mode and ProjectDocument.progress are both
// set and the date line is the time-now; out of it both are clear and no activity carries
// actual dates, remaining durations or percentages.
#include <cfloat>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "input/progress_update.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/run_options_edit.h"
#include "interactive/core/derived_progress.h"
#include "interactive/core/document_records.h"
#include "interactive/core/document_windows.h"
#include "interactive/core/menu_items.h"
#include "interactive/core/message_dialog.h"
#include "interactive/core/project_document.h"
#include "interactive/core/zq_exit.h"

namespace zq {
namespace {

using zep::ActivityRecord;
using zep::ProjectContext;

// Commands that set the baseline, by the schedule they take it from.
constexpr int32_t kFromLate[] = {7079, 7083, 7110};
constexpr int32_t kFromResource[] = {7080, 7084, 7111};
constexpr int32_t kFromActual[] = {7081, 7085, 7112};
// Commands that also mark their source in the menu (the others fill only missing dates).
constexpr int32_t kMarkingCommands[] = {7078, 7079, 7080, 7081, 7109, 7110, 7111, 7112};
constexpr int32_t kNoticeTitle = 17;

ActivityRecord* activity(ProjectDocument* self, int32_t index) {
  ActivityRecord* record = zep::activity_at(self->context->activities, index, zep::RECORD_MODIFY);
  if (record == nullptr) zq_exit(self->context, zep::EXIT_INTERNAL);
  return record;
}

template <size_t N>
bool among(const int32_t (&commands)[N], int32_t command) {
  for (int32_t c : commands) {
    if (c == command) return true;
  }
  return false;
}

struct SourceDates {
  double start;
  double finish;
};

SourceDates dates_of(const ProjectDocument* self, const ActivityRecord* a, int32_t menu_item) {
  switch (menu_item) {
    case MENU_REPLACE_BASELINE_LATE: return {a->late_start, a->late_finish};
    case MENU_REPLACE_BASELINE_RESOURCE: {
      ResourceDates r = document_resource_dates(self, a);
      return {r.start, r.finish};
    }
    case MENU_REPLACE_BASELINE_ACTUAL: return {a->progress_block.actual_start, a->progress_block.actual_finish};
    default: return {a->early_start, a->early_finish};
  }
}

// The schedule a baseline command takes its dates from: its menu item and milestone flag.
void source_of(int32_t command, int32_t* menu_item, uint32_t* milestone) {
  if (among(kFromLate, command)) {
    *menu_item = MENU_REPLACE_BASELINE_LATE;
    *milestone = zep::FINMILE_LATE;
  } else if (among(kFromResource, command)) {
    *menu_item = MENU_REPLACE_BASELINE_RESOURCE;
    *milestone = zep::FINMILE_RCS;
  } else if (among(kFromActual, command)) {
    *menu_item = MENU_REPLACE_BASELINE_ACTUAL;
    *milestone = zep::FINMILE_ACTUAL;
  } else {
    *menu_item = MENU_REPLACE_BASELINE_EARLY;
    *milestone = zep::FINMILE_EARLY;
  }
}

// Progress mode updates the schedule from the actual dates and shows the floats of started
// activities: the document, which owns the run, turns both settings on for the rest of it.
void progress_options_set(zep::RunOptions& options) {
  options.autoupdt = 1;
  options.showfloat = 1;
}

}  // namespace

int32_t document_enter_progress_mode(ProjectDocument* self) {
  ProjectContext* c = self->context;
  if (c->progress_mode && self->progress) return 1;
  c->progress_mode = 1;
  self->progress = 1;
  progress_options_set(zep::run_options_edit(*c));
  if (zep::is_missing(c->timenow)) c->timenow = c->project_start;
  self->date_line = c->timenow;
  self->last_timenow = -DBL_MAX;
  double kept_offset = c->finish_offset;
  c->finish_offset = 0;
  c->timenow_literal_kind = c->time_unit_kind;
  double earliest = 0;
  derived_progress_mark_missing(c);
  zep::progress_update_actuals(c, &earliest);
  c->finish_offset = kept_offset;
  document_windows_call(self, &WindowClass::show_progress);
  return 0;
}

int32_t document_leave_progress_mode(ProjectDocument* self) {
  ProjectContext* c = self->context;
  if (!c->progress_mode && !self->progress) return 1;
  c->progress_mode = 0;
  self->progress = 0;
  self->date_line = zep::MISSING_VALUE;
  c->timenow = zep::MISSING_VALUE;
  self->last_timenow = -DBL_MAX;
  for (int32_t i = 1; i <= self->activity_count; ++i) {
    ActivityRecord* a = activity(self, i);
    a->progress_block = c->new_activity_blocks.new_progress_block;
    a->flags &= ~(zep::ACT_NOT_BEFORE_TIMENOW | zep::ACT_STARTED | zep::ACT_FINISHED);
  }
  document_windows_call(self, &WindowClass::hide_progress);
  return 0;
}

int32_t document_baseline_on(ProjectDocument* self) {
  self->baseline_shown = 1;
  document_windows_call(self, &WindowClass::show_baseline);
  return 0;
}

int32_t document_baseline_off(ProjectDocument* self) {
  self->baseline_shown = 0;
  for (int32_t i = 1; i <= self->activity_count; ++i) {
    ActivityRecord* a = activity(self, i);
    a->baseline_block.baseline_start = zep::MISSING_VALUE;
    a->baseline_block.baseline_finish = zep::MISSING_VALUE;
    if (self->context->options->setfinishmilestone) a->milestone_flags &= ~zep::FINMILE_BASELINE;
  }
  document_windows_call(self, &WindowClass::hide_baseline);
  return 0;
}

int32_t document_set_baseline(ProjectDocument* self, int32_t replace, int32_t command) {
  int32_t menu_item = 0;
  uint32_t milestone = 0;
  source_of(command, &menu_item, &milestone);
  bool milestones = self->context->options->setfinishmilestone != 0;
  for (int32_t i = 1; i <= self->activity_count; ++i) {
    ActivityRecord* a = activity(self, i);
    SourceDates from = dates_of(self, a, menu_item);
    zep::BaselineBlock& b = a->baseline_block;
    if (replace == 1 || zep::is_missing(b.baseline_start)) {
      b.baseline_start = from.start;
      if (milestones && (a->milestone_flags & milestone) != 0) {
        a->milestone_flags |= zep::FINMILE_BASELINE;
      } else if (milestones) {
        a->milestone_flags &= ~zep::FINMILE_BASELINE;
      }
    }
    if (replace == 1 || zep::is_missing(b.baseline_finish)) b.baseline_finish = from.finish;
  }
  document_menu_item(self, MENU_REPLACE_BASELINE_EARLY, false);
  document_menu_item(self, MENU_REPLACE_BASELINE_LATE, false);
  if (self->resource_count > 0) document_menu_item(self, MENU_REPLACE_BASELINE_RESOURCE, false);
  if (self->progress) document_menu_item(self, MENU_REPLACE_BASELINE_ACTUAL, false);
  if (among(kMarkingCommands, command)) document_menu_item(self, menu_item, true);
  return 0;
}

}  // namespace zq
