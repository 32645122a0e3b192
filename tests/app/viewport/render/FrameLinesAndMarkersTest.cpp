// The frame-line group and the ground marker pair, as the scene templates build them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/viewport/render/LineGroup.h"
#include "app/viewport/render/PairMarker.h"
#include "app/viewport/render/ViewRenderTemplates.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/math/Mathf.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/platform/engine/render/RenderTestSupport.h"

namespace appweave {
namespace {

using engine::Vector3;
constexpr float kTolMetres = 1e-4f;

void ExpectNear(Vector3 got, Vector3 want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, kTolMetres) << what;
  EXPECT_NEAR(got.y, want.y, kTolMetres) << what;
  EXPECT_NEAR(got.z, want.z, kTolMetres) << what;
}

class FrameLinesTest : public ::testing::Test {
 protected:
  // The camera is moved off the origin and turned by 90 degrees, so points left in camera space
  // would not match the expected world corners. The frame run at the end starts the group, which
  // then has its lines.
  void SetUp() override {
    const engine::Ref<engine::GameObject> eye = engine::GameObject::Create("Eye");
    camera_ = eye->AddComponent<engine::Camera>();
    camera_->SetNearClipPlane(0.3f);
    camera_->SetFarClipPlane(10.0f);
    camera_->SetFieldOfView(60.0f);
    camera_->SetAspect(1.5f);
    eye->transform()->SetPosition(Vector3(1.0f, 2.0f, -3.0f));
    eye->transform()->SetRotation(engine::Quaternion::Euler(0.0f, 90.0f, 0.0f));  // looking along +x
    lines_ = ViewRenderTemplates::CreateFrameLines(camera_);
    engine::PlayerLoop::RunFrame(1.0 / 60.0);
  }

  // The corners of the frustum at distance d (bottom-left, top-left, top-right, bottom-right), in
  // the world: the camera at (1, 2, -3) looks along +x with its right along -z.
  Vector3 Corner(int k, float d) const {
    // Half the height at distance d is d x tan(half the field of view). At 60 degrees and d = 0.3
    // that is 0.173, and the half width is 1.5 times as much, 0.260. Corner 0 is then about (1.3,
    // 1.827, -2.740).
    const float h = d * std::tan(camera_->fieldOfView() * 0.5f * engine::Mathf::Deg2Rad);
    const float w = h * 1.5f;
    const float right = (k == 2 || k == 3) ? w : -w;
    const float up = (k == 1 || k == 2) ? h : -h;
    // The camera's right points along -z, so a positive offset to the right is subtracted from z.
    return Vector3(1.0f + d, 2.0f + up, -3.0f - right);
  }

  // Each rectangle has five points, the fifth repeating the first to close the loop, hence i % 4.
  // Edge k joins near corner k to far corner k, so the corner numbering must agree across all six
  // lines.
  void ExpectFrustum() const {
    ASSERT_EQ(lines_->NearRect->positionCount(), 5);
    ASSERT_EQ(lines_->FarRect->positionCount(), 5);
    for (int i = 0; i < 5; ++i) {
      ExpectNear(lines_->NearRect->GetPosition(i), Corner(i % 4, 0.3f), "near " + std::to_string(i));
      ExpectNear(lines_->FarRect->GetPosition(i), Corner(i % 4, 10.0f), "far " + std::to_string(i));
    }
    const engine::Ref<engine::LineRenderer> edges[] = {lines_->Edge0, lines_->Edge1, lines_->Edge2, lines_->Edge3};
    for (int k = 0; k < 4; ++k) {
      ASSERT_EQ(edges[k]->positionCount(), 2);
      ExpectNear(edges[k]->GetPosition(0), Corner(k, 0.3f), "edge near " + std::to_string(k));
      ExpectNear(edges[k]->GetPosition(1), Corner(k, 10.0f), "edge far " + std::to_string(k));
    }
  }

  engine::test_support::RenderScope scope_;
  engine::Ref<engine::Camera> camera_;
  engine::Ref<LineGroup> lines_;
};

TEST_F(FrameLinesTest, TwoRectanglesAndFourEdgesFollowTheCamera) {
  ExpectFrustum();
  // Shown copies named in order; the template hidden.
  const char* names[] = {"NearRect", "FarRect", "Edge0", "Edge1", "Edge3", "Edge2"};
  // This list is paired with names by index, so both must keep the same order, with Edge3 before
  // Edge2.
  const engine::Ref<engine::LineRenderer> lines[] = {lines_->NearRect, lines_->FarRect, lines_->Edge0,
                                                     lines_->Edge1,    lines_->Edge3,   lines_->Edge2};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(lines[i]->gameObject()->name(), names[i]);
    EXPECT_TRUE(lines[i]->gameObject()->activeInHierarchy());
    EXPECT_EQ(lines[i]->transform()->parent(), lines_->transform());
  }
  EXPECT_FALSE(lines_->Template->gameObject()->activeSelf());

  // A wider field of view shows in the next frame.
  camera_->SetFieldOfView(90.0f);
  engine::PlayerLoop::RunFrame(1.0 / 60.0);
  // Point 1 is the top-left corner. At 90 degrees tan 45 = 1, so half the height equals the near
  // distance, and the corner lies 0.3 above the camera's y of 2.
  EXPECT_NEAR(lines_->NearRect->GetPosition(1).y, 2.0f + 0.3f, kTolMetres);
  ExpectFrustum();
}

TEST_F(FrameLinesTest, RecolouringReachesAllSixLinesEvenBeforeStartUp) {
  const engine::Color orange(1.0f, 0.5f, 0.0f, 1.0f);
  // With a single argument the colour applies to both ends of each line; the two-argument form
  // below sets start and end separately.
  lines_->SetColor(orange);
  for (const auto& line : {lines_->NearRect, lines_->FarRect, lines_->Edge0, lines_->Edge1, lines_->Edge2, lines_->Edge3}) {
    EXPECT_EQ(line->startColor(), orange);
    EXPECT_EQ(line->endColor(), orange);
  }
  // A group recoloured before it started has its lines made then, in that colour.
  const engine::Ref<LineGroup> early = ViewRenderTemplates::CreateFrameLines(camera_);
  // No frame has run since this group was created, so the colours have to be remembered until its
  // lines are made.
  early->SetColor(engine::Color(0, 1, 0, 1), engine::Color(0, 0, 1, 1));
  engine::PlayerLoop::RunFrame(1.0 / 60.0);
  EXPECT_EQ(early->Edge3->startColor(), engine::Color(0, 1, 0, 1));
  EXPECT_EQ(early->Edge3->endColor(), engine::Color(0, 0, 1, 1));
  // One template plus six lines makes seven children. A larger count would mean that recolouring
  // early and starting up had each made a set.
  EXPECT_EQ(early->transform()->childCount(), 7) << "the template and six lines, made once";
  // Hiding the group hides its lines.
  early->SetActive(false);
  // Hiding the parent leaves a child's own flag as it was, so the check asks for the state in the
  // hierarchy.
  EXPECT_FALSE(early->Edge3->gameObject()->activeInHierarchy());
}

class PairMarkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    markers_ = ViewRenderTemplates::CreatePairMarker("Contacts");
    // The two colours are set before the first frame, so they are in place when the component
    // starts and the copies can take them.
    markers_->ColorA = engine::Color(1, 0, 0, 1);
    markers_->ColorB = engine::Color(0, 0, 1, 1);
    engine::PlayerLoop::RunFrame(1.0 / 60.0);
  }

  engine::test_support::RenderScope scope_;
  engine::Ref<PairMarker> markers_;
};

TEST_F(PairMarkerTest, EachMarkerShowsFromConfidencePointSix) {
  struct Case {
    float first, second;
    bool firstShown, secondShown;
  };
  // The threshold is inclusive: 0.6 shows a marker and 0.59 hides it. The first two cases are
  // crossed, so swapped components would fail. The same pair is reused throughout, so each marker
  // is switched both on and off.
  for (const Case& c : {Case{0.6f, 0.59f, true, false}, Case{0.59f, 0.6f, false, true}, Case{1.0f, 0.7f, true, true},
                        Case{0.0f, 0.2f, false, false}}) {
    markers_->SetVisibleByConfidence(engine::Vector2(c.first, c.second));
    EXPECT_EQ(markers_->Markers.first->gameObject()->activeSelf(), c.firstShown) << c.first;
    EXPECT_EQ(markers_->Markers.second->gameObject()->activeSelf(), c.secondShown) << c.second;
  }
}

TEST_F(PairMarkerTest, MarkersSitOnTheGroundUnrotatedAtWorldScaleOne) {
  // The parent's offset and uneven scale, and the rotation given to the first marker, are all
  // things SetPoses must cancel. For a world scale of one under (2, 0.5, 4), a marker needs the
  // local scale (0.5, 2, 0.25).
  markers_->transform()->SetPosition(Vector3(0.5f, 1.0f, 0.0f));
  markers_->transform()->SetLocalScale(Vector3(2.0f, 0.5f, 4.0f));
  markers_->Markers.first->SetLocalRotation(engine::Quaternion::Euler(10, 20, 30));
  markers_->SetPoses(Vector3(1.5f, 2.0f, -3.0f), Vector3(-1.0f, -0.5f, 2.0f));
  // The x and z of each pose are kept and y is replaced by 0, whether it was above the ground
  // (2.0) or below it (-0.5).
  ExpectNear(markers_->Markers.first->position(), Vector3(1.5f, 0.0f, -3.0f), "first");
  ExpectNear(markers_->Markers.second->position(), Vector3(-1.0f, 0.0f, 2.0f), "second");
  for (const auto& marker : {markers_->Markers.first, markers_->Markers.second}) {
    EXPECT_TRUE(marker->rotation() == engine::Quaternion::identity);
    ExpectNear(marker->lossyScale(), Vector3::one, "world scale");
  }
}

TEST_F(PairMarkerTest, TheCopiesTakeTheirOwnColoursAndTheTemplateHides) {
  const auto first = markers_->Markers.first->gameObject()->GetComponent<engine::Renderer>();
  const auto second = markers_->Markers.second->gameObject()->GetComponent<engine::Renderer>();
  EXPECT_EQ(first->material()->color(), engine::Color(1, 0, 0, 1));
  EXPECT_EQ(second->material()->color(), engine::Color(0, 0, 1, 1));
  // Each copy needs a material of its own, since with a shared one the second colour would
  // overwrite the first.
  EXPECT_NE(first->material(), second->material());
  EXPECT_FALSE(markers_->Template->activeSelf());
  EXPECT_EQ(markers_->Markers.first->parent(), markers_->transform());
}

}  // namespace
}  // namespace appweave
