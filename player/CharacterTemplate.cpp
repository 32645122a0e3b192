/*
 * Builds the template character from fixed T-pose positions. Build calls BuildSkeleton twice under
 * one root, so the posed skeleton and the overlay have separate bones with the same indices, and
 * then adds the components each needs. Only the right side and the centre are tabulated;
 * TPosePosition derives the left side by mirroring.
 */
#include "player/CharacterTemplate.h"

#include <array>
#include <string>

#include "app/avatar/SkeletonDefinition.h"
#include "app/avatar/SkeletonPose.h"
#include "app/avatar/SkeletonRig.h"
#include "app/ik/IkRig.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Vector3.h"

namespace appweave::player {

namespace {

using S = SkeletonDefinition;
using engine::Vector3;

// World position of a right-side or centre bone in the T-pose.
Vector3 RightOrCentre(int bone) {
  if (bone == S::Entity) return Vector3::zero;
  // The spine rises in steps of 0.1 from the hips at height 1.0, by index distance: the bone two
  // after the hips sits at 1.2.
  if (bone >= S::Hips && bone <= S::Head) return {0.0f, 1.0f + 0.1f * static_cast<float>(bone - S::Hips), 0.0f};
  switch (bone) {
    case S::RightShoulder: return {0.05f, 1.45f, 0.0f};
    case S::RightArm: return {0.18f, 1.45f, 0.0f};
    case S::RightForeArm: return {0.46f, 1.45f, 0.0f};
    case S::RightHand: return {0.72f, 1.45f, 0.0f};
    case S::RightUpLeg: return {0.09f, 0.95f, 0.0f};
    case S::RightLeg: return {0.09f, 0.52f, 0.0f};
    case S::RightFoot: return {0.09f, 0.08f, 0.0f};
    case S::RightToeBase: return {0.09f, 0.0f, 0.13f};
    default: break;
  }
  // Fingers: five rays of three joints from the hand, thumb forward, pinky back.
  const int finger = (bone - S::RightHandThumb1) / 3;
  const int joint = (bone - S::RightHandThumb1) % 3;
  // Index RightHandThumb1 + 4 is finger 1, joint 1, at (0.79, 1.45, 0.019). Any index not handled
  // above lands in this formula, so left bones must not be passed in.
  return {0.76f + 0.03f * static_cast<float>(joint), 1.45f, 0.035f - 0.016f * static_cast<float>(finger)};
}

Vector3 TPosePosition(int bone) {
  const bool left = (bone >= S::LeftShoulder && bone <= S::LeftHandPinky3) || bone >= S::LeftUpLeg;
  if (!left) return RightOrCentre(bone);
  // Subtracting the distance between the two blocks finds the right-side twin. This holds only
  // while both sides list their bones in the same order; arms and legs have separate offsets.
  const int twin = bone <= S::LeftHandPinky3 ? bone - (S::LeftShoulder - S::RightShoulder) : bone - (S::LeftUpLeg - S::RightUpLeg);
  const Vector3 right = RightOrCentre(twin);
  return {-right.x, right.y, right.z};
}

// One skeleton under parent; returns its bones by skeleton index (bone 0 first).
std::array<engine::Ref<engine::Transform>, S::Count> BuildSkeleton(const engine::Ref<engine::Transform>& parent,
                                                                 const char* rootName) {
  std::array<engine::Ref<engine::Transform>, S::Count> bones;
  bones[0] = engine::GameObject::Create(rootName)->transform();
  bones[0]->SetParent(parent, false);
  // Index order creates parents first and gives each parent its children in index order.
  for (int bone = 1; bone < S::Count; ++bone) {
    const auto t = engine::GameObject::Create(std::string(S::BoneNames[static_cast<std::size_t>(bone)]))->transform();
    t->SetParent(bones[static_cast<std::size_t>(S::StandardParents[static_cast<std::size_t>(bone)])], false);
    // Set after parenting, because this is a world position: the local offset follows from the
    // parent, which is already in place. Done earlier, the value would be taken as an offset from
    // the parent.
    t->SetPosition(TPosePosition(bone));
    bones[static_cast<std::size_t>(bone)] = t;
  }
  return bones;
}

}  // namespace

engine::Ref<engine::GameObject> CharacterTemplate::Build() {
  const auto root = engine::GameObject::Create("CharacterTemplate");
  const auto posed = BuildSkeleton(root->transform(), "Character");
  const auto pose = posed[0]->gameObject()->AddComponent<SkeletonPose>();
  // Uses the hips, not bone 0, as the start of the pose.
  pose->Setup(posed[S::Hips]);
  posed[0]->gameObject()->AddComponent<IkRig>();
  const auto overlay = BuildSkeleton(root->transform(), "Overlay");
  overlay[0]->gameObject()->AddComponent<SkeletonRig>()->Init(std::nullopt);
  return root;
}

}  // namespace appweave::player
