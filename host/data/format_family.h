// Implements the one thing the data library needs to know about formats: whether a format
// name displays dates, datetimes or times. A numeric column with such a format is stored in
// ISO 8601 (see cell_codec.h); every other format is metadata only.
//
// Families recognised (names without width, upper or lower case):
//   dates      DATE DAY DOWNAME JULDATE JULDAY JULIAN MINGUO MONNAME MONTH MONYY NENGO QTR
//              QTRR WEEKDATE WEEKDATX WEEKDAY WORDDATE WORDDATX YEAR YYMON E8601DA B8601DA
//              IS8601DA NLDATE, and DDMMYY MMDDYY YYMMDD YYMM MMYY YYQ YYQR each alone or
//              followed by one separator letter (B C D N P S)
//   datetimes  DATETIME DATEAMPM DTDATE DTMONYY DTWKDATX DTYEAR DTYYQC MDYAMPM E8601DT B8601DT
//              IS8601DT NLDATM
//   times      TIME TIMEAMPM HHMM HOUR MMSS TOD E8601TM B8601TM IS8601TM NLTIME
#pragma once

#include <string_view>

namespace qor::data {

enum class TimeKind { none, date, datetime, time };

TimeKind time_kind_of_format(std::string_view format_name);

}  // namespace qor::data
