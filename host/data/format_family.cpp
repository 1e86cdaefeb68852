// Implements the recognition of date, datetime and time format names (see format_family.h).
#include "host/data/format_family.h"

#include <array>
#include <string>

#include "host/data/variable.h"

namespace qor::data {
namespace {

// Names here match only when whole: time_kind_of_format compares the upper-cased name for
// equality, so a name that still carries a width or other trailing characters matches no entry,
// and entries must stay upper case.
constexpr std::array<std::string_view, 24> kDateNames = {
    "DATE",     "DAY",      "DOWNAME", "JULDATE", "JULDAY",  "JULIAN",   "MINGUO",   "MONNAME",
    "MONTH",    "MONYY",    "NENGO",   "QTR",     "QTRR",    "WEEKDATE", "WEEKDATX", "WEEKDAY",
    "WORDDATE", "WORDDATX", "YEAR",    "YYMON",   "E8601DA", "B8601DA",  "IS8601DA", "NLDATE"};

// Date families that may carry one separator letter after their name (YYMMDDN, DDMMYYS, ...).
constexpr std::array<std::string_view, 7> kSeparatedDateNames = {"DDMMYY", "MMDDYY", "YYMMDD", "YYMM",
                                                                 "MMYY",   "YYQ",    "YYQR"};

constexpr std::array<std::string_view, 12> kDatetimeNames = {"DATETIME", "DATEAMPM", "DTDATE",   "DTMONYY",
                                                             "DTWKDATX", "DTYEAR",   "DTYYQC",   "MDYAMPM",
                                                             "E8601DT",  "B8601DT",  "IS8601DT", "NLDATM"};

constexpr std::array<std::string_view, 10> kTimeNames = {"TIME", "TIMEAMPM", "HHMM",    "HOUR",     "MMSS",
                                                         "TOD",  "E8601TM",  "B8601TM", "IS8601TM", "NLTIME"};

// A linear scan with exact comparison, which is enough for lists of a few dozen names.
template <size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::string_view n : names) {
    if (n == name) return true;
  }
  return false;
}

// Accepts a family alone or followed by exactly one letter from BCDNPS. For example, "YYMMDDN" has
// size 7 = 6 + 1, starts with "YYMMDD" and ends in N, so it is true. "YYMMDDX" and "YYMMDDNN" are
// false. "YYMMS" is matched through the family YYMM.
bool separated_date(std::string_view name) {
  for (std::string_view family : kSeparatedDateNames) {
    if (name == family) return true;
    if (name.size() == family.size() + 1 && name.substr(0, family.size()) == family &&
        std::string_view("BCDNPS").find(name.back()) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace

TimeKind time_kind_of_format(std::string_view format_name) {
  const std::string name = upper_name(format_name);
  // The three groups share no name, so the order of the checks does not change a result. Any name
  // found in no list, including an empty one, gives none.
  if (listed(kDateNames, name) || separated_date(name)) return TimeKind::date;
  if (listed(kDatetimeNames, name)) return TimeKind::datetime;
  if (listed(kTimeNames, name)) return TimeKind::time;
  return TimeKind::none;
}

}  // namespace qor::data
