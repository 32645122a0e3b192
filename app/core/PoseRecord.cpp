#include "app/core/PoseRecord.h"

#include <utility>

#include "app/foundation/ArrayPools.h"

namespace appweave {

PoseRecord PoseRecord::Rent() {
  PoseRecord record;
  auto& vectors = ArrayPools::Vector3Arrays();
  record.Positions = vectors.Rent(kJointCount);
  record.VectorsB = vectors.Rent(kJointCount);
  record.VectorsC = vectors.Rent(kJointCount);
  record.Rotations = ArrayPools::QuaternionArrays().Rent(kJointCount);
  record.BoneOffsets = vectors.Rent(kBoneOffsetCount);
  return record;
}

void PoseRecord::Release() {
  auto& vectors = ArrayPools::Vector3Arrays();
  // Each array is dropped from the record as it goes back, so a failing return cannot hand the
  // same array back twice on a later release.
  if (Positions) vectors.Return(std::exchange(Positions, nullptr));
  if (Rotations) ArrayPools::QuaternionArrays().Return(std::exchange(Rotations, nullptr));
  if (VectorsB) vectors.Return(std::exchange(VectorsB, nullptr));
  if (VectorsC) vectors.Return(std::exchange(VectorsC, nullptr));
  if (BoneOffsets) vectors.Return(std::exchange(BoneOffsets, nullptr));
  Source = nullptr;
  Pair = engine::Vector2(0.0f, 0.0f);
}

}  // namespace appweave
