// Implements the result of reading a text with an informat. Reading never crashes and never
// guesses: a text is either a value of the informat (or blank, or a missing-value mark, which
// read as missing values) or it is refused with one of these reasons.
#pragma once

namespace qor::formats {

enum class ReadStatus {
  kOk = 0,
  kInvalid = 1,      // the text is not written as a value of the informat
  kOutOfRange = 2,   // well written, but no such value: 31FEB2027, 25:61, 1E999
  kNotReadable = 3,  // the informat gives no number (a character or display-only format)
};

}  // namespace qor::formats
