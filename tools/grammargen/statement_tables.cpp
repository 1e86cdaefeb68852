// Builds the 15 tables (see statement_tables.h). Parameter lists and cheapest strings that are
// equal are stored once and shared.
#include "statement_tables.h"

#include <map>

namespace qor::grammargen {
namespace {

// Inclusive bounds of one table width, with the phrase that the range errors quote.
struct Range {
  long low;
  long high;
  const char* text;
};

// Only u8 and i16 return inside the switch; u16 breaks out to the final return, which also answers
// any other enumerator with the unsigned 16-bit range.
Range range_of(Width width) {
  switch (width) {
    case Width::u8: return {0, 255, "8 bits unsigned"};
    case Width::i16: return {-32768, 32767, "16 bits signed"};
    case Width::u16: break;
  }
  return {0, 65535, "16 bits unsigned"};
}

// Every value is compared against the inclusive bounds, and the first one outside them throws with
// the table's title. For example, a deletion cost of 256 in a u8 table fails because the high
// bound is 255.
void check_fits(const Table& table) {
  Range range = range_of(table.width);
  for (long value : table.values)
    if (value < range.low || value > range.high)
      throw GrammarError(table.title + ": value " + std::to_string(value) + " does not fit in " + range.text);
}

// Only the upper bound is checked, because the value is written into a 16-bit unsigned descriptor
// field.
void check_count(const char* what, long value) {
  if (value > 65535)
    throw GrammarError(std::string("descriptor field ") + what + ": " + std::to_string(value) +
                       " does not fit in 16 bits unsigned");
}

// Table 1 holds, for each rule, its item count followed by its items in reverse order. Table 2
// gives the offset of that count, and table 3 gives the left side. Example: rules a b and x y z
// give items [2, b, a, 3, z, y, x] and starts [0, 3].
std::vector<Table> rule_tables(const Grammar& grammar) {
  Table items{"rule_items", "table 1 (rule bodies)", Width::i16, {}};
  Table starts{"rule_starts", "table 2 (rule starts)", Width::u16, {}};
  Table lhs{"rule_lhs", "table 3 (rule left sides)", Width::u16, {}};
  for (const Rule& rule : grammar.rules) {
    // The offset is taken before the count is pushed, so it points at the count and not at the
    // first item.
    starts.values.push_back(static_cast<long>(items.values.size()));
    lhs.values.push_back(rule.lhs);
    items.values.push_back(static_cast<long>(rule.items.size()));
    items.values.insert(items.values.end(), rule.items.rbegin(), rule.items.rend());
  }
  return {items, starts, lhs};
}

std::vector<Table> action_tables(const Grammar& grammar) {
  Table kinds{"action_kinds", "table 6 (action kinds)", Width::u16, {}};
  Table starts{"action_param_starts", "table 7 (action parameter starts)", Width::u16, {}};
  Table params{"action_params", "table 8 (action parameters)", Width::i16, {}};
  // Maps a parameter list to the offset of its first stored copy, so equal lists, empty ones
  // included, are stored once.
  std::map<std::vector<long>, long> shared;
  for (size_t a = 0; a < grammar.actions.size(); ++a) {
    const Action& action = grammar.actions[a];
    // The parameters are checked before anything is pushed. The error names the action as item -(a
    // + 1), so action 0 is item -1.
    for (long param : action.params)
      if (param < -32768 || param > 32767)
        throw GrammarError("action " + grammar.item_text(-static_cast<int>(a + 1)) + ": parameter " +
                           std::to_string(param) + " does not fit in 16 bits signed (table 8)");
    kinds.values.push_back(action.kind);
    // emplace inserts only a new list; otherwise `at` holds the earlier offset. Example:
    // parameters {5}, {7}, {5} give table 8 = [1, 5, 1, 7] and starts [0, 2, 0].
    auto [at, is_new] = shared.emplace(action.params, static_cast<long>(params.values.size()));
    if (is_new) {
      params.values.push_back(static_cast<long>(action.params.size()));
      params.values.insert(params.values.end(), action.params.begin(), action.params.end());
    }
    starts.values.push_back(at->second);
  }
  return {kinds, starts, params};
}

std::vector<Table> text_tables(const Grammar& grammar) {
  Table texts{"texts", "table 9 (terminal texts)", Width::u8, {}};
  Table starts{"text_starts", "table 10 (text starts)", Width::u16, {}};
  Table terminals{"text_terminals", "table 11 (text terminals)", Width::u16, {}};
  // Terminals are numbered from 1, and their names are stored from index 0.
  for (int t = 1; t <= grammar.terminal_count(); ++t) {
    const std::string& text = grammar.terminal_names[t - 1];
    // The length is stored in a u8 entry, hence the 255-byte limit; the message quotes at most the
    // first 40 bytes of the name.
    if (text.size() > 255) throw GrammarError("terminal " + text.substr(0, 40) + "...: a text is at most 255 bytes");
    starts.values.push_back(static_cast<long>(texts.values.size()));
    terminals.values.push_back(t);
    texts.values.push_back(static_cast<long>(text.size()));
    // The cast through unsigned char makes bytes above 127 land in 128..255 rather than turn
    // negative, so they pass the u8 check.
    for (char c : text) texts.values.push_back(static_cast<unsigned char>(c));
  }
  return {texts, starts, terminals};
}

// The same sharing scheme as action parameters: each distinct string is stored once, with a length
// prefix, and every entry of table 14 points to it.
std::vector<Table> cheapest_tables(const std::vector<std::vector<int>>& cheapest) {
  Table starts{"cheapest_starts", "table 14 (cheapest string starts)", Width::u16, {}};
  Table strings{"cheapest", "table 15 (cheapest strings)", Width::u16, {}};
  std::map<std::vector<int>, long> shared;
  for (const std::vector<int>& string : cheapest) {
    auto [at, is_new] = shared.emplace(string, static_cast<long>(strings.values.size()));
    if (is_new) {
      strings.values.push_back(static_cast<long>(string.size()));
      strings.values.insert(strings.values.end(), string.begin(), string.end());
    }
    starts.values.push_back(at->second);
  }
  return {starts, strings};
}

// Costs are only widened here; their u8 range is enforced later by check_fits.
Table cost_table(const char* name, const char* title, const std::vector<int>& costs) {
  return {name, title, Width::u8, std::vector<long>(costs.begin(), costs.end())};
}

}  // namespace

// The tables are pushed in table-number order, so tables[i] is table i + 1; the indices 3 and 14
// below depend on this order.
StatementTables build_statement_tables(const Grammar& grammar, const PackedPrediction& prediction,
                                       const std::vector<std::vector<int>>& cheapest) {
  StatementTables result;
  std::vector<Table>& tables = result.tables;
  for (Table& table : rule_tables(grammar)) tables.push_back(std::move(table));
  tables.push_back({"predict", "table 4 (prediction)", Width::i16,
                    std::vector<long>(prediction.entries.begin(), prediction.entries.end())});
  tables.push_back({"predict_base", "table 5 (prediction row bases)", Width::i16,
                    std::vector<long>(prediction.bases.begin(), prediction.bases.end())});
  for (Table& table : action_tables(grammar)) tables.push_back(std::move(table));
  for (Table& table : text_tables(grammar)) tables.push_back(std::move(table));
  tables.push_back(cost_table("delete_costs", "table 12 (deletion costs)", grammar.delete_costs));
  tables.push_back(cost_table("insert_costs", "table 13 (insertion costs)", grammar.insert_costs));
  for (Table& table : cheapest_tables(cheapest)) tables.push_back(std::move(table));
  for (const Table& table : tables) check_fits(table);

  result.first_nonterminal = grammar.first_nonterminal();
  result.terminal_count = grammar.terminal_count();
  // tables[3] is table 4 (prediction), and tables[14] is table 15, whose count includes the length
  // prefixes.
  result.predict_entries = static_cast<long>(tables[3].values.size());
  result.cheapest_entries = static_cast<long>(tables[14].values.size());
  check_count("first_nonterminal", result.first_nonterminal);
  check_count("terminal_count", result.terminal_count);
  check_count("predict_entries", result.predict_entries);
  check_count("cheapest_entries", result.cheapest_entries);
  return result;
}

}  // namespace qor::grammargen
