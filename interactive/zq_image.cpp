// The interactive module's procedure descriptor: module name "qorzq", entry zq_entry.
#include "interactive/zq_life_cycle.h"
#include "zep/module_entry.h"

namespace {

constexpr uint32_t kZqModuleWord = 0x5A513031;  // "ZQ01": distinguishes the interactive module

}  // namespace

const ProcedureDescriptor module_procedure_descriptor = {
    .fixed_a = QOR_DESCRIPTOR_FIXED_A,
    .fixed_b = QOR_DESCRIPTOR_FIXED_B,
    .fixed_c = QOR_DESCRIPTOR_FIXED_C,
    .fixed_d = QOR_DESCRIPTOR_FIXED_D,
    .module_name = {'q', 'o', 'r', 'z', 'q', ' ', ' ', ' '},
    .reserved = 0,
    .entry = &zq::zq_entry,
    .fixed_e = QOR_DESCRIPTOR_FIXED_E,
    .fixed_f = QOR_DESCRIPTOR_FIXED_F,
    .module_word = kZqModuleWord,
    .fixed_g = QOR_DESCRIPTOR_FIXED_G,
    .hook_first = &zep::procedure_hook_first,
    .default_hook = nullptr,  // the host uses its own
    .hook_last = &zep::procedure_hook_last,
    .fixed_h = QOR_DESCRIPTOR_FIXED_H,
};

const char* module_procedure_descriptor_name() { return "qorzq"; }
