// Implements the resolution of variable-list elements (see variable_list.h).
#include "host/lang/variable_list.h"

#include "host/lang/statement_lexer.h"
#include "qor/grammar.h"

namespace qor::lang {
namespace {

// With at most 9 digits the largest number, 999999999, stays below INT_MAX (2147483647), so
// std::stoi cannot fail on range.
constexpr size_t kMaxRangeDigits = 9;  // numbers of a range fit an int

// The state of one resolve_element call; `numbers` and `problems` refer to the caller's vectors
// and are only appended to.
struct Resolution {
  const std::vector<VariableInfo>& variables;
  VariableNeed need;
  std::string data_set;
  std::vector<int32_t>& numbers;
  std::vector<VariableProblem>& problems;

  void problem(size_t offset, std::string message, int32_t character = 0) {
    problems.push_back(VariableProblem{offset, std::move(message), character});
  }

  // The 0-based index of `name`, or -1.
  int find(std::string_view name) const {
    // A linear, case-insensitive search; when two variables match, the first one in data-set order
    // wins.
    std::string upper = upper_ascii(name);
    for (size_t i = 0; i < variables.size(); ++i)
      if (upper_ascii(variables[i].name) == upper) return static_cast<int>(i);
    return -1;
  }

  int find_or_report(const ElementName& name) {
    int index = find(name.text);
    if (index < 0) problem(name.offset, "Variable " + name.text + " was not found in data set " + data_set + ".");
    return index;
  }

  // Adds variable `index` when its type is the one the list needs.
  void add(int index, size_t offset) {
    const VariableInfo& v = variables[index];
    // A need of `either` is never mistyped.
    const bool mistyped =
        (need == VariableNeed::numeric && !v.numeric) || (need == VariableNeed::character && v.numeric);
    // A variable of open type is added whatever the need.
    if (mistyped && !v.open_type) {
      problem(offset,
              "Variable " + v.name + " in data set " + data_set + " is " + (v.numeric ? "numeric" : "character") +
                  ", but a " + (v.numeric ? "character" : "numeric") + " variable is needed here.",
              v.numeric ? 0 : index + 1);
      return;
    }
    // Stored from 1, so index 0 becomes number 1.
    numbers.push_back(index + 1);
  }

  // Adds every variable from `first` to `last` (0-based, inclusive) that `keep` accepts.
  template <typename Keep>
  void add_span(int first, int last, size_t offset, Keep keep) {
    for (int i = first; i <= last; ++i)
      if (keep(variables[i])) add(i, offset);
  }

  void numbered_range(const ElementName& from, const ElementName& to);
  void position_range(const ElementName& from, const ElementName& to, int form);
  void prefix(const ElementName& name);
};

// Splits a name into its prefix and its trailing digits.
void split_number(std::string_view name, std::string_view& prefix, std::string_view& digits) {
  // "A10B2" splits into "A10B" and "2"; "X" has no digits, and "123" has an empty prefix.
  size_t i = name.size();
  while (i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9') --i;
  prefix = name.substr(0, i);
  digits = name.substr(i);
}

void Resolution::numbered_range(const ElementName& from, const ElementName& to) {
  std::string_view prefix_a, digits_a, prefix_b, digits_b;
  split_number(from.text, prefix_a, digits_a);
  split_number(to.text, prefix_b, digits_b);
  std::string range = from.text + "-" + to.text;
  // Prefixes compare without regard to case, and a digit string longer than kMaxRangeDigits is
  // refused here, before stoi.
  if (digits_a.empty() || digits_b.empty() || upper_ascii(prefix_a) != upper_ascii(prefix_b) ||
      digits_a.size() > kMaxRangeDigits || digits_b.size() > kMaxRangeDigits) {
    problem(from.offset, "The range " + range +
                             " is not a numbered range: both names need the same prefix "
                             "followed by a number.");
    return;
  }
  int first = std::stoi(std::string(digits_a)), last = std::stoi(std::string(digits_b));
  if (first > last) {
    problem(from.offset, "The range " + range + " runs backwards.");
    return;
  }
  // A01-A10 keeps the width of its numbers; A1-A10 does not pad.
  size_t width = digits_a.size() > 1 && digits_a[0] == '0' ? digits_a.size() : 0;
  for (int k = first; k <= last; ++k) {
    std::string number = std::to_string(k);
    if (number.size() < width) number.insert(0, width - number.size(), '0');
    // Generated names use the first name's prefix as written; find() ignores case, so that is
    // enough.
    ElementName name{std::string(prefix_a) + number, from.offset};
    int index = find(name.text);
    if (index < 0) {
      // The range stops at its first missing name; the variables already added stay in `numbers`.
      problem(from.offset,
              "Variable " + name.text + " of the range " + range + " was not found in data set " + data_set + ".");
      return;
    }
    add(index, from.offset);
  }
}

void Resolution::position_range(const ElementName& from, const ElementName& to, int form) {
  // Both ends are looked up before returning, so a missing start and a missing end are each
  // reported.
  int first = find_or_report(from);
  int last = find_or_report(to);
  if (first < 0 || last < 0) return;
  if (first > last) {
    problem(from.offset, "Variable " + from.text + " comes after " + to.text + " in data set " + data_set +
                             ", so the range " + from.text + "--" + to.text + " is empty.");
    return;
  }
  add_span(first, last, from.offset, [form](const VariableInfo& v) {
    // A position range keeps every variable, a numeric range only numeric ones and a character
    // range only character ones; add() still checks the list's need.
    return form == GRAMMAR_ELEMENT_POSITION_RANGE || v.numeric == (form == GRAMMAR_ELEMENT_NUMERIC_RANGE);
  });
}

void Resolution::prefix(const ElementName& name) {
  std::string upper = upper_ascii(name.text);
  bool any = false;
  for (size_t i = 0; i < variables.size(); ++i) {
    // A name shorter than the prefix cannot match; an empty prefix matches every variable.
    if (upper_ascii(variables[i].name).compare(0, upper.size(), upper) != 0) continue;
    any = true;
    add(static_cast<int>(i), name.offset);
  }
  // `any` is set even when every match was left out as mistyped, so no second problem is added
  // then.
  if (!any) problem(name.offset, "No variable of data set " + data_set + " begins with " + name.text + ".");
}

}  // namespace

void resolve_element(const ListElement& element, const std::vector<VariableInfo>& variables, VariableNeed need,
                     std::string_view data_set, std::vector<int32_t>& numbers, std::vector<VariableProblem>& problems) {
  Resolution r{variables, need, std::string(data_set), numbers, problems};
  const std::vector<ElementName>& names = element.names;
  // With no variables `last` is -1 and the add_span loops below do not run.
  int last = static_cast<int>(variables.size()) - 1;
  switch (element.form) {
    case GRAMMAR_ELEMENT_ONE:
      // An element with the wrong number of names for its form is ignored without a problem; the
      // same holds for an unknown form.
      if (names.size() == 1) {
        int index = r.find_or_report(names[0]);
        if (index >= 0) r.add(index, names[0].offset);
      }
      break;
    case GRAMMAR_ELEMENT_RANGE:
      if (names.size() == 2) r.numbered_range(names[0], names[1]);
      break;
    case GRAMMAR_ELEMENT_POSITION_RANGE:
    case GRAMMAR_ELEMENT_NUMERIC_RANGE:
    case GRAMMAR_ELEMENT_CHARACTER_RANGE:
      if (names.size() == 2) r.position_range(names[0], names[1], element.form);
      break;
    case GRAMMAR_ELEMENT_PREFIX:
      if (names.size() == 1) r.prefix(names[0]);
      break;
    case GRAMMAR_ELEMENT_ALL_NUMERIC:
      r.add_span(0, last, element.offset, [](const VariableInfo& v) { return v.numeric; });
      break;
    case GRAMMAR_ELEMENT_ALL_CHARACTER:
      r.add_span(0, last, element.offset, [](const VariableInfo& v) { return !v.numeric; });
      break;
    case GRAMMAR_ELEMENT_ALL: r.add_span(0, last, element.offset, [](const VariableInfo&) { return true; }); break;
    default: break;
  }
}

}  // namespace qor::lang
