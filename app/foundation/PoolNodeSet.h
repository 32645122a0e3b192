#pragma once

// An unordered set whose nodes come from a pool of its own. Per-frame code that clears and refills
// a set every frame (duplicate checks, pooled-array bookkeeping) allocates nothing once the set has
// held as many keys as it will: erased and cleared nodes go back to the pool, and the bucket array
// never shrinks. Not thread-safe, like the set itself.

#include <functional>
#include <memory_resource>
#include <unordered_set>

namespace appweave {

// The node store; a base class so that it is built before the set and destroyed after it.
struct PoolNodeSetStore {
  std::pmr::unsynchronized_pool_resource nodes;
};

template <typename Key, typename Hash = std::hash<Key>>
class PoolNodeSet : private PoolNodeSetStore, public std::pmr::unordered_set<Key, Hash> {
 public:
  PoolNodeSet() : std::pmr::unordered_set<Key, Hash>(&nodes) {}
  PoolNodeSet(const PoolNodeSet&) = delete;
  PoolNodeSet& operator=(const PoolNodeSet&) = delete;
};

}  // namespace appweave
