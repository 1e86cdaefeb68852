// The per-resource usage slots of OUT= ("U" variables, ProjectContext.out_values.out_usage),
// defined when resources have alternates or auxiliaries: a row shows how much of each resource
// its activity (or segment) was given, which the resource variables of DATA= no longer tell.
//
// Invariant: every element 1..resources is either missing or the amount of the one requirement
// on that resource in the list last filled in, without the rounding of the product that made it
// (an auxiliary's 0.1 of 3 is 0.3, base/short_decimal.h); element 0 is never bound.
//
// Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct ProjectContext;

// True when OUT= carries the usage slots.
bool schedule_has_usage_slots(const ProjectContext* context);

// Sets every usage slot to missing and, unless `skip`, stores the amount of each requirement of
// the list at `head` (-1: none) under its resource. Nothing when OUT= has no usage slots.
void schedule_fill_usage(ProjectContext* context, int32_t head, bool skip);

}  // namespace zep
