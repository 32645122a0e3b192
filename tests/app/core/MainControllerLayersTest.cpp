// The character layer toggle, the calibration preview and the character entry edit routine.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/avatar/AvatarComponent.h"
#include "app/avatar/SkeletonRig.h"
#include "app/core/AppState.h"
#include "app/core/ItemEditRoutine.h"
#include "app/core/JsonStore.h"
#include "app/core/LayerToggle.h"
#include "app/core/MainController.h"
#include "app/core/PlatformVariantSet.h"
#include "app/core/StudioViewObjects.h"
#include "app/core/Workspace.h"
#include "app/foundation/Errors.h"
#include "app/ik/IkRigFactory.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/LayerMask.h"
#include "tests/app/core/SceneReactionSupport.h"
#include "tests/app/ik/IkTestSupport.h"

namespace appweave {
namespace {

using test_support::MakeFrame;
using test_support::ObjectSpec;

// Tests put a mode, setting or entry on the shared controller and AppState, let the watchers or
// coroutines react in the frames that Step runs, and then read the scene. The watcher or routine
// is registered before the first Step, since nothing would react otherwise. The overlay and
// layer-name tests run no frames: they call the method or constructor directly. The helper objects
// have one child, so a layer change can be checked below the root as well.
class LayersTest : public test_support::SceneReactionTest {
 protected:
  static int Layer(const engine::Ref<engine::GameObject>& object) { return object->layer(); }
  static engine::Ref<engine::GameObject> WithChild(const std::string& name) {
    auto object = engine::GameObject::Create(name);
    engine::GameObject::Create(name + " child")->transform()->SetParent(object->transform(), false);
    return object;
  }
  static int ChildLayer(const engine::Ref<engine::GameObject>& object) {
    return object->transform()->GetChild(0)->gameObject()->layer();
  }
};

// The hint layer moves with whatever stands for the subject: the character at first, then the
// avatar once there is one, at which point the character returns to its own layer.
TEST_F(LayersTest, CharacterFollowsTheHintUntilAnAvatarTakesOver) {
  controller->SetUpLayerWatcher();
  const int hint = engine::LayerMask::NameToLayer(LayerToggle::kHintLayerName);
  const int character = engine::LayerMask::NameToLayer(LayerToggle::kCharacterLayerName);
  // Both names must resolve to different layers, or the comparisons below would pass whichever
  // layer the toggle had chosen.
  ASSERT_GE(hint, 0);
  ASSERT_GE(character, 0);
  ASSERT_NE(hint, character);

  controller->LiveCharacter.Object = WithChild("Character");
  Step();
  EXPECT_EQ(Layer(controller->LiveCharacter.Object), character) << "mode 0 shows no hint";
  controller->Mode = 1;  // tracked, hint setting on: the hint shows
  File(MakeFrame({ObjectSpec{}}));
  Step(2);
  EXPECT_EQ(Layer(controller->LiveCharacter.Object), hint);
  EXPECT_EQ(ChildLayer(controller->LiveCharacter.Object), hint);

  controller->LiveAvatar = WithChild("Avatar")->AddComponent<AvatarComponent>();
  Step(2);
  EXPECT_EQ(Layer(controller->LiveAvatar->gameObject()), hint);
  EXPECT_EQ(ChildLayer(controller->LiveAvatar->gameObject()), hint);
  EXPECT_EQ(Layer(controller->LiveCharacter.Object), character);
  // With the hint setting off, the avatar goes back to the character layer too, although mode and
  // tracked frame are unchanged.
  AppState::Settings->ShowTrackingHint = false;
  Step(2);
  EXPECT_EQ(Layer(controller->LiveAvatar->gameObject()), character);
  EXPECT_EQ(Layer(controller->LiveCharacter.Object), character);
}

TEST_F(LayersTest, TheRawMotionOverlayLoadsTheEntrysFloatsOnlyWhileItsSwitchIsOn) {
  const auto holder = engine::GameObject::Create("Overlay");
  const auto drawer = holder->AddComponent<PoseOverlayDrawerStandIn>();
  // The controller is given just the holder; the drawer is reached through it.
  controller->OverlayHolder = holder;
  // Three floats of 4 bytes plus the extra byte make 13 bytes, and 13 / 4 leaves three whole
  // values.
  const float raw[3] = {1.5f, -2.0f, 0.25f};
  link::ObjEntry entry;
  // A trailing byte that does not make a whole float is left out.
  entry.set_raw_motion(std::string(reinterpret_cast<const char*>(raw), sizeof(raw)) + "x");
  const CharacterParts character;

  AppState::ShowRawPose = false;
  controller->DrawRawMotionOverlay(entry, character);
  EXPECT_EQ(drawer->LoadCount, 0);

  AppState::ShowRawPose = true;
  controller->DrawRawMotionOverlay(entry, character);
  EXPECT_EQ(drawer->LoadCount, 1);
  EXPECT_EQ(drawer->Values, (std::vector<float>{1.5f, -2.0f, 0.25f}));
  // An entry without raw motion draws nothing.
  controller->DrawRawMotionOverlay(link::ObjEntry{}, character);
  EXPECT_EQ(drawer->LoadCount, 1);
  // The switch is static and not part of the scene, so it is put back by hand.
  AppState::ShowRawPose = false;
  engine::Object::DestroyImmediate(holder);
}

TEST_F(LayersTest, NamedSceneLayersAreKept) {
  // The name has to be set before the toggle is constructed, because the constructor settles both
  // layers. Only the hint name gets a layer here, so LayerB falls back to its default.
  engine::LayerMask::SetLayerName(20, LayerToggle::kHintLayerName);
  const LayerToggle toggle(controller);
  EXPECT_EQ(toggle.LayerA, 20);
  EXPECT_EQ(toggle.LayerB, LayerToggle::kDefaultCharacterLayer);
}

TEST_F(LayersTest, CalibrationPreviewExistsExactlyInModeTwo) {
  controller->SetUpCharacterWatcher();
  Step();
  EXPECT_TRUE(controller->PreviewObjects().empty());

  // Without a character template the preview cannot be built: logged, and the watch goes on.
  {
    // The capture lives in this block alone, so the count of one covers just the failed build.
    engine::LogCapture log;
    controller->Mode = 2;
    Step();
    EXPECT_TRUE(controller->PreviewObjects().empty());
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
    // Leaving mode 2 makes the later assignment of 2 a new change for the watch to react to.
    controller->Mode = 1;
    Step();
  }

  // From here on the template that the first attempt lacked is supplied, while the watch from the
  // start of the test keeps running.
  InstallIkRig();
  const auto fixture = test_support::BuildIkRigFixture(1.0f);
  fixture.humanoid.avatar->AddComponent<SkeletonRig>();
  controller->DeviceBridges = engine::GameObject::Create("Bridges")->AddComponent<PlatformVariantSet>();
  controller->DeviceBridges->CharacterTemplate = fixture.humanoid.avatar;
  controller->Mode = 2;
  Step();
  // This is a copy of the list, so its reference can still be tested after the controller has
  // emptied its own. That shows the object itself was destroyed and not merely forgotten.
  const auto preview = controller->PreviewObjects();
  ASSERT_EQ(preview.size(), 1u);
  EXPECT_TRUE(preview[0]);

  controller->Mode = 1;
  Step();  // the watch sees the change and the destroy takes effect at the end of this frame
  EXPECT_TRUE(controller->PreviewObjects().empty());
  EXPECT_FALSE(preview[0]);
}

// Stands in for the entry editor. It changes two members of the record it is handed before its one
// frame passes, so the test can tell which of them is copied back. The answer of Accepted is
// chosen by the test before the routine starts.
class RecordingEditor final : public IEntryEditor {
 public:
  engine::YieldItem Edit(std::shared_ptr<AvatarDescriptorRecord> entry) override {
    copy = entry;
    copy->boneNames = {"edited"};
    copy->Name = "renamed by the editor";
    return nullptr;  // one frame
  }
  bool Accepted() const override { return accept; }
  std::shared_ptr<AvatarDescriptorRecord> copy;
  bool accept = false;
};

TEST_F(LayersTest, EntryEditCopiesBackOnlyAnAcceptedEditAndSavesIt) {
  Workspace& workspace = *AppState::CurrentWorkspace;
  auto entry = std::make_shared<AvatarDescriptorRecord>();
  entry->Name = "Kim";
  entry->boneNames = {"original"};
  workspace.Avatars.push_back(entry);
  const std::string index = JsonStore::IndexPath(workspace.Root);
  // With the index file gone, its presence later can only come from a save made by the routine.
  std::filesystem::remove(index);

  auto editor = std::make_shared<RecordingEditor>();
  const auto cancelled = controller->StartCoroutine(controller->CreateObjectRoutine(entry, editor));
  Step(2);
  ASSERT_TRUE(cancelled.IsFinished());
  ASSERT_NE(editor->copy, entry) << "the editor works on a copy";
  EXPECT_EQ(entry->boneNames, std::vector<std::string>{"original"});
  EXPECT_FALSE(std::filesystem::exists(index)) << "a cancelled edit writes nothing";

  // The same entry and editor are used again, so acceptance is the one thing that differs from the
  // cancelled run.
  editor->accept = true;
  const auto accepted = controller->StartCoroutine(controller->CreateObjectRoutine(entry, editor));
  Step(2);
  ASSERT_TRUE(accepted.IsFinished());
  EXPECT_EQ(entry->boneNames, std::vector<std::string>{"edited"});
  EXPECT_EQ(entry->Name, "Kim") << "only the edited member is copied back";
  EXPECT_TRUE(std::filesystem::exists(index));
}

}  // namespace
}  // namespace appweave
