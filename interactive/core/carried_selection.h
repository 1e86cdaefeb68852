// The choice of the variables the interactive procedure carries with every activity (so the
// task table can show and edit them and the output can write them in any order), and the ids
// of activities that were named only as successors or parents.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace zep {
struct ProjectContext;
}

namespace zq {

// True when `name` (trailing blanks ignored, any case) is one of the names the interactive
// output writes itself, which an ID variable therefore may not carry.
bool is_reserved_output_name(std::string_view name);

// Builds the carried-variable table before the work storage is sized: the character activity
// id (the first ACTIVITY variable, else a character variable named ACTIVITY), the ID variables
// that are neither reserved output names nor role variables (the ID list becomes exactly
// these), then the resource variables. Sets the carried counts and slots. Ends the run with
// 1020 when DATA='s attributes cannot be read, 1016 without memory.
void activity_vars_select_carried(zep::ProjectContext* context);

// Gives every activity of the input whose carried id is blank (named only as a successor or a
// parent) the key of its name record. Only when the carried id is the first ACTIVITY variable.
void project_tree_fill_node_names(zep::ProjectContext* context);

}  // namespace zq
