/*
 * Checks how a recorded clip reaches an avatar, and how an avatar model prepares its materials and
 * rig sources. In the slot tests the external avatar's solver host can be bound to the model's
 * pose and rig; the bake routine then produces a new clip with the external rig's bones, and
 * sampling plays that clip. In model mode the slot plays the given clip directly on the model. The
 * routines are stepped by hand with MoveNext, so no player loop is needed. The model tests use
 * bare scene objects and read the prepared materials back.
 */
#include <gtest/gtest.h>

#include "app/avatar/AvatarModel.h"
#include "app/avatar/AvatarSlot.h"
#include "app/avatar/RigSource.h"
#include "platform/engine/render/MeshRenderer.h"
#include "tests/app/avatar/RigSolverFakes.h"
#include "tests/fixtures/AvatarTestSupport.h"
#include "tests/fixtures/FakeAppCore.h"
#include "tests/fixtures/FakePoseKinematics.h"
#include "tests/fixtures/ScopedSeam.h"

namespace appweave {
namespace {

using engine::Ref;
using S = SkeletonDefinition;
using test_support::FakeRecordedClip;

class AvatarSlotTest : public test_support::SceneTest {
 protected:
  void SetUp() override {
    // The model: a humanoid with its pose component on the armature.
    model_ = modelRig_.humanoid.avatar->AddComponent<AvatarModel>();
    model_->rig = modelRig_.rig;
    model_->pose = modelRig_.humanoid.armature->gameObject()->AddComponent<SkeletonPose>();
    // The pose is set up on the model's own hips, so sampling in model mode can be checked on the
    // bones of modelRig_.
    model_->pose->Setup(modelRig_.humanoid.Bone(S::Hips));
    // The external avatar: another humanoid with a first-generation host bound to the model.
    external_ = externalRig_.humanoid.avatar->AddComponent<AvatarComponent>();
    external_->rig = externalRig_.rig;
    external_->solverHost = std::make_shared<SolverHost>();
    auto definition = test_support::LayoutDefinition(externalRig_);
    definition->options.switches[0] = true;
    // Setup alone does not bind the host to a model. Tests that need a bound host call
    // BindExternalToModel; the empty clip test leaves it unbound on purpose.
    external_->solverHost->Setup(definition, externalRig_.rig);
    slot_ = engine::GameObject::Create("Slot")->AddComponent<AvatarSlot>();
  }

  // Each frame can be told from its neighbours: frame i has the id 100 + i, a left arm turned by 5
  // * i degrees and a flag set on even i. Frame 3 thus has id 103, 15 degrees and no flag.
  std::shared_ptr<FakeRecordedClip> Clip(int frames) const {
    auto clip = std::make_shared<FakeRecordedClip>();
    const auto positions = test_support::TPoseLocalPositions();
    for (int i = 0; i < frames; ++i) {
      std::vector<engine::Quaternion> rotations(S::Count, engine::Quaternion::identity);
      rotations[S::LeftArm] = engine::Quaternion::Euler(0.0f, 0.0f, 5.0f * static_cast<float>(i));
      clip->frames.push_back({100 + i, positions, rotations, {0.1f * static_cast<float>(i), 0.0f}, i % 2 == 0});
    }
    return clip;
  }

  void BindExternalToModel() {
    // The source joins the model's pose and rig with bone names taken from the model's humanoid,
    // not from the external one, because the model is the side being read.
    external_->solverHost->BindRig(std::make_shared<RigSource>(
        model_->pose, model_->rig,
        std::make_shared<test_support::FakeBoneNameAliasTable>(test_support::HumanoidChains(modelRig_.humanoid))));
  }

  std::shared_ptr<test_support::FakeAppCore> core_ = std::make_shared<test_support::FakeAppCore>();
  test_support::ScopedSeam<IAppCore> coreSeam_{core_};
  test_support::ScopedSeam<IPoseKinematicsFactory> kinematics_{std::make_shared<test_support::FakePoseKinematicsFactory>()};
  test_support::ScopedSeam<IBodySolverGen1Factory> gen1_{std::make_shared<test_support::FakeBodySolverGen1Factory>()};
  test_support::RiggedHumanoid modelRig_ = test_support::BuildRiggedHumanoid();
  test_support::RiggedHumanoid externalRig_ = test_support::BuildRiggedHumanoid();
  Ref<AvatarModel> model_;
  Ref<AvatarComponent> external_;
  Ref<AvatarSlot> slot_;
};

TEST_F(AvatarSlotTest, BakeRecordsEveryFrameFromTheExternalRigAndFlagsTheTrunk) {
  BindExternalToModel();
  ASSERT_TRUE(external_->solverHost->IsReady());
  const auto source = Clip(10);
  engine::IEnumerator bake = slot_->BakeRoutine(external_, model_, source, nullptr);
  // Counts the times the routine paused. Zero means that the whole bake ran inside the first
  // MoveNext.
  int steps = 0;
  while (bake.MoveNext()) ++steps;
  EXPECT_EQ(steps, 0);  // ten frames stay far below the 100 ms budget
  EXPECT_EQ(slot_->mode(), AvatarSlot::kModeExternal);
  EXPECT_FALSE(model_->gameObject()->activeSelf());
  // The cast is unchecked, so it holds only while the slot's baked clip is a FakeRecordedClip like
  // the source.
  const auto& baked = static_cast<const FakeRecordedClip&>(*slot_->readyClip());
  ASSERT_EQ(baked.FrameCount(), 10);
  // Room for all ten source frames was reserved, as many as were then recorded.
  EXPECT_EQ(baked.reserved, 10);
  EXPECT_EQ(baked.frames[3].id, 103);
  EXPECT_EQ(baked.frames[3].flag, false);
  // The number of positions follows the external rig, which shows that the frames were not just
  // copied from the source.
  EXPECT_EQ(baked.frames[3].positions.size(), static_cast<size_t>(externalRig_.rig->BoneCount()));
  EXPECT_EQ(slot_->clip(), slot_->readyClip());
  // The flagged bone is given as an index in the external rig, hence the lookup through Id instead
  // of S::Hips itself.
  EXPECT_EQ(slot_->flaggedBones(), std::vector<int32_t>{externalRig_.Id(S::Hips)});
  // Sampling plays the baked clip on the external rig.
  EXPECT_EQ(slot_->GetRig(), externalRig_.rig);
  const RecordedPoseSample sample = slot_->SampleAndApplyPose(1.0f);
  // Position 1.0 lands exactly on the last of the ten frames, index 9, with nothing left to blend.
  EXPECT_EQ(baked.lastSegment.i1, 9);
  EXPECT_FLOAT_EQ(baked.lastSegment.t, 0.0f);
  EXPECT_EQ(sample.positions.size(), baked.frames[9].positions.size());
}

TEST_F(AvatarSlotTest, UnboundHostBakesWithoutFlagsAndEmptyClipsEndAtOnce) {
  engine::IEnumerator bake = slot_->BakeRoutine(external_, model_, Clip(0), nullptr);
  while (bake.MoveNext()) {
  }
  // An empty source still leaves a ready clip, one with no frames, and sampling it returns an
  // empty pose.
  EXPECT_EQ(slot_->readyClip()->FrameCount(), 0);
  EXPECT_TRUE(slot_->flaggedBones().empty());
  EXPECT_TRUE(slot_->SampleAndApplyPose(0.5f).positions.empty());
}

TEST_F(AvatarSlotTest, ModelModeWritesThePoseAtTheClipPosition) {
  EXPECT_TRUE(slot_->SampleAndApplyPose(0.3f).positions.empty());  // nothing loaded
  const auto clip = Clip(10);
  engine::IEnumerator load = slot_->LoadRoutine(model_, clip, nullptr);
  EXPECT_FALSE(load.MoveNext());  // done on its first step
  EXPECT_EQ(slot_->mode(), AvatarSlot::kModeModel);
  // Model mode plays the loaded clip object itself; no baked copy is made.
  EXPECT_EQ(slot_->readyClip(), clip);
  slot_->SampleAndApplyPose(0.0f);
  EXPECT_EQ(clip->lastSegment.i1, 0);
  slot_->SampleAndApplyPose(0.65f);
  // Position 0.65 resolves to frame 6, so the arm must stand at 6 * 5 = 30 degrees. A blend with
  // frame 5 would give a smaller angle.
  EXPECT_EQ(clip->lastSegment.i1, 6);
  EXPECT_TRUE(test_support::SameRotation(modelRig_.humanoid.Bone(S::LeftArm)->localRotation(),
                                         engine::Quaternion::Euler(0.0f, 0.0f, 30.0f)));
  EXPECT_EQ(slot_->GetRig(), modelRig_.rig);
  slot_->DestroyAvatars();
}

class AvatarModelTest : public test_support::SceneTest {
 protected:
  std::shared_ptr<test_support::FakeAppCore> core_ = std::make_shared<test_support::FakeAppCore>();
  test_support::ScopedSeam<IAppCore> coreSeam_{core_};
};

TEST_F(AvatarModelTest, TransparentCopiesAndOpacityFollowTheSetting) {
  const auto object = engine::GameObject::Create("Avatar");
  const auto model = object->AddComponent<AvatarModel>();
  const auto renderer = object->AddComponent<engine::MeshRenderer>();
  std::vector<Ref<engine::Material>> slots;
  for (const char* name : {"Skin", "Cloth", "Hair"}) {
    slots.push_back(engine::Material::Create("Standard"));
    slots.back()->SetName(name);
    // Opaque to begin with, and with three different colour channels, so a later change of alpha
    // can be checked apart from the colour.
    slots.back()->SetColor("_Color", {0.2f, 0.4f, 0.6f, 1.0f});
  }
  renderer->SetSharedMaterials(slots);
  // The result is looked up by the renderer's raw pointer, and the reference points into the
  // model's own storage, so the model has to outlive it.
  const auto& transparent = model->TransparentMaterials().at(renderer.get()).second;
  ASSERT_EQ(transparent.size(), 3u);
  EXPECT_EQ(transparent[1]->name(), "Transparent Cloth (Instance)");
  for (const auto& m : transparent) {
    EXPECT_EQ(m->renderQueue(), 3001);
    EXPECT_EQ(m->GetInt("_SrcBlend"), 5);
    EXPECT_EQ(m->GetInt("_DstBlend"), 10);
    EXPECT_EQ(m->GetTag("RenderType"), "Transparent");
  }
  // The initial materials are the renderer's own instances now.
  EXPECT_EQ(model->InitialMaterials().at(renderer.get()).second, renderer->sharedMaterials());
  // The renderer no longer uses the materials it was given, so opacity changes land on its own
  // copies and not on the shared originals.
  EXPECT_NE(renderer->sharedMaterials()[0], slots[0]);

  struct Case {
    float setting;
    float alpha;
  };
  // The setting is clamped to 0 to 1 and then scaled by 0.5882353: 2 counts as 1 and gives the
  // full 0.5882353, -1 gives 0, and 0.5 gives half, 0.29411765.
  for (const Case c : {Case{2.0f, 0.5882353f}, {-1.0f, 0.0f}, {0.5f, 0.29411765f}}) {
    core_->settings.avatarOpacity = c.setting;
    model->ApplyOpacity();
    for (const auto& m : renderer->sharedMaterials()) EXPECT_NEAR(m->GetColor("_Color").a, c.alpha, 1e-6f) << c.setting;
    EXPECT_FLOAT_EQ(renderer->sharedMaterials()[0]->GetColor("_Color").b, 0.6f);
  }
}

TEST_F(AvatarModelTest, OverlayCopiesCoverTheDisplaySkeletonsRenderers) {
  const auto object = engine::GameObject::Create("Avatar");
  const auto model = object->AddComponent<AvatarModel>();
  const auto skeleton = engine::GameObject::Create("Display");
  skeleton->transform()->SetParent(object->transform(), false);
  const auto bone = engine::GameObject::Create("Bone");
  bone->transform()->SetParent(skeleton->transform(), false);
  bone->transform()->SetLocalPosition({0.0f, 1.0f, 0.0f});
  // The second material slot is empty on purpose: the overlay must still get a material for it.
  bone->AddComponent<engine::MeshRenderer>()->SetSharedMaterials({engine::Material::Create("Standard"), {}});
  // The source and the material have to be set before the first read of OverlayRenderers, because
  // that read does the preparation and it happens only once.
  model->overlaySource = skeleton->AddComponent<SkeletonRig>();
  model->overlayMaterial = engine::Material::Create("Overlay");
  const auto& overlays = model->OverlayRenderers();
  ASSERT_EQ(overlays.size(), 1u);
  EXPECT_EQ(overlays[0]->gameObject()->name(), "Overlay");
  EXPECT_EQ(overlays[0]->transform()->parent(), bone->transform());
  EXPECT_TRUE(test_support::Near(overlays[0]->transform()->position(), {0.0f, 1.0f, 0.0f}));
  ASSERT_EQ(overlays[0]->sharedMaterials().size(), 2u);
  EXPECT_EQ(overlays[0]->sharedMaterials()[1]->shaderName(), "Overlay");
  // Each slot gets its own copy of the overlay material, not one shared object.
  EXPECT_NE(overlays[0]->sharedMaterials()[0], overlays[0]->sharedMaterials()[1]);
  // Prepared once: a second read makes no more copies.
  model->PrepareMaterials();
  // The only child is the first overlay; repeated preparation would have added another under the
  // bone.
  EXPECT_EQ(bone->transform()->childCount(), 1);
}

TEST_F(AvatarModelTest, EachRigSourceHasItsOwnAliasTable) {
  // The factory is configured inside the lambda, before the seam installs it. Its maker builds a
  // new table on each call; a maker that returned one shared table would make the alias comparison
  // below fail.
  test_support::ScopedSeam<IBodySolverGen1Factory> gen1{[] {
    auto factory = std::make_shared<test_support::FakeBodySolverGen1Factory>();
    factory->aliasMaker = [](RestPoseSolver&) {
      return std::make_shared<test_support::FakeBoneNameAliasTable>(test_support::FakeBoneNameAliasTable::Chains{});
    };
    return factory;
  }()};
  test_support::RiggedHumanoid rigged = test_support::BuildRiggedHumanoid();
  const auto model = rigged.humanoid.avatar->AddComponent<AvatarModel>();
  model->rig = rigged.rig;
  const auto a = model->CreateRigSource();
  const auto b = model->CreateRigSource();
  EXPECT_NE(a, b);
  EXPECT_NE(a->Aliases(), b->Aliases());
  // Only the alias tables are separate; both sources refer to the model's one rig.
  EXPECT_EQ(a->Rig(), b->Rig());
}

}  // namespace
}  // namespace appweave
