// The work-storage set-up of a run: creates the work pool and the windowed arrays of the
// network (observation-to-activity index or node table, activities, links) before the input is
// read, and fixes the layout of the activity and link records.
//
// Each array's window is sized from the size options of the PROC statement when given, else
// from the observation count of DATA=, within a budget that is a fraction of the memory the
// host says is available (40 % for the index and node table, 50 % for the activities; the links
// of the node form up to one per SUCCESSOR variable for each observation and each activity
// record, within a third of what the activity and index windows leave, when the activity window
// is smaller than that). With
// NOUTIL the arrays grow in memory instead of spilling. Every figure is computed in 64 bits: a
// figure that an array cannot hold ends the run with 1016, it never wraps. When the activities
// will spill and less than 2M of the figure is left, a NOTE names that floor: below it the
// windows are too small for the passes over a wide network to keep their reloads few (the
// 100,000 activities of the schedule benchmark take about five times as long at 1M as in
// memory, about as long at 2M).
//
// Uses only services reached through the service root. Called once per run, on the module
// thread, after the statements are bound.
#pragma once

#include <cstdint>

namespace zep {

struct ProjectContext;

// Does the set-up, sizing from the observation count of DATA= (max(NACTS= + 1, 300) when the
// host does not know it or there is no DATA=). Returns 0; 1016 when the work pool, an array or
// a window cannot be had; 9999 when the reserved element of the node table cannot be appended.
// What was created before a failure stays in the context for the exit path to destroy.
int32_t work_storage_setup(ProjectContext* context);

// work_storage_setup, ending the run through zep_exit when it fails.
void work_storage_create(ProjectContext* context);

// A test switch: while set, every run's activity records hold every block, whatever features
// it uses, so that a test can compare the results of records cut to the features in use with
// those of whole records. Never set outside tests.
extern bool work_storage_whole_records;

}  // namespace zep
