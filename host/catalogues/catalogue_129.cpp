// Catalogue 129: the host's general messages. Sorted by number; %1.. are the arguments in order.
#include "host/catalogues/catalogue.h"

namespace qor::catalogues {
namespace {

using log::Severity;

constexpr CatalogueEntry kEntries[] = {
    {54, Severity::Error, "The procedure could not register its parser routines with the host."},
};

}  // namespace

std::span<const CatalogueEntry> catalogue_129() { return kEntries; }

}  // namespace qor::catalogues
