// Implements the time units of a run (see time_units.h).
//
// The kind of a value comes from the literal kind of its option or from the display format of
// its variable. An interval that is still blank is settled by the first kind that becomes
// known; the day block (work-day length and start, and the log notes) runs when the interval
// is settled, or once at the end of the set-up when nothing settled it.
//
// Uses only services reached through the service root.
#include "zep/time_units.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "base/exit_codes.h"
#include "base/format_value_kind.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "base/value_kind.h"
#include "base/zep_exit.h"
#include "calendar/interval_code.h"
#include "input/fractional_duration.h"
#include "input/link_lags.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/requirements.h"
#include "input/resource_data.h"
#include "qor/host_calls.h"
#include "qor/time_values.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;
constexpr double kMonthDays = 365.0 / 12;
constexpr double kQuarterDays = 91.25;
constexpr double kYearDays = 365.0;
constexpr double kWorkdayLength = 28800.0;  // 8 hours
constexpr double kWorkdayStart = 32400.0;   // 09:00

enum Message : int32_t {
  MSG_DAY_LENGTH_NOT_POSITIVE = 13,
  MSG_DAY_LENGTH_TOO_LONG = 14,
  MSG_INTERVAL = 21,
  MSG_DURATION_UNIT = 22,
  MSG_INTPER_UNIT = 23,
  MSG_INTPER_VARIABLE = 24,
  MSG_WORKDAY_LENGTH = 25,
  MSG_WORKDAY_START = 27,
  MSG_DAY_LENGTH = 28,
  MSG_DAY_START = 29,
  MSG_ACTUAL_KIND_CLASH = 84,
  MSG_ALIGN_KIND_CLASH = 88,
  MSG_PERIOD_KIND_ASSUMED = 94,
  MSG_DAY_OPTION_IGNORED = 100,
  MSG_TIME_INTERVAL_WITH_DATE = 101,
  MSG_DATE_INTERVAL_WITH_TIME = 102,
  MSG_DAY_START_RANGE = 103,
  MSG_STOPDATE_KIND = 104,
  MSG_STEP_DEFAULTED = 142,
  MSG_STEP_NOT_FOR_SECONDS = 143,
  MSG_STEP_NOT_FOR_TIMES = 144,
  MSG_STEP_NOT_FOR_DAYS = 145,
  MSG_USAGE_PER_PERIOD = 146,
  MSG_USAGE_PER_STEP = 147,
  MSG_STEPSIZE_NOT_WHOLE = 148,
  MSG_PERIOD_KIND_CLASH = 150,
  MSG_PERIODS_CONVERTED = 151,
  MSG_NO_INTERVAL = 165,
  MSG_SWITCH_TO_SECONDS = 172,
  MSG_SWITCHED_INTERVAL = 173,
  MSG_LITERAL_KINDS_CLASH = 178,
  MSG_COMPARE_VARIABLE_EXISTS = 189,
  MSG_BASELINE_KIND_NO_COMPARE = 190,
  MSG_BASELINE_OTHER_DATE_KIND = 191,
  MSG_BASELINE_DROPPED = 194,
  MSG_BASELINE_UPDATE_TO_SET = 195,
  MSG_CUMULATIVE_USAGE = 203,
  MSG_WORK_UNIT = 214,
  MSG_START_FINISH_KIND_CLASH = 245,
  MSG_USAGE_RATE = 248,
  MSG_USAGE_RATE_APPENDED = 249,
};

// ---- kinds ----

bool is_time(int32_t kind) { return kind == VALUE_KIND_TIME; }
bool is_date_or_datetime(int32_t kind) { return kind == VALUE_KIND_DATE || kind == VALUE_KIND_DATETIME; }

// A time kind against a date or datetime kind (both known).
bool kinds_clash(int32_t a, int32_t b) {
  return a != VALUE_KIND_NONE && b != VALUE_KIND_NONE && is_time(a) != is_time(b);
}

// The first variable of a list, read for its kind.
struct FirstVariable {
  int32_t kind;                      // VALUE_KIND_*, NONE without a variable
  QorVariableAttributes attributes;  // its attributes (name for the messages)
};

FirstVariable first_variable(ProjectContext* c, QorDataSet* data_set, const int32_t* numbers, int32_t count) {
  FirstVariable v{};
  if (data_set == nullptr || numbers == nullptr || count <= 0) return v;
  if (host_var_attributes(data_set, numbers[0], &v.attributes) < 0) zep_exit(c, EXIT_IO);
  v.kind = date_kind_of_format(&v.attributes);
  return v;
}

QorMessageArg name_of(const FirstVariable& v) { return msg_text_n(v.attributes.name, v.attributes.name_length); }

// START= and FINISH= keep their option slot; its list holds the variable numbers.
FirstVariable first_slot_variable(ProjectContext* c, const void* slot_pointer) {
  const auto* slot = static_cast<const OptionSlot*>(slot_pointer);
  if (slot == nullptr || slot->list == nullptr) return FirstVariable{};
  return first_variable(c, c->data_ds, static_cast<const int32_t*>(slot->list), slot->value.n.count);
}

// ---- the interval ----

void interval_set(ProjectContext* c, int32_t code) {
  c->interval_option_code = code;
  std::memcpy(c->interval_text, interval_name(code), INTERVAL_NAME_LENGTH);
}

int32_t interval_of_kind(int32_t kind) {
  switch (kind) {
    case VALUE_KIND_DATE: return INTERVAL_DAY;
    case VALUE_KIND_TIME: return INTERVAL_HOUR;
    case VALUE_KIND_DATETIME: return INTERVAL_DTDAY;
    default: return INTERVAL_BLANK;
  }
}

bool is_blank_interval(const ProjectContext* c) { return c->interval_option_code == INTERVAL_BLANK; }

// ---- the day block ----

void day_length_settle(ProjectContext* c) {
  CalendarContext& cal = c->calendar;
  int32_t code = cal.interval_code;
  if (is_missing(cal.day_length)) {
    cal.day_length = (code == INTERVAL_WORKDAY || code == INTERVAL_DTWRKDAY) ? kWorkdayLength : QOR_SECONDS_PER_DAY;
  } else if (!interval_counts_days(code)) {
    message_issue(kCatalogue, MSG_DAY_OPTION_IGNORED, {msg_text("DAYLENGTH="), msg_double(QOR_SECONDS_PER_DAY)});
    cal.day_length = QOR_SECONDS_PER_DAY;
  } else if (cal.day_length <= 0) {
    fatal(c, kCatalogue, MSG_DAY_LENGTH_NOT_POSITIVE, {msg_double(cal.day_length)});
  } else if (cal.day_length > QOR_SECONDS_PER_DAY) {
    fatal(c, kCatalogue, MSG_DAY_LENGTH_TOO_LONG, {msg_double(cal.day_length)});
  }
}

// Without DAYSTART=: 09:00 for WORKDAY; the time of day of a datetime DATE= for a datetime
// interval; else midnight.
double default_day_start(const ProjectContext* c) {
  if (c->calendar.interval_code == INTERVAL_WORKDAY) return kWorkdayStart;
  if (c->interval_kind == VALUE_KIND_DATETIME && c->options->date_given && c->date_literal_kind == VALUE_KIND_DATETIME)
    return c->project_start - std::floor(c->project_start / QOR_SECONDS_PER_DAY) * QOR_SECONDS_PER_DAY;
  return 0.0;
}

void day_start_settle(ProjectContext* c) {
  CalendarContext& cal = c->calendar;
  if (is_missing(cal.day_start)) {
    cal.day_start = default_day_start(c);
  } else if (!interval_counts_days(cal.interval_code)) {
    message_issue(kCatalogue, MSG_DAY_OPTION_IGNORED, {msg_text("DAYSTART="), msg_double(0.0)});
    cal.day_start = 0.0;
  } else if (cal.day_start < 0 || cal.day_start > QOR_SECONDS_PER_DAY) {
    fatal(c, kCatalogue, MSG_DAY_START_RANGE, {msg_double(cal.day_start)});
  }
  cal.day_end = cal.day_start + cal.day_length;
  if (cal.day_end > QOR_SECONDS_PER_DAY) cal.day_end -= QOR_SECONDS_PER_DAY;
}

QorMessageArg unit_word(const ProjectContext* c) {
  if (is_blank_interval(c)) return msg_text("period");
  return msg_text_n(c->interval_text, INTERVAL_NAME_LENGTH);
}

void log_duration_unit(ProjectContext* c) {
  if (c->options->intper == 1.0) {
    message_issue(kCatalogue, MSG_DURATION_UNIT, {unit_word(c)});
    return;
  }
  message_issue(kCatalogue, MSG_INTPER_UNIT, {msg_double(c->options->intper), unit_word(c)});
  if (c->duration_var_count <= 0) return;  // a run may have WORK variables only
  FirstVariable duration = first_variable(c, c->data_ds, c->duration_vars, c->duration_var_count);
  message_issue(kCatalogue, MSG_INTPER_VARIABLE, {name_of(duration), msg_double(c->options->intper)});
}

void log_settings(ProjectContext* c) {
  const CalendarContext& cal = c->calendar;
  if (!is_blank_interval(c))
    message_issue(kCatalogue, MSG_INTERVAL, {msg_text_n(c->interval_text, INTERVAL_NAME_LENGTH)});
  log_duration_unit(c);
  if (cal.interval_code == INTERVAL_WORKDAY || cal.interval_code == INTERVAL_DTWRKDAY) {
    message_issue(kCatalogue, MSG_WORKDAY_LENGTH, {msg_double(cal.day_length / 3600.0)});
    message_issue(kCatalogue, MSG_WORKDAY_START, {msg_double(cal.day_start / 3600.0)});
  } else if (cal.day_length != QOR_SECONDS_PER_DAY) {
    message_issue(kCatalogue, MSG_DAY_LENGTH, {msg_double(cal.day_length / 3600.0)});
    message_issue(kCatalogue, MSG_DAY_START, {msg_double(cal.day_start / 3600.0)});
  }
  if (c->work_var_count > 0) message_issue(kCatalogue, MSG_WORK_UNIT, {unit_word(c)});
}

void day_block(ProjectContext* c) {
  c->calendar.interval_code = c->interval_option_code;
  std::memcpy(c->calendar.interval_name, c->interval_text, INTERVAL_NAME_LENGTH);
  day_length_settle(c);
  day_start_settle(c);
  log_settings(c);
}

// A blank interval takes the one that `kind` implies, and the day block runs.
void settle_from_kind(ProjectContext* c, int32_t kind) {
  if (!is_blank_interval(c) || kind == VALUE_KIND_NONE) return;
  interval_set(c, interval_of_kind(kind));
  c->interval_kind = kind;
  day_block(c);
}

// ---- time_unit_setup steps ----

// The kind of the DATE= and FBDATE= literals together.
int32_t literal_kind(ProjectContext* c) {
  int32_t date = c->options->date_given ? c->date_literal_kind : VALUE_KIND_NONE;
  int32_t fbdate = c->options->fbdate_given ? c->fbdate_literal_kind : VALUE_KIND_NONE;
  if (!c->options->date_given) return fbdate;
  if (!c->options->fbdate_given || date == fbdate) return date;
  if (!is_date_or_datetime(date) || !is_date_or_datetime(fbdate)) fatal(c, kCatalogue, MSG_LITERAL_KINDS_CLASH);
  return VALUE_KIND_DATETIME;
}

// A date-based interval meeting time literals becomes HOUR.
void date_interval_against(ProjectContext* c, int32_t literal, int32_t kind) {
  if (!is_time(literal)) {
    c->interval_kind = kind;
    return;
  }
  message_issue(
      kCatalogue, MSG_DATE_INTERVAL_WITH_TIME,
      {msg_text(c->options->date_given ? "DATE=" : "FBDATE="), msg_text_n(c->interval_text, INTERVAL_NAME_LENGTH)});
  interval_set(c, INTERVAL_HOUR);
  c->interval_kind = VALUE_KIND_TIME;
}

void interval_against_literals(ProjectContext* c, int32_t literal) {
  int32_t code = c->interval_option_code;
  if (code == INTERVAL_BLANK) {
    settle_from_kind(c, literal);
    return;
  }
  if (code >= INTERVAL_SECOND && code <= INTERVAL_HOUR) {
    c->interval_kind = VALUE_KIND_TIME;
    if (is_date_or_datetime(literal)) {
      int32_t datetime_code = code + (INTERVAL_DTSECOND - INTERVAL_SECOND);
      message_issue(
          kCatalogue, MSG_TIME_INTERVAL_WITH_DATE,
          {msg_text(c->options->date_given ? "DATE=" : "FBDATE="), msg_text_n(c->interval_text, INTERVAL_NAME_LENGTH),
           msg_text_n(interval_name(datetime_code), INTERVAL_NAME_LENGTH),
           msg_text(literal == VALUE_KIND_DATETIME ? "a datetime" : "a date")});
      interval_set(c, datetime_code);
      c->interval_kind = VALUE_KIND_DATETIME;
    }
  } else if (code >= INTERVAL_DAY && code <= INTERVAL_WEEKDAY) {
    date_interval_against(c, literal, VALUE_KIND_DATE);
  } else if (code == INTERVAL_WORKDAY || code >= INTERVAL_DTDAY) {
    date_interval_against(c, literal, VALUE_KIND_DATETIME);
  } else {
    c->interval_kind = VALUE_KIND_DATETIME;
  }
  day_block(c);
}

// The kind of a variable may settle the interval; against a settled one it must fit.
void variable_kind_check(ProjectContext* c, const FirstVariable& v, int32_t clash_message) {
  settle_from_kind(c, v.kind);
  if (kinds_clash(v.kind, c->interval_kind)) fatal(c, kCatalogue, clash_message, {name_of(v)});
}

void actual_and_align_kinds(ProjectContext* c) {
  FirstVariable start = first_variable(c, c->data_ds, c->astart_vars, c->astart_var_count);
  c->astart_kind = start.kind;
  variable_kind_check(c, start, MSG_ACTUAL_KIND_CLASH);
  FirstVariable finish = first_variable(c, c->data_ds, c->afinish_vars, c->afinish_var_count);
  c->afinish_kind = finish.kind;
  variable_kind_check(c, finish, MSG_ACTUAL_KIND_CLASH);
  FirstVariable align = first_variable(c, c->data_ds, c->aligndate_vars, c->aligndate_var_count);
  c->aligndate_kind = align.kind;
  variable_kind_check(c, align, MSG_ALIGN_KIND_CLASH);
}

void period_kind(ProjectContext* c) {
  FirstVariable period = first_variable(c, c->resin_ds, c->period_vars, c->period_var_count);
  c->period_kind = period.kind;
  settle_from_kind(c, period.kind);
  if (!kinds_clash(period.kind, c->interval_kind)) return;
  fatal(c, kCatalogue, MSG_PERIOD_KIND_CLASH, {msg_text(is_time(period.kind) ? "time" : "date/datetime")});
}

void baseline_drop(ProjectContext* c) {
  c->bstart_vars = c->bfinish_vars = nullptr;
  c->bstart_var_count = c->bfinish_var_count = 0;
  c->bstart_kind = c->bfinish_kind = VALUE_KIND_NONE;
}

void baseline_kinds(ProjectContext* c) {
  c->bstart_kind = first_variable(c, c->data_ds, c->bstart_vars, c->bstart_var_count).kind;
  c->bfinish_kind = first_variable(c, c->data_ds, c->bfinish_vars, c->bfinish_var_count).kind;
  if (kinds_clash(c->bstart_kind, c->interval_kind) || kinds_clash(c->bfinish_kind, c->interval_kind)) {
    if (c->baseline_update != 0) {
      c->baseline_set = c->baseline_update;
      c->baseline_update = 0;
      message_issue(kCatalogue, MSG_BASELINE_UPDATE_TO_SET);
    } else if (c->baseline_set == 0) {
      message_issue(kCatalogue, MSG_BASELINE_KIND_NO_COMPARE);
      c->baseline_compare = 0;
      c->baseline_compare_with = 0;
    }
  }
  if (c->baseline_set != 0 && !c->options->embedded_mode && (c->bstart_var_count != 0 || c->bfinish_var_count != 0)) {
    message_issue(kCatalogue, MSG_BASELINE_DROPPED);
    baseline_drop(c);
  }
}

bool other_date_kind(int32_t kind, int32_t interval_kind) {
  return is_date_or_datetime(kind) && is_date_or_datetime(interval_kind) && kind != interval_kind;
}

void comparison_checks(ProjectContext* c) {
  if (!c->baseline_compare) return;
  for (const char* name : {"S_VAR", "F_VAR"}) {
    if (host_ds_find_variable(c->data_ds, name, 5) > 0)
      message_issue(kCatalogue, MSG_COMPARE_VARIABLE_EXISTS, {msg_text(name)});
  }
}

void start_finish_kinds(ProjectContext* c) {
  FirstVariable start = first_slot_variable(c, c->start_var);
  c->start_var_kind = start.kind;
  variable_kind_check(c, start, MSG_START_FINISH_KIND_CLASH);
  FirstVariable finish = first_slot_variable(c, c->finish_var);
  c->finish_var_kind = finish.kind;
  variable_kind_check(c, finish, MSG_START_FINISH_KIND_CLASH);
}

bool has_dated_variables(const ProjectContext* c) {
  return c->astart_var_count > 0 || c->afinish_var_count > 0 || c->aligndate_var_count > 0 || c->period_var_count > 0 ||
         c->start_var != nullptr || c->finish_var != nullptr;
}

// ---- units ----

bool any_datetime(const ProjectContext* c) {
  const int32_t kinds[] = {c->options->date_given ? c->date_literal_kind : VALUE_KIND_NONE,
                           c->options->fbdate_given ? c->fbdate_literal_kind : VALUE_KIND_NONE,
                           c->astart_kind,
                           c->afinish_kind,
                           c->aligndate_kind,
                           c->start_var_kind,
                           c->finish_var_kind,
                           c->calendar.holiday_unit_kind,
                           c->calendar.calendar_unit_kind};
  for (int32_t kind : kinds)
    if (kind == VALUE_KIND_DATETIME) return true;
  return false;
}

// DATE= (or, with end_of_day, FBDATE=) brought into the run's unit; its literal kind follows,
// so that a later call converts nothing twice.
void date_option_follow_unit(double* value, int32_t* kind, int32_t unit, bool end_of_day) {
  if (unit == TIME_UNIT_DAYS && *kind == VALUE_KIND_DATETIME) {
    *value = std::floor(*value / QOR_SECONDS_PER_DAY);
    *kind = VALUE_KIND_DATE;
  } else if (unit == TIME_UNIT_SECONDS && *kind == VALUE_KIND_DATE) {
    *value = (*value + (end_of_day ? 1.0 : 0.0)) * QOR_SECONDS_PER_DAY;
    *kind = VALUE_KIND_DATETIME;
  }
}

void dates_follow_unit(ProjectContext* c) {
  if (c->options->date_given)
    date_option_follow_unit(&c->project_start, &c->date_literal_kind, c->time_unit_kind, false);
  if (c->options->fbdate_given)
    date_option_follow_unit(&c->finish_before_date, &c->fbdate_literal_kind, c->time_unit_kind, true);
}

// ---- time_unit_finalise steps ----

// The working interval becomes `code`; the usage step stays as it is.
void set_working_interval(ProjectContext* c, int32_t code) {
  interval_set(c, code);
  c->calendar.interval_code = code;
  std::memcpy(c->calendar.interval_name, c->interval_text, INTERVAL_NAME_LENGTH);
}

// The working interval becomes `code`, and so does the usage step where STEPINT= left it to the
// interval: the one the planner named no longer suits the run's unit (DAY in a run of seconds).
void change_interval(ProjectContext* c, int32_t code) {
  set_working_interval(c, code);
  if (c->options->stepint_given != 1) {
    c->stepint_code = code;
    std::memcpy(c->stepint_text, c->interval_text, INTERVAL_NAME_LENGTH);
  }
}

void announce_switch(const ProjectContext* c, int32_t new_code) {
  host_message_group_mode(nullptr, -1);
  message_group_line(kCatalogue, MSG_SWITCH_TO_SECONDS, {msg_text_n(c->interval_text, INTERVAL_NAME_LENGTH)});
  message_group_line(kCatalogue, MSG_SWITCHED_INTERVAL, {msg_text_n(interval_name(new_code), INTERVAL_NAME_LENGTH)});
  host_message_group_flush(nullptr);
  host_message_group_mode(nullptr, 0);
}

void switch_to_seconds(ProjectContext* c) {
  int32_t code = c->interval_option_code;
  bool datetime = c->time_unit_kind == TIME_UNIT_SECONDS || any_datetime(c);
  bool needs_seconds = datetime || c->fractional_durations || c->calendar.day_length < QOR_SECONDS_PER_DAY;
  if ((code == INTERVAL_DAY || code == INTERVAL_WEEKDAY) && needs_seconds) {
    announce_switch(c, code == INTERVAL_DAY ? INTERVAL_DTDAY : INTERVAL_WORKDAY);
    c->time_unit_kind = TIME_UNIT_SECONDS;
  } else if (code == INTERVAL_WORKDAY && needs_seconds) {
    c->time_unit_kind = TIME_UNIT_SECONDS;
  } else if (code >= INTERVAL_WEEK && code <= INTERVAL_YEAR && datetime) {
    int32_t datetime_code = code + (INTERVAL_DTWEEK - INTERVAL_WEEK);
    announce_switch(c, datetime_code);
    change_interval(c, datetime_code);
    c->time_unit_kind = TIME_UNIT_SECONDS;
  }
}

void set_format(ProjectContext* c, const char* name, int16_t width, int16_t decimals = 0) {
  int32_t length = static_cast<int32_t>(std::strlen(name));
  text_copy_padded(name, length, c->date_format_name, sizeof c->date_format_name);
  c->date_format_name_length = length;
  c->date_format_width = width;
  c->date_format_decimals = decimals;
}

void set_label(ProjectContext* c, const char* label) {
  text_copy_padded(label, static_cast<int32_t>(std::strlen(label)), c->unit_label, sizeof c->unit_label);
}

// The label names the interval the durations, floats and lags written are counted in: the
// interval given, also where fractional durations move the run to a finer one.
void label_given_interval(ProjectContext* c) {
  std::memcpy(c->unit_label, interval_name(c->interval_option_code), sizeof c->unit_label);
}

void set_unit_length(ProjectContext* c, double length) {
  c->unit_length = length;
  c->usage_unit_length = length;
}

void format_defaults(ProjectContext* c) {
  bool datetime = c->interval_option_code > INTERVAL_WEEKDAY;
  set_format(c, datetime ? "DATETIME" : "DATE", datetime ? 16 : 7);
  set_label(c, "DAY");
  c->unit_length = c->finish_offset = c->usage_unit_length = c->interval_length = 1.0;
  if (c->options->stepint_given != 1) {
    c->stepint_code = c->interval_option_code;
    std::memcpy(c->stepint_text, c->interval_text, INTERVAL_NAME_LENGTH);
  }
}

// Fractional durations: the interval becomes the finer one, of which one duration unit holds
// `unit_length`; durations are still given in the interval it replaces. Where the finer one is a
// part of a clock unit (minutes of an hour, seconds of a minute), the usage step stays the unit
// the planner named: a duration of 1.5 hours leaves the usage hourly (STEPSIZE=0.5 half-hourly),
// not per minute. Weeks and longer units are stepped in the days they are then counted in.
void finer_interval(ProjectContext* c, int32_t finer, double unit_length) {
  c->duration_interval_code = c->interval_option_code;
  if (finer == INTERVAL_DAY || finer == INTERVAL_DTDAY)
    change_interval(c, finer);
  else
    set_working_interval(c, finer);
  set_unit_length(c, unit_length);
}

// Times of day: a run in MINUTE or HOUR writes times of day and durations in its interval, so
// the label names that interval; DAY, the default, would call them days.
void time_of_day_rows(ProjectContext* c, bool fractional) {
  switch (c->interval_option_code) {
    case INTERVAL_SECOND:
      set_format(c, "TIME", fractional ? 11 : 8, fractional ? 2 : 0);
      if (fractional) c->finish_offset = 0.01;
      set_label(c, fractional ? "" : "SECOND");
      return;
    case INTERVAL_MINUTE:
      label_given_interval(c);
      if (fractional) {
        set_format(c, "TIME", 8);
        finer_interval(c, INTERVAL_SECOND, 60.0);
      } else {
        set_format(c, "HHMM", 5);
        c->interval_length = 60.0;
      }
      return;
    default:  // HOUR
      label_given_interval(c);
      if (fractional) {
        set_format(c, "TIME", 8);
        finer_interval(c, INTERVAL_MINUTE, 60.0);
        c->interval_length = 60.0;
      } else {
        set_format(c, "HHMM", 5);
        c->interval_length = 3600.0;
      }
  }
}

// WEEK, MONTH, QTR, YEAR: whole durations keep the interval, fractional ones count days. Either
// way the durations, floats and lags written are in the interval given, which the label names
// (DAY, the default, would have a reader take a float of 0.5 for half a day, not half a week).
void calendar_unit_row(ProjectContext* c, bool fractional, double days, const char* format, int16_t width) {
  label_given_interval(c);
  if (fractional) {
    finer_interval(c, INTERVAL_DAY, days);
    return;
  }
  if (format != nullptr) set_format(c, format, width);
  c->interval_length = days;
}

// DTWEEK .. DTYEAR: whole durations keep the interval (measured in seconds of work); fractional
// ones count work days, and DTDAY then has its own interval length (a work day in seconds, not
// 1: the usage output measures in it). Either way the dates are written as datetimes, which the
// label DTSECOND says.
void datetime_unit_row(ProjectContext* c, bool fractional, double days) {
  double day_length = c->calendar.day_length;
  set_label(c, "DTSECOND");
  if (fractional) {
    finer_interval(c, INTERVAL_DTDAY, days);
    c->interval_length = day_length;
  } else {
    c->interval_length = days * day_length;
  }
}

// DAY and WEEKDAY: a run that stays in days keeps the label DAY, WEEKDAY too (its durations are
// days of work on a five-day week, as DAY's are days of work on its calendar); one that moved
// to seconds writes datetimes.
void day_rows(ProjectContext* c) {
  if (c->time_unit_kind != TIME_UNIT_SECONDS) return;
  set_format(c, "DATETIME", 16);
  change_interval(c, c->interval_option_code == INTERVAL_DAY ? INTERVAL_DTDAY : INTERVAL_WORKDAY);
  set_label(c, "DTSECOND");
  c->interval_length = c->calendar.day_length;
}

// The datetime intervals of a day or less, and WORKDAY: the dates are written as datetimes, which
// the label DTSECOND says, but for DTSECOND with fractional durations, which has no label.
void datetime_rows(ProjectContext* c, bool fractional) {
  double day_length = c->calendar.day_length;
  switch (c->interval_option_code) {
    case INTERVAL_DTSECOND:
      if (fractional) {
        set_format(c, "DATETIME", 19, 2);
        c->finish_offset = 0.01;
      }
      set_label(c, fractional ? "" : "DTSECOND");
      return;
    case INTERVAL_DTMINUTE:
      set_label(c, "DTSECOND");
      if (fractional)
        finer_interval(c, INTERVAL_DTSECOND, 60.0);
      else
        c->interval_length = 60.0;
      return;
    case INTERVAL_DTHOUR:
      set_label(c, "DTSECOND");
      if (fractional) {
        finer_interval(c, INTERVAL_DTMINUTE, 60.0);
        c->interval_length = 60.0;
      } else {
        c->interval_length = 3600.0;
      }
      return;
    case INTERVAL_DTWRKDAY: change_interval(c, INTERVAL_WORKDAY); [[fallthrough]];
    default:  // WORKDAY, DTDAY
      set_label(c, "DTSECOND");
      c->interval_length = day_length;
  }
}

void interval_rows(ProjectContext* c) {
  bool fractional = c->fractional_durations != 0;
  switch (c->interval_option_code) {
    case INTERVAL_BLANK:
      set_format(c, "", 0);
      set_label(c, "");
      return;
    case INTERVAL_SECOND:
    case INTERVAL_MINUTE:
    case INTERVAL_HOUR: time_of_day_rows(c, fractional); return;
    case INTERVAL_DAY:
    case INTERVAL_WEEKDAY: day_rows(c); return;
    case INTERVAL_WEEK: calendar_unit_row(c, fractional, 7.0, nullptr, 0); return;
    case INTERVAL_MONTH: calendar_unit_row(c, fractional, kMonthDays, "MONYY", 5); return;
    case INTERVAL_QTR: calendar_unit_row(c, fractional, kQuarterDays, "YYQ", 4); return;
    case INTERVAL_YEAR: calendar_unit_row(c, fractional, kYearDays, "YYMMDD", 2); return;
    case INTERVAL_DTWEEK: datetime_unit_row(c, fractional, 7.0); return;
    case INTERVAL_DTMONTH: datetime_unit_row(c, fractional, kMonthDays); return;
    case INTERVAL_DTQTR: datetime_unit_row(c, fractional, kQuarterDays); return;
    case INTERVAL_DTYEAR: datetime_unit_row(c, fractional, kYearDays); return;
    default: datetime_rows(c, fractional); return;
  }
}

// The intervals whose fractional durations interval_rows counts in a finer interval of the same
// time unit. DAY and WEEKDAY move the run to seconds instead, and SECOND and DTSECOND only
// change the finish offset: neither can follow once the run's times are read.
bool moves_to_finer_interval(int32_t code) {
  switch (code) {
    case INTERVAL_MINUTE:
    case INTERVAL_HOUR:
    case INTERVAL_WEEK:
    case INTERVAL_MONTH:
    case INTERVAL_QTR:
    case INTERVAL_YEAR:
    case INTERVAL_DTMINUTE:
    case INTERVAL_DTHOUR:
    case INTERVAL_DTWEEK:
    case INTERVAL_DTMONTH:
    case INTERVAL_DTQTR:
    case INTERVAL_DTYEAR: return true;
    default: return false;
  }
}

// WEEK to YEAR and their DT forms step whole units through the calendar, and a month step from
// a part of a day drops that part, while the backward pass steps from whole days: a lag of half
// a month would give a late start a day before the early one, with no float. A fractional lag
// therefore moves the run to the finer interval as a fractional duration does, where lags and
// durations add as plain days (or work days) and every date reads back as written.
bool counts_calendar_units(int32_t code) {
  return (code >= INTERVAL_WEEK && code <= INTERVAL_YEAR) || (code >= INTERVAL_DTWEEK && code <= INTERVAL_DTYEAR);
}

bool any_fractional_lag(ProjectContext* c, double lag_unit) {
  if (!c->lags_present) return false;
  for (int32_t i = 1; i <= windowed_array_count(c->links); ++i) {
    const PrecedenceLink* link = link_at(c->links, i, RECORD_READ);
    if (link == nullptr) zep_exit(c, EXIT_INTERNAL);
    if ((link->lag_flags & LAG_PRESENT) == 0 || link->lag_slot == 0) continue;
    if (duration_is_fractional(link_lag(c, *link).lag / lag_unit, c->tolerance)) return true;
  }
  return false;
}

// ---- the step interval of RESOURCEOUT= ----

// One step of `code` in working-interval units of the time values.
double step_unit(int32_t code, double day_length) {
  switch (code) {
    case INTERVAL_MINUTE:
    case INTERVAL_DTMINUTE: return 60.0;
    case INTERVAL_HOUR:
    case INTERVAL_DTHOUR: return 3600.0;
    case INTERVAL_WEEK: return 7.0;
    case INTERVAL_MONTH: return kMonthDays;
    case INTERVAL_QTR: return kQuarterDays;
    case INTERVAL_YEAR: return kYearDays;
    case INTERVAL_WORKDAY:
    case INTERVAL_DTDAY:
    case INTERVAL_DTWRKDAY: return day_length;
    case INTERVAL_DTWEEK: return 7.0 * day_length;
    case INTERVAL_DTMONTH: return kMonthDays * day_length;
    case INTERVAL_DTQTR: return kQuarterDays * day_length;
    case INTERVAL_DTYEAR: return kYearDays * day_length;
    default: return 1.0;
  }
}

bool step_suits_unit(int32_t unit, int32_t step, int32_t* message) {
  if (unit == TIME_UNIT_SECONDS && step >= INTERVAL_SECOND && step <= INTERVAL_WEEKDAY) {
    *message = MSG_STEP_NOT_FOR_SECONDS;
  } else if (unit == TIME_UNIT_TIMES && !(step >= INTERVAL_SECOND && step <= INTERVAL_HOUR)) {
    *message = MSG_STEP_NOT_FOR_TIMES;
  } else if (unit == TIME_UNIT_DAYS && !(step >= INTERVAL_DAY && step <= INTERVAL_WEEKDAY)) {
    *message = MSG_STEP_NOT_FOR_DAYS;
  } else {
    return true;
  }
  return false;
}

bool is_calendar_step(int32_t step) {
  return (step >= INTERVAL_WEEK && step <= INTERVAL_YEAR) || (step >= INTERVAL_DTWEEK && step <= INTERVAL_DTYEAR);
}

void usage_kind_note(const ProjectContext* c) {
  if (c->options->intxrate) {
    message_issue(kCatalogue, c->options->appendusage ? MSG_USAGE_RATE_APPENDED : MSG_USAGE_RATE);
  } else if (c->consumable_usage && c->options->cumusage) {
    message_issue(kCatalogue, MSG_CUMULATIVE_USAGE);
  } else if (c->stepint_code == INTERVAL_BLANK) {
    message_issue(kCatalogue, MSG_USAGE_PER_PERIOD);
  } else {
    message_issue(kCatalogue, MSG_USAGE_PER_STEP, {msg_text_n(c->stepint_text, INTERVAL_NAME_LENGTH)});
  }
}

void step_interval(ProjectContext* c) {
  int32_t step = c->stepint_code;
  if (c->options->stepint_given != 1) {
    if (c->options->date_given || c->aligndate_var_count > 0)
      message_issue(kCatalogue, MSG_STEP_DEFAULTED, {msg_text_n(c->stepint_text, INTERVAL_NAME_LENGTH)});
  } else {
    int32_t message = 0;
    if (!step_suits_unit(c->time_unit_kind, step, &message))
      fatal(c, kCatalogue, message, {msg_text_n(c->stepint_text, INTERVAL_NAME_LENGTH)});
    c->interval_length /= step_unit(step, c->calendar.day_length);
  }
  usage_kind_note(c);
  if (is_calendar_step(step) && c->stepsize != std::floor(c->stepsize)) {
    message_issue(kCatalogue, MSG_STEPSIZE_NOT_WHOLE,
                  {msg_double(c->stepsize), msg_text_n(c->stepint_text, INTERVAL_NAME_LENGTH)});
    c->stepsize = 1.0;
  }
}

// ---- kinds and values after the input ----

int32_t unit_value_kind(int32_t unit) {
  switch (unit) {
    case TIME_UNIT_DAYS: return VALUE_KIND_DATE;
    case TIME_UNIT_SECONDS: return VALUE_KIND_DATETIME;
    case TIME_UNIT_TIMES: return VALUE_KIND_TIME;
    default: return VALUE_KIND_NONE;
  }
}

void period_kind_settle(ProjectContext* c) {
  if (c->period_var_count <= 0 || c->resin_ds == nullptr || c->period_kind != VALUE_KIND_NONE) return;
  c->period_kind = unit_value_kind(c->time_unit_kind);
  message_issue(kCatalogue, MSG_PERIOD_KIND_ASSUMED,
                {msg_text("PERIOD"), msg_text(c->time_unit_kind == TIME_UNIT_TIMES ? "TIME" : "DATE")});
}

// The availability dates of RESOURCEIN= follow the unit of the run; afterwards the periods are
// of the unit's kind, so that they are shown as such.
void availability_dates_follow_unit(ProjectContext* c) {
  if (c->avail_points == nullptr) return;
  int32_t unit = c->time_unit_kind;
  if (c->period_kind == VALUE_KIND_DATE && unit == TIME_UNIT_SECONDS) {
    message_issue(kCatalogue, MSG_PERIODS_CONVERTED, {msg_text("datetime"), msg_text("date")});
    resource_availability_dates_convert(c, true);
    c->period_kind = VALUE_KIND_DATETIME;
  } else if (c->period_kind == VALUE_KIND_DATETIME && unit == TIME_UNIT_DAYS) {
    message_issue(kCatalogue, MSG_PERIODS_CONVERTED, {msg_text("date"), msg_text("datetime")});
    resource_availability_dates_convert(c, false);
    c->period_kind = VALUE_KIND_DATE;
  }
}

void kinds_follow_unit(ProjectContext* c) {
  int32_t kind = unit_value_kind(c->time_unit_kind);
  if (c->astart_kind == VALUE_KIND_NONE) c->astart_kind = kind;
  if (c->afinish_kind == VALUE_KIND_NONE) c->afinish_kind = kind;
  if (c->bstart_var_count == 0) c->bstart_kind = kind;
  if (c->bfinish_var_count == 0) c->bfinish_kind = kind;
  dates_follow_unit(c);
}

// Baseline dates of the other kind than the run's times (dates in a run of seconds, datetimes
// in a run of days) are compared as they are, which the planner is told. Only the settled unit
// tells: a run whose fractional durations move it to seconds compares datetimes as datetimes.
void comparison_kind_check(ProjectContext* c) {
  if (!c->baseline_compare || c->options->embedded_mode) return;
  int32_t kind = unit_value_kind(c->time_unit_kind);
  if (other_date_kind(c->bstart_kind, kind) || other_date_kind(c->bfinish_kind, kind))
    message_issue(kCatalogue, MSG_BASELINE_OTHER_DATE_KIND);
}

void stopdate_follow_unit(ProjectContext* c) {
  if (!c->stopdate_given) return;
  int32_t kind = c->stopdate_literal_kind;
  int32_t unit = c->time_unit_kind;
  bool fits = unit == TIME_UNIT_TIMES ? is_time(kind) : is_date_or_datetime(kind);
  if (!fits) {
    message_issue(kCatalogue, MSG_STOPDATE_KIND, {msg_text("STOPDATE")});
    c->stopdate = DBL_MAX;
    c->stopdate_given = 0;
    return;
  }
  if (unit == TIME_UNIT_SECONDS && kind == VALUE_KIND_DATE) {
    c->stopdate *= QOR_SECONDS_PER_DAY;
    c->stopdate_literal_kind = VALUE_KIND_DATETIME;
  } else if (unit == TIME_UNIT_DAYS && kind == VALUE_KIND_DATETIME) {
    c->stopdate /= QOR_SECONDS_PER_DAY;
    c->stopdate_literal_kind = VALUE_KIND_DATE;
  }
}

void scale(double* value, double factor) {
  if (!is_missing(*value)) *value *= factor;
}

// Durations, requirement durations and lags read so far, multiplied by u.
void rescale_durations(ProjectContext* c, double u) {
  if (std::fabs(u - 1.0) <= c->tolerance) return;
  for (int32_t i = 1; i <= windowed_array_count(c->activities); ++i) {
    ActivityRecord* a = activity_at(c->activities, i, RECORD_MODIFY);
    if (a == nullptr) zep_exit(c, EXIT_INTERNAL);
    scale(&a->duration, u);
    scale(&a->effective_duration, u);
  }
  requirements_scale_durations(c, u);
  if (!c->lags_present) return;
  for (int32_t i = 1; i <= windowed_array_count(c->links); ++i) {
    PrecedenceLink* link = link_at(c->links, i, RECORD_MODIFY);
    if (link == nullptr) zep_exit(c, EXIT_INTERNAL);
    if ((link->lag_flags & LAG_PRESENT) == 0 || link->lag_slot == 0) continue;
    LagSpec lag = link_lag(c, *link);
    scale(&lag.lag, u);
    if (link_set_lag(c, link, lag) != EXIT_OK) zep_exit(c, EXIT_INTERNAL);
  }
}

}  // namespace

void time_unit_setup(ProjectContext* c) {
  c->astart_kind = c->afinish_kind = c->aligndate_kind = c->period_kind = VALUE_KIND_NONE;
  c->start_var_kind = c->finish_var_kind = c->interval_kind = VALUE_KIND_NONE;
  c->date_names_day = c->options->date_given && c->date_literal_kind == VALUE_KIND_DATE ? 1 : 0;
  interval_against_literals(c, literal_kind(c));
  actual_and_align_kinds(c);
  period_kind(c);
  baseline_kinds(c);
  comparison_checks(c);
  start_finish_kinds(c);
  if (!is_blank_interval(c)) return;
  if (has_dated_variables(c)) message_issue(kCatalogue, MSG_NO_INTERVAL);
  day_block(c);
}

void time_unit_reconcile(ProjectContext* c) {
  c->time_unit_kind = c->interval_kind;
  int32_t code = c->interval_option_code;
  if (code >= INTERVAL_DAY && code <= INTERVAL_WORKDAY && any_datetime(c)) c->time_unit_kind = TIME_UNIT_SECONDS;
  dates_follow_unit(c);
}

void time_unit_finalise(ProjectContext* c) {
  if (time_unit_lags_fractional(c, 1.0)) c->fractional_durations = 1;
  switch_to_seconds(c);
  format_defaults(c);
  interval_rows(c);
  if (c->usage_output) step_interval(c);
  period_kind_settle(c);
  availability_dates_follow_unit(c);
  kinds_follow_unit(c);
  comparison_kind_check(c);
  stopdate_follow_unit(c);
  rescale_durations(c, c->unit_length);
}

bool time_unit_lags_fractional(ProjectContext* c, double lag_unit) {
  int32_t given = c->duration_interval_code != 0 ? c->duration_interval_code : c->interval_option_code;
  return counts_calendar_units(given) && any_fractional_lag(c, lag_unit);
}

bool time_unit_refit(ProjectContext* c, bool fractional) {
  if ((c->fractional_durations != 0) == fractional) return false;
  int32_t given = c->duration_interval_code != 0 ? c->duration_interval_code : c->interval_option_code;
  if (!moves_to_finer_interval(given)) return false;
  double old_unit = c->unit_length;
  change_interval(c, given);
  c->duration_interval_code = 0;
  c->fractional_durations = fractional ? 1 : 0;
  format_defaults(c);
  interval_rows(c);
  if (c->usage_output && c->options->stepint_given == 1)
    c->interval_length /= step_unit(c->stepint_code, c->calendar.day_length);
  c->calendar.unit_length = c->unit_length;
  rescale_durations(c, c->unit_length / old_unit);
  return true;
}

}  // namespace zep
