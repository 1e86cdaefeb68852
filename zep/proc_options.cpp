// Implements the reading of the PROC statement's options (see proc_options.h for the rules).
#include "zep/proc_options.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "base/option_record.h"
#include "base/statement_options.h"
#include "base/value_kind.h"
#include "base/zep_exit.h"
#include "calendar/interval_code.h"
#include "input/project_context.h"
#include "input/run_options.h"

namespace zep {
namespace {

// Every message issued in this file comes from this catalogue.
constexpr int32_t kCatalogue = 224;
// The interval name field is 8 bytes, padded with blanks.
constexpr int32_t kIntervalBytes = 8;
// The character anchor fields hold 32 bytes and the project name field holds 40.
constexpr int32_t kAnchorBytes = 32;
constexpr int32_t kProjectNameBytes = 40;

// Messages of catalogue 224 issued here.
enum : int32_t {
  MSG_BAD_INTERVAL = 12,
  MSG_INTERVAL_WITHOUT_DATES = 15,
  MSG_INTPER_NOT_POSITIVE = 16,
  MSG_ANCHOR_CHAR_PAIR = 17,
  MSG_ANCHOR_NUMBER_PAIR = 18,
  MSG_ANCHOR_TWO_TAIL_KINDS = 19,
  MSG_ANCHOR_TWO_ACTIVITY_KINDS = 20,
  MSG_FBDATE_WITH_FINISHBEFORE = 120,
  MSG_SIZE_BELOW_ONE = 125,
  MSG_SSORDER_WITHOUT_RESOURCEIN = 223,
  MSG_VALUE_TOO_LONG = 300,
};

// A value taken as a whole number by truncation, kept inside what an int32 field can hold
// after the "plus 1" of the size options.
int32_t whole_number(double value) {
  // NaN becomes 0, which a size option then refuses with message 125.
  if (std::isnan(value)) return 0;
  double t = std::trunc(value);
  // Capping at INT32_MAX - 1 keeps size_plus_one's value + 1 from overflowing. For example, 3e9
  // becomes INT32_MAX - 1 and is stored as INT32_MAX.
  if (t >= static_cast<double>(INT32_MAX - 1)) return INT32_MAX - 1;
  if (t <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  return static_cast<int32_t>(t);
}

// Turns option_bit's result into a 0 or 1 byte.
uint8_t bit(const StatementNode* proc, int32_t n) { return option_bit(proc, n) ? 1 : 0; }

// ---- flags ----

void flags_copy(ProjectContext* context, RunOptions& options, const StatementNode* proc) {
  // Copies each flag unchanged; the implications between flags are applied afterwards by
  // flags_settle, which must run after this function.
  options.finishbefore = bit(proc, PROC_BIT_FINISHBEFORE);
  options.collapse = bit(proc, PROC_BIT_COLLAPSE);
  options.v5compatible = bit(proc, PROC_BIT_V5COMPATIBLE);
  options.xfervars = bit(proc, PROC_BIT_XFERVARS);
  options.suppressobswarn = bit(proc, PROC_BIT_SUPPRESSOBSWARN);
  options.useprojdur = bit(proc, PROC_BIT_USEPROJDUR);
  options.sepcrit = bit(proc, PROC_BIT_SEPCRIT);
  context->aggregateparentres = bit(proc, PROC_BIT_AGGREGATEPARENTRES);
  options.ignoreparentres = bit(proc, PROC_BIT_IGNOREPARENTRES);
  context->esorder = bit(proc, PROC_BIT_ESORDER);
  context->lsorder = bit(proc, PROC_BIT_LSORDER);
  context->ssorder = bit(proc, PROC_BIT_SSORDER);
  options.orderall = bit(proc, PROC_BIT_ORDERALL);
  context->descending = bit(proc, PROC_BIT_DESCENDING);
  context->wbscode = bit(proc, PROC_BIT_WBSCODE);
  context->addallact = bit(proc, PROC_BIT_ADDALLACT);
  options.rschedorder = bit(proc, PROC_BIT_RSCHEDORDER);
  options.rschedwbs = bit(proc, PROC_BIT_RSCHEDWBS);
  options.overridedur = bit(proc, PROC_BIT_OVERRIDEDUR);
  options.fixfinish = bit(proc, PROC_BIT_FIXFINISH);
  options.nodisplay = bit(proc, PROC_BIT_NODISPLAY);
  options.setfinishmilestone = bit(proc, PROC_BIT_SETFINISHMILESTONE);
  options.noutil = bit(proc, PROC_BIT_NOUTIL);
}

void flags_settle(ProjectContext* context, RunOptions& options, const StatementNode* proc) {
  // RSCHEDWBS turns on WBSCODE.
  if (options.rschedwbs) context->wbscode = 1;
  // RSCHEDORDER with none of ESORDER, LSORDER or SSORDER turns on ORDERALL. This is decided before
  // the RESOURCEIN= test below, so the orders it implies are still set.
  if (options.rschedorder && !context->esorder && !context->lsorder && !context->ssorder) {
    options.orderall = 1;
  }
  // Without a RESOURCEIN= data set, SSORDER draws message 223 and is cleared, and ORDERALL sets
  // only ESORDER and LSORDER.
  if (context->resin_ds == nullptr) {
    if (context->ssorder) {
      message_issue(kCatalogue, MSG_SSORDER_WITHOUT_RESOURCEIN);
      context->ssorder = 0;
    }
    if (options.orderall) context->esorder = context->lsorder = 1;
  } else if (options.orderall) {
    context->esorder = context->lsorder = context->ssorder = 1;
  }
  // The CALTEST bit is read here directly and was not copied by flags_copy.
  if (option_bit(proc, PROC_BIT_CALTEST)) context->calendar.mode = 2;
  if (options.v5compatible) {
    // As UPDTSCHED on the RESOURCE statement: keys are never recomputed in a project tree,
    // whose summaries the key update cannot date.
    context->reorder = 1;
    // updtsched is 1 only when project_var_count is zero.
    options.updtsched = context->project_var_count == 0 ? 1 : 0;
  }
  // Embedded mode forces NOUTIL, overriding the copied flag.
  if (options.embedded_mode) options.noutil = 1;
}

// ---- size hints and counts ----

// A size option stored plus 1; a value below 1 draws message 125 with its name and gives 0.
int32_t size_plus_one(const StatementNode* proc, int32_t slot, const char* name) {
  // Callers check option_given first. The value is truncated, so 10.7 is stored as 11, while 0.5
  // truncates to 0, draws message 125 with the untruncated value and is stored as 0, the same as
  // an option that was not given.
  int32_t value = whole_number(option_number(proc, slot));
  if (value < 1) {
    message_issue(kCatalogue, MSG_SIZE_BELOW_ONE,
                  {msg_text(name), msg_double(option_number(proc, slot)), option_place(proc, slot)});
    return 0;
  }
  return value + 1;
}

// A size option stored as given; a value below 1 draws message 125 and gives 0.
int32_t size_at_least_one(const StatementNode* proc, int32_t slot, const char* name) {
  // Unlike size_plus_one, this tests option_given itself and stores the value without adding 1.
  if (!option_given(proc, slot)) return 0;
  int32_t value = whole_number(option_number(proc, slot));
  if (value < 1) {
    message_issue(kCatalogue, MSG_SIZE_BELOW_ONE,
                  {msg_text(name), msg_double(option_number(proc, slot)), option_place(proc, slot)});
    return 0;
  }
  return value;
}

// A count option: its whole part, a negative one as 0; 0 when not given.
int32_t count_or_zero(const StatementNode* proc, int32_t slot) {
  // Values are truncated and negatives clamp to 0, so -3.9 gives 0 and 7.9 gives 7; no message is
  // issued.
  if (!option_given(proc, slot)) return 0;
  int32_t value = whole_number(option_number(proc, slot));
  return value < 0 ? 0 : value;
}

void sizes_read(ProjectContext* context, RunOptions& options, const StatementNode* proc) {
  // DEBUGLEV takes the whole part with no range check and is 0 when absent.
  options.debuglev = option_given(proc, PROC_SLOT_DEBUGLEV) ? whole_number(option_number(proc, PROC_SLOT_DEBUGLEV)) : 0;
  options.nnodes_limit = option_given(proc, PROC_SLOT_NNODES) ? size_plus_one(proc, PROC_SLOT_NNODES, "NNODES") : 0;
  // Without NNODESYM=, it inherits NNODES's stored value, which already includes the plus 1; if
  // NNODES was refused or absent, the field is left untouched.
  if (option_given(proc, PROC_SLOT_NNODESYM)) {
    options.nnodesym_limit = size_plus_one(proc, PROC_SLOT_NNODESYM, "NNODESYM");
  } else if (options.nnodes_limit != 0) {
    options.nnodesym_limit = options.nnodes_limit;
  }
  if (option_given(proc, PROC_SLOT_NACTS)) {
    // When NACTS= is absent, a nonzero limit already in the context is brought to the same plus-1
    // convention.
    context->nacts_limit = size_plus_one(proc, PROC_SLOT_NACTS, "NACTS");
  } else if (context->nacts_limit != 0) {
    context->nacts_limit += 1;  // a limit set before the statements (interactive mode)
  }
  context->nactid_size = count_or_zero(proc, PROC_SLOT_NACTID);
  context->natable_size = count_or_zero(proc, PROC_SLOT_NATABLE);
  context->calendar.holiday_count_hint = count_or_zero(proc, PROC_SLOT_HOLIDAYN);
  options.nresreq_limit = size_at_least_one(proc, PROC_SLOT_NRESREQ, "NRESREQ");
  options.nresavl_limit = size_at_least_one(proc, PROC_SLOT_NRESAVL, "NRESAVL");
  options.nadj_limit = size_at_least_one(proc, PROC_SLOT_NADJ, "NADJ");
}

// ---- the interval ----

void upcase_copy(const char* text, int32_t length, char* out) {
  // Each byte is mapped through the service root's uppercase table.
  const uint8_t* table = qor_module_root->upcase_table;
  for (int32_t i = 0; i < length; ++i) out[i] = static_cast<char>(table[static_cast<uint8_t>(text[i])]);
}

// The interval named by INTERVAL=, or the one the DATE= literal implies.
void interval_text_settle(ProjectContext* context, const StatementNode* proc) {
  // The field is blanked first, so a shorter name stays blank-padded.
  char* interval = context->interval_text;
  std::memset(interval, BLANK, kIntervalBytes);
  OptionText given = option_text(proc, PROC_SLOT_INTERVAL);
  if (given.text != nullptr) {
    // An INTERVAL= text longer than 8 bytes is fatal, so the copy below writes at most 8 bytes.
    if (given.length > kIntervalBytes) {
      fatal(context, kCatalogue, MSG_BAD_INTERVAL,
            {msg_text_n(given.text, given.length), msg_text("INTERVAL"), option_place(proc, PROC_SLOT_INTERVAL)});
    }
    upcase_copy(given.text, given.length, interval);
    // A WEEKDAYS value exactly 8 bytes long has its last byte blanked before the code lookup.
    if (given.length == kIntervalBytes && std::memcmp(interval, "WEEKDAYS", 8) == 0) interval[7] = BLANK;
  } else {
    // The interval comes from the kind that the parse callback recorded for the DATE= literal; any
    // other kind yields an empty text, which leaves the field all blank.
    const char* implied = context->date_literal_kind == VALUE_KIND_DATE       ? "DAY"
                          : context->date_literal_kind == VALUE_KIND_DATETIME ? "DTDAY"
                          : context->date_literal_kind == VALUE_KIND_TIME     ? "HOUR"
                                                                              : "";
    std::memcpy(interval, implied, std::strlen(implied));
  }
  // A negative code from interval_code is fatal with message 12.
  context->interval_option_code = interval_code(interval);
  if (context->interval_option_code < 0) {
    fatal(context, kCatalogue, MSG_BAD_INTERVAL,
          {msg_text_n(given.text, given.length), msg_text("INTERVAL"), option_place(proc, PROC_SLOT_INTERVAL)});
  }
}

bool project_has_dates(const ProjectContext* context, const RunOptions& options) {
  // Any one of these conditions means the project has dates.
  return context->aligndate_var_count != 0 || context->progress_mode != 0 || options.date_given != 0 ||
         options.fbdate_given != 0 || context->start_finish_vars == 2;
}

void interval_without_dates(ProjectContext* context, const RunOptions& options, const StatementNode* proc) {
  // Without dates, the interval is cleared even when INTERVAL= was given, and then message 15
  // notes it. This relies on date_given and fbdate_given, so it must run after dates_read.
  if (!project_has_dates(context, options)) {
    std::memset(context->interval_text, BLANK, kIntervalBytes);
    context->interval_option_code = INTERVAL_BLANK;
    if (option_given(proc, PROC_SLOT_INTERVAL)) message_issue(kCatalogue, MSG_INTERVAL_WITHOUT_DATES);
  }
  // The calendar receives the final code and name, whether or not they were just cleared.
  context->calendar.interval_code = context->interval_option_code;
  std::memcpy(context->calendar.interval_name, context->interval_text, kIntervalBytes);
}

// ---- day, dates, INTPER= ----

double number_or(const StatementNode* proc, int32_t slot, double absent) {
  return option_given(proc, slot) ? option_number(proc, slot) : absent;
}

void day_read(ProjectContext* context, const StatementNode* proc) {
  // An absent day length or day start becomes MISSING_VALUE.
  context->calendar.day_length = number_or(proc, PROC_SLOT_DAYLENGTH, MISSING_VALUE);
  context->calendar.day_start = number_or(proc, PROC_SLOT_DAYSTART, MISSING_VALUE);
}

void dates_read(ProjectContext* context, RunOptions& options, const StatementNode* proc) {
  options.date_given = option_given(proc, PROC_SLOT_DATE) ? 1 : 0;
  // An absent DATE= leaves a project start of 0.0, with date_given recording the absence.
  context->project_start = number_or(proc, PROC_SLOT_DATE, 0.0);
  options.fbdate_given = option_given(proc, PROC_SLOT_FBDATE) ? 1 : 0;
  context->finish_before_date = number_or(proc, PROC_SLOT_FBDATE, 0.0);
  // Message 120 is issued only when FBDATE=, FINISHBEFORE and DATE= are all present.
  if (options.fbdate_given && options.finishbefore && options.date_given) {
    message_issue(kCatalogue, MSG_FBDATE_WITH_FINISHBEFORE);
  }
}

void intper_read(RunOptions& options, const StatementNode* proc) {
  options.intper = number_or(proc, PROC_SLOT_INTPER, 1.0);
  // Negated so that NaN is caught along with zero and negatives; each draws message 16 and falls
  // back to 1.0.
  if (!(options.intper > 0.0)) {
    message_issue(kCatalogue, MSG_INTPER_NOT_POSITIVE, {option_place(proc, PROC_SLOT_INTPER)});
    options.intper = 1.0;
  }
}

// ---- anchors ----

// Copies a character anchor into its 32-character field; a longer text is refused.
void anchor_text_copy(ProjectContext* context, const StatementNode* proc, int32_t slot, const char* name,
                      CountedName* field) {
  OptionText given = option_text(proc, slot);
  if (given.length > kAnchorBytes) {
    fatal(context, kCatalogue, MSG_VALUE_TOO_LONG,
          {msg_text(name), msg_int(given.length), msg_int(kAnchorBytes), option_place(proc, slot)});
  }
  // After the length check the value is at most 32, so it fits the int16.
  field->length = static_cast<int16_t>(given.length);
  text_copy_padded(given.text, given.length, field->text, kAnchorBytes);
}

void anchors_read(ProjectContext* context, RunOptions& options, const StatementNode* proc) {
  // The given flags are reset first, so fields from an earlier read do not count.
  context->anchor_state = 0;
  options.atailnode_given = options.ntailnode_given = 0;
  options.aactivity_given = options.nactivity_given = 0;
  bool atail = option_given(proc, PROC_SLOT_ATAILNODE);
  bool ahead = option_given(proc, PROC_SLOT_AHEADNODE);
  bool ntail = option_given(proc, PROC_SLOT_NTAILNODE);
  bool nhead = option_given(proc, PROC_SLOT_NHEADNODE);
  bool aact = option_given(proc, PROC_SLOT_AACTIVITY);
  bool nact = option_given(proc, PROC_SLOT_NACTIVITY);
  // The texts are copied before the pair checks, so an anchor text that is too long is reported
  // before a missing partner is.
  if (atail) anchor_text_copy(context, proc, PROC_SLOT_ATAILNODE, "ATAILNODE=", &options.atailnode_text);
  if (ahead) anchor_text_copy(context, proc, PROC_SLOT_AHEADNODE, "AHEADNODE=", &options.aheadnode_text);
  if (aact) anchor_text_copy(context, proc, PROC_SLOT_AACTIVITY, "AACTIVITY=", &options.aactivity_text);
  if (ntail) options.ntailnode_value = option_number(proc, PROC_SLOT_NTAILNODE);
  if (nhead) options.nheadnode_value = option_number(proc, PROC_SLOT_NHEADNODE);
  if (nact) options.nactivity_value = option_number(proc, PROC_SLOT_NACTIVITY);
  // AHEADNODE= and NHEADNODE= have no given flag of their own; the pair checks below force them to
  // match their tail options.
  options.atailnode_given = atail ? 1 : 0;
  options.ntailnode_given = ntail ? 1 : 0;
  options.aactivity_given = aact ? 1 : 0;
  options.nactivity_given = nact ? 1 : 0;
  // Each of the four conflicts is fatal with its own message, checked in this order.
  if (atail != ahead) fatal(context, kCatalogue, MSG_ANCHOR_CHAR_PAIR);
  if (ntail != nhead) fatal(context, kCatalogue, MSG_ANCHOR_NUMBER_PAIR);
  if (atail && ntail) fatal(context, kCatalogue, MSG_ANCHOR_TWO_TAIL_KINDS);
  if (aact && nact) fatal(context, kCatalogue, MSG_ANCHOR_TWO_ACTIVITY_KINDS);
}

// ---- ALIGN= and PROJECTNAME= ----

void align_and_name_read(ProjectContext* context, RunOptions& options, const StatementNode* proc) {
  const char* align = option_name8(proc, PROC_SLOT_ALIGN);
  // A present ALIGN= name is copied as 8 characters; an absent one leaves the field all blank.
  text_copy_padded(align, align != nullptr ? 8 : 0, options.align_option, 8);
  std::memset(options.projectname, BLANK, kProjectNameBytes);
  // PROJECTNAME= is read only in embedded mode; otherwise the field stays all blank.
  if (!options.embedded_mode) return;
  OptionText name = option_text(proc, PROC_SLOT_PROJECTNAME);
  if (name.length > kProjectNameBytes) {
    fatal(context, kCatalogue, MSG_VALUE_TOO_LONG,
          {msg_text("PROJECTNAME="), msg_int(name.length), msg_int(kProjectNameBytes)});
  }
  text_copy_padded(name.text, name.length, options.projectname, kProjectNameBytes);
}

}  // namespace

// The order matters: flags_settle needs the copied flags, interval_without_dates needs both the
// interval text and dates_read's flags, and each fatal check ends the run before any later step
// runs.
void proc_options_read(ProjectContext* context, RunOptions& options, const StatementNode* proc) {
  flags_copy(context, options, proc);
  flags_settle(context, options, proc);
  sizes_read(context, options, proc);
  interval_text_settle(context, proc);
  day_read(context, proc);
  dates_read(context, options, proc);
  interval_without_dates(context, options, proc);
  intper_read(options, proc);
  anchors_read(context, options, proc);
  align_and_name_read(context, options, proc);
}

}  // namespace zep
