// Implements the data-set model (see variable.h).
#include "host/data/variable.h"

#include <algorithm>
#include <cstring>

#include "host/data/missing_value.h"

namespace qor::data {
namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// Offsets are running sums of the lengths: numeric, a 20-byte character variable, then numeric
// give offsets 0, 8 and 28 and a length of 36.
ObservationLayout layout_of(const DataSetMeta& meta) {
  ObservationLayout layout;
  layout.offsets.reserve(meta.variables.size());
  for (const Variable& v : meta.variables) {
    layout.offsets.push_back(layout.length);
    layout.length += v.length;
  }
  return layout;
}

bool valid_name(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  if (!is_letter(name[0]) && name[0] != '_') return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return is_letter(c) || is_digit(c) || c == '_'; });
}

// Only ASCII letters fold; names of different lengths are unequal without a scan.
bool names_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

std::string upper_name(std::string_view name) {
  std::string result(name);
  for (char& c : result) c = upper(c);
  return result;
}

// The first case-insensitive match wins. Callers subtract 1 before indexing variables, and 0 means
// there is no variable of that name.
int find_variable(const DataSetMeta& meta, std::string_view name) {
  for (size_t i = 0; i < meta.variables.size(); ++i) {
    if (names_equal(meta.variables[i].name, name)) return static_cast<int>(i) + 1;
  }
  return 0;
}

// buffer must hold layout.length bytes. Each numeric field gets the bytes of the missing value,
// and each character field is blanked over its full length.
void clear_observation(const DataSetMeta& meta, const ObservationLayout& layout, char* buffer) {
  const double missing = missing_value();
  for (size_t i = 0; i < meta.variables.size(); ++i) {
    char* field = buffer + layout.offsets[i];
    if (meta.variables[i].type == VarType::numeric) {
      std::memcpy(field, &missing, sizeof missing);
    } else {
      std::memset(field, ' ', static_cast<size_t>(meta.variables[i].length));
    }
  }
}

int longest_name_length(const DataSetMeta& meta) {
  size_t longest = 0;
  // Stays 0 when there are no variables.
  for (const Variable& v : meta.variables) longest = std::max(longest, v.name.size());
  return static_cast<int>(longest);
}

}  // namespace qor::data
