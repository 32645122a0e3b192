// The joint set-up diagrams of a studio opening, on the real studio editor document and the
// generated humanoid, driven by the pointer: a diagram marker under the pointer hovers its bone in
// the joint view, the lists, the pictures and every diagram; a click reports the bone (16, 8),
// frames and selects it; the per-frame poll hovers the bone under the pointer in the joint view and
// lets go of it when the pointer leaves; a picture's marker waits for a bone or shows the held one;
// Escape ends a selection; closing takes the diagrams off the pictures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/avatar/AvatarComponent.h"
#include "app/avatar/RigSource.h"
#include "app/avatar/SolverHost.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/solver_gen1/SkeletonDefinitionA.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/studio/DiagramTexts.h"
#include "app/ui/studio/MainInitRoutine.h"
#include "app/ui/studio/PropertyRowsPanel.h"
#include "app/ui/studio/StudioController.h"
#include "app/ui/studio/StudioTexts.h"
#include "app/ui/studio/data/JointRowTexts.h"
#include "app/ui/studio/data/StudioEditorNames.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/render/Texture2D.h"
#include "platform/engine/ui/UiScriptDriver.h"
#include "tests/app/core/CoreTestSupport.h"
#include "tests/app/solver_gen1/Gen1TestRig.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"
#include "tests/app/ui/studio/StudioViewTestSupport.h"

namespace appweave {
namespace {

namespace N = StudioEditorNames;
namespace D = DiagramTexts;

class EditorHost : public ui::UiPanelBase {};

// The generated humanoid with its solver host bound to the layout's definition: every body and
// finger joint is assigned.
engine::Ref<AvatarComponent> MakeBoundHumanoid(std::shared_ptr<SkeletonDefinitionA>* definitionOut = nullptr) {
  test_support::RiggedAvatar rigged = test_support::MakeRiggedAvatar();
  auto aliases = BodySolverGen1Seam::Get().CreateBoneNameAliasTable(*rigged.rig);
  const auto definition = test_support::LayoutDefinition(*rigged.rig, dynamic_cast<BoneNameAliasTable&>(*aliases));
  auto solver = std::make_shared<SolverHost>();
  solver->Setup(definition, rigged.rig);
  solver->BindRig(std::make_shared<RigSource>(engine::Ref<SkeletonPose>{}, rigged.rig, aliases));
  auto avatar = rigged.humanoid.avatar->AddComponent<AvatarComponent>();
  avatar->rig = rigged.rig;
  avatar->solverHost = solver;
  if (definitionOut != nullptr) *definitionOut = definition;
  return avatar;
}

class StudioOpeningDiagramsTest : public ui::test_support::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    engine::RenderPipeline::SetCameraRenderingEnabled(false);
    test_support::InstallGen1Seams();
    TelemetrySeam::Install(telemetry);
    host = MakePanelFromFile<EditorHost>(N::kDocument);
    descriptor->Name = "Robot";
    {
      std::shared_ptr<SkeletonDefinitionA> definition;
      const auto source = MakeBoundHumanoid(&definition);
      descriptor->definition = definition;
      engine::Object::DestroyImmediate(source->gameObject());
    }
    Frame();  // the panel's start restarts its routines: an opening starts after it
    Open();
  }
  void TearDown() override {
    if (opening != nullptr) opening->Abort();
    opening.reset();
    TelemetrySeam::Install(nullptr);
    FrameworkTest::TearDown();
  }
  void Open() {
    StudioOpeningOptions options = test_support::FigureOpeningOptions(descriptor, request);
    options.buildAvatar = [](std::int32_t) { return MakeBoundHumanoid(); };
    options.pointerOver = [over = pointerOverView](const engine::VisualElement&) { return *over; };
    opening = test_support::RunOpening(host, Find(N::kEditorRoot), std::move(options));
    ASSERT_TRUE(opening->IsOpen());
  }

  // The body diagram's first joint marker holding a bone that the pointer reaches at its centre
  // (nothing of the picture lies over it).
  std::pair<engine::VisualElement*, std::int32_t> ReachableBodyMarker() {
    for (int i = 0; i < 3; ++i) PanelOf().UpdateStylesAndLayout();
    for (const auto& [element, id] : opening->Diagram(0)->JointMarkers()) {
      if (id < 0) continue;
      const engine::Vector2 centre = element->worldBound().center();
      if (PanelOf().Pick(centre) == element) return {element, id};
    }
    return {nullptr, -1};
  }
  // Every marker of the three diagrams that carries the hover class, as (kind, id).
  std::vector<std::pair<int, std::int32_t>> HoveredMarkers() const {
    std::vector<std::pair<int, std::int32_t>> hovered;
    for (int kind = 0; kind < 3; ++kind) {
      for (const auto& [element, id] : opening->Diagram(kind)->JointMarkers()) {
        if (element->ClassListContains(D::kHoverClass)) hovered.emplace_back(kind, id);
      }
    }
    return hovered;
  }
  // How many joint markers of the three diagrams hold the bone.
  std::size_t MarkersOf(std::int32_t bone) const {
    std::size_t count = 0;
    for (int kind = 0; kind < 3; ++kind) {
      for (const auto& [element, id] : opening->Diagram(kind)->JointMarkers()) count += id == bone ? 1 : 0;
    }
    return count;
  }
  // Whether the body row's select button shows that the row waits for a bone.
  bool BodyRowWaits(const char* row) {
    return Find(N::kBodyRows).Q(row)->Q(JointRowTexts::kSelectElement)->ClassListContains(JointRowTexts::kSelectActiveClass);
  }
  // The pointer over a point of the editor where no studio element reacts to it.
  void MoveAway() {
    MoveMouse(CentreOf(Find(N::kTitle)));
    Frame();
  }

  std::shared_ptr<test_support::RecordingTelemetry> telemetry = std::make_shared<test_support::RecordingTelemetry>();
  std::shared_ptr<bool> pointerOverView = std::make_shared<bool>(false);
  engine::Ref<EditorHost> host;
  std::shared_ptr<AvatarDescriptor> descriptor = std::make_shared<AvatarDescriptor>();
  std::shared_ptr<StudioOpenRequest> request = std::make_shared<StudioOpenRequest>();
  std::shared_ptr<StudioOpening> opening;
};

TEST_F(StudioOpeningDiagramsTest, TheDiagramsLieOverThePicturesAndShowTheSetUp) {
  StudioController& controller = *opening->Controller();
  const char* hosts[3][2] = {{N::kBodyMapHost, N::kBodyPicture},
                             {N::kHandMapHostA, N::kHandPicture},
                             {N::kHandMapHostB, N::kHandPicture}};
  for (int kind = 0; kind < 3; ++kind) {
    PropertyRowsPanel* diagram = opening->Diagram(kind);
    ASSERT_NE(diagram, nullptr) << kind;
    EXPECT_EQ(diagram->Kind(), kind);
    EXPECT_EQ(controller.diagrams[static_cast<std::size_t>(kind)], diagram);
    EXPECT_EQ(controller.diagramPanels[static_cast<std::size_t>(kind)], diagram);
    // The lines element is the picture's first child; the markers lie in it.
    engine::VisualElement& picture = *Find(hosts[kind][0]).Q(hosts[kind][1]);
    ASSERT_GT(picture.childCount(), 0) << kind;
    EXPECT_EQ(picture.ElementAt(0), &diagram->Lines());
    EXPECT_FALSE(diagram->JointMarkers().empty()) << kind;
  }
  // The layout's set-up, by joint type, lists its chains' bones root side first: trunk (3) 1-5,
  // head (6) 6-8, arms (4, 5) 28-31 and 9-12, legs (1, 2) 51-54 and 47-50, fingers (7-16) three
  // bones each from 32 and from 13. The body diagram marks the trunk's last bone at the upper point,
  // its inner bones 2-4 on its line, the head chain's neck bones 6 and 7, the arms' third bones (30, 11: their first entries are of kind 5, so one
  // inner bone shows) and the legs' second bones (52, 48: their last entries are of kind 4); a
  // hand marks each finger's second and third bone.
  const std::vector<std::int32_t> expected[3] = {{5, 2, 3, 4, 6, 7, 30, 11, 52, 48},
                                                 {33, 34, 36, 37, 39, 40, 42, 43, 45, 46},
                                                 {14, 15, 17, 18, 20, 21, 23, 24, 26, 27}};
  const std::vector<std::string>& names = opening->JointPanels()->bodyRows->BoneNames();
  for (int kind = 0; kind < 3; ++kind) {
    std::vector<std::int32_t> ids;
    for (const auto& [element, id] : opening->Diagram(kind)->JointMarkers()) {
      ids.push_back(id);
      EXPECT_EQ(element->tooltip, names.at(static_cast<std::size_t>(id))) << kind << " " << id;
    }
    EXPECT_EQ(ids, expected[kind]) << kind;
  }
}

TEST_F(StudioOpeningDiagramsTest, TheStepTablesFollowTheTabs) {
  StudioController& controller = *opening->Controller();
  EXPECT_EQ(controller.stepNames, (std::vector<std::string>{"Body", "Limbs", "Shape", "Fingers", "Weights"}));
  const auto& reportNames = opening->JointPanels()->tabTelemetryNames;
  EXPECT_EQ(controller.stepReportNames, std::vector<std::string>(reportNames.begin(), reportNames.end()));
  EXPECT_TRUE(controller.freeNavigation);
  EXPECT_EQ(controller.runValue, "edit");
  ASSERT_EQ(controller.stepViews.panels.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(controller.stepViews.panels[static_cast<std::size_t>(i)],
              &Find(N::kTabPagePrefix + std::to_string(i)));
  }
  // A header click moves the step: only its page shows, the pick and selection end.
  opening->JointView()->SelectBone(0);
  Click(Find(N::kTabHeaderPrefix + std::string("3")));
  EXPECT_EQ(controller.mode, 3);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(ui::UiPanelBase::IsShown(Find(N::kTabPagePrefix + std::to_string(i))), i == 3) << i;
  }
  EXPECT_EQ(opening->JointView()->SelectedBone(), -1);
  ASSERT_EQ(controller.Tabs().size(), 5u);
  EXPECT_TRUE(controller.Tabs()[3].selected);
  EXPECT_EQ(controller.Tabs()[3].caption, "4. Fingers");
}

TEST_F(StudioOpeningDiagramsTest, AMarkerUnderThePointerHoversItsBoneEverywhereUntilThePointerLeaves) {
  StudioController& controller = *opening->Controller();
  const JointRecordCatalog& body = *opening->JointPanels()->bodyRows;
  const auto [marker, bone] = ReachableBodyMarker();
  ASSERT_NE(marker, nullptr);
  // The diagram marks chain bones no row holds.
  ASSERT_EQ(body.RecordOfObject(bone), -1);

  MoveMouse(CentreOf(*marker));
  Frame();
  EXPECT_EQ(controller.HoveredObject(), bone);
  EXPECT_EQ(opening->JointView()->HoveredBone(), bone);
  EXPECT_EQ(body.HoveredRow(), -1);
  EXPECT_EQ(opening->JointPanels()->bodyMap->Highlighted(), -1);
  EXPECT_EQ(opening->JointPanels()->fingerRows->HoveredRow(), -1);
  // Exactly the markers of that bone, in any diagram, are hovered.
  const auto hovered = HoveredMarkers();
  EXPECT_EQ(hovered.size(), MarkersOf(bone));
  for (const auto& [kind, id] : hovered) EXPECT_EQ(id, bone) << kind;

  // The per-frame poll keeps the hover while the pointer rests on the marker (nothing in the view).
  Frames(3);
  EXPECT_EQ(controller.HoveredObject(), bone);
  EXPECT_FALSE(controller.ViewMarkerOn());

  MoveAway();
  EXPECT_EQ(controller.HoveredObject(), -1);
  EXPECT_EQ(opening->JointView()->HoveredBone(), -1);
  EXPECT_TRUE(HoveredMarkers().empty());

  // A body row under the pointer hovers the bone it holds, in the view and on the picture.
  const std::int32_t pelvis = 0;
  ASSERT_EQ(body.RecordName(pelvis), "pelvis");
  const std::int32_t hips = body.ObjectOfRecord(pelvis);
  ASSERT_GE(hips, 0);
  MoveMouse(CentreOf(*Find(N::kBodyRows).Q("pelvis")));
  Frame();
  EXPECT_EQ(controller.HoveredObject(), hips);
  EXPECT_EQ(opening->JointView()->HoveredBone(), hips);
  EXPECT_EQ(body.HoveredRow(), pelvis);
  EXPECT_EQ(opening->JointPanels()->bodyMap->Highlighted(), pelvis);
  MoveAway();
  EXPECT_EQ(controller.HoveredObject(), -1);
  EXPECT_EQ(body.HoveredRow(), -1);
  EXPECT_EQ(opening->JointPanels()->bodyMap->Highlighted(), -1);
}

TEST_F(StudioOpeningDiagramsTest, ClickingAMarkerReportsFramesAndSelectsItsBoneAndEscapeEndsIt) {
  const auto [marker, bone] = ReachableBodyMarker();
  ASSERT_NE(marker, nullptr);
  telemetry->events.clear();

  Click(*marker);
  EXPECT_EQ(opening->JointView()->SelectedBone(), bone);
  EXPECT_TRUE(opening->SelectionActive());
  // One activation: the body record kind, the focus value, the diagram as the caller and no record
  // name (no row holds the marked chain bone).
  const auto activations = telemetry->Of(16, 8);
  ASSERT_EQ(activations.size(), 1u);
  const TelemetryProperties& p = activations[0]->properties;
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0].first, StudioTexts::kKeyRecordKind);
  EXPECT_EQ(std::get<std::string>(p[0].second), StudioTexts::kRecordKindFirst);
  EXPECT_EQ(std::get<std::string>(p[1].second), StudioTexts::kActivateValue);
  EXPECT_EQ(p[2].first, StudioTexts::kKeyCaller);
  EXPECT_EQ(std::get<std::string>(p[2].second), StudioTexts::kFromDiagram);
  EXPECT_EQ(p[3].first, StudioTexts::kKeyName);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(p[3].second));
  // Nothing was assigned: the diagram shows a bone, it does not hand it to a row.
  EXPECT_TRUE(telemetry->Of(16, 1).empty());

  // The focus routine frames the bone: the joint view turns around it.
  Frames(40);
  const engine::Vector3 offset = opening->JointView()->GetPivot() - opening->JointView()->GetBone(bone)->position();
  EXPECT_NEAR(offset.magnitude(), 0.0f, 1e-3f);

  engine::UiScriptDriver::Key(engine::KeyCode::Escape);
  Frame();
  EXPECT_EQ(opening->JointView()->SelectedBone(), -1);
  EXPECT_FALSE(opening->SelectionActive());
}

TEST_F(StudioOpeningDiagramsTest, ThePollHoversTheBoneUnderThePointerInTheJointView) {
  StudioController& controller = *opening->Controller();
  const auto& view = *opening->JointView();
  // An arm's third bone, marked on the body diagram.
  const std::int32_t arm = 30;
  ASSERT_EQ(MarkersOf(arm), 1u);

  for (int i = 0; i < 3; ++i) PanelOf().UpdateStylesAndLayout();
  engine::VisualElement& element = *view.Element();
  const engine::Vector3 v = view.ViewCamera()->WorldToViewportPoint(view.GetBone(arm)->position());
  const engine::Rect box = element.layout();
  MoveMouse(PanelOf().PanelToScreen(element.LocalToWorld(engine::Vector2(box.width * v.x, box.height * (1.0f - v.y)))));
  *pointerOverView = true;
  Frame();
  EXPECT_EQ(controller.HoveredObject(), arm);
  EXPECT_TRUE(controller.ViewMarkerOn());
  EXPECT_EQ(view.HoveredBone(), arm);
  const auto hovered = HoveredMarkers();
  EXPECT_EQ(hovered.size(), MarkersOf(arm));
  for (const auto& [kind, id] : hovered) EXPECT_EQ(id, arm) << kind;

  // The pointer leaves the view: the latched hover ends in the next frame.
  *pointerOverView = false;
  Frame();
  EXPECT_EQ(controller.HoveredObject(), -1);
  EXPECT_FALSE(controller.ViewMarkerOn());
  EXPECT_EQ(view.HoveredBone(), -1);
  EXPECT_TRUE(HoveredMarkers().empty());
}

TEST_F(StudioOpeningDiagramsTest, APicturesMarkerWaitsForABoneOrShowsTheHeldOne) {
  JointRecordCatalog& body = *opening->JointPanels()->bodyRows;
  const std::int32_t headRow = 1;
  const std::int32_t head = body.ObjectOfRecord(headRow);
  ASSERT_GE(head, 0);
  engine::VisualElement& headMarker = *Find(N::kBodyMapHost).Q(N::kBodyPicture)->Q("head");
  telemetry->events.clear();

  // A row that holds a bone: its marker shows the bone.
  Click(headMarker);
  EXPECT_EQ(opening->JointView()->SelectedBone(), head);
  EXPECT_EQ(telemetry->Of(16, 8).size(), 1u);
  EXPECT_FALSE(BodyRowWaits("head"));

  // Cleared, the row's marker waits for a bone as the row's select button does; Escape lets go.
  body.Assign(headRow, -1);
  Click(headMarker);
  EXPECT_TRUE(BodyRowWaits("head"));
  EXPECT_EQ(telemetry->Of(16, 8).size(), 1u);
  EXPECT_TRUE(opening->SelectionActive());
  engine::UiScriptDriver::Key(engine::KeyCode::Escape);
  Frame();
  EXPECT_FALSE(BodyRowWaits("head"));
  EXPECT_FALSE(opening->SelectionActive());
}

TEST_F(StudioOpeningDiagramsTest, ClosingTakesTheDiagramsOffThePicturesAndReopeningPutsThemBack) {
  engine::VisualElement& picture = *Find(N::kBodyMapHost).Q(N::kBodyPicture);
  const auto linesCount = [&picture] {
    int count = 0;
    for (int i = 0; i < picture.childCount(); ++i) count += picture.ElementAt(i)->name() == D::kLinesName ? 1 : 0;
    return count;
  };
  ASSERT_EQ(linesCount(), 1);
  opening->Choose(StudioOpening::Choice::Cancel);
  Frames(2);
  ASSERT_TRUE(opening->IsClosed());
  EXPECT_EQ(linesCount(), 0);
  EXPECT_TRUE(opening->Diagram(0)->JointMarkers().empty());

  opening.reset();
  Open();
  EXPECT_EQ(linesCount(), 1);
  EXPECT_FALSE(opening->Diagram(0)->JointMarkers().empty());
}

}  // namespace
}  // namespace appweave
