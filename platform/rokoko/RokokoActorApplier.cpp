#include "platform/rokoko/RokokoActorApplier.h"

#include <cmath>

namespace rokoko {

void RokokoActorApplier::Apply(const RkvActor& actor) const {
  if (!actor.Body || !Bones) return;
  const auto count = static_cast<std::size_t>(engine::HumanBodyBones::LastBone);
  for (std::size_t i = 0; i < count && i < RkvBody::kPoseCount; ++i) {
    const engine::Ref<engine::Transform> bone = Bones(static_cast<engine::HumanBodyBones>(i));
    if (!bone) continue;
    const RkvPose& pose = actor.Body->Poses[i];
    const engine::Quaternion q = pose.Rotation;
    // A zero or non-finite rotation is no pose: the bone keeps its own.
    const float s = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!(s > 1e-8f) || !std::isfinite(s)) continue;
    bone->SetPositionAndRotation(pose.Position, q);
  }
}

}  // namespace rokoko
