// When a candidate whose trial failed may park: the runs where a failed trial leaves nothing
// behind that a later trial would need, and the requirement that keeps the candidate from
// fitting for certain as long as its resource's free level at the loop's time stays low.
//
// A parked candidate is skipped by the scans without a trial. That is exact only when the trial
// it skips would fail and change nothing: its first failure already noted the delaying resource
// and the first try, the loop's time has not reached its delay key (from there on the index
// visits it), and no fall-back (alternates, supplementary levels, the auxiliaries a short
// resource with alternates gives back) could cover the shortage.
// A continuation parks only once its trials no longer change it: after a gap of work time since
// the segment before it, it has been numbered a segment of its own, which later trials repeat.
// In a project tree, a child's failed trial holds its running summaries on to the trial's time:
// their finish becomes at least that time, and the finish of a summary that asks for no resources
// is only ever raised to the finishes of its children, which start no earlier than the trials
// that failed.
// The shortage is read at the step of the profile in force at the loop's time, which every
// trial window starting then tests first; for a consumable drawn at the start, which the trial
// tests to the end of the profile, at the least level from that step on (it rises only when the
// loop's time passes it, or something is given back). A consumable drawn over the work or at
// the finish does not park a candidate: what it needs grows with the window, so no level tells.
// With windows of their own (requirement schedules) the failing requirement's window must start
// at the loop's time; where steps without work time do
// not count (requirement schedules, IGNOREHOLUNAVAIL) it must run on the activity's calendar,
// whose work begins where a due candidate starts, and the step must hold work in the window.
// A trial that places requirements one by one (INDEPENDENTALLOC) fails only when none of those
// still open fits, so the candidate parks on all of them at once, and wakes when any of them may
// fit; one that holds some of its requirements already parks only without spanning ones (a
// spanning one found short then ends the run), and only until its calendar may rest: it keeps
// its start, and at an event where its calendar rests the windows of those still open start
// later than the event, at a step the gate does not read. One that holds nothing yet and finds a spanning
// requirement short for certain parks on that one alone, since such a trial fits nothing
// whatever the others do. A later trial starts the spanning window where the first of its
// requirements' own windows starts: at the activity's start when one of them runs on the
// activity's calendar, or none on another. When all of them run on resources' own calendars,
// that holds only while one of those calendars works at the start, so such a candidate is
// visited again (and tried, as on the list) once the loop's time reaches the first time one of
// them stops working: its visit key. The same holds for a trial that places its requirements all
// at once and parks on a spanning one.
// At that visit the trial would only move the start, and the record's, to that first window's
// start and fail there when a spanning requirement is short for certain from there: the step of
// its profile in force at the new start, which the trial tests first, is short. The scans then
// move the start as the trial would and park the candidate again without trying it, ahead of the
// loop's time, to be visited from its new start on (spanning_start_ahead).
// Under summaries holding resources of their own, a child's failed trial also extends its running
// holders' holdings to the loop's time. That extension ends at the loop's time, so no trial then
// sees it, and a second failed trial at the same time extends over an empty window: the index
// wakes one parked child per such holder at each event (holder_watch.h), and the others may park.
//
// Invariants:
//  (1) parking_gate gives a finite level only when the step at the loop's time is one that every
//      trial window of a parkable candidate due then must fit: the point in force began at or
//      before now + tol and the next point lies more than 3 x tol after now;
//  (2) while amount - parking_gate(resource) >= eps for the requirement parking_requirements
//      named (for every one of them, with INDEPENDENTALLOC) and the loop's time + tol stays
//      before the candidate's delay key and the visit key it gave, a trial of the candidate at
//      the loop's time fails with no other effect.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>
#include <vector>

#include "input/activity_record.h"

namespace zep {

struct ProjectContext;
struct SchedulerState;

// What keeps a parked candidate waiting: `amount` of resource `resource`.
struct ParkingRequirement {
  int32_t resource;
  double amount;
};

// The free level of resource `resource` that a due candidate's trial tests first (invariant
// (1)), for a consumable the least from there to the end of the profile, or +infinity when that
// cannot be told for certain.
double parking_gate(ProjectContext* context, const SchedulerState* state, int32_t resource);

// Whether a candidate parked on a requirement of `amount` may fit when the gate level is `gate`,
// and so must be tried: exactly when the trial's test of that step would pass (SchedulerState.eps
// is `eps`). Monotone in `amount`, so the smallest amount of a group decides for the group.
inline bool parking_may_fit(double eps, double amount, double gate) { return amount * 1.0 - gate < eps; }

// The requirements of `activity` (whose trial at the loop's time has just failed, so that the
// trial's windows are its own) that the candidate may park on: one that fails its gate, or under
// INDEPENDENTALLOC every constrained one, all failing theirs; false when it may not park.
// *visit_by: the loop's time from which the candidate must be visited whatever the levels
// (invariant (2)), DBL_MAX when none.
bool parking_requirements(ProjectContext* context, SchedulerState* state, const ActivityRecord& activity,
                          std::vector<ParkingRequirement>* found, double* visit_by);

// For candidate `activity`, due at the loop's time, that failed a trial before and holds
// nothing yet under INDEPENDENTALLOC: the start its trial now would give it, when that is the
// first start of its requirements' own windows, after the loop's time, and a spanning
// requirement (*on) is short for certain from there, so that the trial would fail having changed
// only the start; *visit_by: the time from which it must be visited again whatever the levels.
// DBL_MAX when it must be tried.
double spanning_start_ahead(ProjectContext* context, SchedulerState* state, const ActivityRecord& activity,
                            ParkingRequirement* on, double* visit_by);

}  // namespace zep
