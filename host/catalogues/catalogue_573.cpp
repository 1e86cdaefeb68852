// Catalogue 573: network structure messages. Sorted by number; %1.. are the arguments in order.
#include "host/catalogues/catalogue.h"

namespace qor::catalogues {
namespace {

using log::Severity;

constexpr CatalogueEntry kEntries[] = {
    {8, Severity::Error, "The activity name store could not be read (internal error)."},
};

}  // namespace

std::span<const CatalogueEntry> catalogue_573() { return kEntries; }

}  // namespace qor::catalogues
