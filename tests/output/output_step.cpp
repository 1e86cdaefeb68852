// The schedule-output fixture (see output_step.h).
#include "tests/output/output_step.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "base/windowed_array.h"
#include "base/zep_exit.h"
#include "host/data/data_set_handle.h"
#include "host/runtime/session.h"
#include "input/link_lags.h"
#include "input/record_access.h"
#include "input/run_options_edit.h"
#include "qor/host_calls.h"

namespace zep::test {
namespace {

// Byte budget given to windowed_array_create for each array the fixture builds; the link lag store
// gets 65536 / LINK_LAG_SIZE entries from it.
constexpr int64_t kArrayBudget = 64 * 1024;

// Host text fields are blank-padded to a fixed width, so exactly `length` bytes are copied and
// only trailing blanks are dropped; leading blanks stay. For example, "DAY" padded to 8 gives
// "DAY".
std::string trimmed(const char* text, int32_t length) {
  std::string s(text, static_cast<size_t>(length));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Rebuilds a format as its name, then the width if positive, then a period, then decimals if
// positive. DATE with width 7 and no decimals gives "DATE7.", and YYMMDD with width 10 gives
// "YYMMDD10.". An empty name with zero width gives "", which the tests read as no format.
std::string format_text(const QorFormatRef& f) {
  std::string name = trimmed(f.name, f.name_length);
  if (name.empty() && f.width == 0) return "";
  std::string text = name + (f.width > 0 ? std::to_string(f.width) : "") + ".";
  if (f.decimals > 0) text += std::to_string(f.decimals);
  return text;
}

// Resolves a one-level member name through the data library for the given role. On failure it
// records a nonfatal expectation naming the spec and returns null, and the error detail is
// discarded.
QorDataSet* named(const std::string& spec, qor::data::DataSetRole role) {
  qor::data::DataError error;
  QorDataSet* ds = qor::data::data_set_for_statement(spec, role, error);
  EXPECT_NE(ds, nullptr) << spec;
  return ds;
}

// Appending one element right after creation takes element 0, so real records start at 1, as
// 1-based activity numbers need. An ASSERT failure returns only from this helper, not from the
// caller.
void append_reserved(WindowedArray** array, int32_t element_size) {
  int64_t budget = kArrayBudget;
  ASSERT_EQ(windowed_array_create(array, &budget, element_size), 0);
  ASSERT_NE(windowed_array_append(*array, WA_READ | WA_MODIFY), nullptr);
}

// The context as the driver leaves it before the output phases, for a run in days.
void prepare_context(ProjectContext* c) {
  // Defaults come first so that every assignment below overrides them.
  project_context_set_defaults(c);
  // The work pool is where variables() later allocates its variable lists.
  c->work_pool = host_pool_create(5120, 1024, 2);
  c->data_ds = named("acts", qor::data::DataSetRole::input);
  c->out_ds = named("sched", qor::data::DataSetRole::output);
  // DATA= is opened so that variable_number can look names up. OUT= is only resolved here and left
  // to the code under test.
  ASSERT_EQ(host_ds_open(c->data_ds), 0);
  append_reserved(&c->activities, sizeof(ActivityRecord));
  append_reserved(&c->links, sizeof(PrecedenceLink));
  ASSERT_EQ(link_lags_create(c, kArrayBudget / LINK_LAG_SIZE, 1), 0);
  // The reserved element 0 is not an activity, so counting restarts at 0 and add_activities
  // numbers from 1.
  c->activity_count = 0;
  c->node_form = 1;
  zep::run_options_edit(*c).intper = 1.0;  // as the PROC options leave it without INTPER=
  c->time_unit_kind = TIME_UNIT_DAYS;
  c->calendar.interval_code = 4;  // DAY
  c->finish_offset = 1.0;
  // Name "DATE" with width 7 reads back as "DATE7.", the date format the definition tests expect
  // for computed dates.
  text_copy_padded("DATE", 4, c->date_format_name, sizeof c->date_format_name);
  c->date_format_name_length = 4;
  c->date_format_width = 7;
  text_copy_padded("DAY", 3, c->unit_label, sizeof c->unit_label);
}

}  // namespace

// entry is a plain function with no argument, so the running fixture is reached through this
// static. Only one OutputStep can run at a time.
OutputStep* OutputStep::current_ = nullptr;

std::vector<std::string> ReadDataSet::names() const {
  std::vector<std::string> list;
  for (const ReadVariable& v : variables) list.push_back(v.name);
  return list;
}

// Linear search that returns the first variable of that name, or null when there is none.
const ReadVariable* ReadDataSet::variable(const std::string& name) const {
  for (const ReadVariable& v : variables)
    if (v.name == name) return &v;
  return nullptr;
}

// Pointing WORK at the fresh temporary directory lets "acts" and "sched" resolve to files there.
// Clearing libnames stops librefs from an earlier test lingering.
OutputStep::OutputStep() {
  qor::runtime::session().work_directory = work.path().string();
  qor::runtime::session().libnames.clear();
  current_ = this;
}

OutputStep::~OutputStep() { current_ = nullptr; }

// A column spec "NAME:kind" with kind "$n" becomes a string of length n. Any other kind is split
// at its first digit into a format name and a width, with decimals 0: "START:DATE9." gives DATE,
// width 9. A spec with no kind is a plain number. Rows are written verbatim, in binary mode so no
// newline translation happens.
void OutputStep::put_data(const std::vector<std::string>& columns, const std::vector<std::string>& rows) {
  std::ostringstream csv;
  std::ostringstream json;
  json << R"({"tableSchema": {"columns": [)";
  for (size_t i = 0; i < columns.size(); ++i) {
    std::string name = columns[i];
    std::string kind;
    if (size_t colon = name.find(':'); colon != std::string::npos) {
      kind = name.substr(colon + 1);
      name = name.substr(0, colon);
    }
    csv << (i > 0 ? "," : "") << name;
    json << (i > 0 ? "," : "") << R"({"name": ")" << name << '"';
    if (!kind.empty() && kind[0] == '$') {
      json << R"(, "datatype": "string", "qor:length": )" << kind.substr(1);
    } else {
      json << R"(, "datatype": "number")";
      if (!kind.empty()) {
        size_t digits = kind.find_first_of("0123456789");
        json << R"(, "qor:format": {"name": ")" << kind.substr(0, digits) << R"(", "width": )"
             << std::stoi(kind.substr(digits)) << R"(, "decimals": 0})";
      }
    }
    json << "}";
  }
  json << "]}}";
  csv << "\n";
  for (const std::string& row : rows) csv << row << "\n";
  // entry later copies this row count into reader.observation_number.
  observations = static_cast<int32_t>(rows.size());
  std::ofstream(work.path() / "acts.csv", std::ios::binary) << csv.str();
  std::ofstream(work.path() / "acts.csv-metadata.json", std::ios::binary) << json.str();
}

// Runs inside the host step. It allocates the context from the module's main pool, prepares it,
// runs the stored body, then ends the step through zep_exit with EXIT_OK.
void OutputStep::entry() {
  OutputStep& s = *current_;
  auto* context = static_cast<ProjectContext*>(
      host_pool_allocate(qor_module_root->main_pool, sizeof(ProjectContext), QOR_ALLOC_CONTEXT));
  prepare_context(context);
  context->reader.observation_number = s.observations;
  s.body_(context);
  zep_exit(context, EXIT_OK);
}

// The body is kept in a member because entry reaches it only through current_. The result is
// host.run's completion code.
int32_t OutputStep::run(const std::function<void(ProjectContext*)>& body) {
  body_ = body;
  return host.run(&entry);
}

// Without sched.csv it returns an empty set with exists false and runs no step. Otherwise a second
// step reads OUT= back, and the lambda captures nothing so that it can serve as a plain entry. If
// the open fails, the step ends with EXIT_IO and exists stays false.
ReadDataSet OutputStep::read_out() {
  read_ = ReadDataSet{};
  if (!std::filesystem::exists(work.path() / "sched.csv")) return read_;
  body_ = nullptr;
  host.run([] {
    ReadDataSet& r = current_->read_;
    QorDataSet* ds = named("sched", qor::data::DataSetRole::input);
    if (ds == nullptr || host_ds_open(ds) != 0) host_procedure_end(EXIT_IO, 0);
    r.exists = true;
    char text[256];
    host_ds_attribute(ds, QOR_DS_ATTR_TYPE, text);
    // Fields are read through one 256-byte buffer: the type as 8 characters, the label as 256.
    r.type = trimmed(text, 8);
    host_ds_attribute(ds, QOR_DS_ATTR_LABEL, text);
    r.label = trimmed(text, 256);
    int32_t count = 0;
    host_ds_variable_count(ds, &count);
    // Host variable numbers are 1-based, so variables[i - 1] matches number i in the row loop
    // below.
    for (int32_t i = 1; i <= count; ++i) {
      QorVariableAttributes a;
      host_var_attributes(ds, i, &a);
      r.variables.push_back(
          {trimmed(a.name, a.name_length), trimmed(a.label, a.label_length), format_text(a.format), a.type, a.length});
    }
    // Every row map gets every variable of its kind, so number() and text() find any name with
    // at(). Character values use a buffer of the variable's length and are trimmed.
    while (host_ds_read(ds) == QOR_DS_READ_OK) {
      std::map<std::string, double> numbers;
      std::map<std::string, std::string> texts;
      for (int32_t i = 1; i <= count; ++i) {
        const ReadVariable& v = r.variables[static_cast<size_t>(i - 1)];
        if (v.type == QOR_VAR_NUMERIC) {
          double value = 0;
          host_ds_get_num(ds, i, &value);
          numbers[v.name] = value;
        } else {
          std::vector<char> buffer(static_cast<size_t>(v.length));
          host_ds_get_char(ds, i, v.length, buffer.data());
          texts[v.name] = trimmed(buffer.data(), v.length);
        }
      }
      r.numbers.push_back(numbers);
      r.texts.push_back(texts);
    }
    host_procedure_end(EXIT_OK, 0);
  });
  return read_;
}

// The index comes from ++activity_count, so the first record after prepare_context is 1. Durations
// and the progress and baseline fields start missing, late finishes start at 1e300 as an open
// bound, and the calendar starts at -1, all before `fill` may override them. activity_record_count
// is synced once the loop ends.
void OutputStep::add_activities(ProjectContext* context, int32_t n,
                                const std::function<void(int32_t, ActivityRecord&)>& fill) {
  for (int32_t i = 0; i < n; ++i) {
    auto* record = static_cast<ActivityRecord*>(windowed_array_append(context->activities, RECORD_MODIFY));
    ASSERT_NE(record, nullptr);
    int32_t index = ++context->activity_count;
    record->duration_given = record->duration = record->effective_duration = MISSING_VALUE;
    record->late_finish = record->ind_late_finish = 1e300;
    record->progress_block = {MISSING_VALUE, MISSING_VALUE, MISSING_VALUE, MISSING_VALUE, MISSING_VALUE};
    record->baseline_block = {MISSING_VALUE, MISSING_VALUE};
    record->calendar_index = -1;
    fill(index, *record);
  }
  context->activity_record_count = context->activity_count;
}

// The link's index is the array count right after the append. A lag is stored only when it is
// nonzero. The link is pushed onto the front of the predecessor's successor chain, so the chain
// lists links in reverse order of addition.
void OutputStep::add_link(ProjectContext* context, int32_t from, int32_t to, int32_t lag_flags, double lag) {
  auto* link = static_cast<PrecedenceLink*>(windowed_array_append(context->links, RECORD_MODIFY));
  ASSERT_NE(link, nullptr);
  int32_t index = windowed_array_count(context->links);
  link->successor = to;
  link->predecessor = from;
  link->lag_flags = lag_flags;
  if (lag != 0.0) {
    ASSERT_EQ(link_set_lag(context, link, LagSpec{lag, nullptr, 0}), 0);
  }
  ActivityRecord* predecessor = activity_at(context->activities, from, RECORD_MODIFY);
  ASSERT_NE(predecessor, nullptr);
  link->next_successor_link = predecessor->first_successor_link;
  predecessor->first_successor_link = index;
}

int32_t OutputStep::variable_number(ProjectContext* context, const char* name) {
  return host_ds_find_variable(context->data_ds, name, static_cast<int32_t>(std::strlen(name)));
}

// Allocates one 4-byte slot more than there are names, from the work pool, and fills the first
// names.size() slots in order.
int32_t* OutputStep::variables(ProjectContext* context, const std::vector<const char*>& names) {
  auto* list = static_cast<int32_t*>(host_pool_allocate(context->work_pool, 4 * (names.size() + 1), 0));
  for (size_t i = 0; i < names.size(); ++i) list[i] = variable_number(context, names[i]);
  return list;
}

// This array gets no reserved element, unlike the activity and link arrays, so element k - 1
// serves observation k.
void OutputStep::set_activity_index(ProjectContext* context, const std::vector<int32_t>& activities) {
  int64_t budget = kArrayBudget;
  ASSERT_EQ(windowed_array_create(&context->activity_index, &budget, sizeof(int32_t)), 0);
  for (int32_t a : activities) {
    auto* slot = static_cast<int32_t*>(windowed_array_append(context->activity_index, RECORD_MODIFY));
    ASSERT_NE(slot, nullptr);
    *slot = a;
  }
}

}  // namespace zep::test
