// The studio's reset and mirror flows: a confirmed or cancelled reset and its report, a proposed
// finger assignment that conflicts with the body list (explained, nothing reset), no mapping
// result (a warning, nothing reset, reported as failed), and the proposal kept out of the set-up
// being edited; the mirror's messages and reports.
#include "app/ui/studio/StudioResetFlows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/seams/MessageQueueSeam.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/solver_gen1/SkeletonDefinitionA.h"
#include "app/ui/framework/UiPagePanel.h"
#include "app/ui/studio/JointRecordCatalog.h"
#include "platform/engine/core/GameObject.h"
#include "app/ui/studio/StudioPanelTexts.h"
#include "tests/app/core/CoreTestSupport.h"

namespace appweave {
namespace {

namespace T = StudioPanelTexts;

// A definition whose slot of jointType maps keypoint to bone.
std::shared_ptr<SkeletonDefinitionA> DefinitionWith(std::int32_t jointType, std::int32_t keypoint, std::int32_t bone) {
  // JointMapEntry takes the bone first and the keypoint second, the reverse of this helper's
  // parameters, so DefinitionWith(7, 25, 3) stores {3, 25, 0, 0} in the slot of type 7.
  auto definition = std::make_shared<SkeletonDefinitionA>();
  definition->GetJointSlot(jointType)->SetEntries({JointMapEntry{bone, keypoint, 0.0f, 0}});
  return definition;
}

// Fixture that runs the flows against recorders: telemetry and messages are caught by installed
// seams, while dialogs and resets are caught by callbacks on the context. The context shares the
// live definition and the two record lists, so a test can check what a flow changed and what it
// left alone.
class StudioResetFlowsTest : public testing::Test {
 protected:
  void SetUp() override {
    TelemetrySeam::Install(telemetry);
    MessageQueueSeam::Install(messages);
    context->tabTitles = {"Body", "Limbs", "Shape", "Fingers", "Weights"};
    context->descriptorName = "Robot";
    context->definition = live;
    context->bodyRows = std::make_shared<JointRecordCatalog>(false, std::vector<std::string>{});
    context->fingerRows = std::make_shared<JointRecordCatalog>(true, std::vector<std::string>{});
    // Both lists are indexed by bone: bone 2, thumb_l, hangs from bone 1, hand_l, and bone 3,
    // other, hangs from the root, whose parent is -1.
    context->jointNames = {"root", "hand_l", "thumb_l", "other"};
    context->bonesParents = {-1, 0, 1, 0};
    // The stub answers within the call: it records the texts, presses a button and returns an
    // empty routine, so the flow finds its answer without a frame passing. A dialog without a
    // second button gets its first one pressed even when choose is 1.
    context->showDialog = [this](std::string title, std::string text, std::shared_ptr<ui::DialogButton> first,
                                 std::shared_ptr<ui::DialogButton> second) {
      titles.push_back(title);
      texts.push_back(text);
      seconds.push_back(second != nullptr);
      (choose == 0 || !second ? first : second)->Pressed = true;
      return engine::IEnumerator();
    };
    context->resetConfiguration = [this] { ++configResets; };
    context->clearJointSelection = [this] { ++selectionClears; };
  }
  // The seams outlive the fixture, so they are cleared here; otherwise a later test could still
  // report into this one's recorders.
  void TearDown() override {
    TelemetrySeam::Install(nullptr);
    MessageQueueSeam::Install(nullptr);
  }
  // Steps the coroutine by hand until it ends, with no player loop. This relies on the dialog
  // being answered at once, since a routine waiting for a button would keep the loop turning.
  void Run() {
    engine::IEnumerator routine = StudioResetFlows::ResetTabRoutine(context);
    while (routine.MoveNext()) {
    }
  }
  // The event index counts from the start of the test, so a second Run() is read with index 1.
  // at() throws if no such event was recorded, but the key must exist in it because the result of
  // Find is dereferenced unchecked.
  const TelemetryValue& Reported(const char* key, std::size_t event = 0) {
    return *Telemetry::Find(telemetry->Of(16, 0).at(event)->properties, key);
  }

  std::shared_ptr<test_support::RecordingTelemetry> telemetry = std::make_shared<test_support::RecordingTelemetry>();
  std::shared_ptr<test_support::RecordingMessages> messages = std::make_shared<test_support::RecordingMessages>();
  std::shared_ptr<SkeletonDefinitionA> live = std::make_shared<SkeletonDefinitionA>();
  std::shared_ptr<StudioResetContext> context = std::make_shared<StudioResetContext>();
  std::vector<std::string> titles, texts;
  std::vector<bool> seconds;
  int choose = 0;  // 0: the first button, 1: the second
  int configResets = 0;
  int selectionClears = 0;
};

TEST_F(StudioResetFlowsTest, AConfirmedResetResetsTheTabAndACancelledOneReportsWhy) {
  // Tab 2 is reset through resetConfiguration, so runAutoMapping can stay unset here.
  context->activeTab = 2;
  Run();
  EXPECT_EQ(configResets, 1);
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0], "Reset Shape?");
  EXPECT_EQ(texts[0], "The set-up of Robot returns to its automatic values on this tab.");
  EXPECT_TRUE(std::get<bool>(Reported(T::kKeySuccess)));
  // A success still carries the reason key, with an empty value instead of a string.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(Reported(T::kKeyReason)));
  EXPECT_EQ(std::get<std::string>(Reported(T::kKeyTab)), "shape");

  // The count stays at the 1 of the first run, which shows that the second button kept
  // resetConfiguration from being called again.
  choose = 1;
  Run();
  EXPECT_EQ(configResets, 1);
  EXPECT_FALSE(std::get<bool>(Reported(T::kKeySuccess, 1)));
  EXPECT_EQ(std::get<std::string>(Reported(T::kKeyReason, 1)), T::kResetCancelledReason);
}

TEST_F(StudioResetFlowsTest, AConflictingFingerProposalIsExplainedAndNothingReset) {
  context->activeTab = StudioResetFlows::kFingerTab;
  context->bodyRows->Assign(4, 1);  // left hand on bone 1
  context->bodyRows->Assign(1, 3);  // head on bone 3
  // The proposal puts the left thumb (keypoint 25, type 7) on the head's bone.
  context->runAutoMapping = [] { return DefinitionWith(7, 25, 3); };
  Run();
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0], "Cannot reset Fingers");
  // A conflict leaves nothing to confirm, so the dialog comes with a single button.
  EXPECT_FALSE(seconds[0]);
  // The clash is between the two lists: the proposed finger joint lands on bone 3, which the body
  // list already holds for the head. The text names that bone from jointNames, where entry 3 is
  // "other".
  EXPECT_NE(texts[0].find("The left thumb uses the same bone as the head: other."), std::string::npos);
  EXPECT_EQ(context->fingerRows->ObjectOfRecord(0), -1);
  EXPECT_EQ(std::get<std::string>(Reported(T::kKeyReason)), T::kResetConflictReason);
  EXPECT_EQ(selectionClears, 0);
}

TEST_F(StudioResetFlowsTest, NoMappingResultWarnsAndResetsNothing) {
  context->activeTab = StudioResetFlows::kBodyTab;
  context->bodyRows->Assign(3, 2);
  context->runAutoMapping = [] { return std::shared_ptr<SkeletonDefinitionA>(); };
  Run();
  // Without a proposal the flow ends before asking anything; the user hears of it through the
  // message queue instead of a dialog.
  EXPECT_TRUE(titles.empty());
  ASSERT_EQ(messages->posted.size(), 1u);
  EXPECT_EQ(messages->posted[0].second, MessageKind::Warning);
  EXPECT_EQ(context->bodyRows->ObjectOfRecord(3), 2);
  EXPECT_FALSE(std::get<bool>(Reported(T::kKeySuccess)));
  EXPECT_EQ(std::get<std::string>(Reported(T::kKeyReason)), T::kResetNoMappingReason);
}

TEST_F(StudioResetFlowsTest, AConfirmedBodyResetTakesTheProposalButLeavesTheEditedSetUpAlone) {
  context->activeTab = StudioResetFlows::kBodyTab;
  // Record 1 starts on bone 2 and is absent from the proposal. It ends at -1 while record 0 goes
  // to bone 0, so the reset replaces the list and does not merge into it.
  context->bodyRows->Assign(1, 2);
  const auto proposal = DefinitionWith(3, 24, 0);  // the hips on bone 0
  context->runAutoMapping = [proposal] { return proposal; };
  Run();
  EXPECT_EQ(context->bodyRows->ObjectOfRecord(0), 0);
  EXPECT_EQ(context->bodyRows->ObjectOfRecord(1), -1);
  EXPECT_EQ(selectionClears, 1);
  // The new assignments live in the rows alone: the definition being edited gains no slot links,
  // and looking up the proposed type 3 and keypoint 24 in it still gives -1.
  EXPECT_TRUE(live->JointSlotLinks().empty());
  EXPECT_EQ(live->FindJointBone(3, 24), -1);
}

TEST_F(StudioResetFlowsTest, MirrorPostsAndReportsItsOutcome) {
  // Record 3 sits on bone 3 and record 5 on bone 4. The mirror table gives bone 3 the counterpart
  // 9 and bone 4 none (-1), so one joint is applied and one, the left upper leg, is rejected.
  JointRecordCatalog body(false, {}, {-1, -1, -1, 3, -1, 4});
  std::vector<std::int32_t> mirror(10, -1);
  mirror[3] = 9;
  StudioResetFlows::MirrorJointList(body, &mirror, "body");
  ASSERT_EQ(messages->posted.size(), 1u);
  EXPECT_EQ(messages->posted[0], std::make_pair(std::string("Mirrored 1 joints; these were left as they are: left upper leg"),
                                                MessageKind::Warning));
  // One applied joint is enough for success; the rejected one shows in the reason, the count and
  // the warning.
  EXPECT_TRUE(std::get<bool>(Reported(T::kKeySuccess)));
  EXPECT_EQ(std::get<std::string>(Reported(T::kKeyReason)), T::kMirrorRejectedReason);
  EXPECT_EQ(std::get<std::int32_t>(Reported(T::kKeyAppliedCount)), 1);
  EXPECT_EQ(std::get<std::int32_t>(Reported(T::kKeyRejectedCount)), 1);

  // With no joints assigned, the message and the report differ: the user sees a Success message
  // with 0 joints, while the report says false with its own reason.
  JointRecordCatalog empty(false, {});
  StudioResetFlows::MirrorJointList(empty, &mirror, "body");
  EXPECT_EQ(messages->posted[1], std::make_pair(std::string("Mirrored 0 joints to the other side."), MessageKind::Success));
  EXPECT_FALSE(std::get<bool>(Reported(T::kKeySuccess, 1)));
  EXPECT_EQ(std::get<std::string>(Reported(T::kKeyReason, 1)), T::kMirrorNoneAppliedReason);

  // A null mirror table is an error, and the report then holds no applied count at all, as opposed
  // to a count of 0.
  StudioResetFlows::MirrorJointList(empty, nullptr, "body");
  EXPECT_EQ(messages->posted[2].second, MessageKind::Error);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(Reported(T::kKeyAppliedCount, 2)));
}

// A dialog page that answers with its confirm button.
class ConfirmingDialog : public ui::DialogPanel {
 public:
  engine::IEnumerator MessageRoutine(ui::UiPagePanel&, std::optional<std::string> body, std::string title,
                                     std::shared_ptr<ui::DialogButton> confirm,
                                     std::shared_ptr<ui::DialogButton> cancel) override {
    // A missing body is recorded as an empty string, and the cancel button is noted by its
    // presence alone.
    shown.push_back({std::move(title), body.value_or(""), cancel != nullptr});
    confirm->Pressed = true;
    return engine::IEnumerator();
  }
  struct Shown {
    std::string title, body;
    bool hasCancel;
  };
  std::vector<Shown> shown;
};

TEST_F(StudioResetFlowsTest, DialogsGoThroughTheDialogPage) {
  auto object = engine::GameObject::Create("ui");
  const auto dialog = object->AddComponent<ConfirmingDialog>();
  const auto page = object->AddComponent<ui::UiPagePanel>();
  // This replaces the fixture's stub, so the dialog's texts arrive in the component's shown list
  // and titles stays empty. The title and text expected are those of the stubbed reset, and the
  // flow's second button has to arrive as the page's cancel button.
  context->showDialog = StudioResetFlows::ShowDialogsOn(dialog, page);
  context->activeTab = 2;
  Run();
  ASSERT_EQ(dialog->shown.size(), 1u);
  EXPECT_EQ(dialog->shown[0].title, "Reset Shape?");
  EXPECT_EQ(dialog->shown[0].body, "The set-up of Robot returns to its automatic values on this tab.");
  EXPECT_TRUE(dialog->shown[0].hasCancel);
  EXPECT_EQ(configResets, 1);
  engine::Object::DestroyImmediate(object);
}

}  // namespace
}  // namespace appweave
