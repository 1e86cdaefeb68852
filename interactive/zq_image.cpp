// The interactive module's procedure descriptor: module name "qorzq", entry zq_entry.
#include "interactive/zq_life_cycle.h"
#include "zep/module_entry.h"

namespace {

constexpr uint32_t kZqModuleWord = 0x5A513031;  // "ZQ01": distinguishes the interactive module

}  // namespace

const ProcedureDescriptor module_procedure_descriptor = {
    0, 0xFFFF, 1024, 1024, {'q', 'o', 'r', 'z', 'q', ' ', ' ', ' '}, 0, &zq::zq_entry,
    3, 9683, kZqModuleWord, 15, &zep::procedure_hook_first, nullptr, &zep::procedure_hook_last, 3};

const char* module_procedure_descriptor_name() { return "qorzq"; }
