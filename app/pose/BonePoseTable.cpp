/*
 * Solves bone positions first and derives rotations from them afterwards. Each iteration of
 * UpdateTree lets Pull carry target positions rootward, applies the distance links, pins the root
 * and lets Push restore bone lengths outward; Rotate then walks the tree once to turn positions
 * into rotations. The records list owns the bones and each target owns its effector, while
 * parents, children, links and the work list hold raw pointers to them. Bones and targets must
 * therefore be in place before UpdateTree, and results are read after it.
 */
#include "app/pose/BonePoseTable.h"

#include <algorithm>

#include "app/foundation/Errors.h"
#include "app/foundation/MatrixUtil.h"

namespace appweave {

using engine::Quaternion;
using engine::Vector3;
using engine::Vector4;

// Points at 4 and 0 with length 2 move to 3 and 1. Push runs afterwards and may shift them again,
// so the link need not hold exactly in the final pose.
void BonePoseDistanceConstraint::Apply() {
  const Vector3 middle = (first_->SolvePosition + second_->SolvePosition) / 2.0f;
  const Vector3 d = (first_->SolvePosition - second_->SolvePosition).normalized();
  first_->SolvePosition = middle + d * length_ * 0.5f;
  second_->SolvePosition = middle - d * length_ * 0.5f;
}

// Effectors are not entered in this map, so a target's name is not found here unless a bone shares
// it.
BonePoseRecord& BonePoseTable::Record(const std::string& name) const {
  const auto it = recordsByName_.find(name);
  if (it == recordsByName_.end())
    throw IndexError("bone pose table has no record named \"" + name + "\"");
  return *it->second;
}

std::vector<engine::Matrix4x4> BonePoseTable::SolvedMatrices() const {
  std::vector<engine::Matrix4x4> out;
  out.reserve(records_.size());
  for (const auto& r : records_)
    out.push_back(engine::Matrix4x4::TRS(r->SolvePosition, r->SolvedRotation, Vector3::one));
  return out;
}

std::vector<Quaternion> BonePoseTable::RotationCorrections() const {
  std::vector<Quaternion> out;
  out.reserve(records_.size());
  for (const auto& r : records_) out.push_back(r->RotationCorrection);
  return out;
}

std::vector<Vector3> BonePoseTable::SolvePositions() const {
  std::vector<Vector3> out;
  out.reserve(records_.size());
  for (const auto& r : records_) out.push_back(r->SolvePosition);
  return out;
}

// The name map, links and work list point into the records without owning them, so they are
// emptied together with the records. The iteration limit and tolerance stay.
void BonePoseTable::Clear() {
  records_.clear();
  recordsByName_.clear();
  targets_.clear();
  constraints_.clear();
  workList_.clear();
}

void BonePoseTable::AddRecord(const std::string& name, const std::optional<std::string>& parentName,
                              const engine::Matrix4x4& worldMatrix) {
  // The lookup comes first so that an unknown parent throws before the table has changed.
  BonePoseRecord* parent = parentName ? &Record(*parentName) : nullptr;
  auto record = std::make_shared<BonePoseRecord>();
  record->Name = name;
  record->Position = worldMatrix.GetPosition();
  record->Rotation = MatrixUtil::ExtractRotation(worldMatrix);
  record->Parent = parent;
  records_.push_back(record);
  // A repeated name redirects lookups to the newer record, while the older one stays in the list
  // and is still solved.
  recordsByName_[name] = record.get();
  if (parent != nullptr) parent->Children.push_back(record.get());
}

// The effector is kept out of the records list, so it never appears in the solved results. Its
// Length stays 0, which is what makes Pull place the parent bone exactly on the target.
void BonePoseTable::AddRecordWithChild(const std::string& name, const std::string& parentName,
                                       Vector3 position, Quaternion rotation) {
  BonePoseRecord& parent = Record(parentName);
  auto effector = std::make_shared<BonePoseRecord>();
  effector->Name = name;
  effector->IsEffector = true;
  effector->Parent = &parent;
  effector->Position = position;
  // UpdateTree resets solve positions for listed records only, so the effector's must be set here.
  effector->SolvePosition = position;
  effector->Rotation = rotation;
  auto target = std::make_shared<BonePoseTarget>();
  target->Name = name;
  target->Position = position;
  target->Rotation = rotation;
  target->Effector = effector;
  // The parent record is owned by the records list; the target keeps it alive past a Clear.
  for (const auto& r : records_) {
    if (r.get() == &parent) target->EffectorParent = r;
  }
  targets_.push_back(target);
  parent.Children.push_back(effector.get());
  targetsByName_[name] = target;
}

void BonePoseTable::SetTarget(const std::string& name, Vector3 position, Quaternion rotation) {
  const auto it = targetsByName_.find(name);
  if (it == targetsByName_.end())
    throw IndexError("bone pose table has no target named \"" + name + "\"");
  BonePoseTarget& t = *it->second;
  t.Position = position;
  t.Rotation = rotation;
  t.Effector->Position = position;
  t.Effector->Rotation = rotation;
  // Pull starts from the effector's SolvePosition, so without this the solver would still reach
  // for the old place.
  t.Effector->SolvePosition = position;
}

void BonePoseTable::AddDistanceConstraint(const std::string& key, const std::string& firstName,
                                          const std::string& secondName, float length) {
  // Both names are resolved before the link is stored, so an unknown one leaves the list
  // unchanged.
  BonePoseRecord* first = &Record(firstName);
  BonePoseRecord* second = &Record(secondName);
  constraints_.push_back(std::make_unique<BonePoseDistanceConstraint>(key, length, first, second));
}

// Measures the bone above each effector, since the effector itself already sits at the target.
// Every target must be strictly within tolerance; with no targets the result is true.
bool BonePoseTable::Converged() const {
  for (const auto& t : targets_) {
    if (!((t->EffectorParent->SolvePosition - t->Position).sqrMagnitude() <
          tolerance_ * tolerance_)) {
      return false;
    }
  }
  return true;
}

void BonePoseTable::Pull(BonePoseRecord* from) {
  // Walk toward the root, each parent put at its length from the child along their current line,
  // until a branch, which collects the proposal and waits for its other children.
  BonePoseRecord* c = from;
  while (c->Parent != nullptr) {
    BonePoseRecord* p = c->Parent;
    // For an effector the length is 0, so the proposal is the target position itself.
    const Vector3 proposal =
        c->SolvePosition + (p->SolvePosition - c->SolvePosition).normalized() * c->Length;
    if (p->IsBranch) {
      p->Proposals.push_back(proposal);
      // Several children can reach the same branch in one pass; queuing it once keeps it from
      // being processed twice.
      if (std::find(workList_.begin(), workList_.end(), p) == workList_.end())
        workList_.push_back(p);
      return;
    }
    p->SolvePosition = proposal;
    c = p;
  }
}

// Works from the parent outward, so each child is measured from a position that is already final
// for this pass. Effectors are skipped because they mark the targets and must not move.
void BonePoseTable::Push(BonePoseRecord* parent) {
  for (BonePoseRecord* c : parent->Children) {
    if (c->IsEffector) continue;
    c->SolvePosition =
        parent->SolvePosition + (c->SolvePosition - parent->SolvePosition).normalized() * c->Length;
    Push(c);
  }
}

// Expects the record's SolvedRotation to hold its rest orientation as carried by its parent, and
// its children to hold their solved positions. It replaces both on the way down, so parents must
// be handled before children.
void BonePoseTable::Rotate(BonePoseRecord* r) {
  const Quaternion old = r->SolvedRotation;
  Quaternion turned;
  if (r->Children.size() <= 1) {
    if (r->Children.empty())
      throw IndexError("bone \"" + r->Name + "\" is a leaf without a target");
    const BonePoseRecord* c = r->Children.front();
    // A bone that ends in a target takes the target's rotation outright; otherwise it turns just
    // enough to aim its rest offset at the child's solved position.
    turned = c->IsEffector ? c->Rotation
                           : Quaternion::FromToRotation(old * c->LocalPosition,
                                                        c->SolvePosition - r->SolvePosition) *
                                 old;
  } else {
    // Carry the children's rest offsets (as the bone is turned now) onto their solved positions.
    fitFrom_.assign(1, r->SolvePosition);
    fitTo_.assign(1, Vector4(r->SolvePosition.x, r->SolvePosition.y, r->SolvePosition.z, 1.0f));
    for (const BonePoseRecord* c : r->Children) {
      fitFrom_.push_back(old * c->LocalPosition + r->SolvePosition);
      fitTo_.push_back(Vector4(c->SolvePosition.x, c->SolvePosition.y, c->SolvePosition.z, 1.0f));
    }
    fitter_.Fit(fitFrom_, fitTo_, true, false);
    turned = fitter_.Rotation * old;
  }
  // The correction multiplies on the right: old * correction = turned. From 30 to 50 degrees about
  // one axis, it is 20 degrees.
  r->RotationCorrection = Quaternion::Inverse(old) * turned;
  r->SolvedRotation = turned;
  for (BonePoseRecord* c : r->Children) {
    if (c->IsEffector) continue;
    // Children are placed again from their rest offsets, so the final positions agree with the
    // rotations. One rotation may not fit several children exactly, so they can end slightly off
    // the solved points.
    c->SolvePosition = turned * c->LocalPosition + r->SolvePosition;
    c->SolvedRotation = turned * c->LocalRotation;
    Rotate(c);
  }
}

void BonePoseTable::UpdateTree(std::optional<std::span<const Vector3>> initialPositions) {
  if (records_.empty()) throw IndexError("bone pose table has no records to solve");
  if (initialPositions && initialPositions->size() < records_.size()) {
    throw IndexError("bone pose table: fewer initial positions than records");
  }
  for (const auto& r : records_) r->OnTargetPath = false;
  // Marks each bone between a target and the root, effectors included, so that branches can be
  // counted below.
  for (const auto& t : targets_) {
    for (BonePoseRecord* r = t->Effector.get(); r != nullptr; r = r->Parent) r->OnTargetPath = true;
  }
  for (const auto& r : records_) {
    const auto onPath = std::count_if(r->Children.begin(), r->Children.end(),
                                      [](const BonePoseRecord* c) { return c->OnTargetPath; });
    // A bone with only one child on a target path is not a branch, and Pull passes straight
    // through it.
    if (onPath > 1) r->IsBranch = true;
  }
  for (const auto& r : records_) {
    if (r->Parent == nullptr) continue;
    const Quaternion toParent = Quaternion::Inverse(r->Parent->Rotation);
    // Offsets and lengths come from the poses given to AddRecord, so initial positions change
    // where the solve starts but not the bone lengths.
    r->LocalPosition = toParent * (r->Position - r->Parent->Position);
    r->LocalRotation = toParent * r->Rotation;
    r->Length = r->LocalPosition.magnitude();
  }
  workList_.clear();
  for (size_t i = 0; i < records_.size(); ++i) {
    records_[i]->SolvePosition = initialPositions ? (*initialPositions)[i] : records_[i]->Position;
    records_[i]->Proposals.clear();
  }

  BonePoseRecord* root = records_.front().get();
  const int budget = iterations_;
  lastIterations_ = 0;
  for (int iteration = 0; iteration < budget; ++iteration) {
    // Testing before the passes leaves the pose untouched and the count at 0 when the targets are
    // already met.
    if (Converged()) break;
    ++lastIterations_;
    workList_.clear();
    for (const auto& t : targets_) workList_.push_back(t->Effector.get());
    // Readiness compares the number of proposals with the number of children, so leftovers from
    // the previous iteration would release a branch too early.
    for (const auto& r : records_) r->Proposals.clear();
    while (!workList_.empty()) {
      const auto ready =
          std::find_if(workList_.begin(), workList_.end(), [](const BonePoseRecord* r) {
            return r->IsEffector || r->Proposals.size() == r->Children.size();
          });
      // A branch with three children of which two lead to targets gets only two proposals and can
      // never become ready; throwing here ends what would be an endless loop.
      if (ready == workList_.end()) {
        throw IndexError("bone pose table: a branch bone has a child off every target path");
      }
      BonePoseRecord* chosen = *ready;
      if (!chosen->IsEffector) {
        Vector3 sum = Vector3::zero;
        for (const Vector3& p : chosen->Proposals) sum += p;
        // Proposals at x = 1 and x = 3 put the branch at x = 2.
        chosen->SolvePosition = sum / static_cast<float>(chosen->Proposals.size());
      }
      // The erase must precede Pull, which may append to the list and invalidate the iterator.
      workList_.erase(ready);
      Pull(chosen);
    }
    for (const auto& c : constraints_) c->Apply();
    // Pull and the links may have moved the root, so it is put back before Push measures the
    // lengths from it.
    root->SolvePosition = root->Position;
    Push(root);
  }

  // Seeds Rotate, which derives the other bones' starting rotations from their parents. This runs
  // even when no iteration was needed.
  root->SolvedRotation = root->Rotation;
  Rotate(root);
}

}  // namespace appweave
