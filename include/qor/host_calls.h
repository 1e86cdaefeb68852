// The modules' host_* wrappers: one inline function per service of services.def.
//
// Each wrapper sets its family's usage byte in the service root and calls the entry through the
// root, with the arguments unchanged. Modules include this header and nothing else of the host.
// `qor_module_root` is set once per load by the module's `mcn_main` (tests set it to the fake
// host's root); every wrapper requires it to be set.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdlib>

#include "qor/abi.h"
#include "qor/grammar.h"
#include "qor/parse_records.h"
#include "qor/util_file.h"

extern ServiceRoot* qor_module_root;
extern ImageHandle qor_module_image;

namespace qor_detail {

template <typename Fn>
inline Fn service_entry(int family, int entry) {
  qor_module_root->usage[family] = 1;
  return reinterpret_cast<Fn>(qor_module_root->families[family].entries[entry]);
}

}  // namespace qor_detail

#define QOR_SERVICE(F, E, RESULT, NAME, PARAMS, ARGS) \
  inline RESULT NAME PARAMS {                         \
    using Fn = RESULT(*) PARAMS;                      \
    return qor_detail::service_entry<Fn>(F, E) ARGS;  \
  }
#define QOR_SERVICE_NORETURN(F, E, NAME, PARAMS, ARGS)              \
  [[noreturn]] inline void NAME PARAMS {                            \
    using Fn = void(*) PARAMS;                                      \
    qor_detail::service_entry<Fn>(F, E) ARGS;                       \
    std::abort(); /* the host's procedure end does not come back */ \
  }
#include "qor/services.def"
#undef QOR_SERVICE
#undef QOR_SERVICE_NORETURN

// printf-style convenience over host_log_vprintf.
inline void host_log_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline void host_log_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  host_log_vprintf(format, args);
  va_end(args);
}
