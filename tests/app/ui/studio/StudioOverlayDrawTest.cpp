// The studio controller's overlay lines: on a small figure, the refresh draws the user's trunk
// outlines, bend dots, pair segments, midpoint dots and limb rays of both views in each view
// root's space with their widths; the gates of the step and the selector; the avatar toggle; no
// allocation once warm.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/ik/ChainPassSet.h"
#include "app/ik/ProfilePresets.h"
#include "app/ik/TorsoHeadVolume.h"
#include "app/pose/SolverDataC.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/studio/ConfigEditorModel.h"
#include "app/ui/studio/StudioController.h"
#include "app/ui/studio/seams/FakeViewportCamera.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/ui/VisualElement.h"
#include "tests/app/ui/studio/GuideTestFigure.h"
#include "tests/support/AllocationCounter.h"

namespace appweave {
namespace {

constexpr float kTolM = 1e-5f;

using engine::Vector3;
using V = OverlayVisibility;
using Line = std::vector<Vector3>;

// The shared figure: hips at y 1, chest 1.4, left hand (-0.8, 1.4, 0), left knee (-0.1, 0.55, 0),
// right toe (0.1, 0.1, 0.1).
using Figure = guide_test::GuideFigure;

// One view's character: a bone per node at its set-up position plus shift, under a root at rootAt;
// the lines come out at the set-up position plus (shift - rootAt).
struct Character {
  engine::Ref<engine::GameObject> root;
  std::vector<engine::Ref<engine::GameObject>> objects;
  std::vector<engine::Ref<engine::Transform>> bones;
  Character(const GuidePreview& g, Vector3 rootAt, Vector3 shift) : root(engine::GameObject::Create("root")) {
    root->transform()->SetPositionAndRotation(rootAt, engine::Quaternion::identity);
    for (const engine::Matrix4x4& m : g.world) {
      objects.push_back(engine::GameObject::Create("bone"));
      objects.back()->transform()->SetPositionAndRotation(m.GetPosition() + shift, engine::Quaternion::identity);
      bones.push_back(objects.back()->transform());
    }
  }
  StudioController::OverlayCharacter Source() const {
    return {[this] { return std::span<const engine::Ref<engine::Transform>>(bones); },
            [this]() -> const engine::Transform* { return root->transform().get(); }};
  }
};

struct Drawn {
  StudioController::OverlayRole role;
  std::vector<Line> lines;
  StudioController::OverlayWidth width;
};

class StudioOverlayDrawTest : public ::testing::Test {
 protected:
  StudioOverlayDrawTest()
      : data(SolverDataC::CreateDefault()),
        editor(*data->Profile, *ProfilePresets::CreateAlternate(), ConfigOptionValues::From(*data)) {
    controller.mainView = &mainView;
    controller.previewView = &previewView;
    controller.configEditor = &editor;
    controller.drawOverlay = [this](StudioController::OverlayRole role, std::span<const Line> lines,
                                    StudioController::OverlayWidth width) {
      drawn.push_back({role, std::vector<Line>(lines.begin(), lines.end()), width});
    };
    // The shape step with the user's profile selected: every guide row is on.
    editor.SetSubjects(nullptr, nullptr, true, true);
    editor.SetSelector(true);
    editor.SetActiveFlag(true);
    editor.SetOptionBFlag(true);
    editor.SetOptionCFlag(true);
    editor.SetOptionBValue(0.5f);
    editor.SetOptionCValue1(0.4f);
    editor.SetOptionCValue2(0.25f);
    controller.mode = 2;
    controller.BuildGuidePreview(figure.parents, figure.Locals(), figure.chains);
    main.emplace(controller.guide, Vector3(0, 0, 1), Vector3(0, 0, 1));
    preview.emplace(controller.guide, Vector3(2, 0, 0), Vector3(2, 0.5f, 0));
    controller.mainCharacter = main->Source();
    controller.previewCharacter = preview->Source();
    drawn.clear();
  }

  const Drawn* Find(StudioController::OverlayRole role) const {
    for (const Drawn& d : drawn) {
      if (d.role == role) return &d;
    }
    return nullptr;
  }

  static void ExpectPoint(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, kTolM);
    EXPECT_NEAR(actual.y, expected.y, kTolM);
    EXPECT_NEAR(actual.z, expected.z, kTolM);
  }

  Figure figure;
  std::shared_ptr<SolverDataC> data;
  ConfigEditorModel editor;
  FakeViewportCamera mainView, previewView;
  StudioController controller;
  std::optional<Character> main, preview;
  std::vector<Drawn> drawn;
};

TEST_F(StudioOverlayDrawTest, TheShapeStepDrawsEveryGuideOfBothViewsInTheirRootsSpace) {
  ASSERT_TRUE(controller.userChainSubjectA);
  const int redraws = mainView.Calls("Redraw");
  controller.RefreshOverlays();
  const std::vector<StudioController::OverlayRole> order{
      &V::userChainA,       &V::userChainB,           &V::userBendsA,        &V::userBendsB,
      &V::pairSegmentsMain, &V::pairSegmentsPreview,  &V::pairMidpointsMain, &V::pairMidpointsPreview,
      &V::limbRaysMain,     &V::limbRaysPreview};
  ASSERT_EQ(drawn.size(), order.size());
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_TRUE(drawn[i].role == order[i]) << i;

  // The trunk outlines of both passes with the editor's primary copy, at the view's width.
  for (const auto& [role, chain] : {std::pair{&V::userChainA, controller.guide.userChainA},
                                    std::pair{&V::userChainB, controller.guide.userChainB}}) {
    std::vector<Line> expected;
    ChainPassSet::BuildSegments(TorsoHeadVolume(chain->Chain(), editor.PrimaryProfile()), expected);
    const Drawn& d = *Find(role);
    ASSERT_EQ(d.lines.size(), expected.size());
    ExpectPoint(d.lines[3][5], expected[3][5]);
    EXPECT_EQ(d.width, (StudioController::OverlayWidth{false, 1.0f}));
  }

  // Bend dots: 0.3 limb lengths (0.5) x option C value 1 (0.4) = 0.06 out from each hand, twice
  // the chain's margin (margin 0.07 x chain length) wide by the root's scale.
  const Drawn& bendsA = *Find(&V::userBendsA);
  ASSERT_EQ(bendsA.lines.size(), 2u);
  ExpectPoint(bendsA.lines[0][0], {-0.86f, 1.4f, 0});
  ExpectPoint(bendsA.lines[0][1], {-0.86f, 1.4001f, 0});
  ExpectPoint(bendsA.lines[1][0], {0.86f, 1.4f, 0});
  EXPECT_TRUE(bendsA.width.byObjectScale);
  EXPECT_NEAR(bendsA.width.factor, 2 * 0.07f * controller.guide.userChainA->Chain().Length(), kTolM);
  // The preview's bones stand 0.5 higher in its root's space.
  ExpectPoint(Find(&V::userBendsB)->lines[0][0], {-0.86f, 1.9f, 0});

  // Pair segments: (foot, foot) without an end entry, (foot, toe); pair length sum 1.6 x option B
  // value 0.5 = 0.8 by the root's scale.
  const Drawn& segments = *Find(&V::pairSegmentsMain);
  ASSERT_EQ(segments.lines.size(), 2u);
  ExpectPoint(segments.lines[0][0], {-0.1f, 0.15f, 0});
  ExpectPoint(segments.lines[0][1], {-0.1f, 0.15f, 0});
  ExpectPoint(segments.lines[1][0], {0.1f, 0.15f, 0});
  ExpectPoint(segments.lines[1][1], {0.1f, 0.1f, 0.1f});
  EXPECT_TRUE(segments.width.byObjectScale);
  EXPECT_NEAR(segments.width.factor, 0.8f, kTolM);
  ExpectPoint(Find(&V::pairSegmentsPreview)->lines[1][1], {0.1f, 0.6f, 0.1f});

  // Midpoint dots at the knees, 0.0001 high; 2 x option C value 2 (0.25) x 1.6 = 0.8.
  const Drawn& dots = *Find(&V::pairMidpointsMain);
  ASSERT_EQ(dots.lines.size(), 2u);
  ExpectPoint(dots.lines[0][0], {-0.1f, 0.55f, 0});
  ExpectPoint(dots.lines[0][1], {-0.1f, 0.5501f, 0});
  ExpectPoint(dots.lines[1][0], {0.1f, 0.55f, 0});
  EXPECT_NEAR(dots.width.factor, 0.8f, kTolM);
  EXPECT_TRUE(dots.width.byObjectScale);

  // Limb rays along the arms: 0.5 x 0.4 = 0.2 beyond each hand, at the view's width.
  const Drawn& rays = *Find(&V::limbRaysMain);
  ASSERT_EQ(rays.lines.size(), 2u);
  ExpectPoint(rays.lines[0][0], {-0.8f, 1.4f, 0});
  ExpectPoint(rays.lines[0][1], {-1.0f, 1.4f, 0});
  ExpectPoint(rays.lines[1][1], {1.0f, 1.4f, 0});
  EXPECT_EQ(rays.width, (StudioController::OverlayWidth{false, 1.0f}));
  ExpectPoint(Find(&V::limbRaysPreview)->lines[0][1], {-1.0f, 1.9f, 0});
  EXPECT_EQ(mainView.Calls("Redraw"), redraws + 1);
  EXPECT_EQ(previewView.Calls("Redraw"), redraws + 1);
}

TEST_F(StudioOverlayDrawTest, StepSelectorAndRowsGateTheLinesAndTheAvatarToggle) {
  auto toggle = std::make_shared<engine::VisualElement>();
  controller.avatarToggle = toggle.get();
  bool clipOne = true;
  controller.isClipAvailable = [&clipOne](std::int32_t clip) { return clip == 1 && clipOne; };

  // Another step: nothing is drawn; the toggle shows but is off.
  controller.mode = 0;
  controller.RefreshOverlays();
  EXPECT_TRUE(drawn.empty());
  EXPECT_TRUE(ui::UiPanelBase::IsShown(*toggle));
  EXPECT_FALSE(toggle->enabledSelf());

  // The reference selected (the comparison): none of the user's lines, the toggle hidden.
  controller.mode = 2;
  editor.SetSelector(false);
  controller.RefreshOverlays();
  EXPECT_TRUE(drawn.empty());
  EXPECT_FALSE(ui::UiPanelBase::IsShown(*toggle));
  EXPECT_TRUE(toggle->enabledSelf());

  // The user's profile without option B or C: the trunk, bends and rays only; clip 1 missing
  // turns the toggle off.
  editor.SetSelector(true);
  editor.SetOptionBFlag(false);
  editor.SetOptionCFlag(false);
  clipOne = false;
  controller.RefreshOverlays();
  EXPECT_TRUE(ui::UiPanelBase::IsShown(*toggle));
  EXPECT_FALSE(toggle->enabledSelf());
  EXPECT_EQ(drawn.size(), 6u);
  EXPECT_EQ(Find(&V::pairSegmentsMain), nullptr);
  EXPECT_EQ(Find(&V::pairMidpointsPreview), nullptr);
  EXPECT_NE(Find(&V::limbRaysPreview), nullptr);

  // Without the trunk subject: no chains and no bend dots.
  drawn.clear();
  controller.userChainSubjectA = false;
  controller.RefreshOverlays();
  EXPECT_EQ(drawn.size(), 2u);
  EXPECT_EQ(Find(&V::userChainA), nullptr);
  EXPECT_EQ(Find(&V::userBendsA), nullptr);
}

TEST_F(StudioOverlayDrawTest, AWarmRefreshOfTheGuideLinesAllocatesNothing) {
  // The guide lines first, then with the trunk outlines and bend dots: every line list is reused.
  controller.userChainSubjectA = false;
  int calls = 0;
  controller.drawOverlay = [&calls](StudioController::OverlayRole, std::span<const Line>,
                                    StudioController::OverlayWidth) { ++calls; };
  controller.RefreshOverlays();
  controller.RefreshOverlays();
  test_support::AllocationScope scope;
  controller.RefreshOverlays();
  EXPECT_EQ(scope.Count(), 0);
  EXPECT_EQ(calls, 18);

  controller.userChainSubjectA = true;
  controller.RefreshOverlays();
  calls = 0;
  test_support::AllocationScope withOutlines;
  controller.RefreshOverlays();
  EXPECT_EQ(withOutlines.Count(), 0);
  EXPECT_EQ(calls, 10);
}

}  // namespace
}  // namespace appweave
