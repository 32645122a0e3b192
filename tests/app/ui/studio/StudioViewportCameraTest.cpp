// A studio view on a small hand-made avatar inside a real UI panel: placement, render texture
// and background, zoom across a resize, wheel and orbit drag, projection switches, primary-button
// picking with the label, and the tear-down.
#include "app/ui/studio/StudioViewportCamera.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/ui/studio/StudioViewTexts.h"
#include "app/ui/studio/ViewportFraming.h"
#include "platform/engine/core/LayerMask.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/Panel.h"
#include "tests/app/ui/studio/StudioViewTestSupport.h"
#include "tests/support/AllocationCounter.h"
#include "tests/platform/engine/render/RenderTestSupport.h"

namespace appweave {
namespace {

using engine::Vector2;
using engine::Vector3;
constexpr float kTolM = 1e-3f;
constexpr float kTolDeg = 1e-3f;

class StudioViewportCameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::RenderPipeline::SetCameraRenderingEnabled(false);
    panel = std::make_unique<engine::Panel>();
    panel->SetScreenSize(1600, 900);
    element = std::make_shared<engine::VisualElement>();
    element->SetName("view");
    // The size must be set and laid out before Setup, because the view takes its texture size from
    // the element: 300 x 150 here becomes 600 x 300.
    test_support::SetElementSize(*element, 300, 150);
    panel->visualTree().Add(element);
    panel->UpdateStylesAndLayout();

    avatar = test_support::MakeFigure("Figure");
    view = std::make_shared<StudioViewportCamera>();
  }
  void TearDown() override {
    // Dispose comes first, while the panel still holds the element, and the frame then carries out
    // the pending destroys. In the disposal test this is a second Dispose, so the call has to
    // stand being repeated.
    view->Dispose();
    engine::PlayerLoop::RunFrame(0.016);
    panel.reset();
  }

  // Each test calls this itself, because only some want overlays: the picking test needs them for
  // the bone label. The scale of 1 keeps the texture at twice the element's size.
  void Setup(bool overlays) {
    view->SetupWithAvatar(avatar, *element, [] { return 1.0f; }, [](const engine::VisualElement&) { return true; }, 0,
                          overlays);
  }

  engine::test_support::RenderScope scope_;
  std::unique_ptr<engine::Panel> panel;
  std::shared_ptr<engine::VisualElement> element;
  engine::Ref<AvatarComponent> avatar;
  std::shared_ptr<StudioViewportCamera> view;
};

TEST_F(StudioViewportCameraTest, PlacedOnItsLayerRenderingIntoTheElementsBackground) {
  Setup(false);
  EXPECT_EQ(view->StagePosition(), Vector3(200, 0, 0));
  EXPECT_EQ(view->SceneLayer(), engine::LayerMask::NameToLayer(StudioViewTexts::kLayerNames[0]));
  EXPECT_EQ(avatar->gameObject()->layer(), view->SceneLayer());
  // A mask of one bit: the camera draws its own layer alone, so whatever stands on other layers
  // stays out of the picture.
  EXPECT_EQ(view->ViewCamera()->cullingMask(), 1 << view->SceneLayer());
  // No renderers: a 2 m box standing on the placement.
  EXPECT_EQ(view->AvatarBounds().center, Vector3(200, 1, 0));
  EXPECT_EQ(view->AvatarBounds().size(), Vector3(2, 2, 2));
  EXPECT_NEAR(view->GetOverlayLineWidth(), 0.0027f, 1e-6f);
  ASSERT_NE(view->Texture(), nullptr);
  EXPECT_EQ(view->Texture()->width(), 600);
  EXPECT_EQ(view->Texture()->height(), 300);
  EXPECT_TRUE(element->style().backgroundImage() == engine::Ref<engine::Texture>(view->Texture()));
  EXPECT_TRUE(view->ViewCamera()->enabled());
  // Fit 3.45 (see the framing test); yaw 180 puts the camera on the +z side of the pivot.
  EXPECT_NEAR(view->FitDistance(), 3.45f, kTolM);
  // The view opens at zoom 1, so its distance is the fit itself.
  EXPECT_NEAR(view->Distance(), 3.45f, kTolM);
  const Vector3 at = view->ViewCamera()->transform()->position();
  EXPECT_NEAR(at.x, 200.0f, kTolM);
  EXPECT_NEAR(at.y, 1.0f, kTolM);
  EXPECT_NEAR(at.z, 3.45f, kTolM);
  // The near plane lies at a hundredth of the distance: 3.45 m gives 0.0345 m.
  EXPECT_NEAR(view->ViewCamera()->nearClipPlane(), 0.0345f, kTolM);

  // A resize keeps the zoom: twice the fit before, twice the new fit after.
  view->SetDistance(2.0f * view->FitDistance());
  test_support::SetElementSize(*element, 1500, 600);
  panel->UpdateStylesAndLayout();
  // Layout has to run first so that the element has its new size; this call then brings the
  // texture and the distance into line with it. Doubled, 3000 x 1200 is over the 2048 cap, so both
  // sides shrink by 2048/3000.
  view->EnsureRenderTarget();
  EXPECT_EQ(view->Texture()->width(), 2048);
  EXPECT_EQ(view->Texture()->height(), 819);
  EXPECT_NEAR(view->Distance(), 2.0f * view->FitDistance(), kTolM);
  EXPECT_NEAR(view->FitDistance(), ViewportFraming::FitDistance(view->FramedBounds(), 2048, 819), kTolM);
}

TEST_F(StudioViewportCameraTest, WheelZoomsOrbitDragTurnsAndProjectionSwitchesReport) {
  Setup(false);
  const float fit = view->FitDistance();
  engine::WheelEvent wheel;
  wheel.delta = Vector3(0, 1, 0);
  element->SendEvent(wheel);
  EXPECT_NEAR(view->Distance(), fit * 1.1051709f, kTolM);
  for (int i = 0; i < 40; ++i) element->SendEvent(wheel);
  // With the first notch that makes 41, which unclamped would be e^4.1, about 60 times the fit;
  // the zoom stops at 5.
  EXPECT_NEAR(view->Distance(), 5.0f * fit, kTolM);

  engine::PointerDownEvent down;
  down.button = 1;
  element->SendEvent(down);
  ASSERT_EQ(view->DragButton(), 1);
  view->DragStep(Vector2(0, 0));
  view->DragStep(Vector2(10, 0));
  // The first step brings no movement, the second 10 units to the right; at 0.3 degrees a unit
  // that is 180 + 3.
  EXPECT_NEAR(view->Yaw(), 183.0f, kTolDeg);
  engine::PointerUpEvent up;
  element->SendEvent(up);
  EXPECT_EQ(view->DragButton(), -1);

  std::vector<bool> reported;
  view->AddOrthographicChanged([&](bool on) { reported.push_back(on); });
  view->SetOrthographicView(true);
  view->SetOrthographicView(true);  // already there: nothing
  EXPECT_EQ(reported, std::vector<bool>{true});
  // Going orthographic also drops the orbit: the 183 degrees left by the drag are back at 180.
  EXPECT_NEAR(view->Yaw(), 180.0f, kTolDeg);
  // Orthographic: zoomed in below the fit, the camera stays at the fit and the size shrinks.
  view->SetDistance(0.5f * fit);
  view->ApplyCameraTransform();
  // The size is half the visible height, distance times tan 30°: 1.725 m x 0.577 is about 1 m.
  EXPECT_NEAR(view->ViewCamera()->orthographicSize(), 0.5f * fit * 0.57735026f, kTolM);
  EXPECT_NEAR(view->ViewCamera()->transform()->position().z, fit, kTolM);
  // Framing returns to perspective at yaw 180, zoom 1.
  view->FrameBounds(view->AvatarBounds());
  // A single false follows the single true, so framing reports the switch back exactly once.
  EXPECT_EQ(reported, (std::vector<bool>{true, false}));
  EXPECT_NEAR(view->Distance(), view->FitDistance(), kTolM);
}

TEST_F(StudioViewportCameraTest, APrimaryClickOnABoneSelectsAndLabelsIt) {
  Setup(true);
  ASSERT_NE(view->BoneLabel(), nullptr);
  std::vector<std::int32_t> selected;
  view->AddBoneSelected([&](std::int32_t bone) { selected.push_back(bone); });
  // The spine's point in element coordinates.
  const Vector3 v = view->ViewCamera()->WorldToViewportPoint(view->GetBone(1)->position());
  engine::PointerDownEvent down;
  down.button = 0;
  // Viewport y runs from 0 at the bottom to 1 at the top while element y runs downward, hence 1 −
  // v.y.
  down.position = Vector3(300.0f * v.x, 150.0f * (1.0f - v.y), 0);  // the element sits at the panel's origin
  element->SendEvent(down);
  EXPECT_EQ(selected, std::vector<std::int32_t>{1});
  EXPECT_EQ(view->SelectedBone(), 1);
  EXPECT_EQ(view->BoneLabel()->text(), "Spine");
  // Empty space: nothing changes.
  down.position = Vector3(2, 2, 0);
  element->SendEvent(down);
  EXPECT_EQ(selected.size(), 1u);
  EXPECT_EQ(view->PickBone(Vector2(2, 2)), -1);
  // Excluded bones are never picked.
  view->SetExcludedBones(std::vector<bool>{false, true, false});
  // The list goes by bone index, so the true is the spine's. The head stands 0.3 m higher, about
  // 11 layout units at this distance, and may be picked instead, so the check asks for anything
  // but 1.
  EXPECT_NE(view->PickBone(Vector2(300.0f * v.x, 150.0f * (1.0f - v.y))), 1);
}

TEST_F(StudioViewportCameraTest, CameraUpdatesAndPickingAllocateNothingOnceWarm) {
  Setup(true);
  view->SelectBone(1);
  view->ApplyCameraTransform();
  // One round of each call before the count starts, so that what is allocated on first use is not
  // counted.
  view->PickBone(Vector2(150, 75));
  const ::test_support::AllocationScope scope;
  for (int i = 0; i < 20; ++i) {
    // A new distance each round, from 1.00 to 1.19 times the fit, gives the camera update a real
    // change to apply.
    view->SetDistance(view->FitDistance() * (1.0f + 0.01f * static_cast<float>(i)));
    view->ApplyCameraTransform();
    view->PickBone(Vector2(150, 75));
  }
  EXPECT_EQ(scope.Count(), 0);
}

TEST_F(StudioViewportCameraTest, DisposeLetsGoOfTheElementAndItsObjects) {
  Setup(true);
  // Both are taken before Dispose, to see afterwards whether the objects themselves are gone.
  const auto camera = view->ViewCamera();
  const auto markers = view->MarkerOverlay();
  view->Dispose();
  EXPECT_TRUE(view->IsDisposed());
  EXPECT_TRUE(element->style().backgroundImage() == nullptr);
  EXPECT_EQ(element->childCount(), 0);
  const float before = view->Distance();
  engine::WheelEvent wheel;
  wheel.delta = Vector3(0, 1, 0);
  element->SendEvent(wheel);
  // A view still listening would have moved out by about a tenth.
  EXPECT_EQ(view->Distance(), before);
  engine::PlayerLoop::RunFrame(0.016);
  // The destroys take effect in the frame above, so it has to run before these checks. A Ref to a
  // destroyed object compares equal to null.
  EXPECT_TRUE(camera == nullptr);
  EXPECT_TRUE(markers == nullptr);
  // The avatar was made outside the view, but the view takes it over and destroys it with its own
  // objects.
  EXPECT_TRUE(avatar == nullptr);
}

}  // namespace
}  // namespace appweave
