/*
 * Builds the hips field as a chain of wrappers, where each deformer holds the field made before
 * it. Init copies the settings and inputs it needs and then calls Build, which makes the core,
 * bends and stretches it and unites it with the torso. Afterwards SetMatrices feeds new bone
 * matrices to the retained bend, while Evaluate reads the finished union.
 */
#include "app/ik/PelvisShape.h"

#include <cmath>

#include "app/ik/BodyShapeSettings.h"
#include "app/ik/BumpField.h"
#include "app/ik/Ellipsoid.h"
#include "app/ik/SagField.h"
#include "app/ik/SmoothUnionField.h"
#include "app/ik/TaperField.h"

namespace appweave {

using engine::Matrix4x4;
using engine::Vector3;

namespace {
constexpr float kUnionSmoothness = 0.5f;
}  // namespace

PointFieldPtr PelvisShape::CreateCore(float widthX, float widthZ) {
  const PelvisSettings& p = BodyShapeSettings::Instance().Pelvis();
  // A width of 0 gives the minimum share of the radius and 1 the full radius: with MinWidthX =
  // 0.4, a width of 0.5 gives 0.7 of RadiusX. Widths are not clamped.
  const float x = (p.MinWidthX + (1.0f - p.MinWidthX) * widthX) * p.RadiusX;
  const float y = p.RadiusY;
  const float z = (p.MinWidthZ + (1.0f - p.MinWidthZ) * widthZ) * p.RadiusZ;
  // Raising the centre by y puts the ellipsoid's lowest point at BaseHeight and its highest at
  // BaseHeight + 2y, the same height Top returns.
  const Matrix4x4 m = Matrix4x4::Translate(Vector3(0.0f, p.BaseHeight + y, 0.0f));
  auto ellipsoid = std::make_shared<Ellipsoid>(std::make_shared<EllipsoidRadii>(x, y, z), m);

  auto taper = std::make_shared<TaperParams>();
  taper->Amount = p.TaperAmount;
  taper->RadiusX = x;
  taper->Height = y;
  taper->RadiusZ = z;
  taper->Front = p.TaperFront;
  taper->Side = p.TaperSide;
  taper->Back = p.TaperBack;
  auto tapered = std::make_shared<TaperField>(std::move(taper), std::move(ellipsoid), m);

  // A copy is changed, because the settings are shared and scaling them in place would build up
  // with each call. The amplitude becomes a fraction of the actual depth z.
  auto bump = std::make_shared<BumpParams>(p.Bump);
  bump->Amplitude = z * p.Bump.Amplitude;
  auto bumped = std::make_shared<BumpField>(std::move(bump), std::move(tapered), p.BaseHeight, p.BaseHeight + 2.0f * y);

  // The pelvis's vertical radius serves as both the sag height and its depth radius.
  return std::make_shared<SagField>(std::make_shared<SagParams>(p.Sag), std::move(bumped), x, y, y, m);
}

PointFieldPtr PelvisShape::CreatePreview(float size, float balance) {
  const float a = std::fabs(size);
  // At balance 0.25 the width is half of a and the depth all of it; at 0.5 both are a; at 0.75 the
  // depth is halved instead.
  const float widthX = a * (balance < 0.5f ? 2.0f * balance : 1.0f);
  const float widthZ = a * (balance < 0.5f ? 1.0f : 1.0f - 2.0f * (balance - 0.5f));
  return std::make_shared<SmoothUnionField>(TorsoShape::CreateCore(), CreateCore(widthX, widthZ), kUnionSmoothness,
                                            BodyShapeSettings::Instance().Pelvis().BlendRange);
}

void PelvisShape::Init(std::shared_ptr<TorsoShape> torso, const engine::Ref<engine::Transform>& hips,
                       const engine::Ref<engine::Transform>& spine3, float widthX, float widthZ, float torsoHeight) {
  torso_ = std::move(torso);
  hips_ = hips;
  spine3_ = spine3;
  widthX_ = widthX;
  widthZ_ = widthZ;
  torsoHeight_ = torsoHeight;
  const PelvisSettings& p = BodyShapeSettings::Instance().Pelvis();
  referenceHeight_ = p.ReferenceHeight;
  baseHeight_ = p.BaseHeight;
  radiusY_ = p.RadiusY;
  blendRange_ = p.BlendRange;
  bendParams_ = std::make_shared<BendParams>(p.Bend);
  // Build reads the members set above, so it has to come last.
  Build();
}

void PelvisShape::Build() {
  BentShapeField shape = BendAndStretch(CreateCore(widthX_, widthZ_), bendParams_, hips_, spine3_,
                                        {baseHeight_, Top(), torsoHeight_, referenceHeight_});
  // The bend is kept beside the field so that a new pose needs no rebuild.
  bend_ = std::move(shape.bend);
  verticalScale_ = shape.verticalScale;
  // The pelvis field contains the torso.
  field_ = std::make_shared<SmoothUnionField>(torso_, std::move(shape.field), kUnionSmoothness, blendRange_);
}

// Needs Init first, since bend_ is null until then. The torso's own matrices are not passed on
// from here.
void PelvisShape::SetMatrices(const Matrix4x4& hips, const Matrix4x4& spine3) { bend_->SetMatrices(hips, spine3); }

}  // namespace appweave
