// Implements the order check of a network (see network_order.h).
//
// Uses only services reached through the service root.
#include "engine/network_order.h"

#include <cstdint>
#include <new>
#include <vector>

#include "base/cache_prefetch.h"
#include "base/windowed_array.h"
#include "input/pass_records.h"
#include "input/project_context.h"

namespace zep {
namespace {

// How many queue places ahead of the one released the loads of a released activity's first
// links start: the queue gives the order long before the release.
constexpr size_t kLinksAhead = 8;

// Takes the counts and list heads from the records, in array order, and queues the activities
// without predecessors. False when an activity is not eligible or is a summary (invariant (2)).
bool copies_fill(ProjectContext* context, OrderCopies* copies) {
  const int32_t count = context->activity_count;
  if (!order_copies_reserve(copies, count)) return false;
  for (int32_t a = 1; a <= count && copies->answers; ++a) {
    order_copies_take(copies, a, *activity_get(context, a, RECORD_READ));
  }
  return copies->answers;
}

void prefetch_first_link(ProjectContext* context, const OrderCopies& copies, size_t place) {
  if (place >= copies.queue.size()) return;
  const int32_t first = copies.first_links[static_cast<size_t>(copies.queue[place])];
  if (const void* link = windowed_array_in_window(context->links, first)) prefetch_line(link);
}

// Releases the queued activities in order, each counting its successors down; a successor whose
// count reaches zero joins the queue (once: only the step from one to zero queues it, so the
// queue never outgrows its reservation). Returns how many were released, or -1 for a link to
// no activity of the network, which the pass itself must meet.
int64_t release_in_order(ProjectContext* context, OrderCopies* copies) {
  const int32_t count = context->activity_count;
  for (size_t place = 0; place < copies->queue.size(); ++place) {
    prefetch_first_link(context, *copies, place + kLinksAhead);
    const int32_t activity = copies->queue[place];
    for (int32_t l = copies->first_links[static_cast<size_t>(activity)]; l != 0;) {
      const PrecedenceLink link = link_load(context, l);
      if (link.successor < 1 || link.successor > count) return -1;
      if (--copies->counts[static_cast<size_t>(link.successor)] == 0) copies->queue.push_back(link.successor);
      l = link.next_successor_link;
    }
  }
  return static_cast<int64_t>(copies->queue.size());
}

// Whether every link of the array rises: its successor has no successors of its own, or the
// head of the successor's list lies after the head of the predecessor's. A list head is one
// number per activity, so along any path through activities with successors the heads rise
// strictly and the path can never come back to where it started: the network has no cycle.
// Each link goes to the head of its predecessor's list as the rows are read, so a network whose
// rows come in precedence order passes, and the links are read once in array order instead of
// along the lists in release order. Links on no list only ask for more; a link that names no
// activity of the network fails (the release then finds it).
bool links_rise(ProjectContext* context, const OrderCopies& copies) {
  const int32_t count = context->activity_count;
  const int32_t links = windowed_array_count(context->links);
  for (int32_t l = 1; l <= links; ++l) {
    const PrecedenceLink link = link_load(context, l);
    if (link.predecessor < 1 || link.predecessor > count || link.successor < 1 || link.successor > count) return false;
    const int32_t head = copies.first_links[static_cast<size_t>(link.successor)];
    if (head != 0 && head <= copies.first_links[static_cast<size_t>(link.predecessor)]) return false;
  }
  return true;
}

// The answer of copies that cover the network: the links rise, or the release reaches every
// activity.
bool ordered(ProjectContext* context, OrderCopies* copies) {
  return links_rise(context, *copies) || release_in_order(context, copies) == context->activity_count;
}

}  // namespace

bool order_copies_reserve(OrderCopies* copies, int32_t count) {
  try {
    copies->counts.resize(static_cast<size_t>(count) + 1);
    copies->first_links.resize(static_cast<size_t>(count) + 1);
    copies->queue.reserve(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    *copies = OrderCopies{};
    return false;
  }
  copies->taken = 0;
  copies->answers = true;
  return true;
}

void order_copies_take(OrderCopies* copies, int32_t activity, const ActivityRecord& record) {
  if (!copies->answers) return;
  if (activity != copies->taken + 1 || (record.flags & ACT_ELIGIBLE) == 0 || (record.flags & ACT_SUMMARY) != 0) {
    copies->answers = false;
    return;
  }
  copies->taken = activity;
  copies->counts[static_cast<size_t>(activity)] = record.pending_predecessors;
  copies->first_links[static_cast<size_t>(activity)] = record.first_successor_link;
  if (record.pending_predecessors == 0) copies->queue.push_back(activity);
}

bool network_known_ordered(ProjectContext* context) {
  OrderCopies copies;
  return copies_fill(context, &copies) && ordered(context, &copies);
}

bool network_known_ordered(ProjectContext* context, OrderCopies* copies) {
  if (!copies->answers || copies->taken != context->activity_count) return false;
  return ordered(context, copies);
}

}  // namespace zep
