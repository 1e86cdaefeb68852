// A queue of ranks 1..N taken out least first, each at most once while queued: a bitmap of the
// queued ranks with a summary bitmap of its nonzero words, so that pushing is one bit and taking
// the least scans the summary from the last rank taken on. Built for a pass that takes ranks in
// rising order and pushes only ranks above the one it took last (start_propagation.h).
//
// Invariants:
//  (1) bit r of `bits_` is set exactly when rank r is queued; bit w of `summary_` exactly when word
//      w of `bits_` is nonzero;
//  (2) no rank below `floor_` is queued.
//
// Called only on the module thread.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zep {

class RankQueue {
 public:
  // A queue for ranks 1..`highest`.
  explicit RankQueue(int32_t highest)
      : bits_(static_cast<size_t>(highest) / 64 + 1, 0), summary_(bits_.size() / 64 + 1, 0) {}

  bool empty() const { return count_ == 0; }

  // Queues `rank`, not queued yet, at or above the last rank taken.
  void push(int32_t rank) {
    auto r = static_cast<size_t>(rank);
    bits_[r / 64] |= uint64_t{1} << (r % 64);
    summary_[r / 4096] |= uint64_t{1} << (r / 64 % 64);
    if (count_ == 0 || r < floor_) floor_ = r;
    count_ += 1;
  }

  // Takes the least queued rank out; the queue is not empty.
  int32_t pop() {
    size_t w = floor_ / 64;
    if (bits_[w] == 0) w = next_word(w);
    uint64_t& word = bits_[w];
    size_t r = w * 64 + static_cast<size_t>(std::countr_zero(word));
    word &= word - 1;
    if (word == 0) summary_[w / 64] &= ~(uint64_t{1} << (w % 64));
    floor_ = r;
    count_ -= 1;
    return static_cast<int32_t>(r);
  }

 private:
  // The first nonzero word of `bits_` after word `w`.
  size_t next_word(size_t w) const {
    size_t s = w / 64;
    uint64_t above = (w % 64 == 63) ? 0 : summary_[s] & (~uint64_t{0} << (w % 64 + 1));
    while (above == 0) above = summary_[++s];
    return s * 64 + static_cast<size_t>(std::countr_zero(above));
  }

  std::vector<uint64_t> bits_;
  std::vector<uint64_t> summary_;
  size_t floor_ = 0;
  size_t count_ = 0;
};

}  // namespace zep
