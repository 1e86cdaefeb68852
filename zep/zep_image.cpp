// The batch module's procedure descriptor: module name "qorzep", entry zep_entry.
#include "zep/module_entry.h"
#include "zep/zep_driver.h"

namespace {

constexpr uint32_t kZepModuleWord = 0x5A455031;  // "ZEP1": distinguishes the batch module

}  // namespace

const ProcedureDescriptor module_procedure_descriptor = {
    0, 0xFFFF, 1024, 1024, {'q', 'o', 'r', 'z', 'e', 'p', ' ', ' '}, 0, &zep::zep_entry,
    3, 9683, kZepModuleWord, 15, &zep::procedure_hook_first, nullptr, &zep::procedure_hook_last, 3};

const char* module_procedure_descriptor_name() { return "qorzep"; }
