// The export through an avatar slot, as the application core calls it: the slot's clip, rig and
// source info are gathered from its object.
#include <gtest/gtest.h>

#include "app/avatar/AvatarModel.h"
#include "app/avatar/AvatarSlot.h"
#include "app/avatar/AvatarSourceInfo.h"
#include "app/avatar/RestPoseSolver.h"
#include "app/bridges/MotionFileExporter.h"
#include "app/core/TakeRecord.h"
#include "app/core/seams/AvatarServicesSeam.h"
#include "app/foundation/Errors.h"
#include "tests/app/bridges/ExportTestSupport.h"
#include "tests/fixtures/AvatarTestSupport.h"
#include "tests/fixtures/HumanoidFixture.h"

namespace appweave {
namespace {

// The core's view of a slot: only its object is used by the export.
class SlotHandle : public IAvatarSlot {
 public:
  // Keeps the object that the export later asks for through Object().
  explicit SlotHandle(engine::Ref<engine::GameObject> object) : object_(std::move(object)) {}
  engine::Ref<engine::GameObject> Object() const override { return object_; }
  void SetCharacter(const engine::Ref<engine::GameObject>&) override {}
  void SetBuiltAvatar(const engine::Ref<engine::Component>&) override {}
  engine::IEnumerator LoadRoutine(const engine::Ref<engine::GameObject>&, std::shared_ptr<IRecordedClip>,
                                  std::shared_ptr<const ITakeRecord>) override {
    // A lone co_return makes this a coroutine that ends on its first step, so a caller that runs
    // the routine to its end gets no work and no wait.
    co_return;
  }
  engine::IEnumerator LoadFromFileRoutine(const engine::Ref<engine::Component>&, const engine::Ref<engine::GameObject>&,
                                          std::shared_ptr<IRecordedClip>, std::shared_ptr<const ITakeRecord>) override {
    co_return;
  }

 private:
  engine::Ref<engine::GameObject> object_;
};

class TakeExportSlotTest : public test_support::SceneTest {};

TEST_F(TakeExportSlotTest, LoadedModelSlotExportsItsClip) {
  const test_support::HumanoidFixture humanoid = test_support::BuildHumanoid();
  const auto rig = humanoid.avatar->AddComponent<RestPoseSolver>();
  rig->ComputeRestPose();
  const auto model = humanoid.avatar->AddComponent<AvatarModel>();
  model->rig = rig;
  model->sourceInfo = humanoid.avatar->AddComponent<AvatarSourceInfo>();
  model->sourceInfo->Init(rig);
  const auto slotObject = engine::GameObject::Create("Slot");
  const auto slot = slotObject->AddComponent<AvatarSlot>();
  SlotHandle handle(slotObject);
  test_support::ExportFolder folder;
  SettingsDataSubsection settings;  // BVH
  const TakeRecord take;

  // Nothing loaded yet: no skeleton to export.
  EXPECT_THROW(ExportLoadedTake(handle, take, folder.File("none.bvh"), settings), ArgumentMissingError);
  // An object without an AvatarSlot component fails with the same error type as a slot that has
  // nothing loaded.
  SlotHandle bare(engine::GameObject::Create("Bare"));
  EXPECT_THROW(ExportLoadedTake(bare, take, folder.File("none.bvh"), settings), ArgumentMissingError);

  const TakeExportSource walk = test_support::WalkSource(120);
  auto clip = std::make_shared<RecordedClipView>(std::make_shared<RecordedClip>(test_support::ClipOf(walk)));
  // The load is a coroutine and no player loop runs here, so the test steps it by hand. The loop
  // body is empty because the work happens inside MoveNext; exporting before it returns false
  // could meet a half-loaded slot.
  engine::IEnumerator load = slot->LoadRoutine(model, clip, nullptr);
  while (load.MoveNext()) {
  }
  // An assertion and not an expectation, because BoneNames()[1] is read further down.
  ASSERT_EQ(rig->BoneCount(), 55);
  const std::string path = folder.File("slot.bvh");
  ExportLoadedTake(handle, take, path, settings);
  EXPECT_EQ(test_support::BvhFrameCount(path), 120);
  const std::string text = test_support::ReadText(path);
  // The walk makes bone 1 the root of the BVH file, not bone 0. The trailing newline keeps a
  // longer name with the same beginning from matching.
  EXPECT_NE(text.find("ROOT " + rig->BoneNames()[1] + "\n"), std::string::npos);

  settings.Format = 2;
  ExportLoadedTake(handle, take, folder.File("slot.fbx"), settings);
  const test_support::FbxReadBack file = test_support::ReadFbx(folder.File("slot.fbx"));
  EXPECT_EQ(file.error, "");
  // FBX holds a track for all 55 bones, including bone 0, which the BVH file leaves out above its
  // root.
  EXPECT_EQ(file.tracks.size(), 55u);
  // Two entries are the two successful exports, so neither refused call left a none.bvh behind.
  EXPECT_EQ(folder.Entries().size(), 2u);
}

}  // namespace
}  // namespace appweave
