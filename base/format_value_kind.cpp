// Implements the value kind of a display format (see format_value_kind.h): a table of format
// names, and the national forms, which put a three-letter language code before the name.
#include "base/format_value_kind.h"

#include <cstring>
#include <initializer_list>

#include "base/value_kind.h"

namespace zep {
namespace {

bool name_is(const char* name, int32_t length, const char* candidate) {
  return static_cast<int32_t>(std::strlen(candidate)) == length && std::memcmp(name, candidate, length) == 0;
}

bool name_is_any(const char* name, int32_t length, std::initializer_list<const char*> candidates) {
  for (const char* candidate : candidates)
    if (name_is(name, length, candidate)) return true;
  return false;
}

// National forms of the date formats start with a 3-letter language code.
bool has_language_prefix(const char* name) {
  static constexpr const char* kLanguages[] = {"AFR", "CAT", "CRO", "CSY", "DAN", "DES", "DEU", "ENG",
                                               "ESP", "EUR", "FIN", "FRA", "FRS", "HUN", "ITA", "MAC",
                                               "NLD", "NOR", "POL", "PTG", "RUS", "SLO", "SVE"};
  for (const char* language : kLanguages)
    if (std::memcmp(name, language, 3) == 0) return true;
  return false;
}

int32_t national_kind(const char* name, int32_t length) {
  if (length < 7 || !has_language_prefix(name)) return VALUE_KIND_NONE;
  const char* rest = name + 3;
  if (name_is(rest, length - 3, "DFDT")) return VALUE_KIND_DATETIME;
  if (name_is_any(rest, length - 3, {"DFDD", "DFDE", "DFDN", "DFMN", "DFMY", "DFWDX", "DFWKX", "DFDWN"}))
    return VALUE_KIND_DATE;
  return VALUE_KIND_NONE;
}

}  // namespace

int32_t date_kind_of_format(const QorVariableAttributes* attributes) {
  const char* name = attributes->format.name;
  int32_t length = attributes->format.name_length;
  if (length <= 0 || length > static_cast<int32_t>(sizeof attributes->format.name)) return VALUE_KIND_NONE;
  if (name_is_any(name, length,
                  {"YYQ", "DATE", "NENGO", "MONYY", "MINGUO", "JULIAN", "MMDDYY", "DDMMYY", "YYMMDD", "JULDATE",
                   "WEEKDATE", "WORDDATE", "WEEKDATX", "WORDDATX"}))
    return VALUE_KIND_DATE;
  if (name_is_any(name, length, {"TIME", "HHMM", "HOUR", "MMSS"})) return VALUE_KIND_TIME;
  if (name_is(name, length, "DATETIME")) return VALUE_KIND_DATETIME;
  return national_kind(name, length);
}

}  // namespace zep
