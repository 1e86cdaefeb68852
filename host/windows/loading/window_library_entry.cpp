// The export of the window library: its window services by (family, entry), from the same
// list the host's family tables are built from.
#include "host/windows/loading/window_library.h"

#include "host/runtime/services.h"

extern "C" QorServiceFn qor_window_service(int family, int entry) {
#define QOR_SERVICE(F, E, RESULT, NAME, PARAMS, ARGS) \
  if (family == F && entry == E) return reinterpret_cast<QorServiceFn>(&qor::svc::NAME);
#include "qor/window_services.def"
#undef QOR_SERVICE
  return nullptr;
}
