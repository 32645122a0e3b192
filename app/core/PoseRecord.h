// `PoseRecord`: one solved pose decoded from a tracked object's motion: 55 joint positions and
// rotations, two further per-joint vector blocks, the foot-contact pair and 54 bone offsets. The
// five arrays are rented from the shared pools and owned by the record from Rent to Release;
// copies share them, so exactly one copy is released. Main thread only.
#pragma once

#include <memory>

#include "app/foundation/ArrayPool.h"
#include "app/tracking/proto/objs_frame.pb.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

struct PoseRecord {
  // Joints of the solved skeleton; bone offsets are one per non-root joint.
  static constexpr std::int32_t kJointCount = 55;
  static constexpr std::int32_t kBoneOffsetCount = kJointCount - 1;

  // The object the pose was decoded from; keeps its frame alive.
  std::shared_ptr<const link::ObjEntry> Source;
  PooledArray<engine::Vector3> Positions;
  PooledArray<engine::Quaternion> Rotations;
  PooledArray<engine::Vector3> VectorsB;
  PooledArray<engine::Vector3> VectorsC;
  // Left and right foot-contact values.
  engine::Vector2 Pair{0.0f, 0.0f};
  PooledArray<engine::Vector3> BoneOffsets;

  // A record whose arrays are rented (contents unspecified), no source and a zero pair.
  static PoseRecord Rent();
  // Returns the arrays in declaration order and clears the record. Releasing a record that holds
  // no arrays does nothing.
  void Release();
  bool IsRented() const { return Positions != nullptr; }
};

}  // namespace appweave
