#pragma once

// Pool of arrays of one element type, reused at their exact length, so that per-frame code can
// take scratch arrays without allocating. Arrays are handed out as shared handles so that the pool
// can tell one array from another (a pool rejects an array that it already holds).
//
// Every pool records the arrays it currently holds in an identity set that it shares with other
// pools (ArrayPools shares one set among its four pools). Main thread only; no lock.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stack>
#include <unordered_map>
#include <vector>

#include "app/foundation/Errors.h"
#include "app/foundation/PoolNodeSet.h"

namespace appweave {

template <typename T>
using PooledArray = std::shared_ptr<std::vector<T>>;

// Identities (addresses) of the arrays that currently lie in a pool. Per-frame code returns and
// rents arrays every frame, so the set must not allocate a node per return.
using PooledArraySet = PoolNodeSet<const void*>;

template <typename T>
class ArrayPool {
 public:
  // `pooledArrays` must outlive the pool.
  explicit ArrayPool(PooledArraySet& pooledArrays) : pooledArrays_(pooledArrays) {}

  ArrayPool(const ArrayPool&) = delete;
  ArrayPool& operator=(const ArrayPool&) = delete;

  // An array of exactly `length` elements: the one returned last at that length, with whatever
  // contents its previous user left, or else a new zero-filled array.
  // Throws InvalidOperationError when a held array is missing from the shared set.
  PooledArray<T> Rent(std::int32_t length) {
    auto& stack = GetStack(length);
    if (stack.empty()) {
      return std::make_shared<std::vector<T>>(static_cast<std::size_t>(length < 0 ? 0 : length));
    }
    PooledArray<T> array = std::move(stack.top());
    stack.pop();
    if (pooledArrays_.erase(array.get()) == 0) {
      throw InvalidOperationError(
          "ArrayPool: the pool is inconsistent: a held array was not recorded");
    }
    return array;
  }

  // Gives `array` back to the pool of its length. An array that never came from the pool joins
  // it. Throws InvalidOperationError (changing nothing) when the array already lies in a pool,
  // and ArgumentMissingError for a missing array.
  void Return(const PooledArray<T>& array) {
    if (!array) throw ArgumentMissingError("ArrayPool: no array to return");
    if (!pooledArrays_.insert(array.get()).second) {
      throw InvalidOperationError("ArrayPool: the array was returned twice");
    }
    GetStack(static_cast<std::int32_t>(array->size())).push(array);
  }

  // The stack of free arrays of `length`, created empty on first use.
  std::stack<PooledArray<T>, std::vector<PooledArray<T>>>& GetStack(std::int32_t length) { return stacks_[length]; }

 private:
  PooledArraySet& pooledArrays_;
  // Vector-backed stacks keep their capacity, so returning arrays allocates nothing after warm-up.
  std::unordered_map<std::int32_t, std::stack<PooledArray<T>, std::vector<PooledArray<T>>>> stacks_;
};

}  // namespace appweave
