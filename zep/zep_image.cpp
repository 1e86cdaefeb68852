// The batch module's procedure descriptor: module name "qorzep", entry zep_entry.
#include "zep/module_entry.h"
#include "zep/zep_driver.h"

namespace {

constexpr uint32_t kZepModuleWord = 0x5A455031;  // "ZEP1": distinguishes the batch module

}  // namespace

const ProcedureDescriptor module_procedure_descriptor = {
    .fixed_a = QOR_DESCRIPTOR_FIXED_A,
    .fixed_b = QOR_DESCRIPTOR_FIXED_B,
    .fixed_c = QOR_DESCRIPTOR_FIXED_C,
    .fixed_d = QOR_DESCRIPTOR_FIXED_D,
    .module_name = {'q', 'o', 'r', 'z', 'e', 'p', ' ', ' '},
    .reserved = 0,
    .entry = &zep::zep_entry,
    .fixed_e = QOR_DESCRIPTOR_FIXED_E,
    .fixed_f = QOR_DESCRIPTOR_FIXED_F,
    .module_word = kZepModuleWord,
    .fixed_g = QOR_DESCRIPTOR_FIXED_G,
    .hook_first = &zep::procedure_hook_first,
    .default_hook = nullptr,  // the host uses its own
    .hook_last = &zep::procedure_hook_last,
    .fixed_h = QOR_DESCRIPTOR_FIXED_H,
};

const char* module_procedure_descriptor_name() { return "qorzep"; }
