/*
 * Checks the torso and pelvis shapes used for arm clearance, and the settings they are built from.
 * A shape is a field evaluated at a point in the hips' space: negative inside, positive outside,
 * zero on the surface. The shape tests place bones or chosen points against that sign, and change
 * the shared settings before building a shape, because the shape reads them while it is built. The
 * last tests cover bad settings and a settings asset that cannot be loaded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "app/avatar/SkeletonDefinition.h"
#include "app/foundation/Errors.h"
#include "app/ik/BodyShapeSettings.h"
#include "app/ik/IkRigBuilder.h"
#include "app/ik/PelvisShape.h"
#include "app/ik/TorsoShape.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Resources.h"
#include "platform/engine/math/Quaternion.h"
#include "tests/app/ik/IkTestSupport.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using S = SkeletonDefinition;

// The scale of 0.1 is above the clearance threshold. The shapes belong to the rig's builder, so f_
// must outlive the references that tests take to them.
class BodyShapesTest : public test_support::SceneTest {
 protected:
  void SetUp() override { f_ = test_support::BuildIkRigFixture(0.1f); }

  // A bone's position in the hips' rest space.
  Vector3 InHipsSpace(int32_t bone) const {
    return f_.humanoid.Bone(S::Hips)->InverseTransformPoint(f_.humanoid.Bone(bone)->position());
  }

  test_support::IkRigFixture f_;
};

TEST_F(BodyShapesTest, OnTheTestHumanoidTheSpineIsInsideTheTorsoAndShouldersAndHandsOutside) {
  const TorsoShape& torso = *f_.rig->Builder()->Torso();
  for (const int32_t bone : {S::Spine, S::Spine1, S::Spine2, S::Spine3}) {
    EXPECT_LT(torso.Evaluate(InHipsSpace(bone)), 0.0f) << S::BoneNames[static_cast<std::size_t>(bone)];
  }
  for (const int32_t bone : {S::RightArm, S::LeftArm, S::RightHand, S::LeftHand}) {
    EXPECT_GT(torso.Evaluate(InHipsSpace(bone)), 0.0f) << S::BoneNames[static_cast<std::size_t>(bone)];
  }
  // Arms hanging down (arm length 0.54 m below the shoulder joints): the hands rest beside the hips.
  for (const float side : {1.0f, -1.0f}) {
    // Shoulder joints 0.45 m above the hips and arms 0.54 m long put a hanging hand at y = -0.09,
    // 0.18 m out to either side.
    const Vector3 hand{side * 0.18f, 0.45f - 0.54f, 0.0f};
    EXPECT_GT(torso.Evaluate(hand), 0.0f) << "resting hand at x = " << hand.x;
  }
  // The pelvis contains the torso.
  const PelvisShape& pelvis = *f_.rig->Builder()->Pelvis();
  for (const int32_t bone : {S::Spine, S::Spine2}) EXPECT_LT(pelvis.Evaluate(InHipsSpace(bone)), 0.0f);
  EXPECT_LT(pelvis.Evaluate(Vector3::zero), 0.0f) << "the hip joint";
}

TEST_F(BodyShapesTest, ReferenceTorsoHeightKeepsTheVerticalScale) {
  const TorsoShape& torso = *f_.rig->Builder()->Torso();
  EXPECT_NEAR(torso.VerticalScale(), 1.0f, 1e-6f) << "the test humanoid has the reference torso height";
  TorsoShape exact;
  exact.Init(f_.humanoid.Bone(S::Hips), f_.humanoid.Bone(S::Spine3), torso.ReferenceHeight());
  // Given exactly its reference height, the shape must have a scale of exactly 1. The rig's own
  // torso above uses a measured height and gets a tolerance.
  EXPECT_EQ(exact.VerticalScale(), 1.0f);
  TorsoShape tall;
  tall.Init(f_.humanoid.Bone(S::Hips), f_.humanoid.Bone(S::Spine3), torso.ReferenceHeight() + 0.1f);
  EXPECT_GT(tall.VerticalScale(), 1.0f);
  // A point 2 cm above the unscaled top tells the two apart: outside the reference shape, inside
  // the one built 0.1 m taller.
  const Vector3 nearTop{0.0f, torso.Top() + 0.02f, 0.0f};
  EXPECT_GT(exact.Evaluate(nearTop), 0.0f);
  EXPECT_LT(tall.Evaluate(nearTop), 0.0f) << "a taller torso reaches higher";
}

TEST_F(BodyShapesTest, PelvisWidthFollowsScaleBetweenItsMinimumAndFullRadii) {
  test_support::ScopedBodyShapeSettings settings;
  // A reference to the live settings. CreateCore takes only the two widths and reads the rest from
  // there, so the edits must come before it.
  PelvisSettings& p = settings.Pelvis();
  // Plain ellipsoid: no taper, bump or sag.
  p.TaperAmount = 0.0f;
  p.Bump.Amplitude = 0.0f;
  p.Sag = SagParams{};
  // BaseHeight is the bottom of the ellipsoid, so the centre lies one vertical radius above it. At
  // that height the half-widths are the full radii.
  const float centreY = p.BaseHeight + p.RadiusY;
  struct Case {
    float width;
    float expectedX;
  };
  // Width 0 keeps the minimum share of the radius and width 1 gives all of it. The field must be
  // zero at that distance, as the point lies on the surface.
  for (const Case c : {Case{0.0f, p.MinWidthX * p.RadiusX}, Case{1.0f, p.RadiusX}}) {
    const PointFieldPtr core = PelvisShape::CreateCore(c.width, c.width);
    EXPECT_NEAR(core->Evaluate({c.expectedX, centreY, 0.0f}), 0.0f, 1e-4f) << c.width;
  }
  // The same lower limit along z, which has its own minimum.
  const PointFieldPtr zero = PelvisShape::CreateCore(0.0f, 0.0f);
  EXPECT_NEAR(zero->Evaluate({0.0f, centreY, p.MinWidthZ * p.RadiusZ}), 0.0f, 1e-4f);
}

TEST_F(BodyShapesTest, BendFollowsTheSpineOnlyBeyondOneDegree) {
  TorsoShape& torso = *f_.rig->Builder()->Torso();
  const Matrix4x4 hips = f_.humanoid.Bone(S::Hips)->localToWorldMatrix();
  const Matrix4x4 spine3 = f_.humanoid.Bone(S::Spine3)->localToWorldMatrix();
  const Vector3 probe{0.0f, 0.25f, 0.14f};
  torso.SetMatrices(hips, spine3);
  // Baseline for the two bends: the same probe with the spine as it stands at rest.
  const float straight = torso.Evaluate(probe);
  // 0.8 degrees is under the limit, so the shape must act as if unbent. The 30 degrees below must
  // change the field at the probe.
  torso.SetMatrices(hips, spine3 * Matrix4x4::Rotate(Quaternion::Euler(0.8f, 0, 0)));
  EXPECT_FLOAT_EQ(torso.Evaluate(probe), straight);
  torso.SetMatrices(hips, spine3 * Matrix4x4::Rotate(Quaternion::Euler(30, 0, 0)));
  EXPECT_NE(torso.Evaluate(probe), straight);
}

TEST_F(BodyShapesTest, ZeroTorsoTopStaysFinite) {
  test_support::ScopedBodyShapeSettings settings;
  // The top lies two vertical radii above the base, so this base puts it at height 0. With RadiusY
  // = 0.2 the base would be -0.4, the centre -0.2 and the top 0.
  settings.Torso().BaseHeight = -2.0f * settings.Torso().RadiusY;
  settings.Pelvis().BaseHeight = -2.0f * settings.Pelvis().RadiusY;
  TorsoShape torso;
  torso.Init(f_.humanoid.Bone(S::Hips), f_.humanoid.Bone(S::Spine3), 0.3f);
  // A top of 0 cannot serve as the divisor of a height ratio, so the scale has to be 1.
  EXPECT_EQ(torso.VerticalScale(), 1.0f);
  auto shared = std::make_shared<TorsoShape>(torso);
  PelvisShape pelvis;
  pelvis.Init(shared, f_.humanoid.Bone(S::Hips), f_.humanoid.Bone(S::Spine3), 0.5f, 0.4f, 0.3f);
  // 40 degrees is past the one-degree limit, so the bend is also evaluated with the zero top.
  torso.SetMatrices(Matrix4x4::identity, Matrix4x4::Rotate(Quaternion::Euler(40, 0, 0)));
  for (const Vector3 p : {Vector3(0.0f, -0.1f, 0.0f), Vector3(0.1f, 0.0f, 0.05f), Vector3(0.0f, 0.2f, 0.0f)}) {
    EXPECT_TRUE(std::isfinite(torso.Evaluate(p)));
    EXPECT_TRUE(std::isfinite(pelvis.Evaluate(p)));
  }
}

TEST(BodyShapeSettings, ValidateNamesTheBadValue) {
  // A copy, so the edits below never reach the shared instance.
  BodyShapeSettings good = BodyShapeSettings::Instance();
  EXPECT_NO_THROW(good.Validate());
  struct Case {
    const char* name;
    void (*edit)(BodyShapeSettings&);
  };
  // Each case breaks a different rule: a negative radius, a NaN, a minimum share above 1, a full
  // bend of zero and an infinite angle. The name is the dotted path that the error text must
  // contain.
  const Case cases[] = {
      {"Torso.RadiusX", [](BodyShapeSettings& s) { s.Torso().RadiusX = -0.1f; }},
      {"Torso.BaseHeight", [](BodyShapeSettings& s) { s.Torso().BaseHeight = NAN; }},
      {"Pelvis.MinWidthZ", [](BodyShapeSettings& s) { s.Pelvis().MinWidthZ = 1.5f; }},
      {"Pelvis.Bend.FullBend", [](BodyShapeSettings& s) { s.Pelvis().Bend.FullBend = 0.0f; }},
      {"Pelvis.Bump.Yaw", [](BodyShapeSettings& s) { s.Pelvis().Bump.Yaw = INFINITY; }},
  };
  for (const Case& c : cases) {
    BodyShapeSettings bad = good;
    c.edit(bad);
    try {
      bad.Validate();
      // Reached only when Validate returns without throwing.
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const InvalidDataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
    }
  }
}

TEST(BodyShapeSettings, MissingAssetIsAClearErrorAtRebuild) {
  test_support::IkRigFixture f = test_support::BuildIkRigFixture(0.1f);
  // Drop the loaded copy and point the resources at an empty folder.
  BodyShapeSettings& loaded = BodyShapeSettings::Instance();
  // As long as the loaded copy lives, a rebuild could use it and never look in the folder.
  engine::Object::DestroyImmediate(engine::Ref<engine::Object>(loaded.shared_from_this()));
  const std::filesystem::path previous = engine::Resources::Folder();
  const std::filesystem::path empty = std::filesystem::temp_directory_path() / "ik_no_resources";
  std::filesystem::create_directories(empty);
  engine::Resources::SetFolder(empty);
  try {
    f.rig->Rebuild(IkRigOptions{0.2f, 0.0f});
    ADD_FAILURE() << "a rebuild without the asset succeeded";
  } catch (const InvalidDataError& e) {
    EXPECT_NE(std::string(e.what()).find("IK/BodyShapeSettings"), std::string::npos) << e.what();
  }
  // ADD_FAILURE does not leave the test, so the folder is restored whether or not the rebuild
  // threw the expected error.
  engine::Resources::SetFolder(previous);
  // With the asset back the same rig must rebuild, so the failed attempt may not leave it
  // unusable.
  EXPECT_NO_THROW(f.rig->Rebuild(IkRigOptions{0.2f, 0.0f}));
  // This test has no scene fixture and clears the scene itself.
  engine::Scene::Clear();
}

}  // namespace
}  // namespace appweave
