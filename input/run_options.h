// The run's options: what the statements of a step ask for, complete once the statements are
// bound, and the read-only view of them that the project context gives every later stage.
//
// Invariants:
//  (1) the statement binding (zep/statements_bind.cpp and the files it calls) fills the
//      options; the owner of the run (the batch driver, the interactive procedure's engine
//      bridge and document, a test's fixture) is the only one that changes them afterwards,
//      through run_options_edit (input/run_options_edit.h), and a function that may change a
//      setting says so by taking `RunOptions&`;
//  (2) every other stage reads them through ProjectContext::options, which gives only const
//      access, so an assignment to a setting outside the owner does not compile;
//  (3) the record is plain data, zero-filled with the context that holds it; the options whose
//      start value is not zero are set by project_context_set_defaults;
//  (4) what the stages compute (counts, handles, the calendar state, work arrays, settings
//      that the input or a pass settles, such as the scheduling rules or the baseline codes)
//      stays in the context and the stages' own records: only options fixed for the run are here.
//
// Called only on the module thread.
#pragma once

#include <cstdint>

#include "base/fixed_text.h"

namespace zep {

struct ProjectContext;

struct RunOptions {
  // ---- PROC statement: dates, interval and anchors ----
  uint8_t date_given;          // DATE= was given
  uint8_t fbdate_given;        // FBDATE= was given
  uint8_t finishbefore;        // FINISHBEFORE (dropped without DATE=)
  double intper;               // INTPER=: INTERVAL units per duration unit
  char align_option[8];        // ALIGN=: ES, EF, LS or LF (blank = ES)
  uint8_t atailnode_given;     // ATAILNODE=/AHEADNODE= (dropped without DATE=)
  uint8_t ntailnode_given;     // NTAILNODE=/NHEADNODE= (dropped without DATE=)
  uint8_t aactivity_given;     // AACTIVITY= (dropped without DATE=)
  uint8_t nactivity_given;     // NACTIVITY= (dropped without DATE=)
  CountedName atailnode_text;  // ATAILNODE=
  CountedName aheadnode_text;  // AHEADNODE=
  CountedName aactivity_text;  // AACTIVITY=
  double ntailnode_value;      // NTAILNODE=
  double nheadnode_value;      // NHEADNODE=
  double nactivity_value;      // NACTIVITY=
  // ---- PROC statement: size hints ----
  int32_t nnodes_limit;    // NNODES= + 1 (0 = not given)
  int32_t nnodesym_limit;  // NNODESYM= + 1
  int32_t nresreq_limit;   // NRESREQ=
  int32_t nresavl_limit;   // NRESAVL=
  int32_t nadj_limit;      // NADJ=
  int32_t debuglev;        // DEBUGLEV$=
  // ---- PROC statement: switches ----
  uint8_t collapse;
  uint8_t xfervars;
  uint8_t suppressobswarn;
  uint8_t v5compatible;
  uint8_t useprojdur;
  uint8_t sepcrit;
  uint8_t ignoreparentres;
  uint8_t orderall;
  uint8_t rschedwbs;
  uint8_t rschedorder;
  uint8_t overridedur;
  uint8_t nodisplay;
  uint8_t fixfinish;
  uint8_t setfinishmilestone;
  uint8_t noutil;          // work arrays grow in memory instead of spilling
  char projectname[40];    // PROJECTNAME=, blank-filled
  char* summaryname_text;  // SUMMARYNAME=
  int32_t summaryname_length;
  int32_t summaryname_given;
  // ---- ACTUAL statement ----
  uint8_t autoupdt;
  uint8_t showfloat;
  uint8_t estpctcomp;
  uint8_t fixastart;
  // ---- RESOURCE statement ----
  uint8_t rescalintersect;
  uint8_t ignoreholunavail;
  uint8_t debugr;
  uint8_t updtsched;
  uint8_t updtunsched;
  uint8_t unschedmiss;
  uint8_t exclunsched;
  uint8_t inclunsched;
  uint8_t unschednc;
  uint8_t ess_profile;
  uint8_t lss_profile;
  uint8_t ind_e_out;
  uint8_t ind_l_out;
  uint8_t slipinf;
  uint8_t awaitdelay;
  uint8_t splitflag;
  uint8_t cumusage;
  uint8_t intxrate;
  uint8_t appendusage;
  uint8_t milestoneresource;
  uint8_t milestonenoresource;
  int64_t maxobs;         // MAXOBS=
  int32_t stepint_given;  // STEPINT=: -1 without RESOURCEOUT=, 0 blank, 1 given
  int32_t setfinish;      // 0 blank, 1 MAX, 2 EARLY
  // ---- the procedure and the test switches ----
  int32_t embedded_mode;     // 1 when the interactive procedure drives the engine
  uint8_t rcs_literal_loop;  // set by tests only: the scheduler tries every candidate at every
                             // time and walks its list to insert one, without the candidate index
};

// The options as a ProjectContext holds them: read-only to whoever holds the context
// (`context->options->updtsched`). Plain data, so the context stays zero-fillable and copyable.
class ReadOnlyRunOptions {
 public:
  const RunOptions* operator->() const { return &value_; }
  const RunOptions& operator*() const { return value_; }

 private:
  friend RunOptions& run_options_edit(ProjectContext& context);
  RunOptions value_;
};

}  // namespace zep
