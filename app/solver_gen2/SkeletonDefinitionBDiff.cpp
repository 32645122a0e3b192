// Differencing of two definitions over one rig: which bones changed their parent, rest position or
// rest rotation, and which joint slots hold different entries. Results are names, each once, in
// the order the comparison first finds them.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "app/avatar/RestPoseSolver.h"
#include "app/foundation/Errors.h"
#include "app/pose/JointTypeNames.h"
#include "app/solver_gen2/SkeletonDefinitionB.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Transform;

// More than this squared distance (units²) is a moved rest position: about 0.01 units.
constexpr float kPositionChangeSq = 1e-4f;
// More than this many degrees is a turned rest rotation.
constexpr float kRotationChangeDegrees = 0.1f;
// Above this |dot| two rotations count as equal without computing the angle.
constexpr float kSameRotationDot = 0.999999f;
constexpr float kRadToDeg = 57.29578f;

// A set of names that remembers the order of first insertion.
class OrderedNameSet {
 public:
  void Add(const std::string& name) {
    if (seen_.insert(name).second) names_.push_back(name);
  }
  bool Empty() const { return names_.empty(); }
  std::vector<std::string> Take() { return std::move(names_); }

 private:
  std::vector<std::string> names_;
  std::unordered_set<std::string> seen_;
};

std::string NameOf(const engine::Ref<Transform>& t) {
  // The name stays readable after the object was destroyed.
  return t.get() != nullptr ? t.get()->name() : std::string();
}

bool RestPoseDiffers(const Matrix4x4& a, const Matrix4x4& b) {
  if ((a.GetPosition() - b.GetPosition()).sqrMagnitude() > kPositionChangeSq) return true;
  const float d = std::min(std::fabs(engine::Quaternion::Dot(a.rotation(), b.rotation())), 1.0f);
  if (d > kSameRotationDot) return false;
  return 2.0f * std::acos(d) * kRadToDeg > kRotationChangeDegrees;
}

}  // namespace

void SkeletonDefinitionB::DiffPoseSets(const SkeletonDefinitionB& other, const RestPoseSolver& mapping,
                                       std::vector<std::string>& hierarchyNames,
                                       std::vector<std::string>& poseNames) const {
  // Hierarchy: each bone's parent transform in this definition against the one in other.
  const auto a = GetTransforms(mapping);
  std::unordered_map<const Transform*, engine::Ref<Transform>> parentOf;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const int32_t p = parentPositions_[i];
    // A transform listed twice keeps its last parent.
    parentOf[a[i].get()] = p == -1 ? engine::Ref<Transform>() : a.at(static_cast<std::size_t>(p));
  }
  const auto b = other.GetTransforms(mapping);
  OrderedNameSet hierarchy;
  for (std::size_t j = 0; j < b.size(); ++j) {
    const int32_t pj = other.parentPositions_[j];
    const engine::Ref<Transform> q = pj == -1 ? engine::Ref<Transform>() : b.at(static_cast<std::size_t>(pj));
    const auto it = parentOf.find(b[j].get());
    if (it == parentOf.end()) {
      throw IndexError("SkeletonDefinitionB::DiffPose: bone " + NameOf(b[j]) + " is not in this definition");
    }
    // Engine object equality: a destroyed parent counts as none.
    if (!(it->second == q)) hierarchy.Add(NameOf(b[j]));
  }

  // Pose: each bone's rest local matrix here against the one at its position in other.
  if (other.NodeCount() < NodeCount()) {
    throw IndexError("SkeletonDefinitionB::DiffPose: the other definition is shorter than this one");
  }
  const auto otherTransforms = other.GetTransforms(mapping);
  std::unordered_map<const Transform*, std::size_t> positionInOther;
  std::unordered_set<const Transform*> seenHere;
  for (std::size_t j = 0; j < a.size(); ++j) {
    if (!seenHere.insert(a[j].get()).second || !positionInOther.emplace(otherTransforms[j].get(), j).second) {
      throw InvalidDataError("SkeletonDefinitionB::DiffPose: a bone is listed twice");
    }
  }
  OrderedNameSet pose;
  for (std::size_t j = 0; j < a.size(); ++j) {
    const auto it = positionInOther.find(a[j].get());
    if (it == positionInOther.end()) {
      throw IndexError("SkeletonDefinitionB::DiffPose: bone " + NameOf(a[j]) + " is not in the other definition");
    }
    if (RestPoseDiffers(restLocals_.at(j), other.restLocals_.at(it->second))) pose.Add(NameOf(a[j]));
  }
  hierarchyNames = hierarchy.Take();
  poseNames = pose.Take();
}

std::vector<std::string> SkeletonDefinitionB::DiffPose(const SkeletonDefinitionB& other,
                                                       const RestPoseSolver& mapping,
                                                       bool& hierarchyChanged) const {
  std::vector<std::string> hierarchyNames;
  std::vector<std::string> poseNames;
  DiffPoseSets(other, mapping, hierarchyNames, poseNames);
  hierarchyChanged = !hierarchyNames.empty();
  OrderedNameSet names;
  for (const auto& name : hierarchyNames) names.Add(name);
  for (const auto& name : poseNames) names.Add(name);
  return names.Take();
}

void SkeletonDefinitionB::DiffPoseSplit(const SkeletonDefinitionB& other, const RestPoseSolver& mapping,
                                        std::vector<std::string>& hierarchyNames,
                                        std::vector<std::string>& poseNames) const {
  DiffPoseSets(other, mapping, hierarchyNames, poseNames);
}

std::vector<std::string> SkeletonDefinitionB::DiffJointSlots(const SkeletonDefinitionB& other) const {
  std::vector<std::string> names;
  for (const JointType type : kChainOrder) {
    if (SlotsDiffer(*GetJointSlot(type), *other.GetJointSlot(type))) names.push_back(JointTypeNames::Get(type));
  }
  return names;
}

bool SkeletonDefinitionB::SlotsDiffer(const IJointSlot& a, const IJointSlot& b) {
  const auto ea = a.Entries();
  const auto eb = b.Entries();
  if (ea.size() != eb.size()) return true;
  for (std::size_t i = 0; i < ea.size(); ++i) {
    // Float inequality on the weight, so NaN differs from everything.
    if (ea[i].nodeIndex != eb[i].nodeIndex || ea[i].keypoint != eb[i].keypoint ||
        ea[i].weight != eb[i].weight || ea[i].kind != eb[i].kind) {
      return true;
    }
  }
  return false;
}

}  // namespace appweave
