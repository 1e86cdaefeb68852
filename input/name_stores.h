// The name stores of the activity input: the activity-name store (one record per activity
// named in DATA=, in order of first mention) and, in activity-on-arc form, the node-name store.
// A name record holds the number of the activity or node it names at offset 0 and the id (8
// bytes of a number, or the blank-padded text) at NAME_KEY_OFFSET (input/record_access.h).
//
// Invariants:
//  (1) both stores and their key buffers come from one pool (ReadLayout.name_pool), which the
//      stores do not own: the exit path destroys it after closing the stores;
//  (2) the n-th record of the activity-name store names activity n: records and activities are
//      created together, in the same order;
//  (3) a page holds the records of the expected number of names when a quarter of the free
//      memory allows it, else as many as that quarter holds; the expectation comes from the
//      observation count of the context, which is never the host's "unknown".
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct NetworkReader;
struct PagedRecordStore;
struct ProjectContext;

// Records per page of the name stores for records of `record_size` bytes: NNODES= + 1 when
// given, else the expected number of names as far as a quarter of the free memory (less 1024
// bytes) holds them. 0 when not even one record fits.
int32_t name_store_records_per_page(const ProjectContext* context, int32_t record_size);

// Creates the name pool, the activity-name store (with an ACTIVITY variable) and the node-name
// store (in activity-on-arc form), each with its key buffer; the activity-name store's key
// table is sized for the observation count of DATA= when the data set reports one. Ends the run
// through zep_exit with 1016 when memory is short (reported to the host first).
// REQUIRES: read_layout_build has laid out the keys.
void name_stores_create(ProjectContext* context);

// Inserts the name record in `key_buffer` unless its key is stored, and gives the stored record
// in *record (valid until the next use of the store). Sets the reader's name-added flag when the
// name was new. Returns 0, or after logging the failure: 1016 (message (224, 342)), 1020 ("Utility
// file problem"), 9999 for anything else; the reader's store status then holds the same code.
int32_t network_lookup_name(NetworkReader* reader, PagedRecordStore* store, uint8_t* key_buffer, uint8_t** record);

// The code a run ends with for a failed name-store result, after logging message (224, 342) or
// "Utility file problem" for the first two kinds of failure.
int32_t name_store_failure(int32_t store_result);

}  // namespace zep
