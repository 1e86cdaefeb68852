// Looks messages up in the catalogue tables (see catalogue.h).
#include "host/catalogues/catalogue.h"

#include <algorithm>

namespace qor::catalogues {

// Picks the table by catalogue id, then binary-searches it; any other id gives null.
const CatalogueEntry* catalogue_find(int32_t catalogue, int32_t number) {
  std::span<const CatalogueEntry> table;
  switch (catalogue) {
    case 129: table = catalogue_129(); break;
    case 187: table = catalogue_187(); break;
    case 224: table = catalogue_224(); break;
    case 443: table = catalogue_443(); break;
    case 573: table = catalogue_573(); break;
    default: return nullptr;
  }
  // Needs each table sorted ascending: finds the first entry not below number.
  auto it = std::lower_bound(table.begin(), table.end(), number,
                             [](const CatalogueEntry& e, int32_t n) { return e.number < n; });
  // That entry may carry a larger number, or be end; either gives null.
  return (it != table.end() && it->number == number) ? &*it : nullptr;
}

}  // namespace qor::catalogues
