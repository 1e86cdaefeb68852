// The activity input of a run: reads DATA= once, observation by observation, into the activity
// records, their names and the precedence links.
//
// In order: (0) with resource variables, create the requirement store; (1) lay out what each observation gives and bind
// it (read_layout.h); (2) create the name stores (name_stores.h); (3) fill the network reader with its callbacks,
// arrays and key layouts; (4) reserve element 0 of the activity and link arrays, so that index 0 means "none"; (5) run
// the builder of the network's form; (6) with SUPPRESSOBSWARN, say that warnings were suppressed when some were; (7)
// free what only the input needed.
//
// Invariants:
//  (1) after the input ProjectContext.activity_count and activity_record_count count the
//      activities, numbered 1..n in order of first mention;
//  (2) the name stores stay open after the input (network_finish_input closes those that are
//      no longer needed; the exit path closes the rest).
//
// Uses only services reached through the service root. Called once per run, on the module
// thread, after the work storage exists (the driver's network input).
#pragma once

namespace zep {

struct ProjectContext;

// Reads the activity input. Every failure ends the run through zep_exit: 1008 for bad input
// (messages name the observation), 1016 when memory is short, 1020 when DATA= cannot be read to
// its end, 9999 for a record that cannot be reached.
// REQUIRES: the statements are bound, DATA= is open, the calendars are read and
// work_storage_create has run.
void network_read_input(ProjectContext* context);

}  // namespace zep
