#pragma once
// BonePoseTable: a small positional solver for a tree of named bones that must reach one or more
// targets at once.
//
// A caller adds the bones of one limb group (root first, every parent before its children, world
// matrices), a target per bone that must reach one (an effector record below that bone), optional
// fixed-distance links, and runs UpdateTree: alternating backward passes (pulling bones toward the
// targets, a branch bone at the mean of its children's proposals) and forward passes (pushing
// from the pinned root) until every target is within Tolerance or Iterations are spent; then the
// solved positions become a world rotation and a rotation correction per bone (a bone with several
// children turned by a point-set fit). The limb solvers of both generations rebuild one table per
// frame. One owner, one thread.
//
// The tree must have a single parentless first record, every leaf an effector and every child of a
// branch on a path to a target; otherwise UpdateTree throws appweave::IndexError (never hangs).

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/pose/PointSetFit.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

struct BonePoseRecord {
  std::string Name;
  bool IsEffector = false;
  engine::Vector3 Position;                                    // world position when added
  engine::Quaternion Rotation = engine::Quaternion::identity;  // world rotation when added
  engine::Vector3 LocalPosition;                               // relative to the parent's frame
  engine::Quaternion LocalRotation = engine::Quaternion::identity;
  float Length = 0.0f;  // |LocalPosition|: the fixed distance to the parent
  bool IsBranch = false;
  BonePoseRecord* Parent = nullptr;
  std::vector<BonePoseRecord*> Children;
  engine::Quaternion SolvedRotation = engine::Quaternion::identity;
  // Extra rotation to apply in the bone's own frame after the solve.
  engine::Quaternion RotationCorrection = engine::Quaternion::identity;
  engine::Vector3 SolvePosition;
  bool OnTargetPath = false;
  std::vector<engine::Vector3> Proposals;
};

struct BonePoseTarget {
  std::string Name;
  engine::Vector3 Position;
  engine::Quaternion Rotation = engine::Quaternion::identity;
  std::shared_ptr<BonePoseRecord> Effector;
  std::shared_ptr<BonePoseRecord> EffectorParent;  // the bone that must reach the target
};

class IBonePoseConstraint {
 public:
  virtual ~IBonePoseConstraint() = default;
  virtual const std::string& Key() const = 0;
  virtual void Apply() = 0;
};

// Holds two records at Length: both move along their line, symmetrically about their midpoint.
class BonePoseDistanceConstraint : public IBonePoseConstraint {
 public:
  BonePoseDistanceConstraint(std::string key, float length, BonePoseRecord* first,
                             BonePoseRecord* second)
      : key_(std::move(key)), length_(length), first_(first), second_(second) {}
  const std::string& Key() const override { return key_; }
  void Apply() override;

 private:
  std::string key_;
  float length_;
  BonePoseRecord* first_;
  BonePoseRecord* second_;
};

class BonePoseTable {
 public:
  BonePoseTable(int iterations, float tolerance) : iterations_(iterations), tolerance_(tolerance) {}

  int Iterations() const { return iterations_; }
  float Tolerance() const { return tolerance_; }
  void SetIterations(int iterations) { iterations_ = iterations; }

  // Empties records, targets and links. Targets stay findable by name (SetTarget on a stale name
  // changes only that old target).
  void Clear();
  // A bone at the matrix's translation with MatrixUtil::ExtractRotation's rotation, below the named
  // parent (none for the root). An unknown parent name throws IndexError before anything changes.
  void AddRecord(const std::string& name, const std::optional<std::string>& parentName,
                 const engine::Matrix4x4& worldMatrix);
  // A target the named bone must reach, as an effector record below it.
  void AddRecordWithChild(const std::string& name, const std::string& parentName,
                          engine::Vector3 position, engine::Quaternion rotation);
  // Moves an existing target (and its effector) without rebuilding.
  void SetTarget(const std::string& name, engine::Vector3 position, engine::Quaternion rotation);
  // Keeps two bones at length (applied after each backward phase, in insertion order).
  void AddDistanceConstraint(const std::string& key, const std::string& firstName,
                             const std::string& secondName, float length);
  void AddGroup(const std::string& key, const std::string& firstName, const std::string& secondName,
                float length) {
    AddDistanceConstraint(key, firstName, secondName, length);
  }
  // Solves; record i starts at initialPositions[i] when given (one per record), else at Position.
  void UpdateTree(std::optional<std::span<const engine::Vector3>> initialPositions = std::nullopt);

  // Per record in insertion order (effectors never appear), read from the records when called:
  // TRS(SolvePosition, SolvedRotation, one), the rotation corrections, the solved positions.
  std::vector<engine::Matrix4x4> SolvedMatrices() const;
  std::vector<engine::Quaternion> RotationCorrections() const;
  std::vector<engine::Quaternion> CreateEntry() const { return RotationCorrections(); }
  std::vector<engine::Vector3> SolvePositions() const;

  const std::vector<std::shared_ptr<BonePoseRecord>>& Records() const { return records_; }
  const std::vector<std::shared_ptr<BonePoseTarget>>& Targets() const { return targets_; }
  // The record of that name (throws IndexError when there is none).
  BonePoseRecord& Record(const std::string& name) const;
  // Iterations run by the last UpdateTree (0 when the targets were reached from the start).
  int LastIterationCount() const { return lastIterations_; }

 private:
  void Pull(BonePoseRecord* from);
  void Push(BonePoseRecord* parent);
  void Rotate(BonePoseRecord* record);
  bool Converged() const;

  int iterations_;
  float tolerance_;
  std::vector<std::shared_ptr<BonePoseRecord>> records_;
  std::unordered_map<std::string, BonePoseRecord*> recordsByName_;
  std::unordered_map<std::string, std::shared_ptr<BonePoseTarget>> targetsByName_;
  std::vector<std::shared_ptr<BonePoseTarget>> targets_;
  std::vector<BonePoseRecord*> workList_;
  std::vector<std::unique_ptr<IBonePoseConstraint>> constraints_;
  PointSetFit fitter_;
  // Scratch point sets of the fit at a bone with several children.
  std::vector<engine::Vector3> fitFrom_;
  std::vector<engine::Vector4> fitTo_;
  int lastIterations_ = 0;
};

}  // namespace appweave
