// `OscRigDescription`: what a frame snapshot reads of a rig: per bone its local transform, the
// rotation of the rig's own matrix of that bone, its parent and its name. Adapters over the
// avatar library's rig components implement it (OscRigViews.h); tests use a plain table.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class OscRigDescription {
 public:
  virtual ~OscRigDescription() = default;
  virtual std::int32_t BoneCount() const = 0;
  virtual engine::Vector3 LocalPosition(std::int32_t bone) const = 0;
  virtual engine::Quaternion LocalRotation(std::int32_t bone) const = 0;
  virtual engine::Vector3 LocalScale(std::int32_t bone) const = 0;
  // The rotation part of the rig's matrix of the bone.
  virtual engine::Quaternion MatrixRotation(std::int32_t bone) const = 0;
  virtual std::int32_t ParentIndex(std::int32_t bone) const = 0;
  // The rig's bone names; the reference stays valid while the rig does.
  virtual const std::vector<std::string>& BoneNames() const = 0;
};

// What a solved avatar's solver host tells a snapshot.
struct OscSolverView {
  bool Ready = false;
  // (skeleton bone, rig bone) per binding, in the host's order; rig bone -1 = not bound.
  std::vector<std::pair<std::int32_t, std::int32_t>> Bindings;
  std::int32_t ReferenceBoneIndex = -1;
  std::shared_ptr<void> SolverData;
  // The rig bone that carries (joint type, keypoint) in the solver's skeleton definition, or a
  // negative value; empty when the host has no definition.
  std::function<std::int32_t(std::int32_t, std::int32_t)> FindJointBone;
};

// The avatar's record: skeleton name, whether bone 0 may be skipped, whether its unit is the
// centimetre, and its export bone names.
struct OscAvatarRecord {
  std::string Name;
  bool SkipFirstBone = false;
  bool UnitIsCentimetres = false;
  std::vector<std::string> ExportNames;
};

}  // namespace appweave
