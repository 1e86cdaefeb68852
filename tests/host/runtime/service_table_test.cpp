// The family tables built from the service list.
#include "host/runtime/service_table.h"

#include <gtest/gtest.h>

#include "host/runtime/services.h"

namespace qor::runtime {
namespace {

TEST(ServiceTable, EveryServiceSitsAtItsSlot) {
  const QorServiceFamily* families = service_families();
// An X-macro: each entry of services.def expands to a bounds check and then a check that its slot
// holds that service. ASSERT_LT ends the test before an out-of-range index is read.
#define QOR_SERVICE(F, E, RESULT, NAME, PARAMS, ARGS)                    \
  ASSERT_LT(static_cast<uint32_t>(E), families[F].entry_count) << #NAME; \
  EXPECT_EQ(families[F].entries[E], reinterpret_cast<QorServiceFn>(&qor::svc::NAME)) << #NAME;
// No-return services sit in the same tables and are checked the same way, with a void result.
#define QOR_SERVICE_NORETURN(F, E, NAME, PARAMS, ARGS) QOR_SERVICE(F, E, void, NAME, PARAMS, ARGS)
#include "qor/services.def"
#undef QOR_SERVICE
#undef QOR_SERVICE_NORETURN
  // Family 0 has no entries, and the last family below QOR_FAMILY_LIMIT has no entry array.
  EXPECT_EQ(families[0].entry_count, 0u);
  EXPECT_EQ(families[QOR_FAMILY_LIMIT - 1].entries, nullptr);
}

// A replacement provider returns a function for a slot it replaces and null for a slot that keeps
// its default; here only PROCEDURE slot 0 is replaced.
QorServiceFn replacement_for_end(int family, int entry) {
  return (family == QOR_FAMILY_PROCEDURE && entry == 0) ? reinterpret_cast<QorServiceFn>(&replacement_for_end)
                                                        : nullptr;
}

TEST(ServiceTable, ReplacementsTakeOnlyTheirSlots) {
  const QorServiceFamily* families = service_families_with(&replacement_for_end);
  EXPECT_EQ(families[QOR_FAMILY_PROCEDURE].entries[0], reinterpret_cast<QorServiceFn>(&replacement_for_end));
  // The neighbouring slot still holds its default service.
  EXPECT_EQ(families[QOR_FAMILY_PROCEDURE].entries[1],
            reinterpret_cast<QorServiceFn>(&qor::svc::host_procedure_default_hook));
}

}  // namespace
}  // namespace qor::runtime
