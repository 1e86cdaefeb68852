// The host's message catalogues: the wording of every numbered message, keyed by
// (catalogue, number).
//
// Each catalogue lives in its own file (catalogue_NNN.cpp) as a table sorted by number. A text
// takes its arguments by position: %1 is the first argument, %2 the second, up to %9; %% is a
// percent sign. Catalogues: 129 host general, 187 calendars and holidays, 224 the procedures'
// own, 443 the interactive procedure, 573 network structure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "host/log/log.h"

namespace qor::catalogues {

struct CatalogueEntry {
  int32_t number;
  log::Severity severity;
  const char* text;
};

// The entry for (catalogue, number), or null when the catalogue has no such message.
const CatalogueEntry* catalogue_find(int32_t catalogue, int32_t number);

// The tables, one per file; each is sorted by number.
std::span<const CatalogueEntry> catalogue_129();
std::span<const CatalogueEntry> catalogue_187();
std::span<const CatalogueEntry> catalogue_224();
std::span<const CatalogueEntry> catalogue_443();
std::span<const CatalogueEntry> catalogue_573();

}  // namespace qor::catalogues
