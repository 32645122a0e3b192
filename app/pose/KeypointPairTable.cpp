/*
 * Looks keypoints up in the fixed pair list and turns keypoint ids into text. An index found by
 * code can be passed on to fetch either side of that pair, once -1 has been ruled out. Display
 * texts fall back on the enumeration names, so every id yields some text.
 */
#include "app/pose/KeypointPairTable.h"

#include "app/foundation/Errors.h"

namespace appweave {

int KeypointPairTable::FindPair(int32_t code) {
  // No code occurs twice in the table, so the first hit is the only one: 43 is found at index 7,
  // beside 28.
  for (int i = 0; i < kPairCount; ++i) {
    if (Pairs[static_cast<size_t>(i)].first == code || Pairs[static_cast<size_t>(i)].second == code)
      return i;
  }
  return -1;
}

int32_t KeypointPairTable::Get(bool first, int pairIndex) {
  // The -1 of a failed FindPair is rejected here too, before the cast to size_t would make it a
  // huge index.
  if (pairIndex < 0 || pairIndex >= kPairCount) {
    throw IndexError("keypoint pair index " + std::to_string(pairIndex) + " is outside 0..10");
  }
  const auto& pair = Pairs[static_cast<size_t>(pairIndex)];
  return first ? pair.first : pair.second;
}

std::string KeypointNames::EnumName(KeypointId id) {
  // Indexed by the enum value, so the order must follow KeypointId from 0 to 24.
  static constexpr const char* kNames[] = {
      "None",   "ShoulderA", "ShoulderB", "ElbowA", "ElbowB", "WristA", "WristB",
      "HipA",   "HipB",      "KneeA",     "KneeB",  "AnkleA", "AnkleB", "Spine1",
      "Spine2", "Spine3",    "Spine4",    "Neck1",  "Neck2",  "Head",   "ToeA",
      "ToeB",   "ClavicleA", "ClavicleB", "Pelvis"};
  const int32_t v = ToInt(id);
  if (v >= 0 && v <= 24) return kNames[v];
  if (v >= 25 && v <= 54) {
    const bool sideA = v < 40;
    // Three joints per finger: 47 gives offset 7, hence finger 2, joint 1, "FingerB2_1".
    const int offset = v - (sideA ? 25 : 40);
    return std::string(sideA ? "FingerA" : "FingerB") + std::to_string(offset / 3) + "_" +
           std::to_string(offset % 3);
  }
  return std::to_string(v);
}

std::string KeypointNames::Get(KeypointId id) {
  switch (id) {
    case KeypointId::ShoulderA:
      return "Shoulder A";
    case KeypointId::ShoulderB:
      return "Shoulder B";
    case KeypointId::WristA:
      return "Wrist A";
    case KeypointId::WristB:
      return "Wrist B";
    case KeypointId::HipA:
      return "Hip A";
    case KeypointId::HipB:
      return "Hip B";
    case KeypointId::AnkleA:
      return "Ankle A";
    case KeypointId::AnkleB:
      return "Ankle B";
    case KeypointId::Head:
      return "Head";
    case KeypointId::ToeA:
      return "Toe A";
    case KeypointId::ToeB:
      return "Toe B";
    case KeypointId::ClavicleA:
      return "Clavicle A";
    case KeypointId::ClavicleB:
      return "Clavicle B";
    case KeypointId::Pelvis:
      return "Pelvis";
    default:
      return EnumName(id);
  }
}

}  // namespace appweave
