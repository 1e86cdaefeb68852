// The undo of the last edit after a failed schedule: the edit is reversed, a notice says why,
// and the edit state is cleared so that a second failure has nothing left to undo.
//
// Notices (catalogue 443, title 17) by edit and by the run state the failed schedule left:
//   add link 38 (cycle) / 39 (infeasible) / 40; delete link 41 (infeasible) / 40;
//   change activity and change lag 42 (infeasible) / 43; delete activity 44 (infeasible) / 40;
//   any edit whose schedule put a date outside the range the formats write 61.
#include <cstring>

#include "base/exit_codes.h"
#include "input/link_lags.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "interactive/core/document_records.h"
#include "interactive/core/message_dialog.h"
#include "interactive/core/project_document.h"
#include "interactive/core/zq_exit.h"

namespace zq {
namespace {

using zep::ActivityRecord;

constexpr int32_t kNoticeTitle = 17;
constexpr int32_t kNoticeDatesOutOfRange = 61;

void notice(int32_t number) { dialog_notice(ZQ_CATALOGUE, kNoticeTitle, number, nullptr, 0); }

// The saved record over the edited activity, keeping the fields that tie the activity into
// its lists and its tree (they may have changed since the copy was taken). Its allocations stay
// too: the saved copy names the allocations of an earlier pass, whose nodes are free by now.
// With resources the requirement list is read again from the restored values.
void activity_restore(ProjectDocument* self) {
  int32_t index = self->edited_activity;
  if (index <= 0 || index > self->activity_count) return;
  ActivityRecord* current = zep::activity_at(self->context->activities, index, zep::RECORD_MODIFY);
  if (current == nullptr) zq_exit(self->context, zep::EXIT_INTERNAL);
  ActivityRecord kept;
  document_record_load(self, current, &kept);
  std::memcpy(current, self->saved_activity, static_cast<size_t>(self->activity_record_size));
  current->first_successor_link = kept.first_successor_link;
  current->flags = kept.flags;
  current->tree_block.child_count = kept.tree_block.child_count;
  current->tree_block.first_child = kept.tree_block.first_child;
  current->tree_block.next_sibling = kept.tree_block.next_sibling;
  if (document_holds(self, zep::ACT_RESSCHED_BLOCK)) {
    current->ressched_block.requested = kept.ressched_block.requested;
    current->ressched_block.requirement_count = kept.ressched_block.requirement_count;
    current->ressched_block.allocated = kept.ressched_block.allocated;
  }
  if (document_holds(self, zep::ACT_SPLIT_BLOCK)) current->split_block.last_segment = kept.split_block.last_segment;
  if (self->resource_count > 0) document_update_requirements(self, index);
}

// A deleted task comes back as a new task under its old parent, with its saved record except
// the fields that tie the new task into its lists and its tree. Its links do not come back.
void deleted_task_restore(ProjectDocument* self) {
  int32_t parent = self->saved_activity->tree_block.parent;
  self->context->run_state = zep::RUN_DONE;
  document_insert_activity(self, parent, 1);
  self->edited_activity = self->inserted_activity;
  activity_restore(self);
}

void lag_restore(ProjectDocument* self) {
  zep::PrecedenceLink* record = zep::link_at(self->context->links, self->lag_link, zep::RECORD_MODIFY);
  if (record == nullptr) zq_exit(self->context, zep::EXIT_INTERNAL);
  *record = *self->saved_link;
  // the edit may have given the link its slot: the restored link then has none again
  if (record->lag_slot != 0 && zep::link_set_lag(self->context, record, *self->saved_lag) != zep::EXIT_OK)
    zq_exit(self->context, zep::EXIT_INTERNAL);
}

void link_add_again(ProjectDocument* self) {
  zep::LagSpec lag = *self->saved_lag;
  int32_t kind = self->edit_link_kind;
  if (document_add_link(self, self->edit_predecessor, self->edit_successor, kind) != 0) return;
  document_set_lag(self, self->added_link, kind & ~zep::LAG_PRESENT, lag.lag, lag.calendar_index, lag.calendar);
}

void edit_state_clear(ProjectDocument* self) {
  self->context->run_state = zep::RUN_DONE;
  self->edited_activity = 0;
  self->last_edit = 0;
  self->dates_out_of_range = 0;
  self->edit_predecessor = 0;
  self->edit_successor = 0;
  self->edit_link_kind = 0;
  self->inserted_activity = 0;
  self->delete_row = 0;
  self->deleted_position = 0;
  self->added_link = 0;
  self->deleted_link = 0;
}

// The notice that says why the last edit is undone; 0 for an edit that has none.
int32_t undo_notice(const ProjectDocument* self) {
  if (self->dates_out_of_range != 0) return kNoticeDatesOutOfRange;
  int32_t state = self->context->run_state;
  bool infeasible = state == zep::RUN_RES_INFEASIBLE;
  switch (self->last_edit) {
    case LAST_EDIT_CHANGE_LAG:
    case LAST_EDIT_CHANGE_ACTIVITY: return infeasible ? 42 : 43;
    case LAST_EDIT_DELETE_ACTIVITY: return infeasible ? 44 : 40;
    case LAST_EDIT_ADD_LINK: return state == zep::RUN_CYCLE ? 38 : infeasible ? 39 : 40;
    case LAST_EDIT_DELETE_LINK: return infeasible ? 41 : 40;
    default: return 0;
  }
}

}  // namespace

int32_t document_undo_last_edit(ProjectDocument* self) {
  int32_t result = 0;
  const int32_t number = undo_notice(self);
  if (number != 0) notice(number);
  switch (self->last_edit) {
    case LAST_EDIT_CHANGE_LAG: lag_restore(self); break;
    case LAST_EDIT_CHANGE_ACTIVITY: activity_restore(self); break;
    case LAST_EDIT_DELETE_ACTIVITY: deleted_task_restore(self); break;
    case LAST_EDIT_ADD_LINK: document_delete_link(self, self->added_link); break;
    case LAST_EDIT_DELETE_LINK: link_add_again(self); break;
    default:
      result = 1;  // no edit, or an insertion: nothing to undo
      break;
  }
  edit_state_clear(self);
  return result;
}

}  // namespace zq
