/*
 * Maps a joint type to its display text through a switch over the named types, returning a new
 * string per call.
 */
#include "app/pose/JointTypeNames.h"

namespace appweave {

std::string JointTypeNames::Get(JointType type) {
  switch (type) {
    case JointType::LegA:
      return "Leg A";
    case JointType::LegB:
      return "Leg B";
    case JointType::Trunk:
      return "Trunk";
    case JointType::ArmA:
      return "Arm A";
    case JointType::ArmB:
      return "Arm B";
    case JointType::Head:
      return "Head";
    case JointType::FingerA1:
      return "Thumb A";
    case JointType::FingerA2:
      return "Index A";
    case JointType::FingerA3:
      return "Middle A";
    case JointType::FingerA4:
      return "Ring A";
    case JointType::FingerA5:
      return "Little A";
    case JointType::FingerB1:
      return "Thumb B";
    case JointType::FingerB2:
      return "Index B";
    case JointType::FingerB3:
      return "Middle B";
    case JointType::FingerB4:
      return "Ring B";
    case JointType::FingerB5:
      return "Little B";
    case JointType::None:
      return "None";
  }
  // The switch has no default, so a value that matches no case ends up here and is shown as its
  // decimal number instead of failing.
  return std::to_string(ToInt(type));
}

}  // namespace appweave
