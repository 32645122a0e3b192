// The transform marker overlay: marker pose and size for both projections, the colour rule,
// parent lines (reuse, widths, rebuild), visibility of points and lines, and the refused lists.
#include "app/viewport/overlays/TransformMarkerOverlay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/foundation/Errors.h"
#include "app/viewport/scene/ViewSceneAssets.h"
#include "app/viewport/scene/ViewSceneValues.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/platform/engine/render/RenderTestSupport.h"

namespace appweave {
namespace {

using engine::Color;
using engine::Ref;
using engine::Transform;
using engine::Vector3;

constexpr float kTolM = 1e-5f;  // metres

const Color kRed(1, 0, 0, 1);
const Color kYellow(1, 0.921569f, 0.0156863f, 1);

class TransformMarkerOverlayTest : public ::testing::Test {
 protected:
  // Prefabs, size factors and camera are all set before a test calls Rebuild or DrawLines. The
  // factors 0.01 and 0.002 and layer 5 are the source of the expected numbers in the tests below.
  void SetUp() override {
    // The tests read transforms, colours and line data, never pixels, so the camera need not draw.
    engine::RenderPipeline::SetCameraRenderingEnabled(false);
    camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
    overlay = engine::GameObject::Create("Overlay")->AddComponent<TransformMarkerOverlay>();
    overlay->markerPrefab = ViewSceneAssets::MakeTransformMarkerTemplate();
    overlay->linePrefab = ViewSceneAssets::MakeMarkerLineTemplate();
    overlay->markerSizeFactor = 0.01f;
    overlay->lineWidthFactor = 0.002f;
    overlay->SetCamera(camera, 5);
    // The bones stand at y = 0, 1 and 2, which gives each a different distance from a camera
    // placed off that line.
    for (int i = 0; i < 3; ++i) {
      bones.push_back(engine::GameObject::Create("Bone" + std::to_string(i))->transform());
      bones.back()->SetPosition(Vector3(0.0f, static_cast<float>(i), 0.0f));
    }
  }

  static Color ColourOf(const Ref<TransformMarker>& marker) {
    return marker->markerRenderer->material()->GetColor(ViewSceneValues::kColourProperty);
  }
  static void ExpectColour(Color got, Color want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 1e-6f) << what;
    EXPECT_NEAR(got.g, want.g, 1e-6f) << what;
    EXPECT_NEAR(got.b, want.b, 1e-6f) << what;
    EXPECT_NEAR(got.a, want.a, 1e-6f) << what;
  }
  // Reads the marker's own active flag, which does not depend on whether its parents are active.
  bool Active(std::size_t marker) const { return overlay->Markers()[marker]->gameObject()->activeSelf(); }

  engine::test_support::RenderScope scope_;
  Ref<engine::Camera> camera;
  Ref<TransformMarkerOverlay> overlay;
  std::vector<Ref<Transform>> bones;
};

TEST_F(TransformMarkerOverlayTest, MarkersFollowTheirTransformsAtAConstantScreenSize) {
  overlay->Rebuild(bones);
  ASSERT_EQ(overlay->Markers().size(), 3u);
  const Ref<TransformMarker>& first = overlay->Markers()[0];
  EXPECT_EQ(first->transform()->parent(), overlay->transform());
  EXPECT_EQ(first->gameObject()->layer(), 5);
  EXPECT_TRUE(first->gameObject()->activeSelf());
  // The bone is turned after Rebuild, so the rotation checked below can only have reached the
  // marker through UpdateMarkers.
  bones[1]->SetRotation(engine::Quaternion::Euler(0, 90, 0));

  // Orthographic, size 1.5: min(0.03, 1.5 × 0.035 = 0.0525) hits the cap; selected is 1.2 × that.
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(1.5f);
  // Selects bone 2 and focuses nothing, the empty handle meaning no focus. This comes before
  // UpdateMarkers because the selected state enters the marker's scale.
  overlay->ApplyMaterials(std::vector<Ref<Transform>>{bones[2]}, {});
  overlay->SetHighlight(std::vector<Ref<Transform>>{bones[1]}, 2.0f, kRed);
  overlay->UpdateMarkers();
  EXPECT_NEAR(first->transform()->localScale().x, 0.03f, kTolM);
  // The highlight scale multiplies the capped size: 0.03 x 2 = 0.06. The three checks read x, y
  // and z on different markers, so an axis left unscaled would be noticed.
  EXPECT_NEAR(overlay->Markers()[1]->transform()->localScale().y, 0.06f, kTolM);
  EXPECT_NEAR(overlay->Markers()[2]->transform()->localScale().z, 0.036f, kTolM);
  EXPECT_TRUE(overlay->Markers()[1]->transform()->position() == Vector3(0, 1, 0));
  EXPECT_TRUE(overlay->Markers()[1]->transform()->rotation() == engine::Quaternion::Euler(0, 90, 0));

  // Perspective: 0.01 per metre from the camera at (0, 0, -2): 0.02 for bone 0, sqrt(8) × 0.01 for
  // bone 2 (selected: × 1.2).
  camera->SetOrthographic(false);
  camera->transform()->SetPosition(Vector3(0, 0, -2));
  bones[0]->SetPosition(Vector3(0, 0, 0));
  overlay->UpdateMarkers();
  EXPECT_NEAR(first->transform()->localScale().x, 0.02f, kTolM);
  EXPECT_NEAR(overlay->Markers()[2]->transform()->localScale().x, 1.2f * 0.028284271f, kTolM);
}

TEST_F(TransformMarkerOverlayTest, ColoursFollowFocusEmphasisSelectionAndTint) {
  overlay->Rebuild(bones);
  // This refers to the overlay's own list, so the handles stay current as long as the test does
  // not rebuild.
  const auto& m = overlay->Markers();
  const Color green(0, 1, 0, 1);
  const Color grey(0.25f, 0.25f, 0.25f, 1);
  // Bone 0 styled and highlighted: its colour comes from the style, its scale from the highlight.
  overlay->SetMarkerStyles(std::vector<MarkerStyleEntry>{{bones[0], green, 3.0f}});
  overlay->SetHighlight(std::vector<Ref<Transform>>{bones[0], bones[1]}, 2.0f, grey);
  // Bone 0 has a style scale of 3 and a highlight scale of 2, and the highlight wins. Bone 2 has
  // neither and falls back to 1.
  EXPECT_FLOAT_EQ(overlay->GetScaleFor(bones[0]), 2.0f);
  EXPECT_FLOAT_EQ(overlay->GetScaleFor(bones[2]), 1.0f);
  m[2]->tintColourA = Color(0, 0, 1, 1);
  // The last argument picks the tint: true gives tint A, blue here, and false gives tint B, which
  // is still white when it is checked at the end.
  overlay->SetMarkerTint(2, true, true);

  // Each marker has two or more claims on its colour: bone 0 is focused, emphasised and styled,
  // bone 1 emphasised and selected, bone 2 selected and tinted. One call therefore checks the
  // whole order of precedence.
  overlay->ApplyMaterials(std::vector<Ref<Transform>>{bones[1], bones[2]}, bones[0]);
  ExpectColour(ColourOf(m[0]), kRed, "focused beats emphasised");
  ExpectColour(ColourOf(m[1]), grey, "emphasised beats selected");
  ExpectColour(ColourOf(m[2]), kYellow, "selected beats the tint");
  EXPECT_TRUE(m[2]->selected);

  // Drops focus and selection but not the highlight on bones 0 and 1, so green on bone 0 shows
  // that a style's colour goes before the highlight's.
  overlay->ApplyMaterials({}, {});
  ExpectColour(ColourOf(m[0]), green, "the style's colour");
  ExpectColour(ColourOf(m[2]), Color(0, 0, 1, 1), "tint A");
  EXPECT_FALSE(m[2]->selected);
  overlay->SetMarkerTint(2, true, false);
  // An empty list clears the styles and leaves the highlight alone, which is why bone 0 ends up
  // grey and not white.
  overlay->SetMarkerStyles({});
  // Style colours reach the materials only at the next ApplyMaterials.
  ExpectColour(ColourOf(m[0]), green, "until recoloured");
  overlay->ApplyMaterials({}, {});
  ExpectColour(ColourOf(m[0]), grey, "the highlight colour without a style");
  ExpectColour(ColourOf(m[2]), Color(1, 1, 1, 1), "tint B");
}

TEST_F(TransformMarkerOverlayTest, LinesAreReusedForTheSameParentsAndRebuiltForOthers) {
  const std::vector<Vector3> points = {{0, 0, 0}, {0, 1, 0}, {0, 3, 0}};
  const std::vector<std::int32_t> chain = {-1, 0, 1};
  overlay->DrawLines(points, chain);
  ASSERT_EQ(overlay->Lines().size(), 2u);
  EXPECT_FALSE(overlay->Lines().contains(0)) << "a root point has no line";
  // A copy of the handle, not a reference into the map, because it must outlive the map entry that
  // the last DrawLines replaces.
  const Ref<engine::LineRenderer> line2 = overlay->Lines().at(2);
  // Position 0 is the parent's end and position 1 the point's own end; the start and end widths
  // below follow the same order.
  EXPECT_EQ(line2->GetPosition(0), points[1]);
  EXPECT_EQ(line2->GetPosition(1), points[2]);
  EXPECT_EQ(line2->gameObject()->layer(), 5);
  EXPECT_EQ(line2->startColor(), Color(0, 1, 1, 1));
  EXPECT_EQ(line2->sharedMaterial()->GetColor(ViewSceneValues::kColourProperty), Color(0, 1, 1, 1));

  // The same parents move the same line objects and size their ends by the camera distance.
  camera->transform()->SetPosition(Vector3(0, 1, -4));
  const std::vector<Vector3> moved = {{0, 0, 0}, {0, 1, 0}, {3, 1, 0}};
  overlay->DrawLines(moved, chain);
  EXPECT_EQ(overlay->Lines().at(2), line2);
  EXPECT_EQ(line2->GetPosition(1), moved[2]);
  // The camera is at (0, 1, -4). The parent end (0, 1, 0) is 4 m away, giving 0.008, and the own
  // end (3, 1, 0) is sqrt(9 + 16) = 5 m away, giving 0.010.
  EXPECT_NEAR(line2->startWidth(), 4.0f * 0.002f, kTolM);
  EXPECT_NEAR(line2->endWidth(), 5.0f * 0.002f, kTolM);
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(1.5f);
  overlay->DrawLines(moved, chain);
  // In orthographic projection distance no longer counts: both ends get the same width although
  // they lie 4 m and 5 m from the camera.
  EXPECT_NEAR(line2->startWidth(), 0.0075f, kTolM);
  EXPECT_NEAR(line2->endWidth(), 0.0075f, kTolM);

  // Other parents: every line made again, the old ones destroyed at the end of the frame.
  overlay->DrawLines(moved, std::vector<std::int32_t>{-1, 0, 0});
  // Only point 2's parent changed, from 1 to 0, yet a new object is expected, starting at point 0.
  EXPECT_NE(overlay->Lines().at(2), line2);
  EXPECT_EQ(overlay->Lines().at(2)->GetPosition(0), moved[0]);
  engine::PlayerLoop::RunFrame(0.02);
  EXPECT_FALSE(line2);
}

TEST_F(TransformMarkerOverlayTest, HiddenPointsHideTheirMarkersAndEveryLineTheyEnd) {
  overlay->Rebuild(bones);
  overlay->DrawLines(std::vector<Vector3>{{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}, std::vector<std::int32_t>{-1, 0, 1});
  overlay->SetHiddenFlags(std::vector<bool>{false, true});  // point 2 lies beyond the flags: visible
  EXPECT_TRUE(Active(0));
  EXPECT_FALSE(Active(1));
  EXPECT_TRUE(Active(2));
  EXPECT_FALSE(overlay->Lines().at(1)->gameObject()->activeSelf()) << "its own point is hidden";
  EXPECT_FALSE(overlay->Lines().at(2)->gameObject()->activeSelf()) << "its parent point is hidden";

  // The overall switch and the per-point flags are kept apart. Switching the markers off and on
  // again brings back 0 and 2 but must not reveal marker 1, whose own flag still hides it.
  overlay->SetMarkersVisible(false);
  EXPECT_FALSE(Active(0));
  EXPECT_FALSE(Active(2));
  overlay->SetMarkersVisible(true);
  EXPECT_TRUE(Active(0));
  EXPECT_FALSE(Active(1));
  EXPECT_TRUE(Active(2));

  overlay->SetHiddenFlags(std::nullopt);
  EXPECT_TRUE(Active(1));
  EXPECT_TRUE(overlay->Lines().at(2)->gameObject()->activeSelf());
}

TEST_F(TransformMarkerOverlayTest, RefusedListsChangeNothing) {
  overlay->Rebuild(bones);
  const Ref<TransformMarker> before = overlay->Markers()[0];
  // The faulty entry comes after valid ones in both lists, so a Rebuild that changed markers while
  // still checking would be caught by the count and the handle compared below.
  EXPECT_THROW(overlay->Rebuild(std::vector<Ref<Transform>>{bones[0], bones[1], bones[0]}), InvalidDataError);
  EXPECT_THROW(overlay->Rebuild(std::vector<Ref<Transform>>{bones[0], Ref<Transform>()}), engine::NullReferenceException);
  EXPECT_EQ(overlay->Markers().size(), 3u);
  EXPECT_EQ(overlay->Markers()[0], before);

  // Puts the markers into a known uncoloured state, so the white checked after the refused call is
  // meaningful.
  overlay->ApplyMaterials({}, {});
  const Ref<Transform> stranger = engine::GameObject::Create("Stranger")->transform();
  // The stranger has no marker. It follows a valid bone, and bone 1 is named as focus, so bone 1
  // turning red would show that colours were applied before the list was checked.
  EXPECT_THROW(overlay->ApplyMaterials(std::vector<Ref<Transform>>{bones[0], stranger}, bones[1]), IndexError);
  ExpectColour(ColourOf(overlay->Markers()[1]), Color(1, 1, 1, 1), "not focused by the refused call");
  EXPECT_THROW(overlay->ApplyMaterials(std::vector<Ref<Transform>>{Ref<Transform>()}, {}), engine::NullReferenceException);
  EXPECT_THROW(overlay->SetHighlight(std::vector<Ref<Transform>>{Ref<Transform>()}, 1.0f, kRed), engine::NullReferenceException);
  // Three markers exist, so 2 is the last valid index and 3 is the first one refused.
  EXPECT_THROW(overlay->SetMarkerTint(3, true, true), IndexError);

  // Two parents for one point: the lists must have equal lengths. The next call has equal lengths
  // but names parent 2, where only 0 and 1 exist.
  EXPECT_THROW(overlay->DrawLines(std::vector<Vector3>{{0, 0, 0}}, std::vector<std::int32_t>{-1, 0}), IndexError);
  EXPECT_THROW(overlay->DrawLines(std::vector<Vector3>{{0, 0, 0}, {0, 1, 0}}, std::vector<std::int32_t>{-1, 2}),
               IndexError);
  // No lines were drawn before the refused calls, so an empty map shows that neither left a
  // partial set behind.
  EXPECT_TRUE(overlay->Lines().empty());
}

}  // namespace
}  // namespace appweave
