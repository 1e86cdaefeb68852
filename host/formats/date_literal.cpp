// Implements date, time and datetime literals (see date_literal.h).
#include "host/formats/date_literal.h"

#include <cctype>

#include "host/data/missing_value.h"
#include "host/formats/date_read.h"
#include "host/formats/number_read.h"

namespace qor::formats {

bool literal_kind_of_suffix(std::string_view suffix, LiteralKind* kind) {
  std::string_view upper[] = {"D", "T", "DT"};
  LiteralKind kinds[] = {LiteralKind::kDate, LiteralKind::kTime, LiteralKind::kDatetime};
  // A suffix matches when it has the same length and each character equals the upper-case form, so
  // "dT" gives kDatetime; on false *kind is left unchanged.
  for (int i = 0; i < 3; ++i) {
    if (suffix.size() != upper[i].size()) continue;
    bool same = true;
    for (size_t k = 0; k < suffix.size(); ++k) {
      same = same && std::toupper(static_cast<unsigned char>(suffix[k])) == upper[i][k];
    }
    if (same) {
      *kind = kinds[i];
      return true;
    }
  }
  return false;
}

ReadStatus read_time_literal(std::string_view contents, LiteralKind kind, double* value) {
  double ignored = 0;
  // A missing-value mark in the trimmed text is refused as kInvalid with a missing value, whereas
  // read_whole accepts such a mark as kOk.
  if (read_missing_mark(trim_text(contents), &ignored)) {
    *value = data::missing_value();
    return ReadStatus::kInvalid;
  }
  switch (kind) {
    case LiteralKind::kDate: return read_date_text(contents, value);
    case LiteralKind::kTime: return read_time_text(contents, value);
    case LiteralKind::kDatetime: return read_datetime_text(contents, value);
  }
  *value = data::missing_value();
  return ReadStatus::kInvalid;
}

}  // namespace qor::formats
