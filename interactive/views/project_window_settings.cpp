// Implements the project window's settings rows GW_*: the task list's outline and filter, the
// frame size, the split column and row and the time scale, saved in a fixed order and restored
// in the same order (see project_window.h). A row that is absent leaves its field as it is, and
// a field is written only when the stored value differs, so that restoring does only the work
// that a change needs.
#include <cstdint>
#include <cstring>

#include "input/project_context.h"
#include "interactive/core/project_document.h"
#include "interactive/core/settings_rows.h"
#include "interactive/core/task_list.h"
#include "interactive/views/project_window.h"
#include "interactive/views/time_scale.h"

namespace zq {
namespace {

constexpr int32_t kResourceNameLength = 32;

zep::ProjectContext* context_of(const ProjectWindow* self) {
  return self->document != nullptr ? self->document->context : nullptr;
}

WindowClass* window_base_ops(const ProjectWindow* self) {
  return class_of<WindowClass>(registry_prototype(self->class_record->registry, RegistryWord::window_base));
}

// Reads a number row into an integer field (truncated toward zero); a number the field cannot
// hold, typed into the data set by hand, leaves it as it was. True when it changed.
bool restore(zep::ProjectContext* context, const char* key, int32_t& field) {
  int32_t stored = field;
  if (!settings_row_read_whole(context, key, INT32_MIN, INT32_MAX, &stored) || stored == field) return false;
  field = stored;
  return true;
}

bool restore(zep::ProjectContext* context, const char* key, double& field) {
  double value = 0;
  if (!settings_row_read(context, key, &value) || value == field) return false;
  field = value;
  return true;
}

// The resource name of the filter: left-justified, its trimmed length kept beside it.
bool restore_resource(zep::ProjectContext* context, TaskList* tasks) {
  char text[SETTING_TEXT_LENGTH];
  if (!settings_row_read(context, "GW_FRN", text)) return false;
  int32_t start = 0;
  while (start < kResourceNameLength && text[start] == ' ') ++start;
  char name[kResourceNameLength];
  std::memset(name, ' ', sizeof name);
  std::memcpy(name, text + start, static_cast<size_t>(kResourceNameLength - start));
  int32_t length = kResourceNameLength;
  while (length > 0 && name[length - 1] == ' ') --length;
  if (std::memcmp(name, tasks->filter_resource, sizeof name) == 0 && length == tasks->filter_resource_length)
    return false;
  std::memcpy(tasks->filter_resource, name, sizeof name);
  tasks->filter_resource_length = static_cast<uint16_t>(length);
  return true;
}

void restore_filter(ProjectWindow* self, zep::ProjectContext* context) {
  TaskList* tasks = self->task_list;
  if (tasks == nullptr) return;
  bool changed = restore(context, "GW_LCD", tasks->outline_level);
  changed |= restore(context, "GW_DSM", tasks->show_summary);
  changed |= restore(context, "GW_FCD", tasks->filter);
  changed |= restore(context, "GW_FLA", tasks->linked_task);
  changed |= restore(context, "GW_FDD", tasks->start_threshold);
  changed |= restore_resource(context, tasks);
  if (changed) class_of<TaskListClass>(tasks)->apply_filter(tasks);
}

void restore_geometry(ProjectWindow* self, zep::ProjectContext* context) {
  bool size_changed = restore(context, "GW_NRW", self->frame_rows);
  size_changed |= restore(context, "GW_NCL", self->frame_columns);
  if (size_changed && self->frame != nullptr)
    host_window_position(self->frame, self->frame->top_row, self->frame->left_column, self->frame_rows,
                         self->frame_columns);
  bool split_changed = restore(context, "GW_CPC", self->chosen_split_column);
  split_changed |= restore(context, "GW_CPR", self->split_row);
  if (size_changed || split_changed) window_class(self)->resize(self);
}

void restore_scale(ProjectWindow* self, zep::ProjectContext* context) {
  restore(context, "GW_SCL", self->pixels_per_unit);
  restore(context, "GW_INT", self->unit_factor);
  int32_t code = self->interval;
  if (restore(context, "GW_ICD", code)) window_class(self)->set_interval(self, code);
}

}  // namespace

int32_t projectwindow_save_settings(WindowBase* base) {
  auto* self = static_cast<ProjectWindow*>(base);
  zep::ProjectContext* context = context_of(self);
  const TaskList* tasks = self->task_list;
  if (tasks != nullptr) {
    settings_row_write(context, "GW_LCD", tasks->outline_level);
    settings_row_write(context, "GW_DSM", tasks->show_summary);
    settings_row_write(context, "GW_FCD", tasks->filter);
    settings_row_write(context, "GW_FLA", tasks->linked_task);
    settings_row_write(context, "GW_FDD", tasks->start_threshold);
    settings_row_write(context, "GW_FRN", tasks->filter_resource, kResourceNameLength);
  }
  settings_row_write(context, "GW_NRW", self->frame_rows);
  settings_row_write(context, "GW_NCL", self->frame_columns);
  settings_row_write(context, "GW_CPC", self->chosen_split_column);
  settings_row_write(context, "GW_CPR", self->split_row);
  settings_row_write(context, "GW_SCL", self->pixels_per_unit);
  settings_row_write(context, "GW_INT", self->unit_factor);
  settings_row_write(context, "GW_ICD", self->interval);
  return window_base_ops(self)->save_settings(self) != 0 ? 1 : 0;
}

int32_t projectwindow_load_settings(WindowBase* base) {
  auto* self = static_cast<ProjectWindow*>(base);
  zep::ProjectContext* context = context_of(self);
  if (context != nullptr) {
    restore_filter(self, context);
    restore_geometry(self, context);
    restore_scale(self, context);
  }
  return window_base_ops(self)->load_settings(self) != 0 ? 1 : 0;
}

}  // namespace zq
