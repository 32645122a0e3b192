/*
 * Converts the constant alias data into containers that own their strings. Each table is filled by
 * a lambda initialising a function-local static, so it is built on the first call and the returned
 * reference stays valid until program exit.
 */
#include "app/avatar/BoneAliasTable.h"

#include "app/avatar/data/BoneAliasData.h"

namespace appweave {

const BoneAliasTable::AliasMap& BoneAliasTable::AliasLists() {
  static const AliasMap lists = [] {
    AliasMap map;
    for (const BoneAliasData::AliasGroup& group : BoneAliasData::kGroups) {
      // Added in data order, which becomes the map's iteration order.
      map.Add(std::string(group.key), AliasList(group.aliases.begin(), group.aliases.end()));
    }
    return map;
  }();
  return lists;
}

const std::vector<BoneAliasTable::HumanBonePair>& BoneAliasTable::HumanBonePairs() {
  static const std::vector<HumanBonePair> pairs = [] {
    std::vector<HumanBonePair> out;
    out.reserve(BoneAliasData::kHumanBonePairs.size());
    for (const BoneAliasData::HumanBonePair& p : BoneAliasData::kHumanBonePairs) {
      out.push_back({std::string(p.key), p.bone});
    }
    return out;
  }();
  return pairs;
}

std::string_view BoneAliasTable::HipsKey() { return BoneAliasData::kHipsKey; }

std::string_view BoneAliasTable::SpineKey() { return BoneAliasData::kSpineKey; }

}  // namespace appweave
