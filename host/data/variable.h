// Implements the data-set model: variables with their attributes, the data set's type and
// label, and the layout of one observation in memory.
//
// Invariants:
//  (1) A variable name is 1 to 32 bytes: a letter or underscore, then letters, digits or
//      underscores. Names compare without regard to ASCII case.
//  (2) A numeric variable is 8 bytes (a double); a character variable is 1 to 32767 bytes,
//      blank-padded in memory.
//  (3) An observation buffer holds the variables one after another in their order, each at
//      its offset in the layout, with no gaps; its length is the sum of the lengths.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor::data {

enum class VarType : uint8_t { numeric = 1, character = 2 };

constexpr int kMaxNameLength = 32;
constexpr int32_t kMaxCharLength = 32767;
constexpr int32_t kNumericLength = 8;
constexpr int kMaxTypeLength = 8;     // the data-set type
constexpr int kMaxLabelLength = 256;  // variable and data-set labels

// A format or informat: a name (possibly empty, as in `8.2`), a width and decimals.
struct FormatSpec {
  std::string name;      // upper case, without the trailing period; "$" for `$w.`
  int32_t width = 0;     // 0 when not given
  int32_t decimals = 0;  // 0 when not given

  bool empty() const { return name.empty() && width == 0 && decimals == 0; }
  bool operator==(const FormatSpec&) const = default;
};

struct Variable {
  std::string name;  // invariant (1)
  VarType type = VarType::numeric;
  int32_t length = kNumericLength;  // invariant (2)
  std::string label;                // may be empty
  FormatSpec format;                // display format, may be empty
  FormatSpec informat;              // reading format, may be empty
  // Inferred from a column without a sidecar and without a single value: the first use that
  // needs a type decides it (an exported sheet leaves a SUCCESSOR or LAG column empty).
  bool open_type = false;

  bool operator==(const Variable&) const = default;
};

struct DataSetMeta {
  std::vector<Variable> variables;  // in column order
  std::string type;                 // data-set type, at most 8 bytes, may be empty
  std::string label;                // data-set label, may be empty

  bool operator==(const DataSetMeta&) const = default;
};

struct ObservationLayout {
  std::vector<int32_t> offsets;  // byte offset of each variable, invariant (3)
  int32_t length = 0;            // bytes of one observation
};

ObservationLayout layout_of(const DataSetMeta& meta);

// True when `name` is a valid variable (or member) name, invariant (1).
bool valid_name(std::string_view name);

// Case-insensitive comparison of names (ASCII letters only).
bool names_equal(std::string_view a, std::string_view b);

// The ASCII upper-case form of a name.
std::string upper_name(std::string_view name);

// The 1-based number of the variable called `name`, or 0 when there is none.
int find_variable(const DataSetMeta& meta, std::string_view name);

// Fills an observation buffer with missing values (numeric) and blanks (character).
void clear_observation(const DataSetMeta& meta, const ObservationLayout& layout, char* buffer);

// The length of the longest variable name, 0 for a data set without variables.
int longest_name_length(const DataSetMeta& meta);

}  // namespace qor::data
