// The rank queue of the kept-up forward pass (engine/rank_queue.h): ranks come out least first,
// across the words of its bitmap and the blocks of its summary, with ranks pushed between pops
// above the last one taken, and the queue serves again after it ran empty.
#include "engine/rank_queue.h"

#include <gtest/gtest.h>

#include <vector>

namespace zep {
namespace {

std::vector<int32_t> drain(RankQueue* queue) {
  std::vector<int32_t> out;
  while (!queue->empty()) out.push_back(queue->pop());
  return out;
}

TEST(RankQueue, GivesTheLeastRankFirstAcrossWordsAndSummaryBlocks) {
  RankQueue queue(20000);
  for (int32_t r : {9000, 1, 64, 63, 4095, 4096, 20000, 128, 8191}) queue.push(r);
  EXPECT_EQ(drain(&queue), (std::vector<int32_t>{1, 63, 64, 128, 4095, 4096, 8191, 9000, 20000}));
}

TEST(RankQueue, TakesRanksPushedAboveTheLastTakenInOrder) {
  RankQueue queue(10000);
  queue.push(5);
  queue.push(700);
  EXPECT_EQ(queue.pop(), 5);
  queue.push(6);     // the same word
  queue.push(5000);  // another summary block
  queue.push(699);
  EXPECT_EQ(queue.pop(), 6);
  EXPECT_EQ(queue.pop(), 699);
  queue.push(4097);
  EXPECT_EQ(drain(&queue), (std::vector<int32_t>{700, 4097, 5000}));
  // a new pass starts low again
  queue.push(3);
  queue.push(2);
  EXPECT_EQ(drain(&queue), (std::vector<int32_t>{2, 3}));
}

}  // namespace
}  // namespace zep
