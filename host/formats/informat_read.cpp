// Implements reading a text with an informat (see informat_read.h).
#include "host/formats/informat_read.h"

#include "host/data/missing_value.h"
#include "host/formats/date_read.h"
#include "host/formats/number_read.h"

namespace qor::formats {

// Only kUnknown, kPlain and kBest pass on the decimals; a negative decimals uses the spec's own.
// kHhmm reads like kTime. Every other id, such as kChar or the display-only date formats, sets
// *value to missing and returns kNotReadable.
ReadStatus read_value(const FormatSpec& informat, std::string_view text, int decimals, double* value) {
  switch (informat.id) {
    case FormatId::kUnknown:
    case FormatId::kPlain:
    case FormatId::kBest: return read_number(text, decimals < 0 ? informat.decimals : decimals, value);
    case FormatId::kDate: return read_date_text(text, value);
    case FormatId::kDatetime: return read_datetime_text(text, value);
    case FormatId::kTime:
    case FormatId::kHhmm: return read_time_text(text, value);
    case FormatId::kMmddyy: return read_ordered_date_text(text, DateOrder::kMonthDayYear, value);
    case FormatId::kDdmmyy: return read_ordered_date_text(text, DateOrder::kDayMonthYear, value);
    case FormatId::kYymmdd: return read_ordered_date_text(text, DateOrder::kYearMonthDay, value);
    case FormatId::kMonyy: return read_monyy_text(text, value);
    case FormatId::kYyq: return read_yyq_text(text, value);
    case FormatId::kJulian: return read_julian_text(text, value);
    default: *value = data::missing_value(); return ReadStatus::kNotReadable;
  }
}

}  // namespace qor::formats
