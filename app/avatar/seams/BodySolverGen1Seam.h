// What the skeleton and rig-binding code uses of the first-generation body solver: the avatar's
// skeleton definition with its options and joint-slot links, the bone-name alias table that
// collects a rig's sixteen chains, and the solver object itself.
//
// The first-generation solver library implements the interfaces and installs an
// IBodySolverGen1Factory in BodySolverGen1Seam at start-up. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/avatar/seams/PoseKinematicsSeam.h"
#include "app/avatar/seams/SeamRegistry.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Matrix4x4.h"

namespace appweave {

class RestPoseSolver;      // the avatar's rig component (app/avatar/RestPoseSolver.h)
class RigProfileTables;    // app/avatar/RigProfileTables.h
class RigProfilePlain;     // app/avatar/RigProfilePlain.h
class RigValidationIssue;  // app/avatar/RigValidationIssue.h

// The four step switches of one solve, handed unchanged to the solver; their meaning belongs to
// the solver. Every caller passes all true except the studio's re-solve.
using SolveSwitches = std::array<bool, 4>;

// A joint type (1-16) with its slot.
struct JointSlotLink {
  int32_t jointType = 0;
  std::shared_ptr<IJointSlot> slot;
};

// The options record of a definition: three set-up switches (any one selects the first
// generation and the mirrored set-up) and a scale, 1.0 when created.
class ISkeletonOptions {
 public:
  virtual ~ISkeletonOptions() = default;
  // which: 0, 1 or 2.
  virtual bool SetupSwitch(int32_t which) const = 0;
  virtual void SetSetupSwitch(int32_t which, bool value) = 0;
  virtual float Scale() const = 0;
};

// The first-generation skeleton definition of one avatar.
class ISkeletonDefinitionA {
 public:
  virtual ~ISkeletonDefinitionA() = default;
  // Completion flag: true once the definition is complete.
  virtual bool IsComplete() const = 0;
  virtual void SetComplete(bool value) = 0;
  // One local matrix per rig-component bone, in the rig component's bone order, relative to the
  // bone's parent: a copy of the rig component's captured local matrices. This is the list that
  // the second-generation definition receives as its rest locals.
  virtual std::span<const engine::Matrix4x4> BoneLocalMatrices() const = 0;
  // The slot of joint types 1-16; null for every other value.
  virtual std::shared_ptr<IJointSlot> GetJointSlot(int32_t jointType) const = 0;
  virtual std::shared_ptr<ISolverDataC> SolverData() const = 0;
  virtual void SetSolverData(std::shared_ptr<ISolverDataC> data) = 0;
  // Null when the definition has no options record.
  virtual ISkeletonOptions* Options() = 0;
  virtual const std::vector<JointSlotLink>& JointSlotLinks() const = 0;
  virtual void SetJointSlotLinks(std::vector<JointSlotLink> links) = 0;
  // True when none of the three set-up switches is set; throws when there are no options.
  virtual bool PrefersGeneration2() const = 0;
  // First-generation set-up from the avatar's rig component (bone maps and joint lookups).
  virtual void SetupFromRig(RestPoseSolver& rig) = 0;
  // When any set-up switch is set, runs the mirrored set-up stage over the rig and returns the
  // definition to bind (possibly this one, shared).
  virtual std::shared_ptr<ISkeletonDefinitionA> ApplySetupIfFlagged(RestPoseSolver& rig) = 0;
  // The serialisable fields as the engine's JSON text (JsonUtility.ToJson).
  virtual std::string ToJson() const = 0;
};

// Built over a rig component: the map from bone name to transform, the sixteen chains filled by
// name (order Trunk, Head, LegA, LegB, ArmA, ArmB, FingerA1-5, FingerB1-5) and the rig's limb
// presence flags.
class IBoneNameAliasTable {
 public:
  static constexpr int32_t kChainCount = 16;
  virtual ~IBoneNameAliasTable() = default;
  // chain: 0-15 in the order above; each holds the rig transforms found for that chain, in chain
  // order.
  virtual std::span<const engine::Ref<engine::Transform>> Chain(int32_t chain) const = 0;
  virtual std::shared_ptr<IRigBoneFlags> BoneFlags() const = 0;
};

// The first-generation body solver over a host's two profiles.
class IBodySolverA {
 public:
  virtual ~IBodySolverA() = default;
  virtual bool IsInitialised() const = 0;
  // Initialises from the bound profiles, appending its messages to issues; sets the initialised
  // flag on success.
  virtual void Init(std::vector<RigValidationIssue>& issues) = 0;
  // Creates the solver stages anew from the data.
  virtual void CreateStages(ISolverDataC& data) = 0;
  virtual void Reset() = 0;
  // One solve step (nothing unless initialised and both profiles bound). pose may be null: the
  // solver then captures the rig's world pose. Ends by writing the solved pose to the rig through
  // the plain profile. passThrough goes to the per-limb pass (callers pass null).
  virtual void Update(const SolveSwitches& steps, IPoseHierarchy* pose, float dt,
                      const std::shared_ptr<void>& passThrough) = 0;
};

class IBodySolverGen1Factory {
 public:
  static constexpr const char* kSeamName = "first-generation body solver";
  virtual ~IBodySolverGen1Factory() = default;
  // A definition over the rig component: sixteen empty slots, options with scale 1.0 and the
  // bone local matrices copied from the rig component.
  virtual std::shared_ptr<ISkeletonDefinitionA> CreateDefinitionFromBinding(RestPoseSolver& rig) = 0;
  virtual std::shared_ptr<IBoneNameAliasTable> CreateBoneNameAliasTable(RestPoseSolver& rig) = 0;
  // The solver keeps references to both profiles, which outlive it (the solver host owns all
  // three).
  virtual std::unique_ptr<IBodySolverA> CreateBodySolver(RigProfileTables& tables,
                                                         RigProfilePlain& plain) = 0;
};

using BodySolverGen1Seam = SeamRegistry<IBodySolverGen1Factory>;

}  // namespace appweave
