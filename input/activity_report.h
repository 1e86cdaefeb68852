// Naming an activity in a message: the one routine through which the network checks, the date
// preparation, the progress update and the schedulers tell the user which activity they mean.
//
// An activity is named by its id from the activity-name store; in activity-on-arc form without
// ACTIVITY variables, by its tail and head nodes from the node table and the node-name store.
// A numeric id or node goes into the message as a number, a character one as its text,
// left-justified without trailing blanks.
//
// Messages of catalogue 573 by kind and naming (numeric ids, character ids, numeric nodes,
// character nodes):
//   REPORT_CYCLE_FIRST       11 13 15 17    first member of a cycle
//   REPORT_CYCLE_NEXT        12 14 16 18    further member, followed by ","
//   REPORT_CYCLE_LAST        12 14 16 18    last member, followed by "."
//   REPORT_LISTED            19 20 21 22    one activity of a list
//   REPORT_SUMMARY_FINISH    26 27 28 29    the finish of a summary activity
//   REPORT_CHILD             30 31 32 33    a child of the activity listed before it
//   REPORT_PAIR              34+35 36+37    two activities in one message group (ids only)
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct NetworkReader;
struct ProjectContext;

enum ReportKind : int32_t {
  REPORT_CYCLE_FIRST = 1,
  REPORT_CYCLE_NEXT = 2,
  REPORT_CYCLE_LAST = 3,
  REPORT_LISTED = 4,
  REPORT_SUMMARY_FINISH = 5,
  REPORT_CHILD = 6,
  REPORT_PAIR = 7,
};

// Issues the message of `kind` naming activity a (and b for REPORT_PAIR; b is ignored
// otherwise). Returns 0; 1020 after (573, 7) when the name store's utility file fails; 9999
// after (573, 8) when the activity has no name record, or after (573, 9) for any other failure
// to reach its name. Kinds outside the table issue nothing.
int32_t network_report_activity(NetworkReader* reader, int32_t a, int32_t b, int32_t kind);

// Whether activity `a` can be named in a message now. The name stores are closed once the
// network is checked unless later steps need them (a project tree, ADDALLACT,
// RESCALINTERSECT); activities added without a name (the root of a tree) have none.
bool activity_nameable(const ProjectContext* context, int32_t a);

// The four forms of one warning about a set of activities (catalogue 224).
struct ActivitySetMessages {
  int32_t unnamed_one;    // one activity, its name not at hand
  int32_t unnamed_count;  // %1 activities, their names not at hand
  int32_t named_one;      // "... this activity:", followed by the line naming it
  int32_t named_more;     // "... this activity and %1 more:", followed by the line naming it
};

// One warning for `count` activities of which `first` is the first: it names the first and
// counts the others when the names are at hand, else it counts them all. Nothing when count
// is 0. A name that cannot be reached ends the run as network_report_activity says.
void activity_set_report(ProjectContext* context, const ActivitySetMessages& messages, int32_t first, int32_t count);

}  // namespace zep
