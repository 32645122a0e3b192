/*
 * Flattens the rig profile's finger rotation tables and gives them, with the hand bone list, to a
 * hand input controller.
 */
#include "app/avatar/HandInputWiring.h"

#include <cstddef>

#include "app/avatar/RigProfileTables.h"
#include "app/avatar/SkeletonDefinition.h"

namespace appweave::HandInputWiring {
namespace {

std::array<engine::Quaternion, 15> Flatten(const FingerRotationTable& table) {
  std::array<engine::Quaternion, 15> flat{};
  for (std::size_t f = 0; f < table.size(); ++f) {
    // Three joints a finger: finger 1, joint 2 lands at 1 * 3 + 2 = 5.
    for (std::size_t j = 0; j < table[f].size(); ++j) flat[f * 3 + j] = table[f][j];
  }
  return flat;
}

}  // namespace

FingerPoseTables FingerTables() {
  // The four values share one type and are matched by position alone, so their order matters.
  return {Flatten(RigProfileTables::CurledFingersA()), Flatten(RigProfileTables::CurledFingersB()),
          Flatten(RigProfileTables::FlatFingersA()), Flatten(RigProfileTables::FlatFingersB())};
}

void Connect(HandInputController& controller) {
  controller.SetHandBoneList(SkeletonDefinition::HandsWithFingers);
  controller.SetFingerPoseTables(FingerTables());
}

}  // namespace appweave::HandInputWiring
