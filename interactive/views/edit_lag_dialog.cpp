// The Edit Lag dialog: its texts, the checks of its entries and the pending lag it hands to
// the chart (see edit_lag_dialog.h for the invariants).
#include "interactive/views/edit_lag_dialog.h"

#include <algorithm>
#include <cctype>

#include "base/missing_value.h"
#include "input/activity_record.h"
#include "input/duration_limit.h"
#include "input/project_context.h"
#include "interactive/core/engine_bridge.h"
#include "interactive/views/dialog_texts.h"
#include "interactive/views/gantt_chart_view.h"

namespace zq {

namespace {

// The link's kind without LAG_PRESENT; a plain link is finish-to-start.
int32_t link_kind(int32_t lag_flags) {
  // With no flags at all, or with LAG_FS set next to other bits, the kind is FS, because FS is
  // tested first and wins over every other kind bit.
  if (lag_flags == 0 || (lag_flags & zep::LAG_FS) != 0) return zep::LAG_FS;
  // Among the other kinds SS is taken before SF and SF before FF. Flags with none of the four
  // bits, such as LAG_PRESENT alone, give 0.
  for (int32_t kind : {zep::LAG_SS, zep::LAG_SF, zep::LAG_FF})
    if ((lag_flags & kind) != 0) return kind;
  return 0;
}

bool has_lag_block(const zep::PrecedenceLink& link) { return (link.lag_flags & zep::LAG_PRESENT) != 0; }

// The lag in duration units; no lag counts as 0.
double lag_units(const zep::PrecedenceLink& link, const zep::LagSpec& lag, const zep::ProjectContext& context) {
  // The stored lag is divided by the project's unit length to give duration units; for example, a
  // lag of 16 with `unit_length` 8 shows as 2.
  if (!has_lag_block(link) || zep::is_missing(lag.lag)) return 0.0;
  return lag.lag / context.unit_length;
}

int32_t kind_of_text(std::string text) {
  // Blanks anywhere are removed and letters are upper-cased, so " f s" and "fs" both read as FS.
  // Any other text gives 0, which decide_lag_edit refuses.
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  if (text == "FS") return zep::LAG_FS;
  if (text == "SS") return zep::LAG_SS;
  if (text == "SF") return zep::LAG_SF;
  if (text == "FF") return zep::LAG_FF;
  return 0;
}

}  // namespace

std::string lag_type_text(int32_t lag_flags) {
  switch (link_kind(lag_flags)) {
    case zep::LAG_FS: return "FS";
    case zep::LAG_SS: return "SS";
    case zep::LAG_SF: return "SF";
    case zep::LAG_FF: return "FF";
    // Two blanks fill the two-character type entry when the flags carry no kind.
    default: return "  ";
  }
}

LagDialogTexts lag_dialog_texts(const zep::PrecedenceLink& link, const zep::LagSpec& lag,
                                const zep::ProjectContext& context, int32_t predecessor_number,
                                int32_t successor_number) {
  LagDialogTexts texts;
  texts.arc = "Arc from " + std::to_string(predecessor_number) + " to " + std::to_string(successor_number);
  texts.value = whole_or_two_decimals(lag_units(link, lag, context));
  texts.type = lag_type_text(link.lag_flags);
  if (project_has_calendars(context.calendar)) {
    // A link without a lag block uses calendar index 0, the one listed as "Default".
    int32_t index = has_lag_block(link) ? lag.calendar_index : 0;
    // With no table or a negative index, calendar_listed_name gets no id or name and falls back to
    // "Default" or "No Name" by index.
    const zep::CalendarTableEntry* entry =
        context.calendar_table != nullptr && index >= 0 ? &context.calendar_table[index] : nullptr;
    texts.calendar = calendar_listed_name(context.calendar, entry != nullptr ? entry->id : nullptr,
                                          entry != nullptr ? entry->display_name : nullptr, index);
  }
  return texts;
}

LagDecision decide_lag_edit(const zep::PrecedenceLink& link, const zep::LagSpec& lag,
                            const zep::ProjectContext& context, const LagEntries& entries) {
  LagDecision decision;
  // Starts from the link's current lag, so an untouched value entry keeps it.
  double units = lag_units(link, lag, context);
  decision.kind = link_kind(link.lag_flags);
  if (entries.value_modified) {
    // An emptied value entry is read as 0 here, not as the missing value.
    std::optional<double> typed = read_entry_number(entries.value, true);
    // A refusal returns at once with `edit` still false, so set_pending_lag leaves the chart
    // alone.
    if (!typed || zep::duration_beyond_limit(*typed)) {
      decision.notice = NOTICE_BAD_LAG_VALUE;
      return decision;
    }
    units = *typed;
  }
  if (entries.type_modified) {
    decision.kind = kind_of_text(entries.type);
    if (decision.kind == 0) {
      decision.notice = NOTICE_BAD_LAG_TYPE;
      return decision;
    }
  }
  // Any touched entry makes an edit, even one that retypes the same value.
  decision.edit = entries.value_modified || entries.type_modified || entries.calendar_chosen;
  // Converts the units back into project time by multiplying by the unit length, the inverse of
  // lag_units.
  decision.value = units * context.unit_length;
  if (entries.calendar_chosen) {
    decision.calendar_index = entries.calendar_index;
    decision.calendar = entries.calendar;
  } else if (has_lag_block(link) && lag.calendar != nullptr) {
    decision.calendar_index = lag.calendar_index;
    decision.calendar = lag.calendar;
  } else if (decision.kind != zep::LAG_FS || decision.value != 0.0) {
    decision.calendar_index = context.default_lag_calendar_index;
    decision.calendar = context.default_lag_calendar;
  }
  return decision;
}

void set_pending_lag(GanttView* view, int32_t link, const LagDecision& decision) {
  // Both tests must pass, so a refused OK, or an OK with nothing touched, leaves the pending
  // fields as they were.
  if (!decision.edit || decision.notice != 0) return;
  view->pending_lag_link = link;
  view->pending_lag_kind = decision.kind;
  view->pending_lag_value = decision.value;
  view->pending_lag_calendar = decision.calendar;
  view->pending_lag_calendar_index = decision.calendar_index;
}

}  // namespace zq
