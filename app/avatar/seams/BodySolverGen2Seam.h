// What the solver host uses of the second-generation body solver (the default generation): its
// skeleton definition, its copy of a rig source, its host with the two profiles.
//
// The second-generation solver library implements the interfaces and installs an
// IBodySolverGen2Factory in BodySolverGen2Seam at start-up. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "app/avatar/seams/BodySolverGen1Seam.h"
#include "app/avatar/seams/PoseKinematicsSeam.h"
#include "app/avatar/seams/SeamRegistry.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector2.h"

namespace appweave {

class RestPoseSolver;     // app/avatar/RestPoseSolver.h
class SkeletonPose;       // app/avatar/SkeletonPose.h
class BoneHierarchyList;  // app/avatar/BoneHierarchyList.h

// The second-generation skeleton definition, built from a rig component.
class ISkeletonDefinitionB {
 public:
  virtual ~ISkeletonDefinitionB() = default;
  // First index list (bone ids), second index list (parent positions) and third list (rest local
  // matrices), in definition order.
  virtual std::vector<int32_t>& NodeIds() = 0;
  virtual std::vector<int32_t>& ParentPositions() = 0;
  virtual std::vector<engine::Matrix4x4>& RestLocals() = 0;
  virtual std::shared_ptr<ISkeletonDefinitionB> Clone() const = 0;
  // Overwrites the fields named in the engine JSON text (JsonUtility.FromJsonOverwrite): fields
  // shared with the first-generation definition carry over, the rest keep their values.
  virtual void FromJsonOverwrite(std::string_view json) = 0;
};

// The second-generation copy of a rig source (pose component, rig component, alias table).
class IRigSourceB {
 public:
  virtual ~IRigSourceB() = default;
};

// A second-generation profile, as the solver host reads it.
class IRigProfileB {
 public:
  virtual ~IRigProfileB() = default;
  // The twin of the tables profile's SetPairValue: consultSwap reads the application's mirror
  // setting, alwaysSwap exchanges unconditionally.
  virtual void SetPairValue(bool consultSwap, bool alwaysSwap, engine::Vector2 value) = 0;
  // Rig-component bone index of the profile bone at position; -1 when there is none.
  virtual int32_t IndexOfJoint(int32_t position) const = 0;
  virtual std::span<const engine::Ref<engine::Transform>> Bones() const = 0;
  virtual std::shared_ptr<IJointSlot> HeadSlot() const = 0;
  virtual int32_t TrunkRootPosition() const = 0;
  virtual std::pair<int32_t, int32_t> LegEndBoneIds() const = 0;
};

class ISolverHostB {
 public:
  virtual ~ISolverHostB() = default;
  virtual void Setup(std::shared_ptr<ISkeletonDefinitionB> definition, RestPoseSolver& rig) = 0;
  virtual void BindRig(std::shared_ptr<IRigSourceB> source) = 0;
  virtual bool IsRigBound() const = 0;
  virtual bool IsReady() const = 0;
  // The object held by the plain profile when ready, else null.
  virtual std::shared_ptr<BoneHierarchyList> GetRigObject() const = 0;
  virtual void ResetSolver() = 0;
  // One solve step, root placement included.
  virtual void Solve(const SolveSwitches& steps, IPoseHierarchy* pose, float dt,
                     const std::optional<engine::Matrix4x4>& rootPlacement) = 0;
  virtual IRigProfileB& TablesProfile() = 0;
  virtual IRigProfileB& PlainProfile() = 0;
  virtual const std::vector<bool>& BoneFlags() const = 0;
};

class IBodySolverGen2Factory {
 public:
  static constexpr const char* kSeamName = "second-generation body solver";
  virtual ~IBodySolverGen2Factory() = default;
  virtual std::shared_ptr<ISkeletonDefinitionB> CreateDefinition(RestPoseSolver& rig) = 0;
  // pose and rig belong to the avatar and outlive the source.
  virtual std::shared_ptr<IRigSourceB> CreateRigSource(SkeletonPose* pose, RestPoseSolver* rig,
                                                       std::shared_ptr<IBoneNameAliasTable> aliases) = 0;
  // Frame rate 60, its own bone flags, profiles, solver and issue list.
  virtual std::unique_ptr<ISolverHostB> CreateSolverHost() = 0;
};

using BodySolverGen2Seam = SeamRegistry<IBodySolverGen2Factory>;

}  // namespace appweave
