// The requirement steps that only the interactive procedure needs: after an edit changed an
// activity's duration or requirements, the durations and requirement kinds are brought back to
// a state the scheduler accepts; and the requirement nodes an activity gives up go back to the
// free list of the requirement store.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {
struct ActivityRecord;
struct ProjectContext;
}  // namespace zep

namespace zq {

// Brings the activity's durations and requirement kinds into line after an edit:
//  - a supertask (with requirement schedules) has no duration of its own: its effective
//    duration, its requirement durations and resource-driven kinds are cleared, and with them
//    ACT_REQ_SCHEDULES;
//  - otherwise a missing duration becomes the effective duration (0 when missing), the
//    effective duration is at least the duration, and with requirement schedules every
//    requirement settles its kind as at input, an edited activity counting as one whose
//    requirements are scheduled on their own.
// An activity of the input (`index` at most the number the network input created) left without
// a duration is named in the log as the input names such activities (by its carried activity
// id), unless SUPPRESSOBSWARN or START= and FINISH= (which give it its span) are given. A
// requirement or resource that cannot be reached ends the run (9999), as does a name that
// cannot be reached (with its code).
void activity_fix_durations(zep::ProjectContext* context, int32_t index, zep::ActivityRecord* activity);

// Gives every node of the list from `head` back to the free list (amount 0, resource 0, an
// empty schedule block with requirement schedules).
void requirement_list_release(zep::ProjectContext* context, int32_t head);

}  // namespace zq
