/*
 * Builds the chest field as a nest of fields: a query passes through the vertical stretch, then
 * the bend, then the bulge around the ellipsoid. Init caches the settings and assembles the nest;
 * SetMatrices afterwards updates only the bend, which the finished field shares, so a new pose
 * needs no rebuild. Init must come first, because SetMatrices and Evaluate dereference what it
 * creates.
 */
#include "app/ik/TorsoShape.h"

#include "app/ik/BodyShapeSettings.h"
#include "app/ik/BulgeField.h"
#include "app/ik/Ellipsoid.h"
#include "app/ik/ScaleField.h"

namespace appweave {

using engine::Matrix4x4;
using engine::Vector3;

BentShapeField BendAndStretch(PointFieldPtr core, std::shared_ptr<BendParams> params,
                              const engine::Ref<engine::Transform>& hips, const engine::Ref<engine::Transform>& spine3,
                              const ShapeFrame& frame) {
  BentShapeField out;
  out.bend = std::make_shared<BendField>(std::move(params), hips->localToWorldMatrix(), spine3->localToWorldMatrix(),
                                         std::move(core), frame.baseHeight, frame.top);
  // A top of 0.6, a reference of 0.5 and a torso of 0.55 give 0.65 / 0.6, about 1.083. The check
  // avoids dividing by a zero top.
  if (frame.top != 0.0f) out.verticalScale = (frame.torsoHeight - frame.referenceHeight + frame.top) / frame.top;
  auto scale = std::make_shared<ScaleParams>();
  scale->Y = out.verticalScale;
  out.field = std::make_shared<ScaleField>(std::move(scale), out.bend,
                                           Matrix4x4::Translate(Vector3(0.0f, frame.baseHeight, 0.0f)));
  return out;
}

PointFieldPtr TorsoShape::CreateCore() {
  const TorsoSettings& s = BodyShapeSettings::Instance().Torso();
  // Raising the centre by RadiusY puts the ellipsoid's lowest point at BaseHeight. The bulge below
  // uses the same frame, so the two stay aligned.
  const Matrix4x4 m = Matrix4x4::Translate(Vector3(0.0f, s.BaseHeight + s.RadiusY, 0.0f));
  auto ellipsoid = std::make_shared<Ellipsoid>(std::make_shared<EllipsoidRadii>(s.RadiusX, s.RadiusY, s.RadiusZ), m);
  auto params = std::make_shared<BulgeParams>();
  params->Amplitude = s.BulgeAmplitude;
  params->Sharpness = s.BulgeSharpness;
  params->Height = s.RadiusY;
  params->Centre = s.BulgeCentre;
  params->Front = s.BulgeFront;
  params->Side = s.BulgeSide;
  params->Back = s.BulgeBack;
  return std::make_shared<BulgeField>(std::move(params), std::move(ellipsoid), m);
}

void TorsoShape::Init(const engine::Ref<engine::Transform>& hips, const engine::Ref<engine::Transform>& spine3,
                      float torsoHeight) {
  hips_ = hips;
  spine3_ = spine3;
  const TorsoSettings& s = BodyShapeSettings::Instance().Torso();
  referenceHeight_ = s.ReferenceHeight;
  baseHeight_ = s.BaseHeight;
  radiusY_ = s.RadiusY;
  // The bend gets its own copy of the parameters, separate from the settings object. The cached
  // heights above must be set before Build, which reads them directly and through Top().
  bendParams_ = std::make_shared<BendParams>(s.Bend);
  Build(torsoHeight);
}

void TorsoShape::Build(float torsoHeight) {
  BentShapeField shape =
      BendAndStretch(CreateCore(), bendParams_, hips_, spine3_, {baseHeight_, Top(), torsoHeight, referenceHeight_});
  bend_ = std::move(shape.bend);
  field_ = std::move(shape.field);
  verticalScale_ = shape.verticalScale;
}

void TorsoShape::SetMatrices(const Matrix4x4& hips, const Matrix4x4& spine3) { bend_->SetMatrices(hips, spine3); }

}  // namespace appweave
