// Tests of the project context defaults, of its read-only view of the run's options and of the
// missing-value test.
#include "input/project_context.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "base/missing_value.h"
#include "input/run_options_edit.h"

namespace zep {
namespace {

std::unique_ptr<ProjectContext> fresh_context() {
  auto context = std::make_unique<ProjectContext>();  // zero-filled, as the pool gives it
  project_context_set_defaults(context.get());
  return context;
}

TEST(MissingValue, BitPatternAndTest) {
  EXPECT_EQ(std::bit_cast<uint64_t>(MISSING_VALUE), 0xFFFFD10000000000ull);
  EXPECT_TRUE(is_missing(MISSING_VALUE));
  EXPECT_TRUE(is_missing(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_TRUE(is_missing(std::numeric_limits<double>::infinity()));
  EXPECT_TRUE(is_missing(-std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(is_missing(0.0));
  EXPECT_FALSE(is_missing(DBL_MAX));
  EXPECT_FALSE(is_missing(-DBL_MAX));
  EXPECT_FALSE(is_missing(std::numeric_limits<double>::denorm_min()));
}

TEST(ProjectContextDefaults, FreshContext) {
  auto context = fresh_context();
  EXPECT_EQ(context->run_state, 99);
  EXPECT_EQ(context->tolerance, 1.053671212772351e-05);
  EXPECT_EQ(context->unit_length, 1.0);
  EXPECT_EQ(context->start_bound, DBL_MAX);
  EXPECT_EQ(context->finish_bound, DBL_MAX);
  EXPECT_EQ(context->start_bound_set, 0);
  EXPECT_EQ(context->finish_bound_set, 0);
  EXPECT_TRUE(is_missing(context->timenow));
  EXPECT_TRUE(is_missing(context->nlagcal_value));
  EXPECT_EQ(context->var_name_limit, 8);
  EXPECT_EQ(std::string(context->alagcal_value, 8), "        ");
}

TEST(ProjectContextDefaults, CalendarStartsEmptyWithABlankIdName) {
  auto context = fresh_context();
  const CalendarContext& calendar = context->calendar;
  EXPECT_EQ(calendar.calid_name_length, 0);
  EXPECT_EQ(std::string(calendar.calid_name, 32), std::string(32, ' '));
  EXPECT_EQ(calendar.mode, 0);
  EXPECT_EQ(calendar.calendar_list, nullptr);
  EXPECT_EQ(calendar.day_length, 0.0);
}

TEST(ProjectContextDefaults, FieldsNotNamedStayZero) {
  auto context = fresh_context();
  EXPECT_EQ(context->activity_count, 0);  // -1 comes later, from the work-storage set-up
  EXPECT_EQ(context->project_start, 0.0);
  EXPECT_EQ(context->options->intper, 0.0);
  EXPECT_EQ(context->activities, nullptr);
  EXPECT_EQ(context->mindate, 0.0);
  EXPECT_EQ(context->options->embedded_mode, 0);
}

// A context that was not zero-filled is outside the contract: the defaults set the listed
// fields (the restated zeros among them) and leave every other byte as it was.
TEST(ProjectContextDefaults, SetOnlyTheListedFields) {
  auto context = std::make_unique<ProjectContext>();
  std::memset(static_cast<void*>(context.get()), 0x5A, sizeof(ProjectContext));
  project_context_set_defaults(context.get());
  EXPECT_EQ(context->run_state, 99);
  EXPECT_EQ(context->duration_var_count, 0);
  EXPECT_EQ(context->successor_vars, nullptr);
  EXPECT_EQ(context->node_form, 0);
  EXPECT_EQ(context->has_backward_lags, 0);
  EXPECT_EQ(context->options->date_given, 0);
  EXPECT_EQ(context->options->fbdate_given, 0);
  EXPECT_EQ(context->calendar.calendar_count, 0);
  EXPECT_EQ(context->activity_count, 0x5A5A5A5A);
  EXPECT_EQ(context->nacts_limit, 0x5A5A5A5A);
  EXPECT_EQ(context->project_var_count, 0x5A5A5A5A);  // not among the restated zeros
  EXPECT_EQ(context->options->autoupdt, 0x5A);
}

// Through the context a setting can only be read; the owner's handle is the one way to write it.
static_assert(std::is_same_v<decltype(std::declval<ProjectContext&>().options.operator->()), const RunOptions*>);
static_assert(!std::is_assignable_v<decltype((std::declval<ProjectContext&>().options->updtsched)), uint8_t>);
static_assert(std::is_same_v<decltype(run_options_edit(std::declval<ProjectContext&>())), RunOptions&>);
// The pool zero-fills the context and tests copy it whole: the options must stay plain data.
static_assert(std::is_trivially_copyable_v<ProjectContext>);
static_assert(std::is_trivially_default_constructible_v<ProjectContext>);

// What the owner writes is what every holder of the context reads, and a copy of the context
// carries the options with it (a bound context is copied before the step's memory goes).
TEST(ProjectContextOptions, OwnerWritesAreReadThroughTheContextAndItsCopies) {
  struct Case {
    const char* what;
    void (*write)(RunOptions&);
    bool (*seen)(const RunOptions&);
  };
  const Case cases[] = {
      {"a switch", [](RunOptions& o) { o.updtsched = 1; }, [](const RunOptions& o) { return o.updtsched == 1; }},
      {"a number", [](RunOptions& o) { o.intper = 2.5; }, [](const RunOptions& o) { return o.intper == 2.5; }},
      {"a text", [](RunOptions& o) { std::memcpy(o.align_option, "LF      ", 8); },
       [](const RunOptions& o) { return std::memcmp(o.align_option, "LF      ", 8) == 0; }},
      {"a count", [](RunOptions& o) { o.maxobs = 7; }, [](const RunOptions& o) { return o.maxobs == 7; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto context = fresh_context();
    c.write(run_options_edit(*context));
    EXPECT_TRUE(c.seen(*context->options));
    ProjectContext copy = *context;
    context.reset();
    EXPECT_TRUE(c.seen(*copy.options));
  }
}

}  // namespace
}  // namespace zep
