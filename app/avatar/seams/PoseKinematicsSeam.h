// What the skeleton and rig-binding code uses of the pose kinematics library: the keypoint
// numbers, the joint map entry (a plain record defined here), joint slots, the pose hierarchy and
// its rig snapshot, the rig's limb-presence flags with their checks, the solver data record, and
// the scalar field, grid and surface extractors of the field view.
//
// The kinematics library implements the interfaces and installs an IPoseKinematicsFactory in
// PoseKinematicsSeam at start-up. Matrices are the engine's column-major Matrix4x4 (translation
// in column 3); a global matrix is its parent's global times its local. Main thread only unless a
// line says otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

#include "app/avatar/seams/SeamRegistry.h"
#include "platform/engine/base/JsonField.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class RigProfileTables;  // the rig binding's tables profile (app/avatar/RigProfileTables.h)
struct CheckResult;      // the rig binding's check result (app/avatar/CheckResult.h)

// KeypointId: the body solvers' keypoint layout, 0 and the keypoints 1 to 54. This library uses
// only the numbers (a joint map entry or a mapping link stores one as an int).
inline constexpr int32_t kKeypointCount = 55;

// Role of a joint map entry in its chain (JointMapEntry::kind).
namespace JointEntryKind {
inline constexpr int32_t Inner = 0;        // no rule below marks it
inline constexpr int32_t TrunkRoot = 1;    // first entry of the trunk chain
inline constexpr int32_t ChainStart = 2;   // first entry of a leg's hip-to-ankle / arm's shoulder-to-wrist part
inline constexpr int32_t ChainEnd = 3;     // last entry of that part
inline constexpr int32_t EndPoint = 4;     // the toe entry appended after a leg chain
inline constexpr int32_t ParentPoint = 5;  // the clavicle entry put before an arm chain
inline constexpr int32_t ThumbRoot = 6;
}  // namespace JointEntryKind

// One entry of a joint slot. A new entry has all four fields 0.
struct JointMapEntry {
  int32_t nodeIndex = 0;  // the rig component's bone index of the entry's transform
  int32_t keypoint = 0;   // a KeypointId
  float weight = 0.0f;    // where the bone lies between its keypoint (0) and the next (1)
  int32_t kind = 0;       // a JointEntryKind code

  friend bool operator==(const JointMapEntry&, const JointMapEntry&) = default;

  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField("nodeIndex", &JointMapEntry::nodeIndex),
                      engine::JsonField("keypoint", &JointMapEntry::keypoint),
                      engine::JsonField("weight", &JointMapEntry::weight),
                      engine::JsonField("kind", &JointMapEntry::kind)};
  }
};

// The joint slot of one joint type: its entries, the profile bone index of each entry once a
// profile is bound (the last one is the slot's end bone) and the cached positions of its last
// entries of kinds LimbRoot, LimbEnd and Toe.
class IJointSlot {
 public:
  virtual ~IJointSlot() = default;
  virtual std::span<const JointMapEntry> Entries() const = 0;
  virtual std::span<const int32_t> BoneIndices() const = 0;
  // Position in Entries() of the last entry of kind LimbRoot / LimbEnd / Toe; -1 when none. Valid
  // after SetBoneIndices (SetEntries resets all three to -1).
  virtual int32_t ChainStartIndex() const = 0;
  virtual int32_t ChainEndIndex() const = 0;
  virtual int32_t EndPointIndex() const = 0;
  // A new slot with copies of the entries, in order, and an empty bone-index list; this slot is
  // unchanged.
  virtual std::shared_ptr<IJointSlot> Clone() const = 0;
  // Stores entries as the slot's entries and sets the three cached positions to -1; does not look
  // at the entries.
  virtual void SetEntries(std::vector<JointMapEntry> entries) = 0;
  // Replaces the bone-index list with indices, then recomputes the cached positions by walking
  // the entries in order (the last entry of each kind wins).
  virtual void SetBoneIndices(std::span<const int32_t> indices) = 0;
};

// The pose of a bone tree: parent per bone (-1 for a root), child lists, local and global
// matrices, all indexed alike. Writing a local matrix recomputes nothing; UpdateGlobalsFrom
// brings a bone and its subtree up to date. A bone index outside the lists throws IndexError.
// Implementations derive virtually, so that a snapshot class can reuse a hierarchy class.
class IPoseHierarchy {
 public:
  virtual ~IPoseHierarchy() = default;
  virtual int32_t BoneCount() const = 0;
  virtual std::span<const int32_t> ParentIndices() const = 0;
  virtual std::span<const std::vector<int32_t>> ChildIndices() const = 0;
  virtual std::span<const engine::Matrix4x4> LocalMatrices() const = 0;
  virtual std::span<const engine::Matrix4x4> GlobalMatrices() const = 0;
  virtual engine::Matrix4x4 GetLocalMatrix(int32_t bone) const = 0;
  // Stores the local matrix only.
  virtual void SetLocalMatrix(int32_t bone, const engine::Matrix4x4& local) = 0;
  // The bone's global matrix; the identity for -1 (the parent of a root).
  virtual engine::Matrix4x4 GetGlobalMatrix(int32_t bone) const = 0;
  // Recomputes the bone's global matrix and, depth first, those of all its descendants.
  virtual void UpdateGlobalsFrom(int32_t bone) = 0;
};

// A captured rig pose handed to a body solver: a pose hierarchy plus an optional pair of flags
// (the floor contacts of the side-A and side-B ankles).
class IRigWorldPoseSnapshot : public virtual IPoseHierarchy {
 public:
  virtual const std::optional<std::array<bool, 2>>& PoseFlags() const = 0;
  virtual void SetPoseFlags(std::optional<std::array<bool, 2>> flags) = 0;
};

// The lists a pose hierarchy is built from; copied by the constructor, never kept.
struct PoseHierarchyParts {
  std::span<const int32_t> parents;
  std::span<const std::vector<int32_t>> children;
  std::span<const engine::Matrix4x4> locals;
};

// The per-rig record of limb presence that a bone-name alias table creates. This library only
// stores it and runs its checks.
class IRigBoneFlags {
 public:
  virtual ~IRigBoneFlags() = default;
  // Creates the nine check records afresh, runs them in their fixed order against the bound tables
  // profile and returns the first failing check's result, or CheckResult::Success().
  virtual CheckResult RunChecks(const RigProfileTables& profile) = 0;
};

// The first-generation solver data record.
class ISolverDataC {
 public:
  virtual ~ISolverDataC() = default;
  // Creates every missing sub-record with its defaults; present ones are left as they are.
  virtual void EnsureDefaults() = 0;
  // Sizes the per-joint entry list to boneCount - 1 entries (zeroed entries appended, surplus
  // removed from the end). Fails on a record without that sub-record.
  virtual void Apply(int32_t boneCount) = 0;
  virtual std::shared_ptr<ISolverDataC> Clone() const = 0;
};

// A scalar field in space.
class IPointField {
 public:
  virtual ~IPointField() = default;
  virtual float Evaluate(engine::Vector3 point) const = 0;
};

// A 3-D grid of floats; value (i, j, k) sits at (i * ny + j) * nz + k of Values().
class IScalarGrid3D {
 public:
  virtual ~IScalarGrid3D() = default;
  virtual std::array<int32_t, 3> Size() const = 0;
  // Throws IndexError for an index out of range.
  virtual void Set(int32_t i, int32_t j, int32_t k, float value) = 0;
  virtual std::span<const float> Values() const = 0;
};

// A level-surface extractor (cubes with edge tables, or the slab alternative).
class ISurfaceExtractor {
 public:
  virtual ~ISurfaceExtractor() = default;
  // Appends the triangles of the grid's level surface: vertices in grid-index coordinates and,
  // in triangle order, indices into vertices.
  virtual void Extract(const IScalarGrid3D& grid, std::vector<engine::Vector3>& vertices,
                       std::vector<int32_t>& indices) = 0;
};

class IPoseKinematicsFactory {
 public:
  static constexpr const char* kSeamName = "pose kinematics";
  virtual ~IPoseKinematicsFactory() = default;
  // Copies the three lists; globals start as the locals and are recomputed from bone 0 down.
  virtual std::shared_ptr<IPoseHierarchy> CreatePoseHierarchy(const PoseHierarchyParts& parts) = 0;
  // The same, then stores flags.
  virtual std::shared_ptr<IRigWorldPoseSnapshot> CreateRigWorldPoseSnapshot(
      const PoseHierarchyParts& parts, std::optional<std::array<bool, 2>> flags) = 0;
  // An empty slot (no entries, empty bone-index list).
  virtual std::shared_ptr<IJointSlot> CreateJointSlot() = 0;
  virtual std::shared_ptr<IScalarGrid3D> CreateScalarGrid3D(int32_t nx, int32_t ny, int32_t nz) = 0;
  // kind 0: cubes with edge and triangle tables; kind 1: the slab alternative.
  virtual std::shared_ptr<ISurfaceExtractor> CreateSurfaceExtractor(int32_t kind, float level) = 0;
};

using PoseKinematicsSeam = SeamRegistry<IPoseKinematicsFactory>;

}  // namespace appweave
