// The lag text that a saved project writes for a precedence link, in the form the network input
// reads back: the type (FS, SS, SF or FF), then "_" and the lag in duration units as the data
// give it (before INTPER= and the unit length multiply it) when it is not zero or a calendar
// follows, then "_" and the id of the lag calendar when the project has calendars. SS_2.50_NIGHT
// is a start-to-start lag of two and a half units on the calendar NIGHT, FF_0_NIGHT a
// finish-to-finish link without lag on it, FF_3 one of three units without calendars; a plain
// link has none.
//
// Invariants:
//  (1) the text reads back, with the same INTPER=, to the same link: the same type, the same
//      lag (to a few units in the last place of the double, whenever 16 columns can hold it: a
//      lag the planner wrote with up to 13 decimals) and the same calendar. So nothing is ever
//      cut from it: the lag keeps every digit it is written with and the calendar id its whole
//      length;
//  (2) the lag has no decimals when it is whole, two when two are enough, else as many more as
//      reading it back needs (at most kSavedLagMostDecimals, as many as 16 columns hold);
//  (3) the lag part is at most 16 characters (a number formatted in 16 columns), as is a numeric
//      calendar id, so a text has at most 36; the LAG variable of the saved project is made long
//      enough for the longest text of its links;
//  (4) saved_lag_text_held gives the same characters as saved_lag_text for every link: it only
//      avoids a string per link (a save writes one text per link, hundreds of thousands in a
//      large project).
//
// Uses only services reached through the service root. Called on the module thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zep {
struct LagSpec;
struct PrecedenceLink;
struct ProjectContext;
}  // namespace zep

namespace zq {

struct ProjectDocument;

// The saved LAG variable is never shorter than this, whatever its links hold.
inline constexpr int32_t kSavedLagTextLeast = 16;
inline constexpr int32_t kSavedLagMostDecimals = 14;
inline constexpr int32_t kSavedLagTextMost = 36;

// The ids of the project's calendars as lag texts name them, each formatted once for all the
// links of a save.
struct SavedLagCalendars {
  std::vector<std::string> ids;  // by calendar index; empty when the project has no calendars
};

// A lag text held in place.
struct SavedLagText {
  char text[kSavedLagTextMost];
  int32_t length;
};

// The lag text of `link` (invariant 1); empty for a link without LAG_PRESENT.
// `lag` is the link's lag (input/link_lags.h).
std::string saved_lag_text(const zep::ProjectContext* context, const zep::PrecedenceLink& link,
                           const zep::LagSpec& lag);

// The calendar ids of the project as its lag texts name them.
SavedLagCalendars saved_lag_calendars(const zep::ProjectContext* context);

// The lag text of `link` (invariant 4), with the calendar ids of `calendars`: the type word and
// a whole lag are written in place; a fractional lag goes through the digits search of
// saved_lag_text.
SavedLagText saved_lag_text_held(const SavedLagCalendars& calendars, const zep::ProjectContext* context,
                                 const zep::PrecedenceLink& link, const zep::LagSpec& lag);

// The length the saved LAG variable needs: the longest lag text of the document's links 1..m,
// but at least kSavedLagTextLeast.
int32_t saved_lag_text_length(const ProjectDocument* document);

}  // namespace zq
