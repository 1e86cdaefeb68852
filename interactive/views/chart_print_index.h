// The Gantt chart's rows and link arcs ordered by the stretch of chart rows that each may draw
// over, for printing. A printed page shows one band of the chart's rows; the index gives the
// children that may reach that band without passing over the others, so that printing every
// row costs time in proportion to the rows and the pages, not to rows times pages.
//
// Invariants:
//  (1) every child of the chart has one entry, in `by_top_` ordered by the top of its reach; a
//      child that is neither a row nor an arc reaches every band;
//  (2) after meeting(top, bottom), `active_` holds exactly the entries whose reach meets the
//      band [top, bottom], in child order;
//  (3) `setter_before_[i]` is the order of the last child before child i that leaves line
//      attributes when it is passed over (a shown arc, or a shown row that draws a not-started
//      marker), -1 when there is none; `last_setter_` is the last such child of all.
//
// An index is made when the window starts printing and used until the print ends: the chart's
// children and their geometry do not change while the window prints. Bands asked for in order
// down the chart (as the pages are printed, page row by page row) are found by one pass over
// the entries; a band above the last one starts the pass again. Called only on the module
// thread.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "qor/window_records.h"

namespace zq {

struct ViewBase;
struct GanttView;

// What passing over a child leaves on the surface: the line attributes it would have set, or
// nothing.
using LineSetter = void (*)(QorSurface*);

// One child of the chart in the index.
struct IndexedChild {
  ViewBase* view;
  int32_t order;  // its place among the chart's children, from 0
  bool is_row;    // a GanttRow; else an ArcView or another child
  bool is_arc;
  LineSetter setter;  // what passing over it leaves; null when nothing
  double top;         // the chart rows its drawing may reach, in chart pixels
  double bottom;
};

class ChartPrintIndex {
 public:
  explicit ChartPrintIndex(GanttView* chart);

  // The children whose reach meets the chart rows from `top` to `bottom` (chart pixels), in
  // child order (invariant (2)); valid until the next call.
  std::span<IndexedChild* const> meeting(double top, double bottom);

  // The line attributes owed before drawing child `order` when the last child drawn was
  // `last_drawn` (-1 when none): those of the last child passed over between them, or null.
  LineSetter owed_before(int32_t order, int32_t last_drawn) const;

  // The line attributes owed after the last child when the last child drawn was `last_drawn`.
  LineSetter owed_at_end(int32_t last_drawn) const;

 private:
  void restart();

  std::vector<IndexedChild> children_;  // in child order
  std::vector<IndexedChild*> by_top_;   // invariant (1)
  std::vector<IndexedChild*> active_;   // invariant (2)
  std::vector<int32_t> setter_before_;  // invariant (3)
  int32_t last_setter_ = -1;
  size_t next_ = 0;  // the first entry of by_top_ not yet taken into active_
  double band_top_ = 0, band_bottom_ = 0;
  bool started_ = false;
};

}  // namespace zq
