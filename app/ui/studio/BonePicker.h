// `BonePicker`: which bone of a view lies under a point of the view's element. A bone is a
// candidate when it is not excluded, lies in front of the camera and its screen point is within
// 12 layout units times its marker's size factor of the point. Among candidates the nearest to
// the point wins, but one within a layout unit of the best so far wins only by being nearer to
// the camera, in whichever order the bones come. Main thread only (reads the camera).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector4.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/Camera.h"

namespace appweave {

class BonePicker {
 public:
  BonePicker() = delete;

  // Pick radius, in layout units, of a marker of size factor 1.
  static constexpr float kPickRadius = 12.0f;
  // Candidates this close (layout units) to the best are decided by depth.
  static constexpr float kTieDistance = 1.0f;

  // bones: world positions in bone order; excluded (may be null): true excludes the bone of that
  // index (bones beyond it are not excluded); scaleOf(i): marker size factor of bone i; width and
  // height: the element's size; point: element coordinates (x right, y down). -1 for none.
  template <class ScaleOf>
  static std::int32_t Pick(const engine::Camera& camera, std::span<const engine::Vector3> bones,
                           const std::vector<bool>* excluded, ScaleOf&& scaleOf, float width, float height,
                           engine::Vector2 point) {
    // The camera's matrices once for all bones: the same mapping as Camera::WorldToViewportPoint.
    const engine::Matrix4x4 toCamera = camera.worldToCameraMatrix();
    const engine::Matrix4x4 projection = camera.projectionMatrix();
    std::int32_t best = -1;
    float bestDistance = std::numeric_limits<float>::max();
    float bestDepth = 0.0f;
    for (std::size_t i = 0; i < bones.size(); ++i) {
      if (excluded != nullptr && i < excluded->size() && (*excluded)[i]) continue;
      const engine::Vector3 v = ViewportPoint(toCamera, projection, bones[i]);
      if (v.z <= 0.0f) continue;
      const float dx = width * v.x - point.x;
      const float dy = height * (1.0f - v.y) - point.y;
      const float d = std::sqrt(dx * dx + dy * dy);
      // A candidate beyond the tie band of the best cannot win; within it depth decides.
      if (best >= 0 && d > bestDistance + kTieDistance) continue;
      if (d > kPickRadius * scaleOf(static_cast<std::int32_t>(i))) continue;
      if (best < 0 || d < bestDistance - kTieDistance || v.z < bestDepth) {
        best = static_cast<std::int32_t>(i);
        bestDistance = d;
        bestDepth = v.z;
      }
    }
    return best;
  }

  // A world point in viewport coordinates (x, y in 0..1 across the view, z the depth in front).
  static engine::Vector3 ViewportPoint(const engine::Matrix4x4& toCamera, const engine::Matrix4x4& projection,
                                       engine::Vector3 world) {
    const engine::Vector3 v = toCamera.MultiplyPoint3x4(world);
    const engine::Vector4 clip = projection * engine::Vector4(v.x, v.y, v.z, 1.0f);
    if (clip.w == 0.0f) return engine::Vector3(0.0f, 0.0f, -v.z);
    return engine::Vector3(clip.x / clip.w * 0.5f + 0.5f, clip.y / clip.w * 0.5f + 0.5f, -v.z);
  }
};

}  // namespace appweave
