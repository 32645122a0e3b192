#pragma once
// JointTypeNames: the display text of each joint type with a slot (set-up messages, the user
// interface); other values give the enumeration value's name. JointSetupTables: the fixed orders in
// which the joint set-up claims rig nodes and builds finger chains.

#include <array>
#include <string>

#include "app/avatar/JointType.h"
#include "app/pose/KeypointId.h"

namespace appweave {

class JointTypeNames {
 public:
  JointTypeNames() = delete;
  static std::string Get(JointType type);
};

struct JointSetupTables {
  // Body types in the order they claim rig nodes (an earlier type keeps a contested node): the
  // trunk first, then the head, then legs and arms.
  static constexpr std::array<JointType, 6> BodyTypes = {JointType::Trunk, JointType::Head,
                                                         JointType::LegA,  JointType::LegB,
                                                         JointType::ArmA,  JointType::ArmB};
  // Fingers of each hand, first finger to last.
  static constexpr std::array<JointType, 5> HandATypes = {JointType::FingerA1, JointType::FingerA2,
                                                          JointType::FingerA3, JointType::FingerA4,
                                                          JointType::FingerA5};
  static constexpr std::array<JointType, 5> HandBTypes = {JointType::FingerB1, JointType::FingerB2,
                                                          JointType::FingerB3, JointType::FingerB4,
                                                          JointType::FingerB5};
  // BodyTypes, then HandATypes, then HandBTypes.
  static constexpr std::array<JointType, 16> AllTypes = [] {
    std::array<JointType, 16> all{};
    size_t i = 0;
    for (JointType t : BodyTypes) all[i++] = t;
    for (JointType t : HandATypes) all[i++] = t;
    for (JointType t : HandBTypes) all[i++] = t;
    return all;
  }();
  // Keypoints that must be assigned before the head chain is built: the head and what the trunk's
  // end comes from. The neck is the path from the trunk's end down to the head, so its keypoints
  // are not asked for (an assignment naming only the head, as the studio's rows do, keeps it).
  static constexpr std::array<KeypointId, 4> HeadRequiredKeypoints = {
      KeypointId::Head, KeypointId::Pelvis, KeypointId::ShoulderA, KeypointId::ShoulderB};
};

}  // namespace appweave
