// Builds the service families of the service root from the service list.
//
// Invariants: (1) every service of services.def sits at its (family, entry) slot; (2) no two
// services share a slot (checked once, at first use; a clash is a build mistake and aborts).
#pragma once

#include "qor/abi.h"

namespace qor::runtime {

// The host's family tables, indexed by family number (QOR_FAMILY_LIMIT of them).
const QorServiceFamily* service_families();

// A table over the same list whose entries are `replacement(family, entry)` when it gives a
// non-null function, else the host's own entries. The fake host of the tests builds on this.
using ServiceReplacement = QorServiceFn (*)(int family, int entry);
const QorServiceFamily* service_families_with(ServiceReplacement replacement);

}  // namespace qor::runtime
