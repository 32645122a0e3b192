// `BoneAliasSet`: one entry of the matcher's variant table, the lower-cased aliases of a bone
// group for one side, in alias-list order, and the same names as a hash set for lookup.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

namespace appweave {

class BoneAliasSet {
 public:
  BoneAliasSet() = default;
  explicit BoneAliasSet(std::vector<std::string> names) : Names(std::move(names)) {}

  // NameSet = every element of Names (ordinal).
  void BuildSet() { NameSet = std::unordered_set<std::string>(Names.begin(), Names.end()); }

  std::vector<std::string> Names;
  std::unordered_set<std::string> NameSet;
};

}  // namespace appweave
