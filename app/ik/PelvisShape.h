// `PelvisShape`: the body field of the hips region in hips rest space: an ellipsoid whose width
// and depth follow the rig's pelvis width (between MinWidth and the full radii), tapered, bumped
// and sagging, bent with the upper spine, stretched like the torso, and smoothly united with the
// torso, so it contains it. Sized from BodyShapeSettings::Instance().Pelvis() at Init. Main
// thread only.
#pragma once

#include <memory>

#include "app/ik/BendField.h"
#include "app/ik/DeformerParams.h"
#include "app/ik/IPointField.h"
#include "app/ik/TorsoShape.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Matrix4x4.h"

namespace appweave {

class PelvisShape final : public IPointField {
 public:
  // widthX, widthZ: fractions of the full pelvis radii beyond the minimum (the rig passes |Scale|
  // and |Scale| * 0.78215533). Copies ReferenceHeight, BaseHeight, RadiusY, BlendRange and Bend
  // from the settings, then builds the field. Throws what BodyShapeSettings::Instance throws.
  void Init(std::shared_ptr<TorsoShape> torso, const engine::Ref<engine::Transform>& hips,
            const engine::Ref<engine::Transform>& spine3, float widthX, float widthZ, float torsoHeight);
  void SetMatrices(const engine::Matrix4x4& hips, const engine::Matrix4x4& spine3);
  float Evaluate(engine::Vector3 point) const override { return field_->Evaluate(point); }

  // The unbent pelvis of the given widths: ellipsoid, taper, bump and sag.
  static PointFieldPtr CreateCore(float widthX, float widthZ);
  // The torso core united with a pelvis core whose width (balance < 0.5) or depth (balance > 0.5)
  // shrinks with balance; size scales both. Not used by the rig.
  static PointFieldPtr CreatePreview(float size, float balance);

  float Top() const { return baseHeight_ + 2.0f * radiusY_; }
  float WidthX() const { return widthX_; }
  float WidthZ() const { return widthZ_; }
  float BlendRange() const { return blendRange_; }
  float VerticalScale() const { return verticalScale_; }
  const std::shared_ptr<BendField>& Bend() const { return bend_; }
  const std::shared_ptr<TorsoShape>& Torso() const { return torso_; }

 private:
  void Build();

  engine::Ref<engine::Transform> hips_;
  engine::Ref<engine::Transform> spine3_;
  float referenceHeight_ = 0.0f;
  float baseHeight_ = 0.0f;
  float radiusY_ = 0.0f;
  float blendRange_ = 0.0f;
  std::shared_ptr<BendParams> bendParams_;
  PointFieldPtr field_;
  std::shared_ptr<TorsoShape> torso_;
  float torsoHeight_ = 0.0f;
  std::shared_ptr<BendField> bend_;
  float widthX_ = 0.0f;
  float widthZ_ = 0.0f;
  float verticalScale_ = 1.0f;
};

}  // namespace appweave
