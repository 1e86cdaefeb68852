// The document's link edits: add a precedence link, delete one, set a link's lag type, lag and
// lag calendar. Each records its edit so that a failed schedule can undo it.
//
// Invariants: (1) a link of the document stands in its predecessor's successor list and its
// successor's predecessor list, or in neither (deleted: it stays in the array, unlinked);
// (2) ActivityRecord.successor_count and pending_predecessors count the listed links;
// (3) only LAG_PRESENT makes the passes read a link's type and lag: a plain FS link carries
// LAG_FS alone.
#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "input/link_lags.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "interactive/core/document_windows.h"
#include "interactive/core/message_dialog.h"
#include "interactive/core/project_document.h"
#include "interactive/core/zq_exit.h"

namespace zq {
namespace {

using zep::ActivityRecord;
using zep::PrecedenceLink;

constexpr int32_t kTypeBits = zep::LAG_FS | zep::LAG_SS | zep::LAG_SF | zep::LAG_FF;
constexpr int32_t kNoticeTitle = 17;
constexpr int32_t kDuplicateLinkNotice = 35;

ActivityRecord* activity(ProjectDocument* self, int32_t index) {
  ActivityRecord* record = zep::activity_at(self->context->activities, index, zep::RECORD_MODIFY);
  if (record == nullptr) zq_exit(self->context, zep::EXIT_INTERNAL);
  return record;
}

PrecedenceLink* link(ProjectDocument* self, int32_t index) {
  PrecedenceLink* record = zep::link_at(self->context->links, index, zep::RECORD_MODIFY);
  if (record == nullptr) zq_exit(self->context, zep::EXIT_INTERNAL);
  return record;
}

// The type of a flags word; a word without type bits is a plain finish-to-start link.
int32_t normalised_kind(int32_t flags) { return (flags & kTypeBits) != 0 ? flags & kTypeBits : zep::LAG_FS; }

bool link_exists(ProjectDocument* self, int32_t predecessor, int32_t successor, int32_t kind) {
  for (int32_t l = activity(self, predecessor)->first_successor_link; l != 0;) {
    PrecedenceLink* record = link(self, l);
    if (record->successor == successor && normalised_kind(record->lag_flags) == normalised_kind(kind)) return true;
    l = record->next_successor_link;
  }
  return false;
}

void references_refresh(ProjectDocument* self) {
  self->links = link(self, 0);
  self->links_again = self->links;
}

// Takes link l out of the list that starts at *head and continues through the link field
// `next` of each link.
void unlink_from(ProjectDocument* self, int32_t l, int32_t* head, int32_t PrecedenceLink::*next) {
  if (*head == l) {
    *head = link(self, l)->*next;
  } else {
    int32_t before = *head;
    while (before != 0 && link(self, before)->*next != l) before = link(self, before)->*next;
    if (before == 0) zq_exit(self->context, zep::EXIT_INTERNAL);  // invariant (1) broken
    int32_t after = link(self, l)->*next;
    link(self, before)->*next = after;
  }
  link(self, l)->*next = 0;
}

}  // namespace

int32_t document_add_link(ProjectDocument* self, int32_t predecessor, int32_t successor, int32_t lag_flags) {
  if (predecessor == successor) return 1;
  document_network_settle(self);
  self->last_edit = LAST_EDIT_ADD_LINK;
  if (link_exists(self, predecessor, successor, lag_flags)) {
    dialog_notice(ZQ_CATALOGUE, kNoticeTitle, kDuplicateLinkNotice, nullptr, 0);
    return 1;
  }
  zep::ProjectContext* c = self->context;
  if (zep::windowed_array_append(c->links, zep::RECORD_MODIFY) == nullptr) zq_exit(c, zep::EXIT_INTERNAL);
  int32_t m = c->links->count;
  // A word without a type is a plain FS link: LAG_PRESENT without a type would name no lag.
  int32_t flags = (lag_flags == 0 || lag_flags == zep::LAG_FS) ? zep::LAG_FS : (lag_flags | zep::LAG_PRESENT);
  self->link_count += 1;
  self->edit_predecessor = predecessor;
  self->edit_successor = successor;
  self->edit_link_kind = flags;
  self->added_link = m;
  ActivityRecord* p = activity(self, predecessor);
  if ((flags & zep::LAG_PRESENT) != 0) p->flags |= zep::ACT_HAS_LAGS;
  int32_t first_successor = p->first_successor_link;
  p->first_successor_link = m;
  p->successor_count += 1;
  ActivityRecord* s = activity(self, successor);
  int32_t first_predecessor = s->first_predecessor_link;
  s->first_predecessor_link = m;
  s->pending_predecessors += 1;
  PrecedenceLink* record = link(self, m);
  record->lag_flags = flags;
  record->successor = successor;
  record->predecessor = predecessor;
  record->next_successor_link = first_successor;
  record->next_predecessor_link = first_predecessor;
  references_refresh(self);
  document_windows_call(self, &WindowClass::add_link, m);
  return 0;
}

int32_t document_delete_link(ProjectDocument* self, int32_t l) {
  document_network_settle(self);
  PrecedenceLink kept = *link(self, l);
  ActivityRecord* s = activity(self, kept.successor);
  int32_t head = s->first_predecessor_link;
  unlink_from(self, l, &head, &PrecedenceLink::next_predecessor_link);
  s = activity(self, kept.successor);
  s->first_predecessor_link = head;
  s->pending_predecessors -= 1;
  ActivityRecord* p = activity(self, kept.predecessor);
  head = p->first_successor_link;
  unlink_from(self, l, &head, &PrecedenceLink::next_successor_link);
  p = activity(self, kept.predecessor);
  p->first_successor_link = head;
  p->successor_count -= 1;
  self->last_edit = LAST_EDIT_DELETE_LINK;
  self->deleted_link = l;
  self->edit_predecessor = kept.predecessor;
  self->edit_successor = kept.successor;
  self->edit_link_kind = kept.lag_flags;
  *self->saved_lag = zep::link_lag(self->context, kept);
  document_windows_call(self, &WindowClass::remove_link, l);
  return 0;
}

int32_t document_set_lag(ProjectDocument* self, int32_t l, int32_t lag_flags, double lag, int32_t calendar_index,
                         zep::CalendarDefinition* calendar) {
  self->lag_link = l;
  self->last_edit = LAST_EDIT_CHANGE_LAG;
  PrecedenceLink* record = link(self, l);
  *self->saved_link = *record;
  *self->saved_lag = zep::link_lag(self->context, *record);
  int32_t kind = lag_flags == 0 ? zep::LAG_FS : lag_flags;
  double amount = zep::is_missing(lag) ? 0 : lag;
  int32_t flags = zep::LAG_FS;
  if (!(kind == zep::LAG_FS && amount == 0)) {
    flags = kind | zep::LAG_PRESENT;
    int32_t predecessor = record->predecessor;
    activity(self, predecessor)->flags |= zep::ACT_HAS_LAGS;
    record = link(self, l);
  }
  record->lag_flags = flags;
  // a lag given here counts as one read from a LAG variable: the units it is held in follow the
  // durations' (zep/time_units.h), and a part of a month moves them as a fractional duration does
  if ((flags & zep::LAG_PRESENT) != 0) self->context->lags_present = 1;
  if (zep::link_set_lag(self->context, record, {lag, calendar, calendar_index}) != zep::EXIT_OK)
    zq_exit(self->context, zep::EXIT_INTERNAL);
  return 0;
}

}  // namespace zq
