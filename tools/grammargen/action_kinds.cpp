// The table of action kinds (see action_kinds.h). The kind numbers come from qor/grammar.h so
// that the generator and the host read one definition.
#include "action_kinds.h"

#include "qor/grammar.h"

namespace qor::grammargen {
namespace {

// Each row gives a spelling, a kind, and the minimum and maximum parameter counts. A maximum of -1
// lets dataset and default_dataset take two or more. Both lookups scan this array in order, so a
// spelling or kind listed twice would always resolve to its first row.
constexpr ActionKindInfo kKinds[] = {
    {"begin_proc", GRAMMAR_ACTION_BEGIN_PROC, 1, 1},
    {"begin_shared", GRAMMAR_ACTION_BEGIN_SHARED, 0, 0},
    {"begin_node", GRAMMAR_ACTION_BEGIN_NODE, 1, 1},
    {"end", GRAMMAR_ACTION_END, 0, 0},
    {"set_bit", GRAMMAR_ACTION_SET_BIT, 1, 1},
    {"store_value", GRAMMAR_ACTION_STORE_VALUE, 2, 2},
    {"variables", GRAMMAR_ACTION_VARIABLES, 2, 2},
    {"variable_name", GRAMMAR_ACTION_VARIABLE_NAME, 0, 0},
    {"variable_form", GRAMMAR_ACTION_VARIABLE_FORM, 1, 1},
    {"dataset_name", GRAMMAR_ACTION_DATASET_NAME, 0, 0},
    {"name_value", GRAMMAR_ACTION_NAME_VALUE, 3, 3},
    {"dataset", GRAMMAR_ACTION_DATASET, 2, -1},
    {"default_dataset", GRAMMAR_ACTION_DEFAULT_DATASET, 2, -1},
    {"text_end", GRAMMAR_ACTION_TEXT_END, 1, 1},
    {"text_begin", GRAMMAR_ACTION_TEXT_BEGIN, 0, 0},
    {"lexer_mode", GRAMMAR_ACTION_LEXER_MODE, 1, 1},
    {"variables_from", GRAMMAR_ACTION_VARIABLES_FROM, 1, 1},
    {"dataset_options", GRAMMAR_ACTION_DATASET_OPTIONS, 1, 1},
    {"literal_callback", GRAMMAR_ACTION_LITERAL_CALLBACK, 1, 1},
};

}  // namespace

// This is a linear, case-sensitive search on the exact spelling. The returned pointer points into
// the static table, so it stays valid for the whole run and needs no freeing.
const ActionKindInfo* find_action_kind(const std::string& name) {
  for (const ActionKindInfo& info : kKinds)
    if (name == info.name) return &info;
  return nullptr;
}

// This is the reverse lookup, used when actions are printed in rule texts. A kind missing from the
// table yields "?" rather than null, so callers can append the result directly.
const char* action_kind_name(int kind) {
  for (const ActionKindInfo& info : kKinds)
    if (kind == info.kind) return info.name;
  return "?";
}

}  // namespace qor::grammargen
