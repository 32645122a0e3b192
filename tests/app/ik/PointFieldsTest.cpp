/*
 * Checks the scalar fields that shape the body volume: the shaping functions, the smooth union and
 * the deformers. A deformer does not change the value itself; it moves the query point and asks
 * the field inside it. The tests therefore wrap a probe whose value encodes the point, and compare
 * the result with the probe asked directly at the expected point.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/ik/BendField.h"
#include "app/ik/BulgeField.h"
#include "app/ik/BumpField.h"
#include "app/ik/Ellipsoid.h"
#include "app/ik/FieldShaping.h"
#include "app/ik/SagField.h"
#include "app/ik/ScaleField.h"
#include "app/ik/SmoothUnionField.h"
#include "app/ik/TaperField.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/math/Quaternion.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

// A field that reports where it was asked: the query point's x + 10 y + 100 z.
class ProbeField final : public IPointField {
 public:
  // The weights 1, 10 and 100 keep the axes apart: a shift of 0.1 changes the value by 0.1 along
  // x, by 1 along y and by 10 along z.
  float Evaluate(Vector3 p) const override { return p.x + 10.0f * p.y + 100.0f * p.z; }
};

// Ignores the point, so a test picks the two values that meet in a union exactly.
class ConstantField final : public IPointField {
 public:
  explicit ConstantField(float v) : v_(v) {}
  float Evaluate(Vector3) const override { return v_; }

 private:
  float v_;
};

TEST(FieldShaping, WindowWeightsAndRemap) {
  // The window peaks at 0 with its height, 0.7, and must be exactly zero at both ends, -1 and 1,
  // so that a deformation ends without a step.
  EXPECT_FLOAT_EQ(FieldShaping::GaussianWindow(0.0f, 0.7f, 4.0f), 0.7f);
  EXPECT_FLOAT_EQ(FieldShaping::GaussianWindow(1.0f, 0.7f, 4.0f), 0.0f);
  EXPECT_FLOAT_EQ(FieldShaping::GaussianWindow(-1.0f, 0.7f, 4.0f), 0.0f);
  EXPECT_FLOAT_EQ(FieldShaping::GaussianWindow(0.5f, 0.7f, 0.0f), 0.0f) << "a flat window has no height";
  // The last argument runs from the first weight at 0 through the second at 0.5 to the third at 1.
  EXPECT_FLOAT_EQ(FieldShaping::AngularWeight(1.0f, 2.0f, 3.0f, 0.0f), 1.0f);
  EXPECT_FLOAT_EQ(FieldShaping::AngularWeight(1.0f, 2.0f, 3.0f, 0.5f), 2.0f);
  EXPECT_FLOAT_EQ(FieldShaping::AngularWeight(1.0f, 2.0f, 3.0f, 1.0f), 3.0f);
  // With c = 0.75 the input 2 * 0.75 - 1 = 0.5 becomes the new centre 0, while the ends -1 and 1
  // stay fixed.
  EXPECT_FLOAT_EQ(FieldShaping::CentreRemap(0.5f, 0.75f), 0.0f) << "the centre moves to 2c - 1";
  EXPECT_FLOAT_EQ(FieldShaping::CentreRemap(-1.0f, 0.75f), -1.0f);
  EXPECT_FLOAT_EQ(FieldShaping::CentreRemap(1.0f, 0.75f), 1.0f);
}

TEST(SmoothUnion, FarApartIsTheMinimumAndEqualValuesBlendByAQuarterOfK) {
  struct Case {
    float a, b, expected;
  };
  const float k = 0.5f;
  // The first two pairs differ by 0.8 and 5, more than k = 0.5, so the smaller value comes out
  // unchanged. The equal pair sinks by 0.5 / 4, from 0.4 to 0.275.
  for (const Case c : {Case{0.1f, 0.9f, 0.1f}, Case{-2.0f, 3.0f, -2.0f}, Case{0.4f, 0.4f, 0.4f - k / 4.0f}}) {
    const SmoothUnionField field(std::make_shared<ConstantField>(c.a), std::make_shared<ConstantField>(c.b), k, 0.3f);
    EXPECT_FLOAT_EQ(field.Evaluate(Vector3::zero), c.expected) << c.a << ", " << c.b;
  }
  // A missing part is refused on construction, before a query could reach it.
  EXPECT_THROW(SmoothUnionField(nullptr, std::make_shared<ConstantField>(0.0f), k, 0.3f),
               engine::NullReferenceException);
}

TEST(Deformers, BendFollowsOnlyARealLean) {
  auto params = std::make_shared<BendParams>();
  params->Amplitude = 0.1f;
  params->Front = params->Side = params->Back = 1.0f;
  // This is about 1718.9, and with it the 30 degree lean below is expected to give the full
  // amplitude of 0.1.
  params->FullBend = 30.0f * 57.29578f;
  const auto probe = std::make_shared<ProbeField>();
  // The hips are raised and turned by 40 degrees, so a lean measured in world axes instead of the
  // parent's would miss the pure +z shift expected below.
  const Matrix4x4 hips = Matrix4x4::TRS({0.0f, 1.0f, 0.0f}, Quaternion::Euler(0, 40, 0), Vector3::one);
  BendField bend(params, hips, hips, probe, 0.0f, 0.6f);
  // Height 0.3 is the middle of the band from 0 to 0.6, where the shift is largest.
  const Vector3 p{0.1f, 0.3f, 0.05f};
  EXPECT_FLOAT_EQ(bend.Evaluate(p), probe->Evaluate(p)) << "limb frame equal to the parent frame";

  bend.SetMatrices(hips, hips * Matrix4x4::Rotate(Quaternion::Euler(0.5f, 0, 0)));
  EXPECT_FLOAT_EQ(bend.Evaluate(p), probe->Evaluate(p)) << "under 1 degree of lean";

  // A 30 degree forward lean of the limb (its up axis toward +z in the parent): the query point
  // moves along the lean, by the full amplitude at the band's centre.
  bend.SetMatrices(hips, hips * Matrix4x4::Rotate(Quaternion::Euler(30, 0, 0)));
  EXPECT_NEAR(bend.BendAngle(), 30.0f, 1e-3f);
  // The shift of 0.1 along z changes the probe by 10, so this tolerance allows an error of about
  // 0.00001 in z.
  EXPECT_NEAR(bend.Evaluate(p), probe->Evaluate(p + Vector3(0.0f, 0.0f, 0.1f)), 1e-3f);
  // An empty band moves nothing.
  BendField flat(params, hips, hips * Matrix4x4::Rotate(Quaternion::Euler(30, 0, 0)), probe, 0.4f, 0.4f);
  EXPECT_FLOAT_EQ(flat.Evaluate(p), probe->Evaluate(p));
}

TEST(Deformers, BulgeAndTaperPushHorizontallyAwayFromTheAxis) {
  const auto probe = std::make_shared<ProbeField>();
  const Matrix4x4 m = Matrix4x4::Translate({0.0f, 1.0f, 0.0f});
  auto bulge = std::make_shared<BulgeParams>();
  bulge->Height = 0.5f;
  bulge->Amplitude = 1.0f;
  bulge->Front = bulge->Side = bulge->Back = 0.05f;
  const BulgeField bulgeField(bulge, probe, m);
  EXPECT_FLOAT_EQ(bulgeField.Evaluate({0.0f, 1.2f, 0.0f}), probe->Evaluate({0.0f, 1.2f, 0.0f})) << "on the axis";
  // At the centre height the push is 1.0 * 0.05, which takes x from 0.2 to 0.25. On the axis there
  // is no outward direction, so the point above stays put.
  EXPECT_NEAR(bulgeField.Evaluate({0.2f, 1.0f, 0.0f}), probe->Evaluate({0.25f, 1.0f, 0.0f}), 1e-5f);
  // The field shares the params object, so this change reaches the field that is already built.
  bulge->Height = 0.0f;
  EXPECT_FLOAT_EQ(bulgeField.Evaluate({0.2f, 1.0f, 0.0f}), probe->Evaluate({0.2f, 1.0f, 0.0f})) << "no band";

  auto taper = std::make_shared<TaperParams>();
  taper->Amount = 0.04f;
  taper->Height = 0.5f;
  taper->Front = taper->Side = taper->Back = 1.0f;
  const TaperField taperField(taper, probe, m);
  // The matrix puts the middle at height 1, so the taper runs from 0.5 to 1.5. The push grows from
  // nothing at the bottom to the full 0.04 at the top.
  EXPECT_NEAR(taperField.Evaluate({0.0f, 1.5f, 0.2f}), probe->Evaluate({0.0f, 1.5f, 0.24f}), 1e-5f) << "top";
  EXPECT_NEAR(taperField.Evaluate({0.0f, 0.5f, 0.2f}), probe->Evaluate({0.0f, 0.5f, 0.2f}), 1e-5f) << "bottom";
}

TEST(Deformers, ScaleBumpAndSag) {
  const auto probe = std::make_shared<ProbeField>();
  auto scale = std::make_shared<ScaleParams>();
  scale->Y = 2.0f;
  const ScaleField scaled(scale, probe, Matrix4x4::Translate({0.0f, 1.0f, 0.0f}));
  // The height above the matrix origin, 0.4, is divided by the factor 2, which gives 1 + 0.2 =
  // 1.2. A body scaled up is thus a query scaled down.
  EXPECT_NEAR(scaled.Evaluate({0.1f, 1.4f, 0.0f}), probe->Evaluate({0.1f, 1.2f, 0.0f}), 1e-5f);
  scale->Y = 0.0f;
  // A zero factor cannot be divided by and leaves the point as it is.
  EXPECT_NEAR(scaled.Evaluate({0.1f, 1.4f, 0.0f}), probe->Evaluate({0.1f, 1.4f, 0.0f}), 1e-5f) << "zero factor";

  auto bump = std::make_shared<BumpParams>();
  bump->Amplitude = 0.03f;
  bump->Yaw = 90.0f;
  const BumpField bumped(bump, probe, 0.0f, 1.0f);
  // Halfway up the band the shift is the full 0.03, and a yaw of 90 lays it along x, toward the
  // negative side.
  EXPECT_NEAR(bumped.Evaluate({0.0f, 0.5f, 0.0f}), probe->Evaluate({-0.03f, 0.5f, 0.0f}), 1e-5f);

  auto sag = std::make_shared<SagParams>();
  sag->Front = sag->Side = sag->Back = 1.0f;
  const SagField sagging(sag, probe, 0.5f, 0.2f, 0.5f, Matrix4x4::identity);
  EXPECT_NEAR(sagging.Evaluate({0.5f, 0.0f, 0.0f}), probe->Evaluate({0.5f, -0.1f, 0.0f}), 1e-5f) << "at the rim";
  EXPECT_NEAR(sagging.Evaluate({0.0f, 0.0f, 0.0f}), probe->Evaluate({0.0f, 0.0f, 0.0f}), 1e-5f) << "at the axis";
  // With a radius of 0 the point must come through unmoved rather than as the result of a division
  // by zero.
  const SagField noRadius(sag, probe, 0.0f, 0.2f, 0.5f, Matrix4x4::identity);
  EXPECT_FLOAT_EQ(noRadius.Evaluate({0.5f, 0.0f, 0.0f}), probe->Evaluate({0.5f, 0.0f, 0.0f}));
}

TEST(Deformers, NullPartsAreRefused) {
  const auto probe = std::make_shared<ProbeField>();
  // Either part may be the missing one: here the params, below the inner field.
  EXPECT_THROW(BulgeField(nullptr, probe, Matrix4x4::identity), engine::NullReferenceException);
  EXPECT_THROW(ScaleField(std::make_shared<ScaleParams>(), nullptr, Matrix4x4::identity),
               engine::NullReferenceException);
}

}  // namespace
}  // namespace appweave
