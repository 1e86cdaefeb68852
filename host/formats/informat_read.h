// Implements reading a text with an informat: the hand-over from the informat's spec to the
// reader of its family (number_read.h for plain numbers, date_read.h for dates and times).
//
// Invariants: see read_status.h; a spec that names no informat (a default FormatSpec, id
// kUnknown) reads plain numbers, and the decimals apply to plain numbers only.
#pragma once

#include <string_view>

#include "host/formats/format_spec.h"
#include "host/formats/read_status.h"

namespace qor::formats {

// Reads `text` with `informat`; `decimals` below 0 means the format spec's decimals.
ReadStatus read_value(const FormatSpec& informat, std::string_view text, int decimals, double* value);

}  // namespace qor::formats
