// Catalogue 443: the interactive procedure's dialogs and notices. Sorted by number; %1.. are
// the arguments in order. Its messages arrive with the interactive procedure.
#include "host/catalogues/catalogue.h"

namespace qor::catalogues {

std::span<const CatalogueEntry> catalogue_443() { return {}; }

}  // namespace qor::catalogues
