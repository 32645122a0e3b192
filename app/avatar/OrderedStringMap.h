// `OrderedStringMap`: a map from string to V that enumerates in insertion order, compares keys
// ordinally and case-sensitively, and rejects a key that is already present. The alias lists,
// the matcher's variant table and the match result are maps of this kind.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/foundation/Errors.h"

namespace appweave {

template <class V>
class OrderedStringMap {
 public:
  struct Entry {
    std::string key;
    V value;
  };

  // Appends an entry; throws InvalidOperationError when the key is already present.
  void Add(std::string key, V value) {
    if (positionByKey_.contains(key)) {
      throw InvalidOperationError("the key \"" + key + "\" is already present");
    }
    positionByKey_.emplace(key, entries_.size());
    entries_.push_back({std::move(key), std::move(value)});
  }
  // The value stored under key; throws IndexError when the key is not in the map.
  const V& At(std::string_view key) const { return entries_[PositionOf(key)].value; }
  V& At(std::string_view key) { return entries_[PositionOf(key)].value; }
  // The value stored under key, or null.
  const V* Find(std::string_view key) const {
    const auto it = positionByKey_.find(std::string(key));
    return it == positionByKey_.end() ? nullptr : &entries_[it->second].value;
  }
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }

  const std::vector<Entry>& Entries() const { return entries_; }
  std::vector<Entry>& MutableEntries() { return entries_; }
  typename std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  typename std::vector<Entry>::const_iterator end() const { return entries_.end(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

 private:
  std::size_t PositionOf(std::string_view key) const {
    const auto it = positionByKey_.find(std::string(key));
    if (it == positionByKey_.end()) {
      throw IndexError("no entry for the key \"" + std::string(key) + "\"");
    }
    return it->second;
  }

  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t> positionByKey_;
};

}  // namespace appweave
