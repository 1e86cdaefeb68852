// Catalogue 187: calendar and holiday messages. Sorted by number; %1.. are the arguments in order.
#include "host/catalogues/catalogue.h"

namespace qor::catalogues {
namespace {

using log::Severity;

constexpr CatalogueEntry kEntries[] = {
    {19, Severity::Warning, "The day length of observation %1 of the calendar data set is not above 0 and at most 86400 seconds; it is ignored."},
};

}  // namespace

std::span<const CatalogueEntry> catalogue_187() { return kEntries; }

}  // namespace qor::catalogues
