// Implements format and informat names: parsing "DATE9.", "8.2", "BEST12.", "$20.", "DATETIME"
// into a name, a width and decimals, and the table of the formats the host knows.
//
// A name is an optional "$", letters, digits and underscores, and never ends in a digit: the
// digits after it are the width, a "." may follow, and digits after the "." are the decimals.
// Names are case-insensitive and may come blank-padded.
//
// Invariants:
//  (1) A parsed spec's `name` is upper case, without width, decimals or blanks; plain w.d has
//      the name "" and the F format is the same thing under the name "F".
//  (2) `width` is 0 when the name gave none (the family default applies when rendering), and
//      is inside the family's width range otherwise; likewise `decimals` <= the family's.
//  (3) A format name the host cannot render is still a valid spec (FormatId::kUnknown, family
//      unknown or character) so that its name can be kept and read; an informat name the host
//      cannot read is refused.
#pragma once

#include <string>
#include <string_view>

namespace qor::formats {

// What kind of value a format shows.
enum class FormatFamily {
  kUnknown,    // a name kept as metadata only
  kNumeric,    // plain numbers
  kCharacter,  // character values ($ formats)
  kDate,       // days since the epoch
  kDatetime,   // seconds since the epoch
  kTime,       // seconds (time of day or a duration)
};

// Whether a name is looked up as a format (rendering) or an informat (reading).
enum class FormatKind { kFormat, kInformat };

// The renderer or reader that a name selects.
enum class FormatId {
  kUnknown,
  kPlain,     // w.d and F
  kBest,      // BEST
  kChar,      // $ and $CHAR
  kDate,      // 01MAR2027
  kDatetime,  // 01MAR2027:08:30:00
  kTime,      // 8:30:00
  kHhmm,      // 8:30
  kHour,      // 8.5
  kMmss,      // 510:00
  kMonyy,     // MAR2027
  kYyq,       // 2027Q1
  kYymmdd,    // 2027-03-01
  kMmddyy,    // 03/01/2027
  kDdmmyy,    // 01/03/2027
  kMmyy,      // 03M2027 (MMYY), 03/2027 (MMYYS), 03-2027 (MMYYD), MMYYC, MMYYP, MMYYN
  kWeekdate,  // Monday, March 1, 2027
  kWorddate,  // March 1, 2027
  kDowname,   // Monday
  kMonname,   // March
  kDay,       // day of the month
  kWeekday,   // day of the week, 1 Sunday .. 7 Saturday
  kMonth,     // month number
  kYear,      // 2027
  kQtr,       // quarter number
  kJulian,    // 2027060 (year and day of the year)
};

struct FormatSpec {
  std::string name;  // upper case, see invariant (1)
  FormatId id = FormatId::kUnknown;
  FormatFamily family = FormatFamily::kUnknown;
  int width = 0;       // 0: not given, see invariant (2)
  int decimals = 0;    // 0 when not given
  char separator = 0;  // MMYY family: the character between the parts
};

enum class LookupStatus {
  kOk = 0,
  kEmptyName = 1,           // nothing but blanks
  kBadName = 2,             // characters that cannot form a name, width or decimals
  kWidthOutOfRange = 3,     // a width the format cannot have
  kDecimalsOutOfRange = 4,  // decimals the format cannot have
  kUnknownInformat = 5,     // an informat name the host cannot read
};

// Parses a format or informat name. On failure *spec is left unchanged.
LookupStatus parse_format_name(std::string_view text, FormatKind kind, FormatSpec* spec);

// The width ranges and defaults of the format spec's format (also for kUnknown and informats).
int format_min_width(const FormatSpec& spec);
int format_max_width(const FormatSpec& spec);
int format_default_width(const FormatSpec& spec);
int format_max_decimals(const FormatSpec& spec);

}  // namespace qor::formats
