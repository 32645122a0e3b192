/*
 * Copies the poses of one skeleton's nodes onto the transforms bound to their ids, passing over
 * nodes that have no usable target or rotation.
 */
#include "platform/glove/GloveSkeletonBinding.h"

#include <cmath>

namespace glove {

void ApplySkeletonNodes(GloveSkeletonBinding& binding, std::uint32_t id,
                        const std::optional<std::vector<GloveSkeletonNode>>& nodes,
                        std::optional<std::uint64_t> stamp) {
  if (id != binding.SkeletonId || !nodes) return;
  for (const GloveSkeletonNode& node : *nodes) {
    const auto found = binding.NodeTransforms.find(node.Id);
    if (found == binding.NodeTransforms.end() || !found->second) continue;
    const GloveQuaternion& r = node.Transform.Rotation;
    const float s = r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w;
    // Written as a negated test so that NaN is rejected too. Rotation (0, 0, 0, 0) gives s = 0 and
    // is skipped, position included; (0, 0, 0, 1) gives 1 and passes.
    if (!(s > 1e-8f) || !std::isfinite(s)) continue;
    const GloveVector3& p = node.Transform.Position;
    found->second->SetPositionAndRotation(engine::Vector3{p.x, p.y, p.z}, engine::Quaternion{r.x, r.y, r.z, r.w});
  }
  binding.LastStamp = stamp;
}

}  // namespace glove
