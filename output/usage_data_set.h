// The resource usage data set RESOURCEOUT=: its variables (_TIME_, OBS_TYPE with APPENDUSAGE,
// then per resource E/L/R/A + output name for the profiles asked for), its value slots, and the
// preparation of one pass of the period writer (sorted interval lists, output calendar, first
// and last grid points, the period count against MAXOBS=, the active-entry array).
//
// Invariants:
//  (1) the value slots are one block of ProjectContext.resource_count doubles per profile, in
//      the order ESS, LSS, RCS (with RCS or AVL), AVL, consumption (with AVL and without
//      CUMUSAGE), from the work pool; usage_value_blocks is the one place that lays them out;
//  (2) after usage_prepare_output, either first_date is DBL_MAX or last_date is -DBL_MAX (the
//      writer writes nothing), or both are grid points and the grid holds at most MAXOBS= of
//      them;
//  (3) MINDATE= and MAXDATE= are brought into the run's unit once: a second pass finds them
//      already converted and repeats no message.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct ProjectContext;
struct UsageOutputState;

// The value blocks inside ProjectContext.usage_values (null for a block not in use).
struct UsageValueBlocks {
  double* ess;
  double* lss;
  double* rcs;
  double* avl;
  double* consumed;  // with AVL: the RCS block itself under CUMUSAGE
};

UsageValueBlocks usage_value_blocks(const ProjectContext* context);

// Defines RESOURCEOUT= and allocates its value slots. Ends the run through zep_exit: 1020 when
// the host refuses the definition, 1016 without memory, 9999 when a resource record cannot be
// reached.
// REQUIRES: the resource table exists with output names; RESOURCEOUT= is open.
void usage_define_resourceout(ProjectContext* context);

// Prepares a pass of usage_write_periods. Messages (224, 104), (224, 117), (224, 201) and
// (224, 204) drop an option with a warning; (224, 162) (more periods than MAXOBS=) and
// (224, 266) (no period count) end the run with 1008. Ends the run with 1016 without memory
// and with the code of a failing sort or array operation.
void usage_prepare_output(ProjectContext* context, UsageOutputState* state);

}  // namespace zep
