// The interactive module's procedure descriptor: module name "qorzq", entry zq_entry.
#include "interactive/zq_life_cycle.h"
#include "zep/module_entry.h"

namespace {

constexpr uint32_t kZqModuleWord = 0x5A513031;  // "ZQ01": distinguishes the interactive module

}  // namespace

const ProcedureDescriptor module_procedure_descriptor =
    zep::procedure_descriptor("qorzq   ", &zq::zq_entry, kZqModuleWord);

const char* module_procedure_descriptor_name() { return "qorzq"; }
