// `TorsoShape`: the body field of the chest in hips rest space: an ellipsoid standing on
// BaseHeight, with a directional bulge, bent with the upper spine against the hips and stretched
// vertically about its base so that its top follows the character's torso height. Sized from
// BodyShapeSettings::Instance().Torso() at Init. Main thread only (bending state per frame).
#pragma once

#include <memory>

#include "app/ik/BendField.h"
#include "app/ik/DeformerParams.h"
#include "app/ik/IPointField.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Matrix4x4.h"

namespace appweave {

class TorsoShape final : public IPointField {
 public:
  // Keeps the transforms, copies ReferenceHeight, BaseHeight, RadiusY and Bend from the settings
  // and builds the field for torsoHeight (metres, hip joint to the shoulder joint line). The
  // transforms' current matrices seed the bend. Throws what BodyShapeSettings::Instance throws.
  void Init(const engine::Ref<engine::Transform>& hips, const engine::Ref<engine::Transform>& spine3,
            float torsoHeight);
  // The hips and upper-spine world matrices of the current pose, for the bend (every frame).
  void SetMatrices(const engine::Matrix4x4& hips, const engine::Matrix4x4& spine3);
  // The assembled field; Init must have run.
  float Evaluate(engine::Vector3 point) const override { return field_->Evaluate(point); }

  // The unbent, unstretched torso: the settings' ellipsoid (bottom at BaseHeight) in a bulge.
  static PointFieldPtr CreateCore();

  // BaseHeight + 2 * RadiusY.
  float Top() const { return baseHeight_ + 2.0f * radiusY_; }
  float ReferenceHeight() const { return referenceHeight_; }
  float BaseHeight() const { return baseHeight_; }
  float RadiusY() const { return radiusY_; }
  // The vertical stretch of the last build (1 when the top is at height 0).
  float VerticalScale() const { return verticalScale_; }
  const std::shared_ptr<BendField>& Bend() const { return bend_; }
  const engine::Ref<engine::Transform>& Hips() const { return hips_; }
  const engine::Ref<engine::Transform>& Spine3() const { return spine3_; }

 private:
  void Build(float torsoHeight);

  engine::Ref<engine::Transform> hips_;
  engine::Ref<engine::Transform> spine3_;
  float referenceHeight_ = 0.0f;
  float baseHeight_ = 0.0f;
  float radiusY_ = 0.0f;
  float verticalScale_ = 1.0f;
  PointFieldPtr field_;
  std::shared_ptr<BendParams> bendParams_;
  std::shared_ptr<BendField> bend_;
};

// What both shapes put around their core: a bend over the height band [baseHeight, top] that
// follows the hips and upper-spine transforms, inside a vertical stretch about the base by
// (torsoHeight - referenceHeight + top) / top, or 1 for a shape whose top is at height 0 (nothing
// to stretch).
struct BentShapeField {
  std::shared_ptr<BendField> bend;
  PointFieldPtr field;
  float verticalScale = 1.0f;
};
struct ShapeFrame {
  float baseHeight = 0.0f;
  float top = 0.0f;
  float torsoHeight = 0.0f;
  float referenceHeight = 0.0f;
};
BentShapeField BendAndStretch(PointFieldPtr core, std::shared_ptr<BendParams> params,
                              const engine::Ref<engine::Transform>& hips, const engine::Ref<engine::Transform>& spine3,
                              const ShapeFrame& frame);

}  // namespace appweave
