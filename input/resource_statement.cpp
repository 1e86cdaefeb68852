// Implements the reading of the RESOURCE statement's options (see resource_statement.h).
//
// The steps run in a fixed order, because later ones test what earlier ones settled: variable
// lists, the fatal combinations, the RESOURCEIN=-only variables, the switches, the conflicting
// pairs, the profiles, splitting, the date limits, the rules, SETFINISH=, STEPINT=, DELAY=,
// MAXOBS=, STEPSIZE=, and the usage-output calendar.
#include "input/resource_statement.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "base/option_record.h"
#include "base/statement_options.h"
#include "base/zep_exit.h"
#include "calendar/interval_code.h"
#include "input/project_context.h"
#include "input/run_options.h"

namespace zep {
namespace {

// Every message and fatal call in this file draws its number from this catalogue.
constexpr int32_t kCatalogue = 224;
// The MAXOBS value used when MAXOBS= is absent, and also when it is given with a usage data set
// but falls below 1.
constexpr int64_t kDefaultMaxObs = 1000;

// Messages of catalogue 224 issued here.
enum : int32_t {
  // Message numbers within the catalogue. The two ACTPRTY rule messages, 168 and 169, are issued
  // together as one group.
  MSG_BAD_INTERVAL = 12,
  MSG_SPLITFLAG_WITHOUT_SEGMENTS = 56,
  MSG_RESOURCEIN_WITHOUT_RESOURCES = 105,
  MSG_RESOURCEOUT_WITHOUT_RESOURCES = 106,
  MSG_RESOURCES_WITHOUT_USE = 107,
  MSG_NO_OBSTYPE = 108,
  MSG_ACTPRTY_WITHOUT_RESOURCEIN = 110,
  MSG_START_OUT_WITHOUT_RESOURCEIN = 111,
  MSG_INFEASDIAGNOSTIC_WITHOUT_RESOURCEIN = 112,
  MSG_PROFILE_WITHOUT_RESOURCEOUT = 113,
  MSG_RCS_WITHOUT_RESOURCEIN = 114,
  MSG_AVL_WITHOUT_RESOURCEIN = 115,
  MSG_DATE_LIMIT_WITHOUT_RESOURCEOUT = 116,
  MSG_MINDATE_AFTER_MAXDATE = 117,
  MSG_NEEDS_RESOURCEIN = 118,
  MSG_UNKNOWN_RULE = 119,
  MSG_ACTPRTY_WITHOUT_RULE = 121,
  MSG_STEPINT_WITHOUT_RESOURCEOUT = 122,
  MSG_NEGATIVE_DELAY = 123,
  MSG_MAXOBS_WITHOUT_RESOURCEOUT = 124,
  MSG_SIZE_BELOW_ONE = 125,
  MSG_STEPSIZE_WITHOUT_RESOURCEOUT = 126,
  MSG_ACTPRTY_RULE_WITHOUT_VARIABLE = 168,
  MSG_ACTPRTY_RULE_REPLACED = 169,
  MSG_FLOAT_WITHOUT_START_OUT = 182,
  MSG_CONFLICTING_OPTIONS = 183,
  MSG_ROUTCAL_WITHOUT_RESOURCEOUT = 202,
  MSG_AWAITDELAY_WITHOUT_DELAY = 206,
  MSG_ALTBEFORESUP_WITHOUT_RESID = 213,
  MSG_WORK_WITHOUT_RESOURCES = 227,
  MSG_INDEPENDENTALLOC_WITH_SPLITTING = 235,
  MSG_INDEPENDENTALLOC_WITHOUT_RESOURCEIN = 236,
  MSG_RSCHEDID_WITHOUT_RESOURCESCHED = 238,
  MSG_CUMUSAGE_CONFLICT = 247,
  MSG_MULTIPLEALTERNATES_WITHOUT_RESID = 253,
  MSG_UNKNOWN_SETFINISH = 268,
};

// Rule names by code; the blank name is code 0.
constexpr const char* kRuleNames[] = {"", "LST", "LFT", "SHORTDUR", "ACTPRTY", "RESPRTY", "DELAYLST"};
// The index of each name is the SETFINISH code. The blank name at index 0 matches an option that
// was not written.
constexpr const char* kFinishNames[] = {"", "MAX", "EARLY"};

// Turns option_bit's truth value into 0 or 1, so it can be stored in the uint8_t switch fields of
// the context and the run options.
uint8_t bit(const StatementNode* node, int32_t n) { return option_bit(node, n) ? 1 : 0; }

// ---- variable lists ----

void list_drop(int32_t** list, int32_t* count) {
  *list = nullptr;
  *count = 0;
}

// Copies each variable list of the statement into the context together with its count. The
// RSCHEDID list is kept only when rsched_ds exists; otherwise it is noted and dropped.
void variable_lists_copy(ProjectContext* c, const StatementNode* node) {
  list_copy(node, RES_SLOT_VARIABLES, &c->resource_vars, &c->resource_count);
  list_copy(node, RES_SLOT_OBSTYPE, &c->obstype_vars, &c->obstype_var_count);
  list_copy(node, RES_SLOT_PERIOD, &c->period_vars, &c->period_var_count);
  list_copy(node, RES_SLOT_ACTPRTY, &c->actprty_vars, &c->actprty_var_count);
  list_copy(node, RES_SLOT_MAXNSEGMT, &c->maxnsegmt_vars, &c->maxnsegmt_var_count);
  list_copy(node, RES_SLOT_MINSEGMTDUR, &c->minsegmtdur_vars, &c->minsegmtdur_var_count);
  list_copy(node, RES_SLOT_ACTDELAY, &c->actdelay_vars, &c->actdelay_var_count);
  list_copy(node, RES_SLOT_RESID, &c->resid_vars, &c->resid_var_count);
  list_copy(node, RES_SLOT_WORK, &c->work_vars, &c->work_var_count);
  list_copy(node, RES_SLOT_RWORK, &c->rwork_vars, &c->rwork_var_count);
  list_copy(node, RES_SLOT_RSCHEDID, &c->rschedid_vars, &c->rschedid_var_count);
  // list_drop only clears the pointer and the count. Later steps test the count, so a dropped list
  // reads as not given.
  if (c->rschedid_var_count != 0 && c->rsched_ds == nullptr) {
    message_issue(kCatalogue, MSG_RSCHEDID_WITHOUT_RESOURCESCHED);
    list_drop(&c->rschedid_vars, &c->rschedid_var_count);
  }
}

// ---- what the resource variables are for ----

void resource_use_check(ProjectContext* c) {
  // With no resource variables, giving RESOURCEIN=, RESOURCEOUT= or WORK= is each reported through
  // fatal, tested in that order.
  if (c->resource_count == 0) {
    if (c->resin_ds != nullptr) fatal(c, kCatalogue, MSG_RESOURCEIN_WITHOUT_RESOURCES);
    if (c->resout_ds != nullptr) fatal(c, kCatalogue, MSG_RESOURCEOUT_WITHOUT_RESOURCES);
    if (c->work_var_count != 0) fatal(c, kCatalogue, MSG_WORK_WITHOUT_RESOURCES, {msg_text("WORK=")});
  } else if (c->work_var_count != 0) {
    c->work_driven = 1;
  } else if (c->resin_ds == nullptr && c->resout_ds == nullptr && c->rsched_ds == nullptr) {
    // Resource variables with no WORK= list and none of the RESOURCEIN=, RESOURCEOUT= or rsched_ds
    // data sets have no use, so this is fatal.
    fatal(c, kCatalogue, MSG_RESOURCES_WITHOUT_USE);
  }
  if (c->work_driven) c->req_schedules = 1;
}

// Must run before switches_settle and rules_read. Both read the RESID and ACTPRTY counts that are
// dropped here when there is no RESOURCEIN= data set.
void resourcein_variables_check(ProjectContext* c) {
  if (c->resin_ds != nullptr) {
    if (c->obstype_var_count == 0) message_issue(kCatalogue, MSG_NO_OBSTYPE);
    // RESID variables in RESOURCEIN= turn on alternate handling. A missing OBSTYPE list is only
    // noted.
    if (c->resid_var_count != 0) c->res_alternates = 1;
    return;
  }
  if (c->actprty_var_count != 0) {
    message_issue(kCatalogue, MSG_ACTPRTY_WITHOUT_RESOURCEIN);
    list_drop(&c->actprty_vars, &c->actprty_var_count);
  }
  if (c->actdelay_var_count != 0) {
    message_issue(kCatalogue, MSG_NEEDS_RESOURCEIN, {msg_text("ACTDELAY =")});
    list_drop(&c->actdelay_vars, &c->actdelay_var_count);
  }
  if (c->resid_var_count != 0) {
    message_issue(kCatalogue, MSG_NEEDS_RESOURCEIN, {msg_text("RESID =")});
    list_drop(&c->resid_vars, &c->resid_var_count);
  }
}

// ---- switches ----

void switches_copy(ProjectContext* c, RunOptions& options, const StatementNode* node) {
  // Copies every switch bit as written, some into the run options and some into the context. The
  // steps after this one correct the combinations.
  options.ess_profile = bit(node, RES_BIT_ESS);
  options.lss_profile = bit(node, RES_BIT_LSS);
  c->rcs_profile = bit(node, RES_BIT_RCS);
  c->resvarsout = bit(node, RES_BIT_RESVARSOUT);
  c->avl_profile = bit(node, RES_BIT_AVL);
  c->e_start_out = bit(node, RES_BIT_E_START);
  c->l_start_out = bit(node, RES_BIT_L_START);
  c->infeasdiagnostic = bit(node, RES_BIT_INFEASDIAGNOSTIC);
  options.updtsched = bit(node, RES_BIT_UPDTSCHED);
  c->reorder = bit(node, RES_BIT_REORDER);
  options.splitflag = bit(node, RES_BIT_SPLITFLAG);
  options.debugr = bit(node, RES_BIT_DEBUGR);
  options.unschednc = bit(node, RES_BIT_UNSCHEDNC);
  options.updtunsched = bit(node, RES_BIT_UPDTUNSCHED);
  options.unschedmiss = bit(node, RES_BIT_UNSCHEDMISS);
  options.exclunsched = bit(node, RES_BIT_EXCLUNSCHED);
  options.inclunsched = bit(node, RES_BIT_INCLUNSCHED);
  c->t_float_out = bit(node, RES_BIT_T_FLOAT);
  c->f_float_out = bit(node, RES_BIT_F_FLOAT);
  options.slipinf = bit(node, RES_BIT_SLIPINF);
  options.cumusage = bit(node, RES_BIT_CUMUSAGE);
  c->routnobreak = bit(node, RES_BIT_ROUTNOBREAK);
  options.awaitdelay = bit(node, RES_BIT_AWAITDELAY);
  c->altbeforesup = bit(node, RES_BIT_ALTBEFORESUP);
  options.rescalintersect = bit(node, RES_BIT_RESCALINTERSECT);
  options.ignoreholunavail = bit(node, RES_BIT_IGNOREHOLUNAVAIL);
  c->independentalloc = bit(node, RES_BIT_INDEPENDENTALLOC);
  c->addcal = bit(node, RES_BIT_ADDCAL);
  options.intxrate = bit(node, RES_BIT_INTXRATE);
  options.appendusage = bit(node, RES_BIT_APPENDUSAGE);
  c->multiplealternates = bit(node, RES_BIT_MULTIPLEALTERNATES);
  options.milestoneresource = bit(node, RES_BIT_MILESTONERESOURCE);
  options.milestonenoresource = bit(node, RES_BIT_MILESTONENORESOURCE);
  options.ind_e_out = bit(node, RES_BIT_IND_E);
  options.ind_l_out = bit(node, RES_BIT_IND_L);
}

// ---- alternates, allocation, project tree, resource variables in OUT= ----

void switches_settle(ProjectContext* c, RunOptions& options, const StatementNode* node) {
  // Runs after resourcein_variables_check, so a RESID list dropped for lack of RESOURCEIN= also
  // counts as absent here.
  if (c->resid_var_count == 0) {
    if (c->altbeforesup) {
      message_issue(kCatalogue, MSG_ALTBEFORESUP_WITHOUT_RESID);
      c->altbeforesup = 0;
    }
    if (c->multiplealternates) {
      message_issue(kCatalogue, MSG_MULTIPLEALTERNATES_WITHOUT_RESID);
      c->multiplealternates = 0;
    }
  }
  if (c->independentalloc && c->resin_ds == nullptr) {
    message_issue(kCatalogue, MSG_INDEPENDENTALLOC_WITHOUT_RESOURCEIN);
    c->independentalloc = 0;
  }
  // With project variables, both update switches are cleared. conflicts_settle reads the
  // UPDTUNSCHED bit straight from the node, so this clearing does not change its UNSCHEDMISS
  // default.
  if (c->project_var_count != 0) options.updtsched = options.updtunsched = 0;
  // resvarsout ends at 0 only when NORESVARSOUT is given and RESVARSOUT is not; every other case
  // sets it to 1.
  if (!option_bit(node, RES_BIT_NORESVARSOUT)) c->resvarsout = 1;
}

// ---- conflicting pairs ----

void conflict_note(const char* first, const char* second, const char* winner) {
  message_issue(kCatalogue, MSG_CONFLICTING_OPTIONS, {msg_text(first), msg_text(second), msg_text(winner)});
}

// Settles the pairs of opposite switches. Some pairs print which option wins (message 183), and
// several pairs get a default when neither side is chosen.
void conflicts_settle(ProjectContext* c, RunOptions& options, const StatementNode* node) {
  if (options.milestoneresource && options.milestonenoresource) {
    conflict_note("MILESTONERESOURCE", "MILESTONENORESOURCE", "MILESTONENORESOURCE");
    options.milestoneresource = 0;
  }
  // After this line exactly one of the two milestone switches is set. MILESTONERESOURCE survives
  // only when it is given without MILESTONENORESOURCE.
  if (!options.milestoneresource) options.milestonenoresource = 1;
  if (options.exclunsched && options.inclunsched) conflict_note("EXCLUNSCHED", "INCLUNSCHED", "INCLUNSCHED");
  // INCLUNSCHED becomes the default whenever EXCLUNSCHED is off.
  if (!options.exclunsched) options.inclunsched = 1;
  bool fill = option_bit(node, RES_BIT_FILLUNSCHED);
  bool update = option_bit(node, RES_BIT_UPDTUNSCHED);
  if (options.unschedmiss && fill) conflict_note("UNSCHEDMISS", "FILLUNSCHED", "UNSCHEDMISS");
  if (options.unschedmiss && update) conflict_note("UNSCHEDMISS", "UPDTUNSCHED", "UNSCHEDMISS");
  // UNSCHEDMISS is the default only when neither FILLUNSCHED nor UPDTUNSCHED is written. When it
  // is written with either one, it is kept and the conflict is noted.
  if (!fill && !update) options.unschedmiss = 1;
  // For the float and SLIPINF pairs, the negative switch wins and its positive partner is cleared.
  if (option_bit(node, RES_BIT_NOT_FLOAT) && c->t_float_out) {
    conflict_note("NOT_FLOAT", "T_FLOAT", "NOT_FLOAT");
    c->t_float_out = 0;
  }
  if (option_bit(node, RES_BIT_NOF_FLOAT) && c->f_float_out) {
    conflict_note("NOF_FLOAT", "F_FLOAT", "NOF_FLOAT");
    c->f_float_out = 0;
  }
  if (option_bit(node, RES_BIT_NOSLIPINF) && options.slipinf) {
    conflict_note("NOSLIPINF", "SLIPINF", "NOSLIPINF");
    options.slipinf = 0;
  }
  bool no_start_out = option_bit(node, RES_BIT_NOE_START) || option_bit(node, RES_BIT_NOL_START);
  // Float outputs need the early and late start outputs. When either NO form was given, both
  // starts are forced back on.
  if ((c->t_float_out || c->f_float_out) && no_start_out) {
    message_issue(kCatalogue, MSG_FLOAT_WITHOUT_START_OUT);
    c->e_start_out = c->l_start_out = 1;
  }
}

// ---- early and late dates beside the resource-constrained ones ----

void start_outputs_settle(ProjectContext* c, const StatementNode* node) {
  // With RESOURCEIN=, the early and late start outputs default to on unless their NO bit is given.
  // Without it, a request is only noted and the copied flags are left as they are.
  if (c->resin_ds != nullptr) {
    if (!option_bit(node, RES_BIT_NOE_START)) c->e_start_out = 1;
    if (!option_bit(node, RES_BIT_NOL_START)) c->l_start_out = 1;
    return;
  }
  if (option_bit(node, RES_BIT_E_START) || option_bit(node, RES_BIT_L_START)) {
    message_issue(kCatalogue, MSG_START_OUT_WITHOUT_RESOURCEIN);
  }
  if (option_bit(node, RES_BIT_INFEASDIAGNOSTIC)) message_issue(kCatalogue, MSG_INFEASDIAGNOSTIC_WITHOUT_RESOURCEIN);
}

// ---- usage profiles ----

void profiles_all(ProjectContext* c, RunOptions& options, uint8_t on) {
  // Sets or clears all four usage profiles at once: ESS and LSS in the options, RCS and AVL in the
  // context.
  options.ess_profile = options.lss_profile = c->rcs_profile = c->avl_profile = on;
}

void profiles_with_resourceout(ProjectContext* c, RunOptions& options) {
  // Counts as an explicit choice if any profile switch was written. The choice is judged before
  // the RCS and AVL clearing below.
  bool explicit_choice = options.ess_profile || options.lss_profile || c->rcs_profile || c->avl_profile;
  if (c->resin_ds != nullptr) {
    if (!explicit_choice) profiles_all(c, options, 1);
  } else {
    // Without RESOURCEIN=, only the ESS and LSS profiles default to on. RCS and AVL need it, so
    // they are noted and cleared.
    if (!explicit_choice) options.ess_profile = options.lss_profile = 1;
    if (c->rcs_profile) {
      message_issue(kCatalogue, MSG_RCS_WITHOUT_RESOURCEIN);
      c->rcs_profile = 0;
    }
    if (c->avl_profile) {
      message_issue(kCatalogue, MSG_AVL_WITHOUT_RESOURCEIN);
      c->avl_profile = 0;
    }
  }
  if (options.cumusage && options.intxrate) {
    message_issue(kCatalogue, MSG_CUMUSAGE_CONFLICT, {msg_text("INTXRATE")});
    options.cumusage = 0;
  }
  if (options.cumusage && options.appendusage) {
    message_issue(kCatalogue, MSG_CUMUSAGE_CONFLICT, {msg_text("APPENDUSAGE")});
    options.cumusage = 0;
  }
  if (options.appendusage) options.intxrate = 1;
}

// Without RESOURCEOUT=, any profile request is noted once and every profile is cleared. The ALL
// bit is read only here, as a request to note.
void profiles_settle(ProjectContext* c, RunOptions& options, const StatementNode* node) {
  if (c->resout_ds != nullptr) {
    profiles_with_resourceout(c, options);
    return;
  }
  // RCS and AVL count as a request only with RESOURCEIN=. Without it they are not noted here,
  // though they are still cleared.
  bool asked = option_bit(node, RES_BIT_ALL) || options.ess_profile || options.lss_profile ||
               (c->resin_ds != nullptr && (c->rcs_profile || c->avl_profile));
  if (asked) message_issue(kCatalogue, MSG_PROFILE_WITHOUT_RESOURCEOUT);
  profiles_all(c, options, 0);  // without a usage data set no profile is written
}

// ---- splitting ----

void splitting_settle(ProjectContext* c, const RunOptions& options) {
  // Only when splitting is on: independent allocation is noted and switched off, and a splitting
  // run with neither MAXNSEGMT nor MINSEGMTDUR variables is noted.
  if (!options.splitflag) return;
  if (c->independentalloc) {
    message_issue(kCatalogue, MSG_INDEPENDENTALLOC_WITH_SPLITTING);
    c->independentalloc = 0;
  }
  if (c->maxnsegmt_var_count == 0 && c->minsegmtdur_var_count == 0)
    message_issue(kCatalogue, MSG_SPLITFLAG_WITHOUT_SEGMENTS);
}

// ---- date limits ----

double number_or(const StatementNode* node, int32_t slot, double absent) {
  // Returns the option's number when it is written, else the `absent` value given by the caller.
  return option_given(node, slot) ? option_number(node, slot) : absent;
}

// An absent limit becomes an open end: -DBL_MAX for MINDATE, and DBL_MAX for MAXDATE and STOPDATE.
// The notes below keep the given values.
void date_limits_read(ProjectContext* c, const StatementNode* node) {
  c->mindate_given = option_given(node, RES_SLOT_MINDATE) ? 1 : 0;
  c->mindate = number_or(node, RES_SLOT_MINDATE, -DBL_MAX);
  c->maxdate_given = option_given(node, RES_SLOT_MAXDATE) ? 1 : 0;
  c->maxdate = number_or(node, RES_SLOT_MAXDATE, DBL_MAX);
  c->stopdate_given = option_given(node, RES_SLOT_STOPDATE) ? 1 : 0;
  c->stopdate = number_or(node, RES_SLOT_STOPDATE, DBL_MAX);
  if (c->resout_ds == nullptr) {
    if (c->mindate_given) message_issue(kCatalogue, MSG_DATE_LIMIT_WITHOUT_RESOURCEOUT, {msg_text("MINDATE")});
    if (c->maxdate_given) message_issue(kCatalogue, MSG_DATE_LIMIT_WITHOUT_RESOURCEOUT, {msg_text("MAXDATE")});
  }
  if (c->stopdate_given && c->resin_ds == nullptr)
    message_issue(kCatalogue, MSG_NEEDS_RESOURCEIN, {msg_text("STOPDATE")});
  // Reversed limits are compared only when both literals have the same kind. For example,
  // MINDATE=10 and MAXDATE=5 of one kind reset both limits to open ends and clear both given
  // flags.
  if (c->mindate_given && c->maxdate_given && c->mindate_literal_kind == c->maxdate_literal_kind &&
      c->mindate > c->maxdate) {
    message_issue(kCatalogue, MSG_MINDATE_AFTER_MAXDATE);
    c->mindate = -DBL_MAX;
    c->maxdate = DBL_MAX;
    c->mindate_given = c->maxdate_given = 0;
  }
}

// ---- rules and SETFINISH= ----

// The code of an 8-character name in `names` (compared upper-cased, blank-padded), or -1.
int32_t name_lookup(const char* name, const char* const* names, int32_t count) {
  // Returns the first matching code. A name that was not written is all blanks and matches the
  // blank name at code 0.
  for (int32_t code = 0; code < count; ++code) {
    int32_t length = static_cast<int32_t>(std::strlen(names[code]));
    if (text_compare_padded(name, 8, names[code], length, 0) == 0) return code;
  }
  return -1;
}

// One 8-character name option as written in the statement, with the place used in its messages.
struct NamedOption {
  char name[8];  // blank-padded; all blanks when not given
  bool given;
  QorMessageArg place;  // where the name was written
};

// When the option is absent, zero bytes are copied, so the name is all blank padding and `given`
// is false.
NamedOption named_option(const StatementNode* node, int32_t slot) {
  NamedOption option;
  const char* given = option_name8(node, slot);
  text_copy_padded(given, given != nullptr ? 8 : 0, option.name, 8);
  option.given = given != nullptr;
  option.place = option_place(node, slot);
  return option;
}

// Passes the name without its trailing blanks, for use as message text.
QorMessageArg name_arg(const NamedOption& option) {
  return msg_text_n(option.name, text_trimmed_length(option.name, 8));
}

// Looks the name up among the seven rule names. An unknown name is noted with its place and
// replaced by LST.
int32_t rule_code(const NamedOption& option, const char* option_name) {
  int32_t code = name_lookup(option.name, kRuleNames, 7);
  if (code >= 0) return code;
  message_issue(kCatalogue, MSG_UNKNOWN_RULE, {msg_text(option_name), name_arg(option), option.place});
  return RULE_LST;
}

// Keeps ACTPRTY variables only when one of the two rules is ACTPRTY. An ACTPRTY rule with no
// variables is replaced by LST.
void actprty_rule_settle(ProjectContext* c) {
  bool uses_actprty = c->rule == RULE_ACTPRTY || c->rule2 == RULE_ACTPRTY;
  if (!uses_actprty) {
    if (c->actprty_var_count != 0) {
      message_issue(kCatalogue, MSG_ACTPRTY_WITHOUT_RULE);
      list_drop(&c->actprty_vars, &c->actprty_var_count);
    }
    return;
  }
  if (c->actprty_var_count != 0) return;
  // The two messages go out as one group. Group mode is set first, both lines are added, the group
  // is flushed, and then mode 0 is restored.
  host_message_group_mode(nullptr, -1);
  message_group_line(kCatalogue, MSG_ACTPRTY_RULE_WITHOUT_VARIABLE);
  message_group_line(kCatalogue, MSG_ACTPRTY_RULE_REPLACED);
  host_message_group_flush(nullptr);
  host_message_group_mode(nullptr, 0);
  if (c->rule == RULE_ACTPRTY) c->rule = RULE_LST;
  // Examples: rule ACTPRTY with rule2 LST becomes LST with none; rule LFT with rule2 ACTPRTY
  // becomes LFT with LST.
  if (c->rule2 == RULE_ACTPRTY) c->rule2 = c->rule == RULE_LST ? RULE_NONE : RULE_LST;
}

void rules_read(ProjectContext* c, const StatementNode* node) {
  NamedOption rule = named_option(node, RES_SLOT_RULE);
  NamedOption rule2 = named_option(node, RES_SLOT_RULE2);
  // Without RESOURCEIN=, written rules are only noted, and both rules become RULE_NONE.
  if (c->resin_ds == nullptr) {
    if (rule.given) message_issue(kCatalogue, MSG_NEEDS_RESOURCEIN, {msg_text("SCHEDRULE")});
    if (rule2.given) message_issue(kCatalogue, MSG_NEEDS_RESOURCEIN, {msg_text("SCHEDRULE2")});
    c->rule = c->rule2 = RULE_NONE;
    return;
  }
  c->rule = rule_code(rule, "RULE");
  c->rule2 = rule_code(rule2, "SCHEDRULE2");
  // A blank primary rule takes the secondary rule, or LST if there is none. For example, a blank
  // SCHEDRULE with SCHEDRULE2=LFT gives rule LFT and no rule2.
  if (c->rule == RULE_NONE) {
    c->rule = c->rule2 != RULE_NONE ? c->rule2 : RULE_LST;
    c->rule2 = RULE_NONE;
  }
  // A secondary rule equal to the primary rule adds nothing, so it is cleared.
  if (c->rule2 == c->rule) c->rule2 = RULE_NONE;
  actprty_rule_settle(c);
}

// A blank SETFINISH= yields code 0. An unknown name is noted and falls back to SETFINISH_MAX.
void setfinish_read(RunOptions& options, const StatementNode* node) {
  NamedOption setfinish = named_option(node, RES_SLOT_SETFINISH);
  options.setfinish = name_lookup(setfinish.name, kFinishNames, 3);
  if (options.setfinish < 0) {
    message_issue(kCatalogue, MSG_UNKNOWN_SETFINISH, {name_arg(setfinish)});
    options.setfinish = SETFINISH_MAX;
  }
}

// ---- STEPINT= ----

void stepint_read(ProjectContext* c, RunOptions& options, const StatementNode* node) {
  NamedOption step = named_option(node, RES_SLOT_STEPINT);
  const uint8_t* table = qor_module_root->upcase_table;
  // The name is upper-cased through the module's table before it is compared or stored.
  for (char& ch : step.name) ch = static_cast<char>(table[static_cast<uint8_t>(ch)]);
  // WEEKDAYS is cut to its first seven letters plus a blank before the text is stored and coded.
  if (std::memcmp(step.name, "WEEKDAYS", 8) == 0) step.name[7] = BLANK;
  std::memcpy(c->stepint_text, step.name, 8);
  c->stepint_code = interval_code(step.name);
  bool blank = text_all_bytes_equal(BLANK, step.name, 8) != 0;
  if (c->resout_ds == nullptr) {
    // stepint_given is -1 when there is no usage data set, 0 when STEPINT= is blank, and 1 when it
    // is given.
    options.stepint_given = -1;
    if (!blank) {
      message_issue(kCatalogue, MSG_STEPINT_WITHOUT_RESOURCEOUT);
      std::memset(c->stepint_text, BLANK, 8);
      c->stepint_code = INTERVAL_BLANK;
    }
    return;
  }
  // An interval that cannot be coded is fatal only when there is a usage data set. Without one,
  // the text is blanked instead.
  if (c->stepint_code < 0) fatal(c, kCatalogue, MSG_BAD_INTERVAL, {name_arg(step), msg_text("STEPINT")});
  options.stepint_given = blank ? 0 : 1;
}

// ---- DELAY=, MAXOBS=, STEPSIZE=, usage-output calendar ----

void delay_read(ProjectContext* c, RunOptions& options, const StatementNode* node) {
  // DBL_MAX stands for no delay limit. Without RESOURCEIN=, a written value is noted but kept. A
  // negative value is noted and reset to DBL_MAX.
  c->delay_limit = number_or(node, RES_SLOT_DELAY, DBL_MAX);
  if (option_given(node, RES_SLOT_DELAY)) {
    if (c->resin_ds == nullptr) {
      message_issue(kCatalogue, MSG_NEEDS_RESOURCEIN, {msg_text("DELAY")});
    } else if (c->delay_limit < 0.0) {
      message_issue(kCatalogue, MSG_NEGATIVE_DELAY, {option_place(node, RES_SLOT_DELAY)});
      c->delay_limit = DBL_MAX;
    }
  }
  // AWAITDELAY needs either a DELAY limit or ACTDELAY variables. Otherwise it is noted and turned
  // off.
  if (c->delay_limit == DBL_MAX && options.awaitdelay && c->actdelay_var_count == 0) {
    message_issue(kCatalogue, MSG_AWAITDELAY_WITHOUT_DELAY);
    options.awaitdelay = 0;
  }
}

// The whole part of v, kept inside the int64 range.
int64_t whole_number64(double v) {
  double t = std::trunc(v);
  if (!(t > -9.2e18)) return INT64_MIN;
  if (t >= 9.2e18) return INT64_MAX;
  return static_cast<int64_t>(t);
}

void usage_limits_read(ProjectContext* c, RunOptions& options, const StatementNode* node) {
  bool usage_output = c->resout_ds != nullptr;
  // Without a usage data set, a written MAXOBS is noted yet still stored. With one, any value
  // below 1, NaN included, is noted and reset to 1000.
  options.maxobs = kDefaultMaxObs;
  if (option_given(node, RES_SLOT_MAXOBS)) {
    options.maxobs = whole_number64(option_number(node, RES_SLOT_MAXOBS));
    if (!usage_output) {
      message_issue(kCatalogue, MSG_MAXOBS_WITHOUT_RESOURCEOUT);
    } else if (options.maxobs < 1) {
      message_issue(
          kCatalogue, MSG_SIZE_BELOW_ONE,
          {msg_text("MAXOBS"), msg_double(option_number(node, RES_SLOT_MAXOBS)), option_place(node, RES_SLOT_MAXOBS)});
      options.maxobs = kDefaultMaxObs;
    }
  }
  c->stepsize = number_or(node, RES_SLOT_STEPSIZE, 1.0);
  if (option_given(node, RES_SLOT_STEPSIZE)) {
    if (!usage_output) {
      message_issue(kCatalogue, MSG_STEPSIZE_WITHOUT_RESOURCEOUT);
    } else if (!(c->stepsize > 0.0)) {
      message_issue(kCatalogue, MSG_SIZE_BELOW_ONE,
                    {msg_text("STEPSIZE"), msg_double(c->stepsize), option_place(node, RES_SLOT_STEPSIZE)});
      c->stepsize = 1.0;
    }
  }
}

// Starts from a blank AROUTCAL and a missing NROUTCAL. Written values are copied only when there
// is a usage data set; otherwise each one is only noted.
void usage_calendar_read(ProjectContext* c, const StatementNode* node) {
  std::memset(c->aroutcal, BLANK, 8);
  c->nroutcal = MISSING_VALUE;
  const char* aroutcal = option_name8(node, RES_SLOT_AROUTCAL);
  bool nroutcal = option_given(node, RES_SLOT_NROUTCAL);
  if (c->resout_ds == nullptr) {
    if (aroutcal != nullptr) message_issue(kCatalogue, MSG_ROUTCAL_WITHOUT_RESOURCEOUT, {msg_text("AROUTCAL=")});
    if (nroutcal) message_issue(kCatalogue, MSG_ROUTCAL_WITHOUT_RESOURCEOUT, {msg_text("NROUTCAL=")});
    return;
  }
  if (aroutcal != nullptr) std::memcpy(c->aroutcal, aroutcal, 8);
  if (nroutcal) c->nroutcal = option_number(node, RES_SLOT_NROUTCAL);
}

}  // namespace

// The order matters: each step reads counts and switches that earlier steps have already dropped,
// defaulted or cleared.
void resource_statement_options(ProjectContext* context, RunOptions& options, const StatementNode* node) {
  variable_lists_copy(context, node);
  resource_use_check(context);
  resourcein_variables_check(context);
  switches_copy(context, options, node);
  switches_settle(context, options, node);
  conflicts_settle(context, options, node);
  start_outputs_settle(context, node);
  profiles_settle(context, options, node);
  splitting_settle(context, options);
  date_limits_read(context, node);
  rules_read(context, node);
  setfinish_read(options, node);
  stepint_read(context, options, node);
  delay_read(context, options, node);
  usage_limits_read(context, options, node);
  usage_calendar_read(context, node);
}

}  // namespace zep
