/*
 * Translates between bone values and names through one table indexed by the enum's value, so both
 * directions agree only while the table keeps the enum's order: 0 is Hips and 54 is UpperChest.
 */
#include "platform/engine/animation/HumanBodyBones.h"

#include <array>

namespace engine {
namespace {

// Indexed by value, 0 .. LastBone - 1.
constexpr std::array<std::string_view, 55> kNames = {
    "Hips", "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot",
    "RightFoot", "Spine", "Chest", "Neck", "Head", "LeftShoulder", "RightShoulder", "LeftUpperArm",
    "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand", "RightHand", "LeftToes",
    "RightToes", "LeftEye", "RightEye", "Jaw", "LeftThumbProximal", "LeftThumbIntermediate",
    "LeftThumbDistal", "LeftIndexProximal", "LeftIndexIntermediate", "LeftIndexDistal",
    "LeftMiddleProximal", "LeftMiddleIntermediate", "LeftMiddleDistal", "LeftRingProximal",
    "LeftRingIntermediate", "LeftRingDistal", "LeftLittleProximal", "LeftLittleIntermediate",
    "LeftLittleDistal", "RightThumbProximal", "RightThumbIntermediate", "RightThumbDistal",
    "RightIndexProximal", "RightIndexIntermediate", "RightIndexDistal", "RightMiddleProximal",
    "RightMiddleIntermediate", "RightMiddleDistal", "RightRingProximal", "RightRingIntermediate",
    "RightRingDistal", "RightLittleProximal", "RightLittleIntermediate", "RightLittleDistal",
    "UpperChest"};

}  // namespace

// The signed cast lets one range check catch negative values as well as 55 and above, which give
// an empty view. Other results point at string literals, so they stay valid for the whole run.
std::string_view HumanBodyBonesName(HumanBodyBones bone) {
  const auto index = static_cast<int32_t>(bone);
  if (index < 0 || index >= static_cast<int32_t>(kNames.size())) return {};
  return kNames[static_cast<size_t>(index)];
}

// Compares whole names, case included: "Chest" gives 8, "chest" gives none. No table entry is
// empty, so the empty view returned for an out-of-range bone does not parse back into one.
std::optional<HumanBodyBones> ParseHumanBodyBones(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<HumanBodyBones>(i);
  }
  return std::nullopt;
}

}  // namespace engine
