// The project context: the one record of a scheduling run. It holds the run's options,
// read-only (input/run_options.h), the counts of the input, the data-set handles and variable
// lists, the switches that the stages settle, the calendar state, the network-input state, the
// work arrays and name stores of the run, the output value slots, the run state and the fields
// of the interactive procedure.
//
// Invariants:
//  (1) the context is allocated zero-filled (pool flags 0x3006); project_context_set_defaults
//      then sets the fields whose start value is not zero, and nothing else;
//  (2) every pointer names memory of the run (work pool, calendar pool, name pool, windowed
//      arrays) or of the host (data sets), released on the exit path;
//  (3) times are time values: days or seconds according to time_unit_kind;
//  (4) fixed texts are blank-padded char arrays; an "int16 length + 32 characters" value is a
//      CountedName.
//
// Only the module reads this record, so its fields are grouped by what they hold (the
// banners below), with no byte layout to keep. Groups of related fields are small structs named after the group;
// the network-input fields live in read_layout, the OUT= value slots in out_values and
// out_values2, the block offsets in activity_layout, the carried-variable places in
// carried_counts. The file is long because the record is: splitting it would scatter one
// record over several headers.
//
// Called only on the module thread.
#pragma once

#include <cstdint>

#include "base/fixed_text.h"
#include "base/paged_record_store.h"
#include "base/windowed_array.h"
#include "calendar/calendar_context.h"
#include "calendar/time_kinds.h"
#include "input/activity_record.h"
#include "input/network_reader.h"
#include "input/run_options.h"
#include "qor/abi.h"

namespace zep {

struct CalendarTableEntry;  // calendar id and display name, by calendar index
struct CarriedVarDesc;      // one carried variable of the interactive output
struct CombinedCalendar;    // an intersection of calendars, by ascending signature
struct ObservationCopies;   // the DATA= observations as the input read them, for the rows
struct ReadSlot;            // value address and length of one variable read per observation
struct SortPair;            // time key and activity of one child, for the project-tree ordering

// ProjectContext.baseline_set, baseline_update and baseline_compare_with (0 none).
inline constexpr uint8_t BASELINE_EARLY = 1;
inline constexpr uint8_t BASELINE_LATE = 2;
inline constexpr uint8_t BASELINE_RESOURCE = 3;
inline constexpr uint8_t BASELINE_ACTUAL = 4;

// ---- groups ----

// Lag being parsed for the current successor.
struct PendingLag {
  int32_t text_length;  // the longest LAG variable
  char* text;           // lag text, from the work pool
  int32_t lag_flags;    // LAG_*
  LagSpec lag;          // lag, calendar, calendar index
};

// The six ordering value slots of OUT=.
struct OutOrderValues {
  double es_asc;
  double ls_asc;
  double ss_asc;
  double es_desc;
  double ls_desc;
  double ss_desc;
};

// Value slots of the current OUT= observation, bound by address when OUT= is defined.
struct OutValues {
  char out_status[16];       // STATUS
  char out_delay_r[32];      // DELAY_R
  char out_suppl_r[32];      // SUPPL_R
  double out_a_dur;          // A_DUR
  double out_e_start;        // E_START
  double out_l_start;        // L_START
  double out_e_finish;       // E_FINISH
  double out_l_finish;       // L_FINISH
  double out_ie_start;       // IND_E_START
  double out_il_start;       // IND_L_START
  double out_ie_finish;      // IND_E_FINISH
  double out_il_finish;      // IND_L_FINISH
  double out_a_start;        // A_START
  double out_a_finish;       // A_FINISH
  double out_b_start;        // B_START
  double out_b_finish;       // B_FINISH
  double out_s_var;          // S_VAR
  double out_f_var;          // F_VAR
  double out_f_float;        // F_FLOAT
  double out_t_float;        // T_FLOAT
  double out_r_delay;        // R_DELAY
  char* out_activity_name;   // activity id value (ADDALLACT rows; interactive activity key)
  char* out_parent_name;     // parent name (interactive PARENT variable)
  char* out_successor_name;  // successor name (interactive SUCCESSR variable)
  double* out_usage;         // one per resource, "Usage of" variables; element 0 unbound
  IdValue out_calendar_id;   // calendar-id variable of interactive OUT=
  char* out_calendar_name;   // calendar-name variable of interactive OUT=
};

// Counts and offsets of the variables read per observation, and the working fields of the
// network input.
struct ReadLayout {
  int32_t activity_id_type;           // ACTIVITY type: 1 numeric, 2 character
  int32_t activity_key_compare;       // key length for the name store: -7 numeric ids
  int32_t activity_key_length;        // rounded up to a multiple of 8 (8 numeric)
  int32_t activity_key_offset;        // 32
  int32_t activity_name_record_size;  // key length + 32
  int32_t node_id_type;               // TAILNODE type: 1 numeric, 2 character
  int32_t node_key_compare;           // -7 numeric node ids, else the key length
  int32_t node_key_length;            // rounded up to 8
  int32_t node_key_offset;            // 32
  int32_t node_name_record_size;
  int32_t node_count;            // nodes of an activity-on-arc network (-1 before input)
  int32_t read_var_count;        // DATA= variables read per observation
  int32_t read_buffer_size;      // bytes of the observation value buffer
  uint8_t* read_buffer;          // observation value buffer (work pool)
  ReadSlot* read_slots;          // in the fixed variable order (work pool)
  PendingLag pending_lag;        // lag of the current successor
  uint8_t obs_warning_seen;      // a per-observation warning condition occurred
  uint8_t successor_only_seen;   // some activity occurs only as a successor or parent
  uint8_t root_added;            // the project tree added an artificial root
  uint8_t all_obs_aligned;       // every observation so far had an alignment date
  int32_t segment_no_var;        // numeric SEGMT_NO of DATA= (a saved schedule), 0 none
  double segment_no;             // its value in the current observation
  int32_t afinmile_var;          // numeric AFINMILE of DATA= (a saved schedule), 0 none
  double afinmile;               // its value in the current observation
  MemoryPool* name_pool;         // pool of both name stores
  uint8_t* activity_key_buffer;  // one activity-name record
  uint8_t* node_key_buffer;      // one node-name record
};

// PROJ_LEV and the six ordering value slots of OUT=.
struct OutValues2 {
  double out_proj_lev;              // PROJ_LEV
  OutOrderValues out_order_values;  // ES_ASC, LS_ASC, SS_ASC, ES_DESC, LS_DESC, SS_DESC
};

// Templates copied into every new ActivityRecord.
struct NewActivityBlocks {
  AlignmentBlock new_align_block;    // bounds -DBL_MAX/DBL_MAX, date missing, type 0, blanks
  ProgressBlock new_progress_block;  // five missing values
};

// The resource-side templates copied into every new ActivityRecord.
struct ObsResourceValues {
  ResourceSchedBlock new_ressched_block;
  SplitBlock new_split_block;
};

// Places of the six ordering values inside an ActivityRecord.
struct ActOrderValues {
  int32_t es_asc;
  int32_t ls_asc;
  int32_t ss_asc;
  int32_t es_desc;
  int32_t ls_desc;
  int32_t ss_desc;
};

// Offsets of the blocks inside an ActivityRecord (the base block is at 0).
struct ActivityLayout {
  int32_t act_tree_block;           // ProjectTreeBlock: 288
  int32_t act_align_block;          // AlignmentBlock: 312
  int32_t act_progress_block;       // ProgressBlock: 344
  int32_t act_ressched_block;       // ResourceSchedBlock: 160
  int32_t act_split_block;          // SplitBlock: 400
  int32_t act_baseline_block;       // BaselineBlock: 384
  ActOrderValues act_order_values;  // the six ordering values
  int32_t carried_offset;           // first carried value (interactive mode)
  int32_t carried_size;             // bytes of the carried values, a multiple of 8
};

// Actual start, actual finish, remaining duration, percent complete of the current observation.
struct ObsProgressValues {
  double actual_start;
  double actual_finish;
  double remaining_duration;
  double percent_complete;
};

// Value slots of the current RESOURCESCHED= observation.
struct RschedValues {
  IdValue calendar_id;  // _CAL_
  char resource[32];    // RESOURCE
  char dur_type[8];     // DUR_TYPE
  double duration;      // the DURATION variable or _DUR_
  double work;          // the WORK variable or _WORK_
  double r_rate;        // R_RATE
  char status[16];      // STATUS
  double a_start;       // A_START
  double a_finish;      // A_FINISH
  double s_start;       // S_START
  double s_finish;      // S_FINISH
  double e_start;       // E_START
  double e_finish;      // E_FINISH
  double l_start;       // L_START
  double l_finish;      // L_FINISH
};

// EFINMILE, LFINMILE, SFINMILE, AFINMILE value slots.
struct OutMilestoneFlags {
  double efinmile;
  double lfinmile;
  double sfinmile;
  double afinmile;
};

// Predecessor-list switch and the places of the predecessor-list fields.
struct PredListLayout {
  int32_t keep_predecessor_lists;  // always 1: every link also sits on a predecessor list
  int32_t predecessor_list_field;  // offset of ActivityRecord.first_predecessor_link
  int32_t link_predecessor_field;  // offset of PrecedenceLink.predecessor
};

// Places of the carried-variable groups used by the interactive output.
struct CarriedCounts {
  int32_t carried_activity_var;     // number of the carried character activity-id variable, or 0
  int32_t carried_activity_slot;    // its slot in the carried-variable table, 1 when carried
  int32_t carried_activity_offset;  // place of its value among the carried values
  int32_t carried_id_slot;          // first slot of the ID variables
  int32_t carried_resource_slot;    // first slot of the resource variables
};

// Two more output slots filled by the carried-value copier.
struct OutValues3 {
  double slots[2];
};

struct ProjectContext {
  // ---- the run's options, read-only: changed only by the owner (input/run_options_edit.h) ----
  ReadOnlyRunOptions options;
  // ---- dates and anchor options ----
  double project_start;       // DATE=; 0 when not given
  double finish_before_date;  // FBDATE=; 0 when not given
  double start_bound;         // earliest start of the time-constrained pass (DBL_MAX none)
  double finish_bound;        // latest project finish of that pass (DBL_MAX none)
  double timenow;             // TIMENOW; missing until supplied
  // ---- current output values and project finish ----
  OutValues out_values;
  double cur_duration;                // duration of the current observation
  double project_finish;              // latest early finish over all activities
  double project_finish_independent;  // the same for the independent schedule
  // ---- units, tolerance and run state ----
  double unit_length;    // one duration unit in working-interval units
  double finish_offset;  // internal (exclusive) finish less this is the reported finish
  double tolerance;      // TIME_TOLERANCE
  int32_t run_state;     // 99 started, 0 done, 1 cycle, 2 resource infeasible
  // ---- size hints and counts ----
  int32_t nacts_limit;            // NACTS= + 1 (0 = not given)
  int32_t nactid_size;            // NACTID$=
  int32_t natable_size;           // NATABLE$=
  int32_t activity_count;         // activities read (records 1..n); -1 before input
  int32_t activity_record_count;  // records including split segments and the artificial root
  int64_t observation_count;      // observations of DATA=
  int32_t anchor_index;           // the anchor activity once found
  // ---- variable counts ----
  int32_t id_var_count;
  int32_t duration_var_count;
  int32_t tailnode_var_count;
  int32_t headnode_var_count;
  int32_t activity_var_count;
  int32_t project_var_count;
  int32_t successor_var_count;
  int32_t aligndate_var_count;
  int32_t aligntype_var_count;
  int32_t lag_var_count;
  int32_t astart_var_count;
  int32_t afinish_var_count;
  int32_t remdur_var_count;
  int32_t pctcomp_var_count;
  int32_t progress_var_total;
  int32_t bstart_var_count;
  int32_t bfinish_var_count;
  ReadLayout read_layout;
  // ---- interval, kinds, formats and lag calendar ----
  int32_t interval_option_code;  // interval code of INTERVAL=
  int32_t interval_kind;         // kind of the working interval (1 date, 2 datetime, 3 time)
  int32_t date_literal_kind;     // kind of the DATE= literal (0 none)
  int32_t fbdate_literal_kind;   // kind of the FBDATE= literal
  int32_t astart_kind;           // kinds of the value columns (1 date, 2 datetime)
  int32_t afinish_kind;
  int32_t aligndate_kind;
  int32_t time_unit_kind;  // TIME_UNIT_DAYS or TIME_UNIT_SECONDS
  int32_t timenow_literal_kind;
  int32_t mindate_literal_kind;
  int32_t maxdate_literal_kind;
  int32_t stopdate_literal_kind;
  int32_t bstart_kind;
  int32_t bfinish_kind;
  int32_t period_kind;        // kind of the PERIOD values of RESOURCEIN=
  int16_t date_format_width;  // display format of output dates
  int16_t date_format_decimals;
  char interval_text[8];      // INTERVAL= as given (WEEKDAYS stored as WEEKDAY)
  char unit_label[8];         // unit word of data-set labels
  char date_format_name[32];  // name of the display format of output dates
  int32_t date_format_name_length;
  char alagcal_value[8];  // ALAGCAL=
  double nlagcal_value;   // NLAGCAL=; missing = none
  CalendarDefinition* default_lag_calendar;
  int32_t default_lag_calendar_index;
  // ---- switches (0 or 1 unless codes are given) ----
  uint8_t multiple_calendars;
  uint8_t has_backward_lags;
  int32_t anchor_state;  // -1 sought, 0 no anchor option, 1 found
  uint8_t anchor_tail_matched;
  uint8_t fractional_durations;
  uint8_t output_datetime;
  uint8_t date_names_day;  // the DATE= literal was a date: it names a whole day
  uint8_t addallact;
  uint8_t res_alternates;
  uint8_t res_auxiliaries;
  uint8_t node_form;
  uint8_t arc_form;
  uint8_t start_bound_set;
  uint8_t finish_bound_set;
  uint8_t start_from_finish_bound;  // the project start was measured back from the finish bound
  uint8_t resource_scheduling;
  uint8_t usage_output;
  uint8_t resources_present;
  uint8_t splitting;
  uint8_t lags_present;
  uint8_t baseline_active;
  uint8_t baseline_compare;
  uint8_t baseline_set;           // BASELINE_* (0 none)
  uint8_t baseline_update;        // BASELINE_*
  uint8_t baseline_compare_with;  // BASELINE_*
  uint8_t aggregateparentres;
  uint8_t esorder;
  uint8_t lsorder;
  uint8_t ssorder;
  uint8_t descending;
  uint8_t wbscode;
  // ---- project tree values ----
  OutValues2 out_values2;
  int32_t tree_root;          // root activity of the project tree
  int32_t tree_max_children;  // most children of one parent
  double out_proj_dur;        // PROJ_DUR
  char* out_wbs_code;         // WBS_CODE value (work pool)
  int32_t wbs_code_length;
  SortPair* tree_sort_pairs;   // room for the children of one activity (project-tree ordering)
  int32_t tree_sort_capacity;  // pairs that room holds
  // ---- data sets and variable lists (one 32-bit variable number per variable) ----
  QorDataSet* data_ds;     // DATA=
  QorDataSet* out_ds;      // OUT=
  QorDataSet* attr_ds;     // project-attribute data set (interactive mode)
  void* attr_ds_locator;   // host locate handle of the settings data set
  void* obs_reader;        // reader of the current DATA= observation
  void* out_var_defs;      // variable-definition table of OUT=
  int32_t var_name_limit;  // longest generated variable name
  int32_t* id_vars;
  int32_t* duration_vars;
  int32_t* tailnode_vars;
  int32_t* headnode_vars;
  int32_t* activity_vars;
  int32_t* project_vars;
  int32_t* successor_vars;
  int32_t* aligndate_vars;
  int32_t* aligntype_vars;
  int32_t* lag_vars;
  int32_t* astart_vars;
  int32_t* afinish_vars;
  int32_t* remdur_vars;
  int32_t* pctcomp_vars;
  int32_t* bstart_vars;
  int32_t* bfinish_vars;
  int32_t default_bstart_var;   // B_START in DATA= (0 when absent)
  int32_t default_bfinish_var;  // B_FINISH in DATA= (0 when absent)
  int32_t attr_key_var;         // PROJATTR
  int32_t attr_char_var;        // PRATCVAL
  int32_t attr_num_var;         // PRATNVAL
  // ---- START= and FINISH= variables ----
  void* start_var;            // START= of the DURATION statement (its count and list)
  void* finish_var;           // FINISH= of the DURATION statement
  int32_t start_finish_vars;  // 2 when both are given, else 0
  int32_t start_var_kind;
  int32_t finish_var_kind;
  double obs_start_bound;   // START= value of the current observation
  double obs_finish_bound;  // FINISH= value of the current observation
  // ---- embedded records ----
  CalendarContext calendar;
  CombinedCalendar* combined_calendars;  // by ascending signature
  int32_t combined_calendar_count;
  MemoryPool* work_pool;  // work buffers
  NetworkReader reader;
  PagedRecordStore activity_names;  // node form: name -> activity number
  PagedRecordStore node_names;      // arc form: name -> node number
  // ---- activity and link storage ----
  WindowedArray* activities;  // ActivityRecords 1..activity_record_count
  NewActivityBlocks new_activity_blocks;
  ObsResourceValues obs_resource_values;
  int32_t activity_record_size;  // 160 to 504 by features, plus the carried values in interactive mode
  ActivityLayout activity_layout;
  WindowedArray* links;           // PrecedenceLinks
  WindowedArray* link_lags;       // LagSpecs of the lagged links (input/link_lags.h)
  int32_t link_record_size;       // 24
  WindowedArray* activity_index;  // observation -> activity number (with ACTIVITY variables)
  WindowedArray* node_table;      // node table (arc form)
  // ---- current observation values and work variables ----
  double out_algndate;   // ALGNDATE slot / alignment date of the observation
  char out_algntype[8];  // ALGNTYPE slot / alignment type text
  ObsProgressValues obs_progress_values;
  double obs_actprty;
  double obs_maxnsegmt;
  double obs_minsegmtdur;
  double* obs_requirement_values;  // one per resource
  double obs_actdelay;
  double obs_work;
  int32_t work_var_count;
  int32_t rwork_var_count;
  int32_t req_block_offset;  // per-requirement block inside a requirement node
  int32_t rschedid_var_count;
  int32_t* rschedid_vars;
  int32_t* work_vars;
  int32_t* rwork_vars;
  // ---- resource schedule, resource data facts and date limits ----
  QorDataSet* rsched_ds;  // RESOURCESCHED=
  void* rsched_var_defs;  // variable-definition table of RESOURCESCHED=
  uint8_t res_calendars;
  uint8_t req_schedules;
  uint8_t independentalloc;
  RschedValues rsched_values;
  uint8_t addcal;
  CalendarTableEntry* calendar_table;  // by calendar index
  double mindate;                      // MINDATE= (default -DBL_MAX)
  double maxdate;                      // MAXDATE= (default DBL_MAX)
  double stopdate;                     // STOPDATE= (default DBL_MAX)
  double rcs_last_finish;
  double delay_limit;  // DELAY= (default DBL_MAX)
  double stepsize;     // STEPSIZE= (default 1)
  // ---- more output values and unit lengths ----
  double out_s_start;       // S_START
  double out_s_finish;      // S_FINISH
  double usage_time_value;  // _TIME_ of RESOURCEOUT=
  double* usage_values;     // RESOURCEOUT= resource variables
  double usage_unit_length;
  double interval_length;  // one working-interval unit in time-value units
  double out_segmt_no;     // SEGMT_NO
  OutMilestoneFlags out_milestone_flags;
  char usage_obs_type[8];  // OBS_TYPE of RESOURCEOUT=
  // ---- RESOURCE statement ----
  int32_t found_resource_count;
  int32_t resource_count;
  int32_t obstype_var_count;
  int32_t period_var_count;
  int32_t actprty_var_count;
  int32_t maxnsegmt_var_count;
  int32_t minsegmtdur_var_count;
  int32_t actdelay_var_count;
  int32_t resid_var_count;
  int32_t stepint_code;
  int32_t* resource_vars;
  int32_t* obstype_vars;
  int32_t* period_vars;
  int32_t* actprty_vars;
  int32_t* maxnsegmt_vars;
  int32_t* minsegmtdur_vars;
  int32_t* actdelay_vars;
  int32_t* resid_vars;
  char aroutcal[8];  // AROUTCAL=
  double nroutcal;   // NROUTCAL= (default missing)
  uint8_t routcal_given;
  uint8_t routnobreak;
  QorDataSet* resin_ds;   // RESOURCEIN=
  QorDataSet* resout_ds;  // RESOURCEOUT=
  void* resout_list;      // transfer list of RESOURCEOUT=
  uint8_t infeasdiagnostic;
  uint8_t reorder;
  uint8_t rcs_profile;
  uint8_t avl_profile;
  uint8_t e_start_out;
  uint8_t l_start_out;
  uint8_t t_float_out;
  uint8_t f_float_out;
  uint8_t altbeforesup;
  uint8_t mindate_given;
  uint8_t maxdate_given;
  uint8_t stopdate_given;
  uint8_t resvarsout;
  uint8_t timenowsplt;
  uint8_t multiplealternates;
  double out_pct_comp;     // PCT_COMP
  double rsched_pct_comp;  // PCT_COMP of the resource schedule
  int32_t rule;            // RULE= code (0 none)
  int32_t rule2;           // second rule code
  char stepint_text[8];    // STEPINT=
  // ---- resource storage ----
  WindowedArray* resources;     // resource records 1..resource_count
  int32_t* found_resources;     // resource indices found in RESOURCEIN=
  int32_t avail_free_list;      // free availability points (-1 none)
  WindowedArray* avail_points;  // availability change points
  int32_t req_free_list;        // free requirement nodes
  WindowedArray* requirements;  // requirement nodes
  // ---- interactive-mode fields (zero in the batch procedure) ----
  int32_t carried_var_count;
  int32_t* carried_var_table;      // carried variable numbers in DATA=
  CarriedVarDesc* carried_layout;  // layout of the carried values
  PredListLayout pred_list_layout;
  int32_t max_project_level;
  char out_obs_type[8];           // OBS_TYPE
  WindowedArray* avail_snapshot;  // availability points before resource scheduling
  IdValue out_actid;              // ACTID
  IdValue out_succid;             // SUCCID
  IdValue out_pntid;              // PNTID
  CarriedCounts carried_counts;
  char* out_lag;           // LAG (non-standard precedence), out_lag_length bytes
  int32_t out_lag_length;  // set before OUT= is defined: the longest lag text to save
  double out_rem_dur;      // REM_DUR
  // The whole name the interactive procedure gave the project summary where its record holds the
  // name cut to the key (null otherwise), and the length of the key names OUT= then saves: the
  // longer of the key and that name (0: the key's own length).
  const char* summary_name;
  int32_t summary_name_length;
  int32_t out_key_length;
  OutValues3 out_values3;
  uint8_t progress_mode;  // progress (actual) data present
  // ---- working fields of the passes, the resource input and the interactive procedure ----
  int32_t ready_head;      // first activity of the ready list, 0 = empty
  int32_t ready_prev;      // ready-list element before the sweep cursor
  int32_t ready_next;      // sweep cursor of the ready list
  int32_t ready_changed;   // released or inserted since the sweep began
  int32_t pass_remaining;  // activities not yet released in the pass
  int32_t processed_top;   // top of the processed stack, 0 = empty
  // The backward sweep of the batch run's last time-constrained pass found the early and late
  // dates of every activity writable (base/date_range.h) as it finished them, and nothing has
  // changed them since: the range check (output/schedule_date_range.h) then skips its pass over
  // the records, and clears this.
  uint8_t pass_dates_writable;
  uint8_t requirement_cut_noted;
  uint8_t summary_holdings;
  uint8_t work_driven;
  uint8_t consumable_usage;
  uint8_t res_driven_given;
  uint8_t res_spanning_given;
  int32_t constrained_resource_count;
  uint8_t fractional_allocation;
  int32_t req_node_size;             // requirement node with or without its schedule
  BaselineBlock new_baseline_block;  // both dates missing
  int32_t obs_align_code;            // -1 none, ALIGN_* or 512 for removal
  // ---- progress update and alignment ----
  double today;                // default for TIMENOW
  uint8_t fixed_summary_seen;  // a summary has a fixed (MS/MF) alignment
  // ---- schedule rows ----
  double* early_start_table;       // early start by activity while OUT= rows are written
  double* free_float_bound_table;  // free-float bound by activity while OUT= rows are
                                   // written, kFreeFloatBoundUnknown until worked out
  // ---- critical-path passes ----
  void* kept_pass_nodes;         // the structural pass's compact nodes (main pool), held
                                 // for the time-constrained pass of a batch run, else null
  int32_t kept_pass_node_count;  // the activity count they were gathered for
  int32_t kept_pass_link_count;  // the link count (index of the last link) then
  // ---- time units ----
  int32_t duration_interval_code;  // INTERVAL= when fractional durations moved the run to a
                                   // finer interval (durations still count it), else 0
  // ---- schedule rows ----
  ObservationCopies* observation_copies;  // the observations the input read, for the rows
                                          // (input/observation_copies.h), or null
};

// Sets the fields of a zero-filled context whose start value is not zero (and restates the
// zeros that a reused context must start with); touches nothing else.
// REQUIRES: context is not null.
void project_context_set_defaults(ProjectContext* context);

}  // namespace zep
