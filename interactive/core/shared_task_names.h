// The warning a save gives about tasks that share a name. A copied task keeps the name of the
// task it copies, and the saved project names each task twice: by its row number (ACTID) and
// by its name (the activity variable). Read back by ACTID the tasks stay apart; read back by
// name, the rows of one name are taken for one task and the others are lost. The save keeps
// every row; the warning names each shared name, so that nothing is lost without a word.
//
// Uses only services reached through the service root. Called on the module thread.
#pragma once

namespace zq {

struct TaskList;

// Issues warning 443/111 (the number of tasks, the name) once for each name that two or more
// tasks of the table share, in the order the names first appear in display order. Tasks without
// a name and projects whose tasks carry no character name are left out.
void shared_task_names_report(const TaskList* self);

}  // namespace zq
