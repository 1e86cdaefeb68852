// The trial of one activity at one time: setting the trial up from the activity record, and
// testing whether its requirements fit the availability profiles, with the fall-backs to the
// supplementary levels and to alternate resources.
//
// A requirement of amount a on a replenishable resource fits when every step of the profile
// inside the trial window has a free level of at least a (within eps); on a consumable resource
// the consumption so far must fit every step from the window start to the end of the profile,
// since consumption is permanent. A short step may be covered by the resource's supplementary
// level when the trial may draw on it. A requirement with a window of its own is tested over
// that window, counted on its resource's calendar; an alternate that takes it over holds it
// from the trial's start on the alternate's calendar. A short resource that has alternates
// does not need its auxiliary resources in the trial; the alternate standing in for it brings
// its own (factor x what it takes), and is not used when they do not fit. Under
// INDEPENDENTALLOC each requirement is placed on its own as soon as it fits.
//
// Split activities whose requirements have windows of their own: a minimum segment does the
// work of its window, and an alternate standing in for a requirement holds that share at its
// rate, which may stretch the segment beyond the window (TrialGroup.segment_finish keeps the
// window as set up). A continuation whose segment before it ran on alternates is tried on them
// first, each requirement they carried going to them again for the work left; when they do not
// fit, it is tried like any activity, on its own resources and their alternates.
//
// Invariants:
//  (1) the test changes no profile: it reads from the cursors, which the caller has moved to
//      the trial time (availability_profile.h);
//  (2) after a test that fits, SchedulerState.trial.constrained_requirements equals
//      trial.requirements_open and trial.trial_requirements is the list to book (the allocated
//      list when alternates were used) - except for an independent trial, which fits as soon as
//      it placed one requirement and counts only what it placed;
//  (3) a trial past its delay limit that cannot fit sets SchedulerState.stop (infeasible), unless
//      INFEASDIAGNOSTIC lets every level be exceeded.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct ProjectContext;
struct SchedulerState;

// Sets the trial group from activity `activity` tried at time `time`: window, duration (a
// minimum segment for a splittable activity), requirement counts, delay limit. May change the
// record's splitting fields (a continuation that leaves a gap is a new segment).
void rcs_trial_setup(ProjectContext* context, SchedulerState* state, int32_t activity, double time);

// Counts the trial's requirements: unconstrained ones are never open; outside the main phase
// constrained ones are booked without a test and counted as fitted.
void trial_count_requirements(ProjectContext* context, SchedulerState* state);

// 1 when the trial fits (see the file comment), else 0. A continuation tries the alternates its
// segment before held first; the trial group is as before when they do not fit.
int32_t availability_test(ProjectContext* context, SchedulerState* state);

// 1 when every spanning requirement of the trial fits over its window (for an activity that
// holds part of its requirements: from where its hold ends); the first that does not is the
// trial's delaying resource. REQUIRES: requirements carry schedules.
int32_t availability_test_spanning(ProjectContext* context, SchedulerState* state);

// 1 when every constrained requirement of the trial fits on its own resource; requirements that
// do not fit but have alternates are marked short for availability_try_alternates.
int32_t availability_test_requirements(ProjectContext* context, SchedulerState* state);

// 1 when the short requirements are covered by their alternates; the trial's list is then a
// new allocated list naming what each resource carries.
int32_t availability_try_alternates(ProjectContext* context, SchedulerState* state);

}  // namespace zep
