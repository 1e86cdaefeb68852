// Copies of the DATA= observations that the network input reads, kept in a utility file in the
// order they were read, so that the OUT= and RESOURCESCHED= rows take the values they carry over
// from DATA= out of the copies instead of reading and decoding DATA= a second time. A copy is
// the whole observation in the layout of DATA= (the buffer that host_ds_transfer_in fills), which
// is what the row writers hand to host_ds_transfer_out, so every value taken from it is the one
// the second reading gave.
//
// Invariants:
//  (1) there are copies only in a batch run, and only when the work pool spares their block
//      (256 KB at most, no more than the observations DATA= reports need); otherwise
//      ProjectContext.observation_copies is null and the rows read DATA= again;
//  (2) copy k (from 0) is observation k + 1 as the input read it;
//  (3) while the input runs, the file holds the first copies, whole blocks of them, and the
//      block the rest; once the rows read them back, the block holds the copies of the file's
//      section last read. Copies that never filled the block stay there: a small input makes
//      no file;
//  (4) the file is a cache (base/spill_file.h, `cache_file_open`): where it cannot be made or
//      written, the copies are given up and the rows read DATA= again, as without copies, and
//      nothing is logged; a file that cannot be read back once rows were written from it ends
//      the run with 1020 (the host logs why): rows never go missing silently.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

#include "qor/abi.h"

namespace zep {

struct ProjectContext;

struct ObservationCopies {
  QorUtilFile* file;         // null until a block is written
  uint8_t* block;            // copies_per_block copies (work pool)
  int64_t length;            // bytes of one observation
  int64_t copies_per_block;  // at least one
  int64_t count;             // observations copied
  int64_t written;           // of those, in the file
  int64_t given;             // copies given back to the rows
};

// Starts the copies of the observations that the network input is about to read (invariant
// (1)): sets ProjectContext.observation_copies, or leaves it null.
void observation_copies_start(ProjectContext* context);

// Where the observation being read is to be copied (the buffer for host_ds_transfer_in), or
// null without copies.
void* observation_copies_slot(ProjectContext* context);

// Counts the observation just copied into the slot; a full block goes to the file.
void observation_copies_commit(ProjectContext* context);

// Whether the rows can take `observations` observations, the count the input read, from the
// copies; first writes the copies after the last full block to the file, giving the copies up
// where it cannot (invariant (4)).
bool observation_copies_hold(ProjectContext* context, int64_t observations);

// The next copy in the order read, from the first; null after the last.
const void* observation_copies_next(ProjectContext* context);

// Closes the file and frees the block; there are no copies afterwards.
void observation_copies_release(ProjectContext* context);

}  // namespace zep
