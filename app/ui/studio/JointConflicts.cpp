/*
 * Builds the conflict text for a proposed joint assignment. DescribeConflicts walks the finger map
 * in ascending keypoint order; each finger first adds one line per body joint on the same bone,
 * then at most one line about its hand. The ancestry test is delegated to JointTables, and nothing
 * is kept between calls.
 */
#include "app/ui/studio/JointConflicts.h"

#include <algorithm>

#include "app/ui/studio/JointTables.h"
#include "app/ui/studio/StudioPanelTexts.h"
#include "app/ui/studio/data/StudioStaticData.h"

namespace appweave::JointConflicts {
namespace {

constexpr std::int32_t kFirstHand = 5;
constexpr std::int32_t kSecondHand = 6;

// A bone outside the name list still gets a readable text: with 5 names, bone 7 reads "#7" and
// bone -1 reads "#-1".
std::string NameOf(std::span<const std::string> names, std::int32_t bone) {
  return bone >= 0 && static_cast<std::size_t>(bone) < names.size() ? names[static_cast<std::size_t>(bone)]
                                                                    : "#" + std::to_string(bone);
}

}  // namespace

bool IsAncestorBone(std::int32_t b, std::int32_t h, std::span<const std::int32_t> parents) {
  return JointTables::IsBelow(b, h, parents);
}

std::optional<std::string> DescribeConflicts(const std::map<std::int32_t, std::int32_t>& body,
                                             const std::map<std::int32_t, std::int32_t>& fingers,
                                             std::span<const std::string> jointNames,
                                             std::span<const std::int32_t> parents) {
  namespace T = StudioPanelTexts;
  std::vector<std::string> lines;
  for (const auto& [k, b] : fingers) {
    const std::string label = JointTables::GetJointLabel(k);
    for (const auto& [bodyKeypoint, bodyBone] : body) {
      if (bodyBone != b) continue;
      lines.push_back(T::kConflictSameBone[0] + label + T::kConflictSameBone[1] + JointTables::GetJointLabel(bodyKeypoint) +
                      T::kConflictSameBone[2] + NameOf(jointNames, b) + T::kConflictSameBone[3]);
    }
    const auto& firstSide = StudioStaticData::kFilterIds;
    // A keypoint that is not among the first side's ids counts as the second side, so it is
    // checked against keypoint 6.
    const std::int32_t hand = std::find(firstSide.begin(), firstSide.end(), k) != firstSide.end() ? kFirstHand : kSecondHand;
    const auto handBone = body.find(hand);
    if (handBone == body.end()) {
      // Reached only when the hand has a bone, so a missing hand gives its own line and skips the
      // hierarchy test.
      lines.push_back(T::kConflictNoHand[0] + label + T::kConflictNoHand[1] + JointTables::GetJointLabel(hand) +
                      T::kConflictNoHand[2]);
    } else if (!IsAncestorBone(b, handBone->second, parents)) {
      lines.push_back(T::kConflictNotBelow[0] + label + T::kConflictNotBelow[1] + NameOf(jointNames, b) +
                      T::kConflictNotBelow[2] + JointTables::GetJointLabel(hand) + T::kConflictNotBelow[3] +
                      NameOf(jointNames, handBone->second) + T::kConflictNotBelow[4]);
    }
  }
  if (lines.empty()) return std::nullopt;
  std::string text = lines.front();
  // The first line is already in text, so a separator goes only between lines and never at the
  // end.
  for (std::size_t i = 1; i < lines.size(); ++i) text += T::kConflictSeparator + lines[i];
  return text;
}

}  // namespace appweave::JointConflicts
