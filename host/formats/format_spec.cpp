// Implements format and informat names (see format_spec.h): the table of known names with
// their width ranges, and the parser that splits a name from its width and decimals.
#include "host/formats/format_spec.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "host/util/ascii_case.h"

namespace qor::formats {
namespace {

// Counts the whole name part split off by split_name, including a leading "$".
constexpr int kMaxNameLength = 32;
// Upper width limit for character formats, for unknown format names of either family and for
// character informats.
constexpr int kMaxCharWidth = 32767;
// Upper width limit for informats outside the character family, which replaces the table's format
// range for them.
constexpr int kMaxNumericWidth = 32;

// One known name. Widths are those of the format; informats read texts of any width up to
// the family's limit, since the host reads the whole text it is given.
struct KnownFormat {
  // Matched exactly against the upper-cased parsed name, so it must be upper case; the "" entry is
  // what plain "8.2" looks up.
  std::string_view name;
  FormatId id;
  FormatFamily family;
  // For formats, width bounds are checked only when a width was written; for informats,
  // check_ranges replaces them.
  int min_width;
  int max_width;
  // Returned by format_default_width only; the character entries hold 0 here.
  int default_width;
  int max_decimals;
  // When false, an informat lookup of this name ends in kUnknownInformat.
  bool is_informat;  // also readable as an informat
  char separator;    // MMYY family only
};

// clang-format off
constexpr KnownFormat kKnown[] = {
    {"",         FormatId::kPlain,    FormatFamily::kNumeric,   1, 32,  12, 31, true,  0},
    {"F",        FormatId::kPlain,    FormatFamily::kNumeric,   1, 32,  12, 31, true,  0},
    {"BEST",     FormatId::kBest,     FormatFamily::kNumeric,   1, 32,  12, 0,  true,  0},
    {"$",        FormatId::kChar,     FormatFamily::kCharacter, 1, kMaxCharWidth, 0, 0, true, 0},
    {"$CHAR",    FormatId::kChar,     FormatFamily::kCharacter, 1, kMaxCharWidth, 0, 0, true, 0},
    {"DATE",     FormatId::kDate,     FormatFamily::kDate,      5, 11,  7,  0,  true,  0},
    {"DATETIME", FormatId::kDatetime, FormatFamily::kDatetime,  7, 40,  16, 9,  true,  0},
    {"TIME",     FormatId::kTime,     FormatFamily::kTime,      2, 20,  8,  9,  true,  0},
    {"HHMM",     FormatId::kHhmm,     FormatFamily::kTime,      2, 20,  5,  0,  true,  0},
    {"HOUR",     FormatId::kHour,     FormatFamily::kTime,      2, 20,  2,  9,  false, 0},
    {"MMSS",     FormatId::kMmss,     FormatFamily::kTime,      2, 20,  5,  0,  false, 0},
    {"MONYY",    FormatId::kMonyy,    FormatFamily::kDate,      5, 7,   5,  0,  true,  0},
    {"YYQ",      FormatId::kYyq,      FormatFamily::kDate,      4, 10,  4,  0,  true,  0},
    {"YYMMDD",   FormatId::kYymmdd,   FormatFamily::kDate,      2, 10,  8,  0,  true,  0},
    {"MMDDYY",   FormatId::kMmddyy,   FormatFamily::kDate,      2, 10,  8,  0,  true,  0},
    {"DDMMYY",   FormatId::kDdmmyy,   FormatFamily::kDate,      2, 10,  8,  0,  true,  0},
    {"MMYY",     FormatId::kMmyy,     FormatFamily::kDate,      5, 32,  7,  0,  false, 'M'},
    {"MMYYS",    FormatId::kMmyy,     FormatFamily::kDate,      5, 32,  7,  0,  false, '/'},
    {"MMYYD",    FormatId::kMmyy,     FormatFamily::kDate,      5, 32,  7,  0,  false, '-'},
    {"MMYYC",    FormatId::kMmyy,     FormatFamily::kDate,      5, 32,  7,  0,  false, ':'},
    {"MMYYP",    FormatId::kMmyy,     FormatFamily::kDate,      5, 32,  7,  0,  false, '.'},
    {"MMYYN",    FormatId::kMmyy,     FormatFamily::kDate,      4, 32,  6,  0,  false, 0},
    {"WEEKDATE", FormatId::kWeekdate, FormatFamily::kDate,      3, 37,  29, 0,  false, 0},
    {"WORDDATE", FormatId::kWorddate, FormatFamily::kDate,      3, 32,  18, 0,  false, 0},
    {"DOWNAME",  FormatId::kDowname,  FormatFamily::kDate,      1, 32,  9,  0,  false, 0},
    {"MONNAME",  FormatId::kMonname,  FormatFamily::kDate,      1, 32,  9,  0,  false, 0},
    {"DAY",      FormatId::kDay,      FormatFamily::kDate,      2, 32,  2,  0,  false, 0},
    {"WEEKDAY",  FormatId::kWeekday,  FormatFamily::kDate,      1, 32,  1,  0,  false, 0},
    {"MONTH",    FormatId::kMonth,    FormatFamily::kDate,      1, 32,  2,  0,  false, 0},
    {"YEAR",     FormatId::kYear,     FormatFamily::kDate,      2, 32,  4,  0,  false, 0},
    {"QTR",      FormatId::kQtr,      FormatFamily::kDate,      1, 32,  1,  0,  false, 0},
    {"JULIAN",   FormatId::kJulian,   FormatFamily::kDate,      5, 7,   5,  0,  true,  0},
};
// clang-format on

// Names the host keeps but cannot render: any width a data set may carry, BEST-like output.
constexpr KnownFormat kUnknownNumeric = {
    "", FormatId::kUnknown, FormatFamily::kUnknown, 1, kMaxCharWidth, 12, 31, false, 0};
// Used for unknown format names that begin with "$": any width up to kMaxCharWidth, but no
// decimals.
constexpr KnownFormat kUnknownCharacter = {
    "", FormatId::kUnknown, FormatFamily::kCharacter, 1, kMaxCharWidth, 0, 0, false, 0};

// Linear, case-sensitive scan that returns the first entry with this exact name.
const KnownFormat* find_known(std::string_view upper_name) {
  for (const KnownFormat& k : kKnown) {
    if (k.name == upper_name) return &k;
  }
  return nullptr;
}

// Looks up by name rather than id because several names share an id with different ranges, e.g.
// MMYYN (min 4, default 6) and MMYY (min 5, default 7). A default FormatSpec falls through to
// kUnknownNumeric, giving widths 1 to 32767 and default 12.
const KnownFormat& entry_of(const FormatSpec& spec) {
  if (spec.id != FormatId::kUnknown) {
    const KnownFormat* k = find_known(spec.name);
    if (k != nullptr) return *k;
  }
  return spec.family == FormatFamily::kCharacter ? kUnknownCharacter : kUnknownNumeric;
}

// Strips spaces only, not tabs: "  date9. " gives "date9.".
std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The cast keeps bytes above 127 from reaching isalnum as negative values.
bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// A name: "", "$", or an optional "$" and a letter or "_" followed by name characters.
bool valid_name(std::string_view name) {
  if (name.size() > kMaxNameLength) return false;
  // After the "$" is dropped, an empty rest means the name was "" or "$", both accepted.
  if (!name.empty() && name.front() == '$') name.remove_prefix(1);
  if (name.empty()) return true;
  // split_name leaves only non-digits at the end, so this catches names such as "2X" that open
  // with a digit.
  if (std::isdigit(static_cast<unsigned char>(name.front())) != 0) return false;
  // A "$" anywhere but first fails here, since it is not a name character.
  return std::all_of(name.begin(), name.end(), is_name_char);
}

// Reads the digits of a width or decimals; an empty text gives 0, too many digits -1.
int read_count(std::string_view digits) {
  // An empty text gives 0, which later means "not given".
  if (digits.empty()) return 0;
  // Five digits at most (99999) keeps from_chars inside int range. The text holds only digits, so
  // its result needs no check.
  if (digits.size() > 5) return -1;
  int value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

struct SplitName {
  std::string_view name;
  std::string_view width;
  std::string_view decimals;
  bool has_numbers = false;  // a width or a "." was written
};

// Splits "NAME" "W" "." "D"; false when the tail has two dots or other characters.
bool split_name(std::string_view text, SplitName* out) {
  // Walks back over the trailing run of digits and dots: "DATE9." stops at 4, giving name "DATE"
  // and numbers "9."; "8.2" stops at 0, giving an empty name.
  size_t tail = text.size();
  while (tail > 0 && (std::isdigit(static_cast<unsigned char>(text[tail - 1])) != 0 || text[tail - 1] == '.')) {
    --tail;
  }
  std::string_view numbers = text.substr(tail);
  size_t dot = numbers.find('.');
  // A second dot, as in "8.2.1", makes the whole text a bad name.
  if (dot != std::string_view::npos && numbers.find('.', dot + 1) != std::string_view::npos) {
    return false;
  }
  out->name = text.substr(0, tail);
  // With no dot, substr(0, npos) takes all the digits as the width.
  out->width = numbers.substr(0, dot);
  // "DATE9." has a dot followed by nothing, so decimals is empty and later reads as 0.
  out->decimals = dot == std::string_view::npos ? std::string_view{} : numbers.substr(dot + 1);
  out->has_numbers = !numbers.empty();
  return true;
}

// Checks run in order: width, then decimals against the entry, then w.d needing room for the
// decimals.
LookupStatus check_ranges(const KnownFormat& k, FormatKind kind, int width, int decimals) {
  int max_width = k.max_width;
  int min_width = k.min_width;
  // Example: informat DATE20. passes because the limit is 32, while format DATE20. exceeds DATE's
  // maximum of 11.
  if (kind == FormatKind::kInformat) {  // informats read whole texts: only a sane limit
    min_width = 1;
    max_width = k.family == FormatFamily::kCharacter ? kMaxCharWidth : kMaxNumericWidth;
  }
  // A width of 0 means none was written and skips this check.
  if (width != 0 && (width < min_width || width > max_width)) return LookupStatus::kWidthOutOfRange;
  // Also applies to informats: DATE9.2 fails because DATE allows no decimals.
  if (decimals > k.max_decimals) return LookupStatus::kDecimalsOutOfRange;
  // Plain w.d needs more width than decimals: "5.5" fails and "6.5" passes; "F.2" has width 0 and
  // skips this check.
  if (k.id == FormatId::kPlain && width != 0 && decimals >= width) {
    return LookupStatus::kDecimalsOutOfRange;
  }
  return LookupStatus::kOk;
}

}  // namespace

// Every early return comes before *spec is touched, so the caller's spec stays unchanged on
// failure.
LookupStatus parse_format_name(std::string_view text, FormatKind kind, FormatSpec* spec) {
  text = trim_blanks(text);
  if (text.empty()) return LookupStatus::kEmptyName;
  SplitName parts;
  if (!split_name(text, &parts) || !valid_name(parts.name)) return LookupStatus::kBadName;
  // Rejects "." and ".2", where nothing names a format and no width is given. "$" with no width
  // still passes as a character format.
  if (parts.name.empty() && parts.width.empty()) return LookupStatus::kBadName;  // "." or ".2"
  int width = read_count(parts.width);
  int decimals = read_count(parts.decimals);
  // A written width of 0, as in "DATE0." or "00.", is refused because 0 is reserved for "not
  // given". A count of more than five digits arrives as -1.
  if (width < 0 || (!parts.width.empty() && width == 0)) return LookupStatus::kWidthOutOfRange;
  if (decimals < 0) return LookupStatus::kDecimalsOutOfRange;

  // The upper-cased copy serves as the lookup key and as the stored name.
  std::string name = util::upper_ascii(parts.name);
  const KnownFormat* known = find_known(name);
  // Format-only names such as HOUR or MMYY count as unknown when read as informats.
  if (known != nullptr && kind == FormatKind::kInformat && !known->is_informat) known = nullptr;
  if (known == nullptr && kind == FormatKind::kInformat) return LookupStatus::kUnknownInformat;
  // Unknown format names pick their fallback by a leading "$": "COMMA10.2" gets kUnknownNumeric
  // (decimals up to 31), and "$UPCASE8." gets kUnknownCharacter (no decimals).
  bool character = !name.empty() && name.front() == '$';
  const KnownFormat& k = known != nullptr ? *known : (character ? kUnknownCharacter : kUnknownNumeric);
  LookupStatus status = check_ranges(k, kind, width, decimals);
  if (status != LookupStatus::kOk) return status;

  spec->name = std::move(name);
  spec->id = k.id;
  spec->family = k.family;
  spec->width = width;
  spec->decimals = decimals;
  // 0 for every entry outside MMYY, MMYYS, MMYYD, MMYYC and MMYYP.
  spec->separator = k.separator;
  return LookupStatus::kOk;
}

// All four getters read the same entry that entry_of picks, so a spec and its limits come from one
// table row.
int format_min_width(const FormatSpec& spec) { return entry_of(spec).min_width; }
int format_max_width(const FormatSpec& spec) { return entry_of(spec).max_width; }
int format_default_width(const FormatSpec& spec) { return entry_of(spec).default_width; }
int format_max_decimals(const FormatSpec& spec) { return entry_of(spec).max_decimals; }

}  // namespace qor::formats
