// Implements the keyed record indexes of family 6: balanced search trees (AVL) over record
// addresses, keyed by bytes inside the records, with nodes from a host memory pool.
//
// Invariants:
//  (1) an index holds each key at most once; in-order traversal gives the keys ascending;
//  (2) the heights of the two subtrees of a node differ by at most 1, so a search visits
//      O(log n) nodes whatever order the keys arrive in;
//  (3) the index never copies a key: it reads keys through the record addresses, which the
//      caller keeps valid while it searches; nodes belong to the caller's pool and go with it.
#include <cstdint>
#include <cstring>

#include "host/runtime/services.h"

struct QorKeyIndex {
  void* record;        // the indexed record
  QorKeyIndex* left;   // smaller keys
  QorKeyIndex* right;  // larger keys
  int32_t height;      // 1 for a leaf
};

namespace qor::util {
namespace {

constexpr int32_t kNumericKey = -7;  // an 8-byte number compared as a number
constexpr int32_t kInserted = 0;
constexpr int32_t kPresent = 1;
constexpr int32_t kNoMemory = -1;
constexpr int32_t kBadArguments = -3;

struct KeyShape {
  int32_t length;
  int32_t offset;
};

bool valid_shape(KeyShape key) { return (key.length == kNumericKey || key.length > 0) && key.offset >= 0; }

int compare_numbers(const unsigned char* a, const unsigned char* b) {
  double x;
  double y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  if (x < y) return -1;
  if (y < x) return 1;
  if (x == y) return 0;
  uint64_t bx;  // a NaN has no order: fall back to the bit patterns, a total order
  uint64_t by;
  std::memcpy(&bx, a, sizeof bx);
  std::memcpy(&by, b, sizeof by);
  return bx < by ? -1 : (bx > by ? 1 : 0);
}

int compare_keys(const void* a_record, const void* b_record, KeyShape key) {
  const auto* a = static_cast<const unsigned char*>(a_record) + key.offset;
  const auto* b = static_cast<const unsigned char*>(b_record) + key.offset;
  if (key.length == kNumericKey) return compare_numbers(a, b);
  return std::memcmp(a, b, static_cast<size_t>(key.length));
}

// ---- balancing ----

int32_t height(const QorKeyIndex* node) { return node == nullptr ? 0 : node->height; }

void update_height(QorKeyIndex* node) {
  int32_t left = height(node->left);
  int32_t right = height(node->right);
  node->height = 1 + (left > right ? left : right);
}

QorKeyIndex* rotate_right(QorKeyIndex* node) {
  QorKeyIndex* pivot = node->left;
  node->left = pivot->right;
  pivot->right = node;
  update_height(node);
  update_height(pivot);
  return pivot;
}

QorKeyIndex* rotate_left(QorKeyIndex* node) {
  QorKeyIndex* pivot = node->right;
  node->right = pivot->left;
  pivot->left = node;
  update_height(node);
  update_height(pivot);
  return pivot;
}

QorKeyIndex* rebalance(QorKeyIndex* node) {
  update_height(node);
  int32_t balance = height(node->left) - height(node->right);
  if (balance > 1) {
    if (height(node->left->left) < height(node->left->right)) node->left = rotate_left(node->left);
    return rotate_right(node);
  }
  if (balance < -1) {
    if (height(node->right->right) < height(node->right->left)) node->right = rotate_right(node->right);
    return rotate_left(node);
  }
  return node;
}

// ---- insertion ----

struct Insertion {
  MemoryPool* pool;
  void* record;
  KeyShape key;
  int32_t result;
};

QorKeyIndex* new_node(Insertion& op) {
  auto* node = static_cast<QorKeyIndex*>(svc::host_pool_allocate(op.pool, sizeof(QorKeyIndex), 0));
  if (node == nullptr) {
    op.result = kNoMemory;
    return nullptr;
  }
  *node = QorKeyIndex{op.record, nullptr, nullptr, 1};
  op.result = kInserted;
  return node;
}

// Inserts below `node` and returns the subtree's new root (unchanged unless a node was added).
QorKeyIndex* insert_below(QorKeyIndex* node, Insertion& op) {
  if (node == nullptr) return new_node(op);
  int order = compare_keys(op.record, node->record, op.key);
  if (order == 0) {
    op.result = kPresent;
    return node;
  }
  if (order < 0) {
    node->left = insert_below(node->left, op);
  } else {
    node->right = insert_below(node->right, op);
  }
  return op.result == kInserted ? rebalance(node) : node;
}

}  // namespace
}  // namespace qor::util

namespace qor::svc {

int32_t host_index_insert(MemoryPool* pool, QorKeyIndex** root, void* record, int32_t key_length, int32_t key_offset) {
  util::KeyShape key{key_length, key_offset};
  if (pool == nullptr || root == nullptr || record == nullptr || !util::valid_shape(key)) {
    return util::kBadArguments;
  }
  util::Insertion op{pool, record, key, util::kInserted};
  *root = util::insert_below(*root, op);
  return op.result;
}

int32_t host_index_find(QorKeyIndex* root, const void* key_record, int32_t key_length, int32_t key_offset,
                        void** found) {
  util::KeyShape key{key_length, key_offset};
  if (found == nullptr) return util::kBadArguments;
  *found = nullptr;
  if (key_record == nullptr || !util::valid_shape(key)) return util::kBadArguments;
  for (QorKeyIndex* node = root; node != nullptr;) {
    int order = util::compare_keys(key_record, node->record, key);
    if (order == 0) {
      *found = node->record;
      return 0;
    }
    node = order < 0 ? node->left : node->right;
  }
  return 1;
}

}  // namespace qor::svc
