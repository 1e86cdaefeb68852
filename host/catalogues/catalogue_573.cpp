// Catalogue 573: network structure messages. Sorted by number; %1.. are the arguments in order.
#include "host/catalogues/catalogue.h"

namespace qor::catalogues {
namespace {

using log::Severity;

// Numbered from 1 to 37 with no gaps. Entries 1 to 6 share one text whose argument supplies what
// the network has several of, so only the number tells those cases apart. The Plain entries from
// 11 on begin with two spaces, marking them as indented lines such as those under the Error
// heading 10. In 12, 14, 16 and 18 the last argument is joined straight onto the one before it
// with no separator, which is the only difference from the entry just before each of them.
constexpr CatalogueEntry kEntries[] = {
    {1, Severity::Warning, "The network has several %1."},
    {2, Severity::Warning, "The network has several %1."},
    {3, Severity::Warning, "The network has several %1."},
    {4, Severity::Warning, "The network has several %1."},
    {5, Severity::Warning, "The network has several %1."},
    {6, Severity::Warning, "The network has several %1."},
    {7, Severity::Error, "The activity name store could not be read (utility file problem)."},
    {8, Severity::Error, "The activity name store could not be read (internal error)."},
    {9, Severity::Error, "The name of an activity could not be found (internal error)."},
    {10, Severity::Error, "The precedence links form a cycle:"},
    {11, Severity::Plain, "  %1"},
    {12, Severity::Plain, "  %1%2"},
    {13, Severity::Plain, "  %1"},
    {14, Severity::Plain, "  %1%2"},
    {15, Severity::Plain, "  the arc from node %1 to node %2"},
    {16, Severity::Plain, "  the arc from node %1 to node %2%3"},
    {17, Severity::Plain, "  the arc from node %1 to node %2"},
    {18, Severity::Plain, "  the arc from node %1 to node %2%3"},
    {19, Severity::Plain, "  %1"},
    {20, Severity::Plain, "  %1"},
    {21, Severity::Plain, "  the arc from node %1 to node %2"},
    {22, Severity::Plain, "  the arc from node %1 to node %2"},
    {23, Severity::Warning, "Observation %1 gives its activity other nodes than before; the first ones are kept."},
    {24, Severity::Warning,
     "Observation %1 gives its activity a second parent (%2 variable); the first parent is kept."},
    {25, Severity::Warning, "Observation %1 names its activity as its own parent; this is ignored."},
    {26, Severity::Plain, "  the finish of summary activity %1"},
    {27, Severity::Plain, "  the finish of summary activity %1"},
    {28, Severity::Plain, "  the finish of the summary activity from node %1 to node %2"},
    {29, Severity::Plain, "  the finish of the summary activity from node %1 to node %2"},
    {30, Severity::Plain, "  its child %1"},
    {31, Severity::Plain, "  its child %1"},
    {32, Severity::Plain, "  its child from node %1 to node %2"},
    {33, Severity::Plain, "  its child from node %1 to node %2"},
    {34, Severity::Plain, "  summary activity %1"},
    {35, Severity::Plain, "  and its descendant %1"},
    {36, Severity::Plain, "  summary activity %1"},
    {37, Severity::Plain, "  and its descendant %1"},
};

}  // namespace

// Returns the whole table as a span; catalogue_find needs it ascending, which the consecutive
// numbers keep.
std::span<const CatalogueEntry> catalogue_573() { return kEntries; }

}  // namespace qor::catalogues
