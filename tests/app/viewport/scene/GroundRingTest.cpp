// The ground ring: the dashed ring mesh (three of every four segments), the set-up of its own
// material and renderer, colouring before the ring starts, and moving along the floor only.
#include "app/viewport/scene/GroundRing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/viewport/scene/ViewSceneAssets.h"
#include "app/viewport/scene/ViewSceneValues.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/platform/engine/render/RenderTestSupport.h"

namespace appweave {
namespace {

using engine::Color;
using engine::Ref;
using engine::Vector3;

constexpr float kTolM = 1e-6f;  // metres

void ExpectNear(Vector3 got, Vector3 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, kTolM) << what;
  EXPECT_NEAR(got.y, want.y, kTolM) << what;
  EXPECT_NEAR(got.z, want.z, kTolM) << what;
}

class GroundRingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::RenderPipeline::SetCameraRenderingEnabled(false);
    source = ViewSceneAssets::MakeGroundRingMaterial();
    // No frame is run here, so the ring has not started and each test decides what happens before
    // that.
    ring = engine::GameObject::Create("Ring")->AddComponent<GroundRing>();
    ring->sourceMaterial = source;
  }
  // Reads through the ring's renderer, so it may be called only once that exists, as after the
  // first frame.
  Color RingColour() const {
    return ring->meshRenderer->sharedMaterial()->GetColor(ViewSceneValues::kColourProperty);
  }

  engine::test_support::RenderScope scope_;
  Ref<engine::Material> source;
  Ref<GroundRing> ring;
};

TEST_F(GroundRingTest, FourSegmentsGiveThreeQuadsAcrossTheBand) {
  // Radius 0.5, band width 0.1 and four segments. One segment in four is left out, so three quads
  // remain: 12 vertices and 18 indices.
  const Ref<engine::Mesh> mesh = GroundRing::BuildMesh(0.5f, 0.1f, 4);
  const std::vector<Vector3>& v = mesh->vertices();
  ASSERT_EQ(v.size(), 12u);
  ASSERT_EQ(mesh->GetIndices(0).size(), 18u);
  // Segment 1 (segment 0 is the gap) runs from (0, 0, 0.5) to (-0.5, 0, 0): its band offset is
  // (1, 0, -1) / sqrt(2) × 0.05.
  const float o = 0.05f / std::sqrt(2.0f);
  // Corners come in pairs across the band, first at the segment's start and then at its end. The +
  // n corner is the inner one: it lies nearer the centre than p0.
  ExpectNear(v[0], Vector3(o, 0, 0.5f - o), "p0 + n");
  ExpectNear(v[1], Vector3(-o, 0, 0.5f + o), "p0 - n");
  ExpectNear(v[2], Vector3(-0.5f + o, 0, -o), "p1 + n");
  ExpectNear(v[3], Vector3(-0.5f - o, 0, o), "p1 - n");
  // Segment 3 ends where the ring started.
  ExpectNear(v[10], Vector3(0.5f - o, 0, o), "the last quad's end");
  const std::vector<int32_t>& indices = mesh->GetIndices(0);
  // Each quad has four vertices of its own, so the second quad uses the first one's pattern plus
  // 4.
  EXPECT_EQ(std::vector<int32_t>(indices.begin(), indices.begin() + 12),
            (std::vector<int32_t>{0, 2, 1, 2, 3, 1, 4, 6, 5, 6, 7, 5}));
  // Both triangles face up.
  for (const Vector3 n : mesh->normals()) ExpectNear(n, Vector3::up, "normal");

  // Too few segments must still return a mesh, only an empty one, since the vertex count is read
  // straight from the result.
  EXPECT_EQ(GroundRing::BuildMesh(0.3f, 0.02f, 1)->vertexCount(), 0) << "its only segment is the gap";
  EXPECT_EQ(GroundRing::BuildMesh(0.3f, 0.02f, 0)->vertexCount(), 0);
  // Of 100 segments 25 are gaps, which leaves 75 quads: 300 vertices and 450 indices.
  const Ref<engine::Mesh> full = GroundRing::BuildMesh(0.3f, 0.02f, 100);
  EXPECT_EQ(full->vertexCount(), 300);
  EXPECT_EQ(full->GetIndices(0).size(), 450u);
}

TEST_F(GroundRingTest, StartMakesAWhiteOverlayCopyOfTheMaterialAndShowsTheRing) {
  // The source is made green so that a white ring can only come from the start-up itself and not
  // from the copied colour.
  source->SetColor(ViewSceneValues::kColourProperty, Color(0, 1, 0, 1));
  engine::PlayerLoop::RunFrame(0.02);
  ASSERT_TRUE(ring->meshRenderer);
  EXPECT_TRUE(ring->meshRenderer->enabled());
  EXPECT_EQ(ring->meshRenderer->sortingOrder(), 1);
  const Ref<engine::Material> own = ring->meshRenderer->sharedMaterial();
  // The ring must own its material: if it shared the source, SetColor would recolour whatever else
  // uses that.
  EXPECT_NE(own, source);
  EXPECT_EQ(own->renderQueue(), 4000);
  EXPECT_EQ(RingColour(), Color(1, 1, 1, 1));
  EXPECT_EQ(source->GetColor(ViewSceneValues::kColourProperty), Color(0, 1, 0, 1)) << "the source is untouched";
  EXPECT_EQ(ring->meshFilter->sharedMesh(), ring->ringMesh);
  EXPECT_EQ(ring->ringMesh->vertexCount(), 300);

  ring->SetColor(Color(1, 0, 0, 1));
  EXPECT_EQ(RingColour(), Color(1, 0, 0, 1));
  // Hiding switches off the renderer, so the ring's object and its colour stay as they are.
  ring->Hide();
  EXPECT_FALSE(ring->meshRenderer->enabled());
  ring->Show();
  EXPECT_TRUE(ring->meshRenderer->enabled());
}

TEST_F(GroundRingTest, AColourSetWhileHiddenSurvivesTheStart) {
  // The object is deactivated before any frame has run, so the colour arrives before Start. Start
  // must then keep it and not apply its default white.
  ring->gameObject()->SetActive(false);
  ring->SetColor(Color(0, 0, 1, 1));
  ring->gameObject()->SetActive(true);
  engine::PlayerLoop::RunFrame(0.02);
  EXPECT_EQ(RingColour(), Color(0, 0, 1, 1));
  // Whatever the early SetColor set up has to be reused by Start; a second renderer would draw the
  // ring twice.
  EXPECT_EQ(ring->GetComponents<engine::MeshRenderer>().size(), 1u);
}

TEST_F(GroundRingTest, MovesAlongTheFloorOnly) {
  ring->transform()->SetPosition(Vector3(0, 0.3f, 0));
  // The 5 is dropped and the height of 0.3 stays. The overload with two floats takes x and z, and
  // GetGroundPosition returns that pair as a Vector2.
  ring->SetGroundPosition(Vector3(1, 5, 2));
  ExpectNear(ring->transform()->position(), Vector3(1, 0.3f, 2), "position");
  ring->SetGroundPosition(-4.0f, 0.5f);
  EXPECT_EQ(ring->GetGroundPosition(), engine::Vector2(-4.0f, 0.5f));
}

}  // namespace
}  // namespace appweave
