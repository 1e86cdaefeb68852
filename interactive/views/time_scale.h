// The time scale that the Gantt chart and the time axis share: which interval a project opens
// with, how many time-value units one interval unit holds, how far back the shown range starts,
// and whether a range fits in the pixel coordinates the window system can address.
//
// Invariants: a unit factor is always positive; month-like intervals (MONTH, QTR, YEAR and
// their DT forms) are stepped with calendar arithmetic, every other interval by its factor.
// Pure functions over plain values; no host calls beyond the interval-name lookup.
#pragma once

#include <cstdint>
#include <string_view>

namespace zq {

// The widest range, in pixels, that chart coordinates may cover.
inline constexpr double kLargestSpan = 2147483647.0;

// The largest increment, in interval units per major step, that the chart and the axis take:
// a larger one has a major step walk more units than a render should draw, and its width in
// pixels nears what the window's coordinates hold.
inline constexpr int32_t kLargestIncrement = 999;

// Time-value units (days for dates, seconds for datetimes and times) per unit of `code`.
double interval_unit_factor(int32_t code);

// True for MONTH, QTR, YEAR and their DT forms: they are stepped with calendar arithmetic.
bool interval_is_monthly(int32_t code);

// The interval a project window opens with, from the INTERVAL= code (-1 when none was valid)
// and the project's date format name (blank-padded or trimmed, any case).
int32_t opening_interval(int32_t option_code, std::string_view date_format);

// `time` moved by `units` interval units (negative goes back): calendar steps for monthly
// intervals, units × factor otherwise.
double step_time(int32_t code, double factor, double time, double units);

// Pixels that the range [start - 3 units, end] covers at `pixels_per_unit`.
double span_pixels(double start, double end, int32_t pixels_per_unit, int32_t code, double factor);

// True when `span` exceeds the largest span by more than `tolerance`.
bool span_too_wide(double span, double tolerance);

// The relative tolerance the zoom and interval checks use on a span.
double span_tolerance(double span);

}  // namespace zq
