// Implements the description of what a column accepts (see column_record.h): the words that the
// refusal notice of a typed value shows, taken from the column's validator and range.
#include <cmath>
#include <cstdio>
#include <string>

#include "interactive/core/column_record.h"

namespace zq {
namespace {

// Ranges at least this wide read as "or more": their upper end is only a safety limit.
constexpr double kOpenEnded = 1e9;

std::string number_text(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  return buffer;
}

std::string range_text(const ColumnRecord& column) {
  const bool low = std::isfinite(column.minimum) && column.minimum > -kOpenEnded;
  const bool high = std::isfinite(column.maximum) && column.maximum < kOpenEnded;
  if (low && high) return "a number from " + number_text(column.minimum) + " to " + number_text(column.maximum);
  if (low) return "a number of " + number_text(column.minimum) + " or more";
  if (high) return "a number of " + number_text(column.maximum) + " or less";
  return "a value the column can read";
}

}  // namespace

std::string column_accepted_values(const ColumnRecord& column) {
  std::string text;
  if (column.validator == column_parse_alignment)
    text = "an alignment type (SGE, SEQ, SLE, FGE, FEQ, FLE, MS, MF or NUL), or nothing";
  else if (column.validator == column_check_calendar)
    text = "the name or number of one of the project's calendars";
  else
    text = range_text(column);
  if ((column.flags & COL_NO_MISSING) != 0) text += "; the cell cannot be left empty";
  return text;
}

}  // namespace zq
