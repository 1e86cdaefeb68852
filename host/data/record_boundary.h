// Implements the search for a place where CSV text can be cut between two records, so that the
// records before and after the cut can be split and decoded apart.
//
// Text that starts at the start of a record is outside quotes wherever an even number of quotes
// comes before: an opening and a closing quote, or the two of a doubled quote, always come in
// pairs. A line end there ends a record. The count is exact as long as the quotes before it are
// well formed; past a malformed quote it may be wrong, but the scanner reports that quote as an
// error before any record after it is used.
#pragma once

#include <cstddef>

namespace qor::data {

// The length of the longest prefix of the n bytes at `text` that ends at the end of a record,
// by the count of quotes above; 0 when no record ends in them. A CR as the last byte is not
// taken as an end: an LF may follow it. REQUIRES: text starts at the start of a record.
size_t complete_records_length(const char* text, size_t n);

}  // namespace qor::data
