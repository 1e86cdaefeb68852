// Builds the service families from include/qor/services.def (see service_table.h).
#include "host/runtime/service_table.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/runtime/services.h"

namespace qor::runtime {
namespace {

// One services.def entry: its slot coordinates, the host function, and the name used in the clash
// message.
struct ServiceSlot {
  int family;
  int entry;
  QorServiceFn function;
  const char* name;
};

const std::vector<ServiceSlot>& service_slots() {
  // Each QOR_SERVICE or QOR_SERVICE_NORETURN line of the list expands to one slot, with the
  // function cast to the common QorServiceFn type.
  static const std::vector<ServiceSlot> slots = {
#define QOR_SERVICE(F, E, RESULT, NAME, PARAMS, ARGS) {F, E, reinterpret_cast<QorServiceFn>(&qor::svc::NAME), #NAME},
#define QOR_SERVICE_NORETURN(F, E, NAME, PARAMS, ARGS) {F, E, reinterpret_cast<QorServiceFn>(&qor::svc::NAME), #NAME},
#include "qor/services.def"
#undef QOR_SERVICE
#undef QOR_SERVICE_NORETURN
  };
  return slots;
}

// Owns the entry arrays of one set of family tables.
struct FamilyTables {
  // The families below point into these arrays, so a FamilyTables must live as long as any pointer
  // returned from it.
  std::vector<std::vector<QorServiceFn>> entries;
  std::vector<QorServiceFamily> families;
};

FamilyTables* build_tables(ServiceReplacement replacement) {
  auto* tables = new FamilyTables;
  tables->entries.resize(QOR_FAMILY_LIMIT);
  for (const ServiceSlot& slot : service_slots()) {
    std::vector<QorServiceFn>& family = tables->entries[slot.family];
    // A family grows to the highest entry seen, with gaps left null; for example, entries 0 and 3
    // alone give size 4 with 1 and 2 null.
    if (static_cast<int>(family.size()) <= slot.entry) family.resize(slot.entry + 1, nullptr);
    if (family[slot.entry] != nullptr) {
      std::fprintf(stderr, "qor: service %s reuses slot (%d, %d)\n", slot.name, slot.family, slot.entry);
      std::abort();
    }
    // The replacement is asked per slot, and a null answer keeps the host's function.
    QorServiceFn replaced = replacement ? replacement(slot.family, slot.entry) : nullptr;
    family[slot.entry] = replaced ? replaced : slot.function;
  }
  tables->families.resize(QOR_FAMILY_LIMIT);
  for (int f = 0; f < QOR_FAMILY_LIMIT; ++f) {
    tables->families[f].entry_count = static_cast<uint32_t>(tables->entries[f].size());
    tables->families[f].reserved = 0;
    // A family with no services gets count 0 and a null entries pointer.
    tables->families[f].entries = tables->entries[f].empty() ? nullptr : tables->entries[f].data();
  }
  return tables;
}

}  // namespace

const QorServiceFamily* service_families() {
  // Built once and never freed.
  static FamilyTables* tables = build_tables(nullptr);  // lives for the whole process
  return tables->families.data();
}

const QorServiceFamily* service_families_with(ServiceReplacement replacement) {
  // One table per replacement function: the fake host asks once per process.
  static FamilyTables* tables = nullptr;
  static ServiceReplacement built_for = nullptr;
  // A different replacement rebuilds and frees the previous tables, so families returned for an
  // earlier replacement go with them.
  if (tables == nullptr || built_for != replacement) {
    delete tables;
    tables = build_tables(replacement);
    built_for = replacement;
  }
  return tables->families.data();
}

}  // namespace qor::runtime
