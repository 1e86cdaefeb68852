// Implements the copies of the DATA= observations (see observation_copies.h).
//
// Uses only services reached through the service root.
#include "input/observation_copies.h"

#include <algorithm>

#include "base/exit_codes.h"
#include "base/spill_file.h"
#include "base/zep_exit.h"
#include "input/project_context.h"
#include "qor/data_set.h"
#include "qor/host_calls.h"

namespace zep {
namespace {

constexpr int64_t kBlockBytes = int64_t{256} << 10;  // the file is written and read in these

// The copies in the block from `first` on (`count` of them) go to the file. False when the file
// cannot be made or written.
bool write_copies(ObservationCopies* copies, int64_t first, int64_t count) {
  if (copies->file == nullptr && cache_file_open(&copies->file) != 0) return false;
  if (host_util_write(copies->file, first * copies->length, copies->block, count * copies->length) != 0) return false;
  copies->written = first + count;
  return true;
}

}  // namespace

void observation_copies_start(ProjectContext* context) {
  context->observation_copies = nullptr;
  if (context->options->embedded_mode != 0 || context->data_ds == nullptr || context->work_pool == nullptr) return;
  int64_t observations = -1;
  int64_t length = 0;
  if (host_ds_attribute(context->data_ds, QOR_DS_ATTR_OBSERVATION_LENGTH, &length) < 0 || length <= 0) return;
  int64_t per_block = std::max<int64_t>(1, kBlockBytes / length);
  if (host_ds_attribute(context->data_ds, QOR_DS_ATTR_OBSERVATIONS, &observations) >= 0 && observations >= 0) {
    per_block = std::max<int64_t>(1, std::min(per_block, observations));  // a small input needs no file
  }
  auto* copies = static_cast<ObservationCopies*>(
      host_pool_allocate(context->work_pool, sizeof(ObservationCopies), QOR_ALLOC_MAY_FAIL | QOR_ALLOC_ZERO));
  if (copies == nullptr) return;
  copies->block = static_cast<uint8_t*>(host_pool_allocate(context->work_pool, per_block * length, QOR_ALLOC_MAY_FAIL));
  if (copies->block == nullptr) {
    host_pool_free(context->work_pool, copies, 0, 0);
    return;
  }
  copies->length = length;
  copies->copies_per_block = per_block;
  context->observation_copies = copies;
}

void* observation_copies_slot(ProjectContext* context) {
  ObservationCopies* copies = context->observation_copies;
  if (copies == nullptr) return nullptr;
  return copies->block + (copies->count - copies->written) * copies->length;
}

void observation_copies_commit(ProjectContext* context) {
  ObservationCopies* copies = context->observation_copies;
  copies->count += 1;
  const int64_t held = copies->count - copies->written;
  // a file that cannot take the block: the copies are given up, and the rows read DATA= again
  if (held == copies->copies_per_block && !write_copies(copies, copies->written, held))
    observation_copies_release(context);
}

bool observation_copies_hold(ProjectContext* context, int64_t observations) {
  ObservationCopies* copies = context->observation_copies;
  if (copies == nullptr || copies->count != observations || copies->given != 0) return false;
  // the copies after the last full block, once the input is done: the file then holds all
  if (copies->written > 0 && copies->written < copies->count &&
      !write_copies(copies, copies->written, copies->count - copies->written)) {
    observation_copies_release(context);  // given up: the rows read DATA= again
    return false;
  }
  return true;
}

const void* observation_copies_next(ProjectContext* context) {
  ObservationCopies* copies = context->observation_copies;
  if (copies->given == copies->count) return nullptr;
  const int64_t at = copies->given % copies->copies_per_block;
  if (at == 0 && copies->file != nullptr) {
    const int64_t count = std::min(copies->copies_per_block, copies->count - copies->given);
    if (host_util_read(copies->file, copies->given * copies->length, copies->block, count * copies->length) != 0) {
      zep_exit(context, EXIT_IO);
    }
  }
  copies->given += 1;
  return copies->block + at * copies->length;
}

void observation_copies_release(ProjectContext* context) {
  ObservationCopies* copies = context->observation_copies;
  if (copies == nullptr) return;
  context->observation_copies = nullptr;
  if (copies->file != nullptr) host_util_close(copies->file, 0);
  host_pool_free(context->work_pool, copies->block, 0, 0);
  host_pool_free(context->work_pool, copies, 0, 0);
}

}  // namespace zep
