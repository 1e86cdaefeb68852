// Tests the definition of OUT=: which variables it has in which order for a range of options,
// their labels and formats, its type and label, and that no name reaches OUT= twice.
#include "output/schedule_define_out.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "input/project_context.h"
#include "input/run_options_edit.h"
#include "tests/output/output_step.h"

namespace zep::test {
namespace {

using Names = std::vector<std::string>;

// DATA= has a single row. A_START and AF carry DATE9. and B_START carries YYMMDD10., so the tests
// can tell a format taken from DATA= from the run's DATE7.
class ScheduleDefineOut : public OutputStep {
 protected:
  // DATA= must be written before any run, because prepare_context opens "acts" in each step.
  ScheduleDefineOut() {
    put_data({"ACT:$8", "SUCC1:$8", "SUCC2:$8", "DUR", "NOTE:$12", "PARENT:$8", "CAL", "A_START:DATE9.", "AF:DATE9.",
              "B_START:YYMMDD10.", "E_START", "WORKV"},
             {"A,B,C,2,first,P,1,,,,,"});
  }

  // The network of every case: ACTIVITY, two SUCCESSOR variables, DURATION and one ID variable.
  static void base(ProjectContext* c) {
    // Each count is paired with a list from variables(), which looks the names up in the open
    // DATA=.
    c->activity_var_count = 1;
    c->activity_vars = variables(c, {"ACT"});
    c->successor_var_count = 2;
    c->successor_vars = variables(c, {"SUCC1", "SUCC2"});
    c->duration_var_count = 1;
    c->duration_vars = variables(c, {"DUR"});
    c->id_var_count = 1;
    c->id_vars = variables(c, {"NOTE"});
  }

  // configure runs after base, so a case can replace base's lists, such as id_vars.
  // schedule_define_out runs last. The step must end with code 0, and OUT= is read back in a
  // separate step.
  ReadDataSet define(const std::function<void(ProjectContext*)>& configure) {
    int32_t code = run([&](ProjectContext* c) {
      base(c);
      configure(c);
      schedule_define_out(c);
    });
    EXPECT_EQ(code, 0);
    return read_out();
  }
};

// The shared pieces of the expected orders: network variables come first, and the early and late
// times are followed by the two floats.
const Names kNetwork = {"ACT", "SUCC1", "SUCC2", "DUR"};
const Names kTimes = {"E_START", "E_FINISH", "L_START", "L_FINISH", "T_FLOAT", "F_FLOAT"};

Names join(std::initializer_list<Names> parts) {
  Names all;
  for (const Names& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct Case {
  const char* name;
  std::function<void(ProjectContext*)> configure;
  Names expected;
};

// Whole name lists are compared, so order, absences and duplicates all fail a case. With progress,
// for example, STATUS and A_DUR follow the network and A_START and A_FINISH follow the ID
// variable. Resource scheduling alone replaces kTimes with S_START and S_FINISH.
TEST_F(ScheduleDefineOut, VariablesInTheirOrder) {
  const Case cases[] = {
      {"activity on node without dates", [](ProjectContext*) {}, join({kNetwork, {"NOTE"}, kTimes})},
      {"progress with estimated percent complete",
       [](ProjectContext* c) {
         c->progress_mode = 1;
         zep::run_options_edit(*c).estpctcomp = 1;
       },
       join({kNetwork, {"STATUS", "A_DUR", "PCT_COMP", "NOTE", "A_START", "A_FINISH"}, kTimes})},
      {"progress without the estimate has no PCT_COMP", [](ProjectContext* c) { c->progress_mode = 1; },
       join({kNetwork, {"STATUS", "A_DUR", "NOTE", "A_START", "A_FINISH"}, kTimes})},
      {"baseline with variances",
       [](ProjectContext* c) {
         c->baseline_active = 1;
         c->baseline_compare = 1;
       },
       join({kNetwork, {"NOTE"}, kTimes, {"B_START", "B_FINISH", "S_VAR", "F_VAR"}})},
      {"project tree, WBS code and every ordering variable",
       [](ProjectContext* c) {
         // A project variable puts PARENT and the computed PROJ_DUR and PROJ_LEV, with WBS_CODE
         // here, ahead of the network variables.
         c->project_var_count = 1;
         c->project_vars = variables(c, {"PARENT"});
         c->wbscode = 1;
         c->wbs_code_length = 6;
         c->esorder = c->lsorder = c->ssorder = c->descending = 1;
       },
       join({{"PARENT", "PROJ_DUR", "PROJ_LEV", "WBS_CODE"},
             kNetwork,
             {"NOTE"},
             kTimes,
             {"ES_ASC", "ES_DESC", "LS_ASC", "LS_DESC"}})},
      {"resource-constrained with NOE_START NOL_START", [](ProjectContext* c) { c->resource_scheduling = 1; },
       join({kNetwork, {"NOTE", "S_START", "S_FINISH"}})},
      {"resource-constrained with T_FLOAT, IND_E$ and SLIPINF",
       [](ProjectContext* c) {
         c->resource_scheduling = 1;
         c->t_float_out = zep::run_options_edit(*c).ind_e_out = zep::run_options_edit(*c).slipinf = 1;
       },
       join({kNetwork,
             {"NOTE", "S_START", "S_FINISH", "IND_E_START", "IND_E_FINISH", "T_FLOAT", "R_DELAY", "DELAY_R",
              "SUPPL_R"}})},
      {"finish milestones with progress",
       [](ProjectContext* c) {
         zep::run_options_edit(*c).setfinishmilestone = 1;
         c->progress_mode = 1;
       },
       join({kNetwork,
             {"STATUS", "A_DUR", "NOTE", "A_START", "A_FINISH"},
             kTimes,
             {"EFINMILE", "LFINMILE", "AFINMILE"}})},
      {"calendar id, splitting and WORK",
       [](ProjectContext* c) {
         // Calendar id, splitting and WORK add SEGMT_NO after the successors, and WORKV and CAL
         // after DUR.
         c->calendar.data_has_id = 1;
         c->calendar.data_id_var = variable_number(c, "CAL");
         zep::run_options_edit(*c).splitflag = 1;
         c->work_var_count = 1;
         c->work_vars = variables(c, {"WORKV"});
       },
       join({{"ACT", "SUCC1", "SUCC2", "SEGMT_NO", "DUR", "WORKV", "CAL", "NOTE"}, kTimes})},
      {"an ID variable that is also the ACTIVITY variable is defined once",
       [](ProjectContext* c) {
         // ACT is already the ACTIVITY variable, so listing it again as an ID still yields a
         // single ACT.
         c->id_var_count = 2;
         c->id_vars = variables(c, {"ACT", "NOTE"});
       },
       join({kNetwork, {"NOTE"}, kTimes})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadDataSet out = define(c.configure);
    EXPECT_EQ(out.names(), c.expected);
  }
}

// The bound baseline start variable keeps DATA='s YYMMDD10. on OUT='s B_START. B_FINISH has no
// DATA= variable and falls back to the fixture's DATE7.
TEST_F(ScheduleDefineOut, LabelsFormatsTypeAndDataSetLabel) {
  ReadDataSet out = define([](ProjectContext* c) {
    c->progress_mode = 1;
    c->baseline_active = 1;
    c->default_bstart_var = variable_number(c, "B_START");
    c->bstart_var_count = 1;
    c->bstart_vars = variables(c, {"B_START"});
  });
  EXPECT_EQ(out.type, "SCHEDULE");
  // The unit in the label is the "DAY" that prepare_context writes into unit_label.
  EXPECT_EQ(out.label, "Project schedule in units: DAY");
  struct Expected {
    const char* name;
    const char* label;
    const char* format;
    int32_t type;
    int32_t length;
  };
  const Expected expected[] = {
      {"ACT", "", "", QOR_VAR_CHARACTER, 8},
      {"STATUS", "Status of the Activity", "", QOR_VAR_CHARACTER, 16},
      {"A_DUR", "Actual Duration", "", QOR_VAR_NUMERIC, 8},
      {"A_START", "Actual Start", "DATE7.", QOR_VAR_NUMERIC, 8},
      {"E_START", "Early Start", "DATE7.", QOR_VAR_NUMERIC, 8},
      {"L_FINISH", "Late Finish", "DATE7.", QOR_VAR_NUMERIC, 8},
      {"T_FLOAT", "Total Float", "", QOR_VAR_NUMERIC, 8},
      {"F_FLOAT", "Free Float", "", QOR_VAR_NUMERIC, 8},
      {"B_START", "Baseline Start", "YYMMDD10.", QOR_VAR_NUMERIC, 8},  // the format of DATA='s B_START
      {"B_FINISH", "Baseline Finish", "DATE7.", QOR_VAR_NUMERIC, 8},   // none in DATA=: the date format
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    const ReadVariable* v = out.variable(e.name);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->label, e.label);
    EXPECT_EQ(v->format, e.format);
    EXPECT_EQ(v->type, e.type);
    EXPECT_EQ(v->length, e.length);
  }
}

TEST_F(ScheduleDefineOut, DatetimeOutputUsesDatetimeFormatAndUnit) {
  // Datetime output switches the computed dates to DATETIME16. and the unit label to DTSECOND,
  // while the floats stay without a format.
  ReadDataSet out = define([](ProjectContext* c) { c->output_datetime = 1; });
  EXPECT_EQ(out.label, "Project schedule in units: DTSECOND");
  EXPECT_EQ(out.variable("E_START")->format, "DATETIME16.");
  EXPECT_EQ(out.variable("L_FINISH")->format, "DATETIME16.");
  EXPECT_EQ(out.variable("F_FLOAT")->format, "");
}

TEST_F(ScheduleDefineOut, RunWithoutUnitHasNoLabelAndNoDateFormat) {
  // All three characters of "DAY" are blanked, and both the date format length and the interval
  // code are zeroed, so neither a label nor a date format is left.
  ReadDataSet out = define([](ProjectContext* c) {
    c->unit_label[0] = ' ';
    c->unit_label[1] = ' ';
    c->unit_label[2] = ' ';
    c->date_format_name_length = 0;
    c->calendar.interval_code = 0;
  });
  EXPECT_EQ(out.label, "");
  EXPECT_EQ(out.variable("E_START")->format, "");
}

// An ID variable named like a computed variable used to reach the host as a second variable of
// that name; now the computed one is kept and the ID variable is named in a warning.
TEST_F(ScheduleDefineOut, IdVariableNamedLikeComputedOneIsNotCarried) {
  // E_START as a second ID clashes with a computed variable. The computed one wins, as its label
  // shows, and the last message carries the clashing name.
  ReadDataSet out = define([](ProjectContext* c) {
    c->id_var_count = 2;
    c->id_vars = variables(c, {"NOTE", "E_START"});
  });
  EXPECT_EQ(out.names(), join({kNetwork, {"NOTE"}, kTimes}));
  EXPECT_EQ(out.variable("E_START")->label, "Early Start");
  ASSERT_TRUE(host.has_message(224, 189));
  EXPECT_EQ(host.messages.back().args, std::vector<std::string>{"E_START"});
}

// The same name is harmless when OUT= computes no variable of it.
TEST_F(ScheduleDefineOut, IdVariableKeepsANameThatOutDoesNotCompute) {
  // Without progress mode OUT= computes no A_START, so the ID keeps its DATA= format DATE9. and no
  // clash message appears.
  ReadDataSet out = define([](ProjectContext* c) {
    c->id_var_count = 1;
    c->id_vars = variables(c, {"A_START"});
  });
  EXPECT_EQ(out.names(), join({kNetwork, {"A_START"}, kTimes}));
  EXPECT_EQ(out.variable("A_START")->format, "DATE9.");
  EXPECT_FALSE(host.has_message(224, 189));
}

TEST_F(ScheduleDefineOut, ActualStartVariableNamedA_STARTGivesWayToTheComputedOne) {
  // The actual start variable from DATA= is named A_START, which OUT= also computes. The computed
  // one takes the name and label, while AF is carried after NOTE.
  ReadDataSet out = define([](ProjectContext* c) {
    zep::run_options_edit(*c).xfervars = 1;
    c->addallact = 1;
    c->astart_var_count = c->afinish_var_count = 1;
    c->progress_var_total = 2;
    c->astart_vars = variables(c, {"A_START"});
    c->afinish_vars = variables(c, {"AF"});
  });
  EXPECT_EQ(out.names(), join({kNetwork, {"STATUS", "A_DUR", "NOTE", "AF", "A_START", "A_FINISH"}, kTimes}));
  EXPECT_EQ(out.variable("A_START")->label, "Actual Start");
  ASSERT_TRUE(host.has_message(224, 189));
  EXPECT_EQ(host.messages.back().args, std::vector<std::string>{"A_START"});
}

// With ADDALLACT, rows of activities named only as parents or successors carry their ids in the
// ACTIVITY variable, which must hold the longest of those names.
TEST_F(ScheduleDefineOut, AddedActivityRowsWidenTheActivityVariableToTheLongestName) {
  // With ADDALLACT the length is the larger of DATA='s 8 and the key compare length: 12 gives 12,
  // and 5 gives 8. Without ADDALLACT it stays 8, and activity_key_length 16 never decides it.
  const struct {
    int32_t addallact;
    int32_t key_length;
    int32_t expected;
  } cases[] = {{1, 12, 12}, {1, 5, 8}, {0, 12, 8}};
  for (const auto& k : cases) {
    ReadDataSet out = define([&](ProjectContext* c) {
      c->addallact = k.addallact;
      c->read_layout.activity_id_type = 2;
      c->read_layout.activity_key_compare = k.key_length;
      c->read_layout.activity_key_length = 16;
    });
    ASSERT_NE(out.variable("ACT"), nullptr);
    EXPECT_EQ(out.variable("ACT")->length, k.expected) << k.addallact << " " << k.key_length;
    EXPECT_EQ(out.variable("ACT")->type, QOR_VAR_CHARACTER);
  }
}

// With SET= the baseline variables are not read (the binding drops them), so the computed
// baseline is shown like the other dates, not in the format of DATA='s unread B_START.
TEST_F(ScheduleDefineOut, NewBaselineTakesTheRunsDateFormat) {
  // default_bstart_var points at the YYMMDD10. column, yet with baseline_set the baseline start
  // takes the run's DATE7.
  ReadDataSet out = define([](ProjectContext* c) {
    c->baseline_active = 1;
    c->baseline_set = 1;
    c->default_bstart_var = variable_number(c, "B_START");
  });
  ASSERT_NE(out.variable("B_START"), nullptr);
  EXPECT_EQ(out.variable("B_START")->format, "DATE7.");
}

TEST_F(ScheduleDefineOut, DefinitionRefusedByTheHostEndsWith1020) {
  // Every variable addition is refused, so the step ends with 1020, no OUT= is committed, and
  // read_out returns exists false without running a step.
  host.hooks.host_out_add_variable = [](QorTransfer*, const QorVariableAttributes*, void*) { return -1; };
  int32_t code = run([](ProjectContext* c) {
    base(c);
    schedule_define_out(c);
  });
  EXPECT_EQ(code, 1020);
  EXPECT_FALSE(read_out().exists);
}

}  // namespace
}  // namespace zep::test
