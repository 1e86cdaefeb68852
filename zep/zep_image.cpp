// The batch module's procedure descriptor: module name "qorzep", entry zep_entry.
#include "zep/module_entry.h"
#include "zep/zep_driver.h"

namespace {

constexpr uint32_t kZepModuleWord = 0x5A455031;  // "ZEP1": distinguishes the batch module

}  // namespace

const ProcedureDescriptor module_procedure_descriptor =
    zep::procedure_descriptor("qorzep  ", &zep::zep_entry, kZepModuleWord);

const char* module_procedure_descriptor_name() { return "qorzep"; }
