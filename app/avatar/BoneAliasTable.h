// `BoneAliasTable`: the fixed vocabulary with which bones are recognised by name. For each bone
// group (hips, spine, neck, head and the 23 left-hand groups of arms, legs and fingers) an
// ordered list of alias names, and the pairs of group keys with the engine's humanoid bones.
//
// A sided key holds the left marker and its aliases the side placeholder; the matcher derives
// the right-hand groups from them (BoneNameMatcher). The data is authored in
// app/avatar/data/BoneAliasData.h and compiled in, so building the table cannot fail. Built once
// on first use (thread-safe), read-only afterwards.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/avatar/OrderedStringMap.h"
#include "platform/engine/animation/HumanBodyBones.h"

namespace appweave {

class BoneAliasTable {
 public:
  using AliasList = std::vector<std::string>;

  // From key to alias list, in insertion order; At throws IndexError for a missing key.
  using AliasMap = OrderedStringMap<AliasList>;

  // A group key (or a right-hand key) with the engine's humanoid bone of that group.
  struct HumanBonePair {
    std::string key;
    engine::HumanBodyBones bone;
  };

  BoneAliasTable() = delete;

  // The 27 groups, hips first and the third joint of the left little finger last.
  static const AliasMap& AliasLists();
  // The 49 pairs: hips, head, neck, then every left-hand bone followed by its right-hand twin.
  static const std::vector<HumanBonePair>& HumanBonePairs();

  // The key of the hips group (whose aliases locate a model's hips bone) and of the spine group.
  static std::string_view HipsKey();
  static std::string_view SpineKey();
};

}  // namespace appweave
