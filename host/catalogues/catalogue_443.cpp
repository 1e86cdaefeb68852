// Catalogue 443: the interactive procedure's dialogs and notices. Sorted by number; %1.. are
// the arguments in order. Its messages arrive with the interactive procedure: 9 and 10 are the
// labels of a question's two buttons, 86 and 87 those of a notice's button and of the OK and
// Cancel buttons of the dialogs that edit values, 11 to 17 dialog titles, the rest the texts.
#include "host/catalogues/catalogue.h"

namespace qor::catalogues {
namespace {

using log::Severity;

// Kept in ascending order for catalogue_find; 2, 8, 59, 65 to 75, 88, 89 and 98 to 109 have no
// entry and look up as null. Most entries are Plain; only 53 and 85 are Error, 54 and 111 Warning
// and 56 Note. Only 33, 64 and 110 take one argument, and 111 takes two in this order: the count
// of tasks, then the name they share. Entries 90 to 93 and 94 to 97 form two parallel sets of
// four, for a date, a date and time, a time of day and a month, in that order.
constexpr CatalogueEntry kEntries[] = {
    {1, Severity::Plain, "This column cannot be edited."},
    {3, Severity::Plain, "The value is longer than the column allows; it was cut."},
    {4, Severity::Plain, "The value typed could not be read as a number."},
    {5, Severity::Plain, "Resource-constrained bars show the scheduler's result and cannot be dragged."},
    {6, Severity::Plain, "Baseline bars show the saved baseline and cannot be dragged."},
    {7, Severity::Plain, "The project summary row cannot be moved."},
    {9, Severity::Plain, "Yes"},
    {10, Severity::Plain, "No"},
    {11, Severity::Plain, "Progress Mode"},
    {12, Severity::Plain, "Remove Baseline"},
    {13, Severity::Plain, "Replace Baseline"},
    {14, Severity::Plain, "Delete Task"},
    {15, Severity::Plain, "Progress"},
    {16, Severity::Plain, "Time Now"},
    {17, Severity::Plain, "ZQ Message"},
    {18, Severity::Plain, "Leave progress mode? The actual start and finish dates stay as entered."},
    {19, Severity::Plain, "Remove the baseline dates of every task?"},
    {20, Severity::Plain, "Replace every baseline date by the early dates?"},
    {21, Severity::Plain, "Replace every baseline date by the late dates?"},
    {22, Severity::Plain, "Replace every baseline date by the resource-constrained dates?"},
    {23, Severity::Plain, "Replace every baseline date by the actual dates?"},
    {24, Severity::Plain, "The task has subtasks. Delete it with all its subtasks?"},
    {25, Severity::Plain, "This is the project summary. Delete the whole project?"},
    {26, Severity::Plain, "The actual finish is not after the new actual start. Remove the actual finish?"},
    {27, Severity::Plain,
     "The new actual start is not before the date line. Remove the other progress values and move the date line?"},
    {28, Severity::Plain, "The new actual finish lies after the time-now date. Keep it and move the date line?"},
    {29, Severity::Plain,
     "The actual start is not before the new actual finish. Move the actual start back by the duration?"},
    {30, Severity::Plain, "The task is finished. Give it remaining work again?"},
    {31, Severity::Plain, "The task is finished. Set its percentage below 100?"},
    {32, Severity::Plain, "Move the time-now date line to the new date and schedule the project again?"},
    {33, Severity::Plain, "The value typed is not valid here: enter %1. Nothing was changed."},
    {34, Severity::Plain, "No resource has that name. The filter was not changed."},
    {35, Severity::Plain, "These two tasks are already linked this way. The link was not added."},
    {36, Severity::Plain, "The project summary cannot be deleted."},
    {37, Severity::Plain, "A percentage complete needs an actual start. The change was undone."},
    {38, Severity::Plain, "The new link would close a cycle of links, so it was removed again."},
    {39, Severity::Plain, "With the new link the resources cannot be scheduled, so it was removed again."},
    {40, Severity::Plain, "The project could not be scheduled after the last change, so the change was undone."},
    {41, Severity::Plain, "Without the deleted link the resources cannot be scheduled, so the link was restored."},
    {42, Severity::Plain, "With this change the resources cannot be scheduled, so the change was undone."},
    {43, Severity::Plain, "The project could not be scheduled with this change, so the change was undone."},
    {44, Severity::Plain, "Without the deleted task the resources cannot be scheduled, so the task was restored."},
    {45, Severity::Plain,
     "The project could not be scheduled after the last change, and the change could not be "
     "undone. The window will close and the project will be saved."},
    {46, Severity::Plain, "Save the project and close the window?"},
    {47, Severity::Plain,
     "The lag value must be a number of duration units above -10000000000 and below "
     "10000000000, in at most 40 characters. The lag was not changed."},
    {48, Severity::Plain, "The lag type must be FS, SS, SF or FF. The lag was not changed."},
    {49, Severity::Plain, "That is not a format the labels can use. The labels were not changed."},
    {50, Severity::Plain, "Printing was cancelled."},
    {51, Severity::Plain, "The print file could not be created. Nothing was printed."},
    {52, Severity::Plain, "The printer page could not be made. Nothing was printed."},
    {53, Severity::Error, "The off-screen images of the project window could not be made."},
    {54, Severity::Warning,
     "The saved table settings name a different number of columns; the columns that "
     "still exist were restored."},
    {55, Severity::Plain, "Finish the open dialog first; the window cannot close while it is open."},
    {56, Severity::Note, "No display is available: the project is scheduled once and its output is written."},
    {57, Severity::Plain,
     "With this change the task's calendar and the calendars of its resources would have "
     "no working time in common. The change was not made."},
    {58, Severity::Plain, "The actual finish falls after the time-now date. Move the time-now date to it?"},
    {60, Severity::Plain,
     "Its supertask has no subtasks left and is a task again, with the work it was given; "
     "check that work."},
    {61, Severity::Plain,
     "With this change a date of the schedule would fall outside 01JAN1582 to 31DEC9999, "
     "the dates the project can hold, so the change was undone."},
    {62, Severity::Plain,
     "That day does not exist, or it lies outside 01JAN1582 to 31DEC9999, the dates the "
     "project can hold."},
    {63, Severity::Plain,
     "On one page the print's texts would be too small to read. Print over more pages at the smallest "
     "readable size instead? No prints the one page without texts."},
    {64, Severity::Plain,
     "The print takes %1 pages. Print them all? Print options can limit it to the rows or the width the "
     "window shows."},
    {76, Severity::Plain, "Task:"},
    {77, Severity::Plain, "Successors"},
    {78, Severity::Plain, "Predecessors"},
    {79, Severity::Plain, "Resources"},
    {80, Severity::Plain, "Duration:"},
    {81, Severity::Plain, "Calendar:"},
    {82, Severity::Plain, "Work:"},
    {83, Severity::Plain, "Amount:"},
    {84, Severity::Plain, "At this scale the project would be too wide to show. The scale was not changed."},
    {85, Severity::Error, "The project is too long to show at the opening scale of the window."},
    {86, Severity::Plain, "OK"},
    {87, Severity::Plain, "Cancel"},
    {90, Severity::Plain, "Type a date like 01MAR2027 or 2027-03-01; a number alone is not read as a date."},
    {91, Severity::Plain,
     "Type a date and time like 01MAR2027:08:30, or a date like 01MAR2027; a number alone is "
     "not read as a date."},
    {92, Severity::Plain, "Type a time of day like 8:30; a number alone is not read as a time."},
    {93, Severity::Plain, "Type a month like MAR2027 or a date like 15MAR2027; a number alone is not read as a month."},
    {94, Severity::Plain, "That is not read as a date. Type a date like 01MAR2027 or 2027-03-01."},
    {95, Severity::Plain,
     "That is not read as a date. Type a date and time like 01MAR2027:08:30, or a date "
     "like 01MAR2027."},
    {96, Severity::Plain, "That is not read as a time of day. Type a time like 8:30."},
    {97, Severity::Plain, "That is not read as a month or a date. Type a month like MAR2027 or a date like 15MAR2027."},
    {110, Severity::Plain,
     "The project could not be saved: %1. The window stays open with every edit; "
     "remove the cause and close the window again."},
    {111, Severity::Warning,
     "%1 tasks of the saved project share the name %2. Read back by that name they would be taken "
     "for one task; read back by ACTID they stay apart."},
};

}  // namespace

// Hands out the same static array on each call; the span's bounds are all that catalogue_find
// searches, so an entry placed out of order would make lookups of it or of its neighbours miss and
// return null.
std::span<const CatalogueEntry> catalogue_443() { return kEntries; }

}  // namespace qor::catalogues
