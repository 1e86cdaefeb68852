// Implements the chart's print index (see chart_print_index.h).
#include "interactive/views/chart_print_index.h"

#include <algorithm>
#include <limits>

#include "interactive/views/gantt_bars.h"
#include "interactive/views/gantt_chart_view.h"
#include "interactive/views/gantt_rows.h"
#include "interactive/views/link_arcs.h"

namespace zq {
namespace {

// Gives the class record of the prototype registered under `word`, or null; with null, no child is
// taken for a row or an arc.
const RootClass* class_in(const GanttView* chart, RegistryWord word) {
  const RootObject* prototype = registry_prototype(class_of<RootClass>(chart)->registry, word);
  return prototype != nullptr ? prototype->class_record : nullptr;
}

bool before_in_child_order(const IndexedChild* a, const IndexedChild* b) { return a->order < b->order; }

}  // namespace

ChartPrintIndex::ChartPrintIndex(GanttView* chart) {
  const RootClass* row_class = class_in(chart, RegistryWord::gantt_row);
  const RootClass* arc_class = class_in(chart, RegistryWord::arc_view);
  constexpr double kEverywhere = std::numeric_limits<double>::infinity();
  for_each_child_view(chart, [&](ViewBase* child) {
    // By default an entry reaches every band and leaves nothing. Its order equals its index in
    // children_, which owed_before relies on.
    IndexedChild entry{child, static_cast<int32_t>(children_.size()), false, false, nullptr, -kEverywhere, kEverywhere};
    if (child->class_record == row_class || child->class_record == arc_class) {
      // a hidden row or arc draws nothing and leaves nothing: drawing it, or passing over it, is
      // the same as leaving it out
      if (child->visible == 0) return;
      entry.is_row = child->class_record == row_class;
      entry.is_arc = !entry.is_row;
      const ChartRows reach = entry.is_row ? ganttrow_reach(child) : arcview_reach(static_cast<const ArcView*>(child));
      entry.top = reach.top;
      entry.bottom = reach.bottom;
      // Arcs always leave line attributes; rows leave them only when they draw a marker.
      if (entry.is_arc)
        entry.setter = arcview_set_line;
      else if (ganttrow_draws_marker(child))
        entry.setter = bar_set_marker_line;
    }
    children_.push_back(entry);
  });
  // Each slot holds the last setter strictly before that child. With setters at 1 and 3 among five
  // children, this gives -1, -1, 1, 1, 3, and last_setter_ becomes 3.
  setter_before_.reserve(children_.size());
  for (const IndexedChild& child : children_) {
    setter_before_.push_back(last_setter_);
    if (child.setter != nullptr) last_setter_ = child.order;
  }
  by_top_.reserve(children_.size());
  // The pointers stay valid because children_ no longer grows.
  for (IndexedChild& child : children_) by_top_.push_back(&child);
  // The stable sort keeps child order among entries with equal tops.
  std::stable_sort(by_top_.begin(), by_top_.end(),
                   [](const IndexedChild* a, const IndexedChild* b) { return a->top < b->top; });
}

void ChartPrintIndex::restart() {
  active_.clear();
  next_ = 0;
}

std::span<IndexedChild* const> ChartPrintIndex::meeting(double top, double bottom) {
  // active_ and next_ only move forward, so a band that rises in top or bottom needs a fresh pass.
  if (!started_ || top < band_top_ || bottom < band_bottom_) restart();
  started_ = true;
  band_top_ = top;
  band_bottom_ = bottom;
  const auto taken = static_cast<std::ptrdiff_t>(active_.size());
  while (next_ < by_top_.size() && by_top_[next_]->top <= bottom) active_.push_back(by_top_[next_++]);
  if (static_cast<std::ptrdiff_t>(active_.size()) > taken) {
    // Only the new entries are sorted, then merged with the older ones, which are already in child
    // order.
    std::sort(active_.begin() + taken, active_.end(), before_in_child_order);
    std::inplace_merge(active_.begin(), active_.begin() + taken, active_.end(), before_in_child_order);
  }
  // Band tops only grow between restarts, so an entry that ends above this top meets no later
  // band.
  std::erase_if(active_, [top](const IndexedChild* child) { return child->bottom < top; });
  return active_;
}

LineSetter ChartPrintIndex::owed_before(int32_t order, int32_t last_drawn) const {
  const int32_t setter = setter_before_[static_cast<size_t>(order)];
  // A setter later than the last drawn child was passed over. With last_drawn 0 and setter_before_
  // 3, this returns child 3's setter; with last_drawn 3, it returns null.
  return setter > last_drawn ? children_[static_cast<size_t>(setter)].setter : nullptr;
}

LineSetter ChartPrintIndex::owed_at_end(int32_t last_drawn) const {
  return last_setter_ > last_drawn ? children_[static_cast<size_t>(last_setter_)].setter : nullptr;
}

}  // namespace zq
