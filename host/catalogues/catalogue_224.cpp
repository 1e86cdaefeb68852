// Catalogue 224: the scheduling procedures' own messages. Sorted by number; %1.. are the arguments in order.
#include "host/catalogues/catalogue.h"

namespace qor::catalogues {
namespace {

using log::Severity;

constexpr CatalogueEntry kEntries[] = {
    {1, Severity::Error, "No DATA= data set was given and no data set has been created in this program."},
};

}  // namespace

std::span<const CatalogueEntry> catalogue_224() { return kEntries; }

}  // namespace qor::catalogues
