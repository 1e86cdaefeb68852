// Implements the parser states of grammar descriptors (see parser_state.h).
#include "host/lang/parser_state.h"

#include <map>

namespace qor::lang {
namespace {

// Pairs the owned state with the step id that release_parser_states() compares against; erasing
// the entry frees the state.
struct Registered {
  std::unique_ptr<ParserState> state;
  int64_t owner_step;
};

// Keyed by the state's own address, so a pointer read from a descriptor can be looked up without
// being dereferenced.
std::map<const ParserState*, Registered>& registry() {
  static std::map<const ParserState*, Registered> states;
  return states;
}

}  // namespace

// RepairCosts is built from `*tables` before `tables` is moved into the state, because after the
// move `tables` is null. When the tables are unusable, nothing is registered and `reason` is
// whatever GrammarTables::make set.
ParserState* make_parser_state(const GrammarDescriptor& descriptor, int64_t owner_step, std::string& reason) {
  std::unique_ptr<GrammarTables> tables = GrammarTables::make(descriptor, reason);
  if (!tables) return nullptr;
  auto state = std::make_unique<ParserState>();
  state->descriptor = &descriptor;
  state->rule_items = descriptor.rule_items;
  state->repair = std::make_unique<RepairCosts>(*tables);
  state->tables = std::move(tables);
  ParserState* made = state.get();
  registry().emplace(made, Registered{std::move(state), owner_step});
  return made;
}

// The descriptor's field is only used as a map key until it is found. A state made for another
// descriptor at that address, or a descriptor whose table 1 has since changed, is rejected.
ParserState* live_parser_state(const GrammarDescriptor& descriptor) {
  auto found = registry().find(static_cast<const ParserState*>(descriptor.parser_state));
  if (found == registry().end()) return nullptr;
  ParserState* state = found->second.state.get();
  if (state->descriptor != &descriptor || state->rule_items != descriptor.rule_items) return nullptr;
  return state;
}

// erase() returns the next iterator, so removing entries while walking the map stays valid.
void release_parser_states(int64_t step) {
  for (auto it = registry().begin(); it != registry().end();) {
    if (it->second.owner_step == step)
      it = registry().erase(it);
    else
      ++it;
  }
}

}  // namespace qor::lang
