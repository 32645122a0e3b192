// The studio editor document and the studio's static data fit the panels built over them: every
// named part exists, the joint lists find their 24 rows, the pictures place a marker for every
// row of their side, the weights section and issue list build, and the static arrays agree with
// the joint tables.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/foundation/Errors.h"
#include "app/pose/SolverDataC.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/studio/IssueListControl.h"
#include "app/ui/studio/JointRecordCatalog.h"
#include "app/ui/studio/JointTables.h"
#include "app/ui/studio/MarkerMapPanel.h"
#include "app/ui/studio/SolverWeightsPanel.h"
#include "app/ui/studio/StudioJointPanels.h"
#include "app/ui/studio/StudioMapData.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "tests/app/core/CoreTestSupport.h"
#include "tests/app/ui/studio/StudioJointPanelsTestSupport.h"
#include "app/ui/studio/data/StudioEditorNames.h"
#include "app/ui/studio/data/StudioMapPoints.h"
#include "app/ui/studio/data/StudioStaticData.h"
#include "platform/engine/render/Texture2D.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/UiEvents.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"

namespace appweave {
namespace {

namespace N = StudioEditorNames;

// Builds the studio's real panels over the document loaded from file, so that a name, row or
// marker missing from the data shows up here. EditorHost adds nothing to the panel base and only
// gives the document a host. The tests look parts up by the constants the panels use, then
// construct catalogs, marker maps, weights and issue list on the elements found. The last test
// compares the static arrays with the joint tables, because both are indexed by the same finger
// order.
class EditorHost : public ui::UiPanelBase {};

// Loads the document anew for each test and runs one frame before the test body starts. The
// position of a name in bones is the object number that the catalogs assign.
class StudioEditorDocumentTest : public ui::test_support::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    host = MakePanelFromFile<EditorHost>(N::kDocument);
    Frames(1);
  }
  engine::VisualElement& Q(const char* name) { return Find(name); }

  engine::Ref<EditorHost> host;
  std::vector<std::string> bones{"hips", "spine", "head"};
};

TEST_F(StudioEditorDocumentTest, EveryNamedPartExists) {
  for (const char* name : {N::kEditorRoot, N::kTitle, N::kHeading, N::kApplyButton, N::kCancelButton,
                           N::kPreviousTabButton, N::kNextTabButton, N::kMainViewArea, N::kJointViewport,
                           N::kPreviewViewport, N::kClipMessage, N::kClipOptions, N::kListPanel, N::kListCount,
                           N::kSearchField, N::kJointListHost, N::kTabControls, N::kTabStrip, N::kTabTitle,
                           N::kBodyMapHost, N::kBodyPicture, N::kBodyRows, N::kFingerArea, N::kHandMapHostA,
                           N::kHandMapHostB, N::kFingerRows, N::kSideArea, N::kTabSubtitle, N::kAssignmentCount,
                           N::kResetButton, N::kSharedArea, N::kIssueHost}) {
    // The lookup gives null for a missing part, and EXPECT lets the loop go on, so one run lists
    // every missing name.
    EXPECT_NE(Root().Q(name), nullptr) << name;
  }
  for (int i = 0; i < 5; ++i) {
    EXPECT_NE(Root().Q(N::kTabHeaderPrefix + std::to_string(i)), nullptr) << i;
    engine::VisualElement* page = Root().Q(N::kTabPagePrefix + std::to_string(i));
    // Has to stop the test here, since the page is dereferenced on the next line.
    ASSERT_NE(page, nullptr) << i;
    EXPECT_NE(page->Q(N::kTabPageLabel), nullptr) << i;
  }
  // Both viewports contain a toggle of this name, so the search starts at each viewport and not at
  // the root, where one match would hide the other's absence.
  for (const char* view : {N::kJointViewport, N::kPreviewViewport}) EXPECT_NE(Q(view).Q(N::kProjectionToggle), nullptr);
  EXPECT_NE(Q(N::kJointViewport).Q(N::kViewportHint), nullptr);
  // The body and finger areas each have a mirror button under the same name, so each is looked up
  // within its own area.
  EXPECT_NE(Q(N::kBodyMapHost).Q(N::kMirrorButton), nullptr);
  EXPECT_NE(Q(N::kFingerArea).Q(N::kMirrorButton), nullptr);
  EXPECT_NE(Q(N::kBodyPicture).Q<engine::VisualElement>(), nullptr);
  EXPECT_EQ(Q(N::kEditorRoot).Query<engine::VisualElement>({}, N::kBusyHostClass).size(), 1u);
  // The finger tab's four focus buttons, each once in the document.
  engine::VisualElement& fingerTab = *Root().Q(N::kTabPagePrefix + std::string("3"));
  for (const char* name : {N::kLeftHandFocus, N::kLeftArmFocus, N::kRightHandFocus, N::kRightArmFocus}) {
    EXPECT_NE(fingerTab.Q<engine::Button>(name), nullptr) << name;
    // The search over the whole document shows that the button found in the finger tab is the only
    // one with its name.
    EXPECT_EQ(Root().Query<engine::Button>(name).size(), 1u) << name;
  }
}

// Needs no host or frame: the page is instantiated directly, and the display value is read from
// the element's own style, not from a resolved layout.
TEST(StudioDocumentTest, TheStudioPageHoldsTheEditorHidden) {
  const auto page = engine::VisualTreeAsset::Load("UI/Studio/Studio.xml")->Instantiate();
  engine::VisualElement* host = page->Q("studio-editor-host");
  ASSERT_NE(host, nullptr);
  EXPECT_NE(host->Q(N::kEditorRoot), nullptr);
  EXPECT_EQ(host->style().Get(engine::StyleProperty::Display).enumValue, static_cast<int>(engine::DisplayStyle::None));
}

TEST_F(StudioEditorDocumentTest, PanelsBuildOverTheDocument) {
  // The flag chooses the joint set: false gives the 14 body rows and true the 10 finger rows.
  JointRecordCatalog body(Q(N::kBodyRows), false, bones, nullptr);
  JointRecordCatalog fingers(Q(N::kFingerRows), true, bones, nullptr);
  // Gives record 1 object 2, which is head. One filled record out of 14 is what the count text
  // must say.
  body.Assign(1, 2);
  EXPECT_EQ(body.GetCountText(), "1 of 14 assigned");

  const std::vector<std::string> bodyNames = JointTables::GetRowNames(false);
  const std::vector<std::string> fingerNames = JointTables::GetRowNames(true);
  // A blank texture stands in for the picture, created at the size declared next to the map
  // points.
  MarkerMapPanel bodyMap(Q(N::kBodyMapHost), N::kBodyPicture,
                         engine::Texture2D::Create(static_cast<int>(StudioMapPoints::kBodyPictureWidth),
                                                   static_cast<int>(StudioMapPoints::kBodyPictureHeight)),
                         bodyNames, StudioMapData::BodyPoints(), bones, 20.0f);
  // Every body row needs a point in the map data; a row without one would get no marker, and its
  // name is printed.
  for (std::int32_t i = 0; i < 14; ++i) EXPECT_NE(bodyMap.Marker(i), nullptr) << bodyNames[static_cast<std::size_t>(i)];
  const auto handTexture = engine::Texture2D::Create(static_cast<int>(StudioMapPoints::kHandPictureWidth),
                                                     static_cast<int>(StudioMapPoints::kHandPictureHeight));
  // Both hand maps receive all ten finger names, and only the points differ by side. The loop
  // below relies on the row order: rows 0 to 4 have markers in the first map and null in the
  // second, rows 5 to 9 the reverse.
  MarkerMapPanel handA(Q(N::kHandMapHostA), N::kHandPicture, handTexture, fingerNames, StudioMapData::HandPoints(true),
                       bones, 14.0f);
  MarkerMapPanel handB(Q(N::kHandMapHostB), N::kHandPicture, handTexture, fingerNames, StudioMapData::HandPoints(false),
                       bones, 14.0f);
  for (std::int32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(handA.Marker(i) != nullptr, i < 5) << i;
    EXPECT_EQ(handB.Marker(i) != nullptr, i >= 5) << i;
  }
  SolverWeightsPanel weights(Q(N::kSideArea), *SolverDataC::CreateDefault(), *host);
  IssueListControl issues(Q(N::kIssueHost), engine::VisualTreeAsset::Load("UI/Studio/IssueRow.xml"));
  issues.SetItems({{"Hips missing", true}});
  EXPECT_EQ(issues.GetItemCount(), 1);
}

TEST_F(StudioEditorDocumentTest, JointPanelsKeepThePicturesOnTheListsAndMirrorOnTheirButtons) {
  auto messages = std::make_shared<test_support::RecordingMessages>();
  MessageQueueSeam::Install(messages);
  const auto solverData = SolverDataC::CreateDefault();
  // Indexed by object: 3 and 4 are each other's mirror, and -1 means that hips, spine and head
  // have none.
  const std::vector<std::int32_t> mirror{-1, -1, -1, 4, 3};
  StudioJointPanelsSetup setup = test_support::JointPanelsSetup(Root(), *host, *solverData,
                                                                 {"hips", "spine", "head", "arm_l", "arm_r"},
                                                                 {-1, 0, 1, 1, 1});
  // The lambda returns the address of the local vector, so mirror must outlive the panels that
  // call it.
  setup.mirrorData = [&mirror] { return &mirror; };
  {
    // The scope destroys the panels before the setup is changed and the message queue is removed.
    StudioJointPanels panels(setup);
    EXPECT_EQ(panels.jointGroups[1], (std::pair<std::int32_t, std::vector<std::int32_t>>{6, {17, 18, 19}}));
    panels.bodyRows->Assign(3, 3);  // left upper arm on arm_l
    // The marker's tooltip shows the new object straight after the assignment, without a refresh
    // call from the test.
    EXPECT_EQ(panels.bodyMap->Marker(3)->tooltip, "arm_l");
    engine::ClickEvent click;
    // Mirroring translates both sides of the assignment: record 3 becomes record 9, and object 3
    // becomes 4 through the mirror table. The picture follows, and one success message is posted.
    panels.listButtons[0].second->clickable().Invoke(click);
    EXPECT_EQ(panels.bodyRows->ObjectOfRecord(9), 4);  // right upper arm on arm_r
    EXPECT_EQ(panels.bodyMap->Marker(9)->tooltip, "arm_r");
    ASSERT_EQ(messages->posted.size(), 1u);
    EXPECT_EQ(messages->posted[0].second, MessageKind::Success);
    panels.Dispose();
    // The button itself still exists after Dispose, but a click no longer reaches the panels, so
    // the message count stays at one.
    panels.listButtons[0].second->clickable().Invoke(click);
    EXPECT_EQ(messages->posted.size(), 1u);
  }
  // The panel is a required part of the setup: the constructor refuses null by throwing instead of
  // building half the panels.
  setup.panel = nullptr;
  EXPECT_THROW(StudioJointPanels failing(setup), ArgumentMissingError);
  MessageQueueSeam::Install(nullptr);
}

TEST_F(StudioEditorDocumentTest, StaticDataAgreesWithTheJointTables) {
  const auto& fingers = JointTables::FingerJoints();
  // The finger table lists one side in rows 0 to 4 and the other in rows 5 to 9 in the same finger
  // order, so f and f + 5 are the same finger on the two sides. Reordering either the table or the
  // static arrays breaks this pairing.
  for (std::size_t f = 0; f < 5; ++f) {
    EXPECT_EQ(StudioStaticData::kFilterIds[f], fingers[f].keypoint);
    EXPECT_EQ(StudioStaticData::kLeftFingerValues[f], fingers[f].jointType);
    EXPECT_EQ(StudioStaticData::kRightFingerValues[f], fingers[f + 5].jointType);
    // The filtered fingers hang below the first side's hand row (keypoint 5).
    EXPECT_EQ(JointTables::Ancestors(fingers[f].name).front(), JointTables::BodyJoints()[4].name);
    // Ties index 4 to keypoint 5, so that inserting a body row above it is noticed here and not
    // only through the ancestor check.
    EXPECT_EQ(JointTables::BodyJoints()[4].keypoint, 5);
  }
  // Covers both sides in one run, so this array must follow the full table order and not just
  // match within a side.
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(StudioStaticData::kKeyJointIds[i], fingers[i].jointType);
  // The entries can only be 0, 1 or 2; the check is on the range, not on which tab uses which.
  for (std::int32_t entry : StudioStaticData::kTabClipEntries) EXPECT_TRUE(entry >= 0 && entry <= 2);
}

}  // namespace
}  // namespace appweave
