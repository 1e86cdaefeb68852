// The Edit Lag dialog of a link arc (command 7124): shows the link's ends, lag value, lag type
// and lag calendar, checks what the user typed, and hands an accepted change to the chart's
// pending lag, which the chart's commit turns into one set_lag edit. The dialog on the host's
// window system is in edit_lag_window.cpp.
//
// Invariants:
//  (1) a lag value that is not a number or whose size reaches the duration limit
//      (input/duration_limit.h), or a type other than FS, SS, SF or FF (any case), is refused
//      with its notice (443/17/47, 443/17/48) and the dialog stays open; so is an entry typed
//      longer than its buffer (40 bytes for the value, 2 for the type), which is never read cut;
//  (2) the chart's pending lag is set only by an OK whose entries were all accepted, so Cancel
//      or closing the dialog never applies anything, whatever was typed before;
//  (3) a lag that is not a plain zero FS lag always has a calendar: the link's own, the one
//      chosen in the list, or the project's default lag calendar.
//
// Called only on the module thread; the dialog is modal.
#pragma once

#include <cstdint>
#include <string>

namespace zep {
struct CalendarDefinition;
struct LagSpec;
struct PrecedenceLink;
struct ProjectContext;
}  // namespace zep

namespace zq {

struct GanttView;
struct ViewBase;

// Notices of refused entries (catalogue 443, title 17).
inline constexpr int32_t NOTICE_BAD_LAG_VALUE = 47;
inline constexpr int32_t NOTICE_BAD_LAG_TYPE = 48;

// The texts the dialog opens with for one link.
struct LagDialogTexts {
  std::string arc;       // "Arc from 3 to 5"
  std::string value;     // lag in duration units: "0", "2", "1.50"
  std::string type;      // "FS", "SS", "SF", "FF"
  std::string calendar;  // the lag calendar's listed name (projects with calendars)
};

// `predecessor_number` and `successor_number` are the rows' shown numbers.
LagDialogTexts lag_dialog_texts(const zep::PrecedenceLink& link, const zep::LagSpec& lag,
                                const zep::ProjectContext& context, int32_t predecessor_number,
                                int32_t successor_number);

// The type text of LAG flags: "FS" for none; blank when no kind is set.
std::string lag_type_text(int32_t lag_flags);

// What the user left in the dialog when OK was pressed.
struct LagEntries {
  std::string value;
  bool value_modified = false;
  std::string type;
  bool type_modified = false;
  bool calendar_chosen = false;
  int32_t calendar_index = 0;
  zep::CalendarDefinition* calendar = nullptr;
};

// The outcome of OK: a notice (0 none), whether the entries make an edit, and the edit.
struct LagDecision {
  int32_t notice = 0;
  bool edit = false;
  int32_t kind = 0;    // LAG_FS, LAG_SS, LAG_SF or LAG_FF
  double value = 0.0;  // working-interval units
  int32_t calendar_index = 0;
  zep::CalendarDefinition* calendar = nullptr;
};

// Checks the entries against the link (invariants (1) and (3)).
LagDecision decide_lag_edit(const zep::PrecedenceLink& link, const zep::LagSpec& lag,
                            const zep::ProjectContext& context, const LagEntries& entries);

// Hands an accepted edit of `link` to the chart's pending lag (invariant (2)).
void set_pending_lag(GanttView* view, int32_t link, const LagDecision& decision);

// Command 7124 on the arc of `link`: runs the modal dialog and, after an accepted OK, the
// chart's commit (set_lag, last-edit code 32, reschedule). 0 when an open table edit was
// refused or the dialog could not be built (nothing changes), else 1.
int32_t edit_lag_command(GanttView* view, int32_t link);

}  // namespace zq
