// `BendField`: follows the bend of a limb (the upper spine) against its parent (the hips): when
// the limb's up axis leans away from the parent's by 1 degree or more, the query point is shifted
// along the lean (the surface moves against it, for a positive amplitude) by a Gaussian band over
// the world height [Lower, Upper], scaled by the bend angle and weighted by the lean's direction.
//
// The lean depends only on the two matrices, so it is worked out when they are set (at
// construction and by SetMatrices, every frame) rather than at each of the many evaluations.
#pragma once

#include <memory>

#include "app/ik/DeformerParams.h"
#include "app/ik/IPointField.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class BendField final : public IPointField {
 public:
  // parent and limb: the two bones' local-to-world matrices. Throws engine::NullReferenceException
  // for null params or child.
  BendField(std::shared_ptr<BendParams> params, const engine::Matrix4x4& parent, const engine::Matrix4x4& limb,
            PointFieldPtr child, float lower, float upper);

  // Replaces both matrices (called every frame by the owning shape).
  void SetMatrices(const engine::Matrix4x4& parent, const engine::Matrix4x4& limb);

  // child(p - d * D): d the lean direction's opposite, D the window of the height band with
  // amplitude clamp01(|angle| * 57.29578 / FullBend) * E * Amplitude. Below 1 degree of lean, or
  // for an empty band (Upper == Lower), the point is not moved.
  float Evaluate(engine::Vector3 point) const override;

  const engine::Matrix4x4& Parent() const { return parent_; }
  const engine::Matrix4x4& Limb() const { return limb_; }
  float Lower() const { return lower_; }
  float Upper() const { return upper_; }
  const std::shared_ptr<BendParams>& Params() const { return params_; }
  // The lean angle in degrees of the current matrices.
  float BendAngle() const { return angle_; }

 private:
  void UpdateLean();

  engine::Matrix4x4 parent_;
  engine::Matrix4x4 limb_;
  float lower_;
  float upper_;
  PointFieldPtr child_;
  std::shared_ptr<BendParams> params_;
  // From the matrices: |angle| in degrees, shift direction d and its azimuth.
  float angle_ = 0.0f;
  engine::Vector3 direction_;
  float azimuth_ = 0.0f;
};

}  // namespace appweave
