// The time axis view (registry word 13): the strip above the Gantt chart, derived from
// `ViewBase`. It draws two label rows on a light grey background, the major row (upper half)
// with one label per major step of `increment` interval units and the minor row (lower half)
// with one label per unit; a black line with a white line beside it marks each major step over
// the whole height, a black line in the lower half each unit. It shares the project window's
// time scale and horizontal scroll position, so its ticks stand above the chart's times;
// dragging a major tick rescales (zooms) the chart.
//
// Invariants:
//  (1) axis_start is the document's shown range start less one major step, axis_end its end;
//  (2) content x 0 is axis_start, and the unit at content x n × pixels_per_unit begins at
//      axis_start plus n interval units; the image holds content x from the window's
//      axis_image_origin on;
//  (3) increment is from 1 to kLargestIncrement (time_scale.h) and pixels_per_unit >= 1 once
//      laid out; a label never runs wider than a major step (it loses characters from its end
//      instead);
//  (4) minor labels stand only under units that they name (timeaxis_minor_labels_shown).
//
// Results are 0 unless an operation says otherwise. Called only on the module thread.
#pragma once

#include <cstdint>
#include <vector>

#include "interactive/core/view_base.h"

namespace zq {

inline constexpr int32_t kAxisFormatLength = 32;
inline constexpr int32_t kOpeningIncrement = 3;
// The widest label format width: the characters of the buffer a label is formatted into.
inline constexpr int32_t kLargestLabelWidth = 40;

struct TimeAxisView : ViewBase {
  using Base = ViewBase;
  int32_t pixels_per_unit;  // cell width × zoom
  double axis_start;        // invariant (1)
  double axis_end;
  char major_format[kAxisFormatLength];  // blank-padded name of the major label format
  int32_t major_format_length;
  int32_t major_format_handle;
  int32_t major_width;
  char minor_format[kAxisFormatLength];  // blank-padded; length 0 = none
  int32_t minor_format_length;
  int32_t minor_format_handle;
  int32_t minor_width;         // 0: no minor labels
  int32_t increment;           // interval units per major step
  double unit_factor;          // time-value units per interval unit (the window's)
  int32_t interval;            // interval code
  uint8_t days_from_seconds;   // major labels format datetimes with a date format: value / 86400
  int32_t hour_format_handle;  // the hours of the day that the minor row shows under hours
};

struct TimeAxisClass : ViewClass {
  using Base = ViewClass;
};

// One unit of the axis: its left edge in image pixels and the time it starts at.
struct AxisUnit {
  int32_t x;
  double time;
};

// One major step: its left edge and time, its units in order, and where its closing tick stands.
struct AxisStep {
  int32_t x;
  double time;
  std::vector<AxisUnit> units;
  int32_t end_x;
};

// The major steps that cover image pixels 0 .. width of an image whose left edge is content x
// `origin`, from the first step that begins at or before the origin (invariant 2).
std::vector<AxisStep> axis_steps(const TimeAxisView& view, int32_t origin, int32_t width);

// True when pane x `pointer_x` lies within a tenth of a major step of a major tick; *tick
// (when given) is the tick's number counted from the axis start.
bool on_major_tick(const TimeAxisView& view, int32_t pointer_x, int32_t* tick);

// Makes the TimeAxisView prototype and class record and stores the prototype in registry
// word 13. 0, or 1 when memory could not be had.
// REQUIRES: the view base is registered.
int32_t register_time_axis_view(ClassRegistry* registry);

// ---- operations (slots) ----
int32_t timeaxis_clone(RootObject* self, RootObject** out);
int32_t timeaxis_set_scale(ViewBase* self, int32_t zoom);
int32_t timeaxis_set_interval(ViewBase* self, int32_t code);
int32_t timeaxis_set_increment(ViewBase* self, int32_t increment);
int32_t timeaxis_layout(ViewBase* self);
int32_t timeaxis_handle_command(ViewBase* self, int32_t command);
int32_t timeaxis_update(ViewBase* self);
int32_t timeaxis_draw(ViewBase* self, QorSurface* pane, int32_t x, int32_t y);
// The axis strip of the page the window is printing (time_axis_print.cpp).
int32_t timeaxis_print(ViewBase* self, QorSurface* printer);
int32_t timeaxis_press(ViewBase* self);
int32_t timeaxis_hover(ViewBase* self);
int32_t timeaxis_save_settings(ViewBase* self);
int32_t timeaxis_load_settings(ViewBase* self);

// Looks the major (or minor) format up again after its name changed.
void timeaxis_lookup_format(TimeAxisView* self, bool major);

// Whether the minor row shows its labels. They name the day a unit starts on, by its letter or
// its day of the month: under units of a day or less, and under weeks (which all start on the
// same day), that is the unit's day; under months, quarters and years the letter or number of
// each unit's first day would read as a label of the whole unit, and they are left out.
bool timeaxis_minor_labels_shown(const TimeAxisView& view);

// The minor label of the unit that starts at time t, formatted into `text` (`size` bytes): the
// minor format of t, or of its day (t / 86400) when `days` is set. Under hours of a datetime run
// (DTHOUR) it is the hour of the day the unit starts at instead: the letter or number of the
// day would stand alike over every hour of the day.
void timeaxis_minor_label(const TimeAxisView& view, double t, bool days, char* text, int32_t size);

}  // namespace zq
