// The lag texts of nonstandard precedences: reading a LAG value into a lag kind, a duration
// and a calendar, and applying it to the link the network builder is about to store.
//
// A lag text, once upper-cased and left-justified, reads: a kind, then optionally "_" and a
// duration, then optionally "_" and a calendar id.
//   - the kind is the first two characters, one of FS, SS, SF, FF; characters after them and
//     before the first "_" are not looked at; a text that starts with "_" is FS and that "_" is
//     the separator before the duration;
//   - the duration is the number between the first "_" and the next one (or the end); no
//     duration, or nothing after the "_", means 0;
//   - the calendar is everything after the second "_" (for character ids its first 8 bytes).
// An all-blank text means a plain link. An unreadable text also gives a plain link, with the
// bad-lag message; it never stops the run. A lag whose size, after INTPER= scaling, reaches the
// duration limit (input/duration_limit.h) counts as unreadable. An FS lag of 0 is a plain link too.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct NetworkReader;

// What a lag text says, before its calendar is looked up.
enum LagTextStatus : int32_t {
  LAG_TEXT_BLANK = 0,  // no lag: a plain link
  LAG_TEXT_READ = 1,   // kind and duration read
  LAG_TEXT_BAD = 2,    // unreadable: a plain link and the bad-lag message
};

struct LagText {
  LagTextStatus status;
  int32_t kind;             // LAG_FS, LAG_SS, LAG_SF or LAG_FF (0 unless read)
  double lag;               // duration units, as written; 0 when not given
  int32_t calendar_offset;  // where the calendar part starts in the text
  int32_t calendar_length;  // its length without trailing blanks; 0 when there is none
};

// Reads the `length` bytes of `text`, which it upper-cases and left-justifies in place.
LagText lag_text_read(char* text, int32_t length);

// Reads the reader's pending lag text (the LAG value of the current successor) into the
// pending lag: kind and flags, the lag and its calendar (the calendar named in the text, else
// the default lag calendar). Sets the reader's lag-given flag when the link is to carry a lag.
// An unreadable text sets the bad-lag flag and issues the reader's bad-lag message with the
// observation number unless observation warnings are off.
// REQUIRES: the reader's pending lag has its text (LAG variables exist).
void reader_parse_lag(NetworkReader* reader);

}  // namespace zep
