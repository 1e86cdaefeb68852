// Builds the service root that the host hands to each module's mcn_main.
//
// Invariant: one root per process for the real host, whose families are the host's own tables;
// the fields that change per step (current task, pools) are set by the step runner.
#pragma once

#include <cstdint>

#include "qor/abi.h"

namespace qor::runtime {

// The host's root.
ServiceRoot& service_root();

// Fills `root` with the given family tables and the host's fixed records (usage bytes,
// upper-case table, language record). Used for the host's root and by the tests' fake host.
void service_root_init(ServiceRoot& root, const QorServiceFamily* families);

// The 256-byte upper-case table: ASCII a-z map to A-Z, every other byte to itself.
const uint8_t* upcase_table();

}  // namespace qor::runtime
