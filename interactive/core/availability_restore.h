// The resource availability at the start of every scheduling pass: a resource-constrained pass
// books its activities into the availability points, so each later pass first puts back the
// availability read at load, and two passes over an unchanged project give the same schedule.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

namespace zep {
struct ProjectContext;
}

namespace zq {

// Replaces the availability points by a copy of ProjectContext.avail_snapshot (taken at load,
// before any pass), empties the free list of points and gives every resource back the primary
// list head it had at load. A failing array operation ends the run (zq_exit with its code).
// REQUIRES: the snapshot exists.
void availability_restore_snapshot(zep::ProjectContext* context);

// Gives every resource back the primary list head it had at load (runs without a snapshot).
void resources_reset_availability(zep::ProjectContext* context);

// The availability as read at load: from the snapshot when there is one, else by the saved list
// heads when availability points exist; nothing otherwise.
void availability_restore(zep::ProjectContext* context);

}  // namespace zq
