// Declares the host's implementation of every service of include/qor/services.def as
// `qor::svc::NAME`. Each folder of the host defines the services of the families it owns;
// the family tables are built from the same list (service_table.cpp).
#pragma once

#include <cstdarg>
#include <cstdint>

#include "qor/abi.h"
#include "qor/grammar.h"
#include "qor/parse_records.h"
#include "qor/util_file.h"

namespace qor::svc {

#define QOR_SERVICE(F, E, RESULT, NAME, PARAMS, ARGS) RESULT NAME PARAMS;
#define QOR_SERVICE_NORETURN(F, E, NAME, PARAMS, ARGS) [[noreturn]] void NAME PARAMS;
#include "qor/services.def"
#undef QOR_SERVICE
#undef QOR_SERVICE_NORETURN

}  // namespace qor::svc
