// Amounts on consumable resources counted in usage units: the scheduler and the usage output
// count consumption per usage unit, while DATA= gives it per duration unit, so every amount on
// a consumable resource is divided by ProjectContext.usage_unit_length (when that differs from 1
// by more than the tolerance and consumables are in use).
//
// Invariant: each requirement list is divided once. The batch scheduler's set-up divides every
// activity's list before its single pass; the interactive procedure, which schedules the same
// lists again after every edit, divides them as it reads them (at load and after an edit).
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

namespace zep {

struct ActivityRecord;
struct ProjectContext;

// Divides the amounts of the activity's requested list that are on consumable resources.
void requirements_to_usage_units(ProjectContext* context, const ActivityRecord& activity);

}  // namespace zep
