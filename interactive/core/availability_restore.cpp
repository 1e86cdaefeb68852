// Implements the availability restore (see availability_restore.h).
//
// The snapshot is never changed after load; the live array is rebuilt from it with the same
// growth settings, so that a pass that appends points behaves as the first one did.
#include "interactive/core/availability_restore.h"

#include "base/exit_codes.h"
#include "base/windowed_array.h"
#include "input/project_context.h"
#include "input/resource_records.h"
#include "interactive/core/zq_exit.h"

namespace zq {
namespace {

void check(zep::ProjectContext* context, int32_t status) {
  if (status != zep::EXIT_OK) zq_exit(context, status);
}

// A new availability array holding elements 0..last of the snapshot.
void points_copy_from_snapshot(zep::ProjectContext* context, int32_t last) {
  zep::WindowedArray* snapshot = context->avail_snapshot;
  int64_t budget = static_cast<int64_t>(last + 1) * zep::AVAILABILITY_POINT_SIZE;
  check(context, zep::windowed_array_create(&context->avail_points, &budget, zep::AVAILABILITY_POINT_SIZE));
  context->avail_points->grow_in_memory = snapshot->grow_in_memory;
  context->avail_points->grow_increment = snapshot->grow_increment;
  check(context, zep::windowed_array_fill_field(context->avail_points, last, nullptr, 0, 0));
  check(context,
        zep::windowed_array_copy_field(snapshot, context->avail_points, zep::AVAILABILITY_POINT_SIZE, 0, 0, last));
}

}  // namespace

void resources_reset_availability(zep::ProjectContext* context) {
  for (int32_t i = 1; i <= context->resource_count; ++i) {
    zep::ResourceRecord* r = zep::resource_at(context->resources, i, zep::WA_MODIFY);
    if (r == nullptr) zq_exit(context, zep::EXIT_INTERNAL);
    r->primary_head = r->primary_head_saved;
  }
}

void availability_restore_snapshot(zep::ProjectContext* context) {
  if (context->avail_points != nullptr) {
    check(context, zep::windowed_array_destroy(&context->avail_points));
    context->avail_free_list = -1;
    resources_reset_availability(context);
  }
  int32_t last = zep::windowed_array_count(context->avail_snapshot);
  if (last >= 0) points_copy_from_snapshot(context, last);
}

void availability_restore(zep::ProjectContext* context) {
  if (context->avail_snapshot != nullptr) {
    availability_restore_snapshot(context);
  } else if (context->avail_points != nullptr) {
    resources_reset_availability(context);
  }
}

}  // namespace zq
