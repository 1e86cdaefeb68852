// Implements the rendering of datetimes and times (seconds) by DATETIME, TIME, HHMM, HOUR and
// MMSS.
//
// DATETIMEw.d shows "01MAR2027:08:30:00" and keeps as much of it as the width allows, in this
// order of preference: seconds with d decimals, then fewer decimals, whole seconds, minutes,
// the hour, the date alone; at each of these a four-digit year before a two-digit one:
//   DATETIME7. 01MAR27   9. 01MAR2027   10. 01MAR27:08   13. 01MAR27:08:30
//   DATETIME15. 01MAR2027:08:30   16. 01MAR27:08:30:00   18. 01MAR2027:08:30:00
//   DATETIME19. " 01MAR2027:08:30:00"   19.2 01MAR27:08:30:00.00   21.2 01MAR2027:08:30:00.00
// TIMEw.d shows "8:30:00" (hours not padded, may exceed 23, a "-" before negative values),
// and drops decimals, then seconds, then minutes when the width is short: TIME8. " 8:30:00",
// TIME5. " 8:30", TIME11.2 " 8:30:00.00". HHMM shows "8:30" (or the hours alone), MMSS
// "510:00" (minutes and seconds), HOURw.d the hours as a w.d number.
//
// Invariants: exactly `width` characters, right-aligned; a shown unit is truncated, not
// rounded (8:29:59.7 shows as 8:29:59 in TIME8.), except that a value within a rounding error
// below a whole unit counts as that unit (see floor_to_unit in date_text.h); a value that
// does not fit even in the shortest layout, or a datetime outside the date range, gives
// `width` asterisks.
#pragma once

#include <string>

#include "host/formats/format_spec.h"

namespace qor::formats {

// DATETIMEw.d of `seconds`. REQUIRES: width inside 7..40.
std::string render_datetime(double seconds, int width, int decimals);

// TIME, HHMM, HOUR or MMSS of `seconds`. REQUIRES: spec.family == kTime, width in range.
std::string render_time(const FormatSpec& spec, double seconds, int width, int decimals);

}  // namespace qor::formats
