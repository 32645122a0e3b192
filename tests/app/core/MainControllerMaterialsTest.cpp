// The material effects of the live view: which materials a character has, the camera-image
// projection and clipping volume, the live character's material sets and extra objects, the
// warning tint and the image window fraction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/avatar/AvatarComponent.h"
#include "app/avatar/AvatarModel.h"
#include "app/avatar/SkeletonRig.h"
#include "app/core/AppState.h"
#include "app/core/CaptureAreaOutline.h"
#include "app/core/LiveMaterialProperties.h"
#include "app/core/MainController.h"
#include "app/core/RendererCommandBuffer.h"
#include "app/foundation/NamedColorTable.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/MeshRenderer.h"
#include "tests/app/core/SceneReactionSupport.h"

namespace appweave {
namespace {

namespace props = LiveMaterialProperties;

// The watcher tests build small objects with lit materials, give them to the controller as its
// preview character, live character or live avatar, set up one group of watchers and step the
// scene. The effect is then read back from the renderers' materials or from the overlay objects.
// Set-up comes before the step because the values travel through the watchers. Part of the input,
// such as the outline flag, the settings and the window fraction, is global state rather than a
// member of the controller. The enumeration and draw-step tests call static helpers directly and
// step no frame.
const engine::Color kWhite{1, 1, 1, 1};

// A material that has the tint and window-fraction properties.
engine::Ref<engine::Material> LitMaterial(const std::string& name) {
  auto material = engine::Material::Create("Lit");
  material->SetName(name);
  // The tint starts at grey 0.5 so that a later reading of white proves that a watcher wrote it.
  material->SetColor(props::kTint, engine::Color(0.5f, 0.5f, 0.5f, 1));
  material->SetFloat(props::kWindowFraction, 0.0f);
  // The alpha is 1, which lets the material-set test recognise an override material by an alpha
  // below 1.
  material->SetColor("_Color", engine::Color(0.2f, 0.4f, 0.6f, 1));
  return material;
}

// Slot i gets a material of its own, named after the object plus i: two slots on "Mesh" hold
// "Mesh0" and "Mesh1". The material-set test relies on these names to tell the base set from the
// override set.
engine::Ref<engine::MeshRenderer> AddRenderer(const engine::Ref<engine::GameObject>& object, int materials) {
  auto renderer = object->AddComponent<engine::MeshRenderer>();
  std::vector<engine::Ref<engine::Material>> slots;
  for (int i = 0; i < materials; ++i) slots.push_back(LitMaterial(object->name() + std::to_string(i)));
  renderer->SetSharedMaterials(slots);
  return renderer;
}

engine::Ref<engine::GameObject> Child(const engine::Ref<engine::GameObject>& parent, const std::string& name) {
  auto child = engine::GameObject::Create(name);
  child->transform()->SetParent(parent->transform(), false);
  return child;
}

// The two builders are separate because a live character without an avatar is a case of its own.
// Each keeps the renderer whose materials the tests read back.
class MaterialsTest : public test_support::SceneReactionTest {
 protected:
  // A live character with one renderer and a material override component whose display
  // skeleton gives one extra (overlay) object.
  void MakeLiveCharacter() {
    auto character = engine::GameObject::Create("Character");
    characterRenderer = AddRenderer(Child(character, "Body"), 1);
    auto skeleton = Child(character, "Skeleton");
    auto model = character->AddComponent<AvatarModel>();
    model->overlaySource = skeleton->AddComponent<SkeletonRig>();
    AddRenderer(Child(skeleton, "Bone"), 1);
    model->overlayMaterial = engine::Material::Create("Overlay");
    controller->LiveCharacter.Object = character;
  }
  // The mesh has two materials so that the tint test can read the second one and see that the tint
  // does not stop at the first slot.
  void MakeLiveAvatar() {
    auto avatar = engine::GameObject::Create("Avatar");
    avatarRenderer = AddRenderer(Child(avatar, "Mesh"), 2);
    controller->LiveAvatar = avatar->AddComponent<AvatarComponent>();
  }
  // Asks the override component again on each call, so a check after a step sees the overlay
  // renderers of that moment. MakeLiveCharacter must have run, since the live object is
  // dereferenced.
  std::vector<engine::Ref<engine::Renderer>> ExtraObjects() {
    return controller->LiveCharacter.Object->GetComponent<AvatarModel>()->OverlayRenderers();
  }

  // Both renderers stay null until the matching builder has run.
  engine::Ref<engine::MeshRenderer> characterRenderer;
  engine::Ref<engine::MeshRenderer> avatarRenderer;
};

// The count of 5 is the object's own 2, then the search below it, which gives the same 2 again and
// 1 from the inactive child.
TEST_F(MaterialsTest, EnumeratesOwnThenEveryRendererBelowIncludingInactive) {
  auto object = engine::GameObject::Create("Preview");
  AddRenderer(object, 2);
  auto hidden = Child(object, "Hidden");
  AddRenderer(hidden, 1);
  hidden->SetActive(false);
  // The object's own renderer is also among its children's, so its materials come twice.
  EXPECT_EQ(MainController::EnumerateMaterials(object).size(), 5u);
  // An object without renderers and a null reference both give an empty list, so callers need no
  // check of their own.
  EXPECT_TRUE(MainController::EnumerateMaterials(engine::GameObject::Create("Empty")).empty());
  EXPECT_TRUE(MainController::EnumerateMaterials({}).empty());
}

// The phases build on each other: the material keeps what an earlier phase wrote, and the later
// checks depend on it.
TEST_F(MaterialsTest, ProjectionAndClipVolumeOutsideModeFiveResetInModeFive) {
  auto preview = engine::GameObject::Create("Preview");
  auto renderer = AddRenderer(preview, 1);
  controller->PreviewCharacter = preview;
  // The volume is the minimum and maximum over all corners: x from -1.5, 1, 0.5 and 0 gives -1.5
  // to 1, and z from 2, -0.5, 3 and 0 gives -0.5 to 3. The extremes lie on three different
  // corners, so reading fixed corners would fail.
  controller->SkeletonLines->SetPoints({{-1.5f, 0, 2}, {1, 0, -0.5f}, {0.5f, 0, 3}, {0, 0, 0}});
  controller->SkeletonLines->SetHeight(0.02f);
  controller->Mode = 1;
  controller->SetUpSkeletonLineWatcher();
  Step();
  // The reference is held through all phases, so later steps must write to this same material for
  // their checks to pass.
  const engine::Ref<engine::Material> material = renderer->materials()[0];
  EXPECT_FLOAT_EQ(material->GetFloat(props::kProjectionBlend), 0.25f);
  EXPECT_FLOAT_EQ(material->GetFloat(props::kClipMinX), -1.5f);
  EXPECT_FLOAT_EQ(material->GetFloat(props::kClipMaxX), 1.0f);
  EXPECT_FLOAT_EQ(material->GetFloat(props::kClipMinZ), -0.5f);
  EXPECT_FLOAT_EQ(material->GetFloat(props::kClipMaxZ), 3.0f);
  EXPECT_FLOAT_EQ(material->GetFloat(props::kClipFloor), -0.05f);
  // The clip width takes the height given to the outline above.
  EXPECT_FLOAT_EQ(material->GetFloat(props::kClipWidth), 0.02f);
  EXPECT_EQ(engine::DynamicRefCast<ViewportRendererStandIn>(controller->Renderer)->ProjectionCount, 1) << "only the character with materials is projected";

  // Mode 5 unprojects but keeps the clipping volume.
  controller->SkeletonLines->SetPoints({{-9, 0, -9}, {9, 0, -9}, {9, 0, 9}, {-9, 0, 9}});
  controller->Mode = 5;
  Step(2);
  EXPECT_FLOAT_EQ(material->GetFloat(props::kProjectionBlend), 1.0f);
  // The new corners would give -9, so reading -1.5 shows that mode 5 did not write the volume.
  EXPECT_FLOAT_EQ(material->GetFloat(props::kClipMinX), -1.5f);

  // Without an outline the previous volume stays.
  controller->SkeletonLines->SetPoints({});
  controller->Mode = 1;
  Step(2);
  EXPECT_FLOAT_EQ(material->GetFloat(props::kProjectionBlend), 0.25f);
  EXPECT_FLOAT_EQ(material->GetFloat(props::kClipMaxZ), 3.0f);
}

TEST_F(MaterialsTest, LiveCharacterSwitchesMaterialSetsAndExtraObjectsWithTheAvatar) {
  MakeLiveCharacter();
  controller->SetUpOpacityWatchers();
  Step();
  // Read after a step without an avatar, so this is the name that must come back once the avatar
  // is gone.
  const std::string baseName = characterRenderer->sharedMaterials()[0]->name();
  for (const auto& extra : ExtraObjects()) EXPECT_TRUE(extra->gameObject()->activeSelf());

  MakeLiveAvatar();
  Step(2);
  const engine::Ref<engine::Material> transparent = characterRenderer->sharedMaterials()[0];
  EXPECT_NE(transparent->name(), baseName);
  EXPECT_LT(transparent->GetColor("_Color").a, 1.0f) << "the override materials' opacity is applied";
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(ExtraObjects().empty());
  for (const auto& extra : ExtraObjects()) EXPECT_FALSE(extra->gameObject()->activeSelf());

  // The test destroys the object but does not clear the controller's reference, so the watcher
  // itself has to notice that the avatar is gone.
  engine::Object::DestroyImmediate(controller->LiveAvatar->gameObject());
  Step(2);
  EXPECT_EQ(characterRenderer->sharedMaterials()[0]->name(), baseName);
  for (const auto& extra : ExtraObjects()) EXPECT_TRUE(extra->gameObject()->activeSelf());
}

TEST_F(MaterialsTest, TintWarnsOnlyForAGatedLiveSolveWithTheOutlineShown) {
  MakeLiveCharacter();
  MakeLiveAvatar();
  controller->SetUpMaterialWatchers();
  const auto avatarTint = [&] { return avatarRenderer->materials()[1]->GetColor(props::kTint); };
  // The body's own base material (the map is keyed by renderer address, so its first entry may be
  // the skeleton's bone).
  const auto characterTint = [&] {
    const auto& initial = controller->LiveCharacter.Object->GetComponent<AvatarModel>()->InitialMaterials();
    return initial.at(characterRenderer.get()).second[0]->GetColor(props::kTint);
  };
  Step();
  EXPECT_EQ(avatarTint(), kWhite);

  CaptureAreaOutline::ShowAreaOutline = true;
  controller->SolveGate = true;
  Step(2);
  EXPECT_EQ(avatarTint(), NamedColorTable::Colors()[22]);
  EXPECT_EQ(characterTint(), kWhite) << "the character under an avatar stays white";

  AppState::Settings->PlaybackActive = true;  // a played-back take is never gated
  Step(2);
  EXPECT_EQ(avatarTint(), kWhite);

  // The gate and the outline flag are still set from above, so the warning returns as soon as
  // playback ends; with the avatar destroyed it falls on the character.
  AppState::Settings->PlaybackActive = false;
  engine::Object::DestroyImmediate(controller->LiveAvatar->gameObject());
  Step(2);
  EXPECT_EQ(characterTint(), NamedColorTable::Colors()[22]) << "without an avatar the character warns";
}

TEST_F(MaterialsTest, WindowFractionReachesTheCharactersBaseMaterials) {
  MakeLiveCharacter();
  controller->SetUpMaterialWatchers();
  // The fraction changes after set-up, so the value can only arrive through the watcher.
  AppState::ImageWindowFraction = 0.7f;
  Step(2);
  EXPECT_FLOAT_EQ(characterRenderer->materials()[0]->GetFloat(props::kWindowFraction), 0.7f);
}

TEST_F(MaterialsTest, DrawStepsRecordTheRendererWithItsMaterial) {
  auto object = engine::GameObject::Create("Drawn");
  auto renderer = AddRenderer(object, 2);
  // The pairs come one per material in slot order, each holding the renderer and that material.
  const auto pairs = MainController::MaterialPairsOf(renderer);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_TRUE(MainController::IsRendererVisible(renderer));
  renderer->SetEnabled(false);
  EXPECT_FALSE(MainController::IsRendererVisible(renderer));

  RendererCommandBuffer commands;
  // The step is a callable that records into the buffer it is given. The renderer is still
  // disabled here and the draw is recorded all the same, so visibility has to be asked for
  // separately with IsRendererVisible.
  MainController::MakeDrawStep(pairs[1].first, pairs[1].second)(commands);
  ASSERT_EQ(commands.RendererDraws.size(), 1u);
  EXPECT_EQ(commands.RendererDraws[0].Material, pairs[1].second);
  // The pair belongs to the second slot, yet the draw names submesh 0: the slot index is not
  // carried over.
  EXPECT_EQ(commands.RendererDraws[0].SubMesh, 0);
  EXPECT_EQ(commands.RendererDraws[0].Pass, 0);
}

}  // namespace
}  // namespace appweave
