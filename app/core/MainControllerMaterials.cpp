// The main controller's material effects on the characters of the live view: material sets and
// opacity of the live character, the camera-image projection and the clipping volume, the
// warning tint, the image window fraction, and the draw steps of the view rendering.
#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "app/avatar/AvatarComponent.h"
#include "app/avatar/AvatarModel.h"
#include "app/core/AppState.h"
#include "app/core/CaptureAreaOutline.h"
#include "app/core/LiveMaterialProperties.h"
#include "app/core/MainController.h"
#include "app/core/RendererCommandBuffer.h"
#include "app/core/seams/WebClientSeam.h"
#include "app/foundation/NamedColorTable.h"
#include "app/foundation/ValueWatch.h"
#include "app/tracking/ServiceHost.h"
#include "platform/engine/base/EngineException.h"

namespace appweave {
namespace {

namespace props = LiveMaterialProperties;

// Keeps material properties of the live, preview and avatar characters in step with mode, settings
// and solving state. Observers watch small tuples of inputs, and their reactions collect materials
// from a renderer hierarchy or from the AvatarModel maps and set properties on them. Whether
// LiveAvatar exists is the main switch: it selects the transparent or the initial material set and
// decides where the warning tint goes. The last functions are stateless helpers that turn a
// renderer into material pairs and deferred draw calls.
constexpr int kWarningColour = 22;
const engine::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

engine::Ref<engine::GameObject> ObjectOf(const engine::Ref<AvatarComponent>& avatar) {
  return avatar ? avatar->gameObject() : engine::Ref<engine::GameObject>();
}

// The live character's material override component, when the character carries one.
engine::Ref<AvatarModel> OverrideOf(const CharacterParts& character) {
  return character.Object ? character.Object->GetComponent<AvatarModel>() : engine::Ref<AvatarModel>();
}

// A character without an override component has no overlay renderers, so a null model is accepted
// and nothing happens.
void SetExtraObjectsActive(const engine::Ref<AvatarModel>& model, bool active) {
  if (!model) return;
  for (const auto& renderer : model->OverlayRenderers()) {
    if (renderer) renderer->gameObject()->SetActive(active);
  }
}

// Every material of the map's renderers, renderer by renderer.
std::vector<engine::Ref<engine::Material>> MaterialsOf(const AvatarModel::MaterialMap& map) {
  std::vector<engine::Ref<engine::Material>> out;
  for (const auto& [key, entry] : map) out.insert(out.end(), entry.second.begin(), entry.second.end());
  return out;
}

}  // namespace

// ---- set-up steps ----

void MainController::SetUpMaterialWatchers() {
  StartCoroutine(ValueWatch::Observe([this] { return GetTintState(); }, [this](const auto&) { ApplyTint(); }));
  StartCoroutine(
      ValueWatch::Observe([this] { return GetWindowState(); }, [this](const auto&) { ApplyWindowFraction(); }));
}

// The two observers overlap on purpose of their inputs: a new character or avatar concerns both,
// while a changed opacity setting reaches only the second and leaves the assigned material sets
// alone.
void MainController::SetUpOpacityWatchers() {
  StartCoroutine(
      ValueWatch::Observe([this] { return GetCharacterPair(); }, [this](const auto&) { ApplyCharacterMaterials(); }));
  StartCoroutine(
      ValueWatch::Observe([this] { return GetOpacityState(); }, [this](const auto&) { ApplyOpacityState(); }));
}

void MainController::SetUpSkeletonLineWatcher() {
  StartCoroutine(
      ValueWatch::Observe([this] { return GetProjectionState(); }, [this](const auto&) { ApplyProjectionState(); }));
}

// ---- material sequences ----

std::vector<engine::Ref<engine::Material>> MainController::EnumerateMaterials(
    const engine::Ref<engine::GameObject>& object) {
  // A null object gives an empty list, which callers use as their sign to do nothing. Inactive
  // children are included, so parts that are hidden now carry the right values when they are
  // shown. Null materials are not filtered out; each caller has to test for them.
  std::vector<engine::Ref<engine::Material>> out;
  if (!object) return out;
  if (const auto own = object->GetComponent<engine::Renderer>()) {
    const auto& materials = own->materials();
    out.insert(out.end(), materials.begin(), materials.end());
  }
  // The object's own renderer is among these too, so its materials come twice; setting a property
  // twice to the same value changes nothing.
  for (const auto& renderer : object->GetComponentsInChildren<engine::Renderer>(true)) {
    const auto& materials = renderer->materials();
    out.insert(out.end(), materials.begin(), materials.end());
  }
  return out;
}

// Materials without the tint property are skipped, so a mixed list can be passed without sorting
// it first.
void MainController::TintMaterials(const std::vector<engine::Ref<engine::Material>>& materials,
                                   const engine::Color& colour) {
  for (const auto& material : materials) {
    if (material && material->HasProperty(props::kTint)) material->SetColor(props::kTint, colour);
  }
}

// ---- character materials and opacity ----

std::tuple<std::shared_ptr<engine::GameObject>, std::shared_ptr<AvatarComponent>> MainController::GetCharacterPair()
    const {
  return {WatchKey(LiveCharacter.Object), WatchKey(LiveAvatar)};
}

// While an avatar exists, the character uses its transparent set and its overlay objects are off;
// without one, the initial set returns and the overlays come on. Opacity is applied after the
// swap, so that the new set is already in place.
void MainController::ApplyCharacterMaterials() {
  const engine::Ref<AvatarModel> model = OverrideOf(LiveCharacter);
  if (model) {
    const AvatarModel::MaterialMap& map = LiveAvatar ? model->TransparentMaterials() : model->InitialMaterials();
    // Each entry pairs a renderer with its whole material list, so the list is replaced in one
    // call instead of slot by slot. Entries whose renderer is gone are skipped.
    for (const auto& [key, entry] : map) {
      if (entry.first) entry.first->SetSharedMaterials(entry.second);
    }
  }
  ApplyCharacterOpacity();
  SetExtraObjectsActive(model, !LiveAvatar);
}

// Opacity matters only with the transparent set, which is in use while an avatar exists; otherwise
// the call returns at once.
void MainController::ApplyCharacterOpacity() {
  if (!LiveAvatar) return;
  if (const engine::Ref<AvatarModel> model = OverrideOf(LiveCharacter)) model->ApplyOpacity();
}

std::tuple<std::shared_ptr<engine::GameObject>, std::shared_ptr<AvatarComponent>, float>
MainController::GetOpacityState() const {
  return {WatchKey(LiveCharacter.Object), WatchKey(LiveAvatar), AppState::Settings->AvatarOpacity};
}

void MainController::ApplyOpacityState() { ApplyCharacterOpacity(); }

// ---- projection and clipping ----

std::tuple<std::int32_t, std::shared_ptr<engine::GameObject>, std::shared_ptr<AvatarComponent>>
MainController::GetProjectionState() const {
  return {Mode, WatchKey(LiveCharacter.Object), WatchKey(LiveAvatar)};
}

void MainController::ApplyProjectionState() {
  // Any of the three may be null. The enumeration then yields no materials, and the steps below
  // pass over that character.
  const std::array<engine::Ref<engine::GameObject>, 3> characters{PreviewCharacter, LiveCharacter.Object,
                                                                  ObjectOf(LiveAvatar)};
  // Mode 5 only switches the blend back to its unprojected value. The matrix and clip values set
  // earlier stay on the materials and are written afresh when another mode applies the projection.
  if (Mode == 5) {
    for (const auto& character : characters) ResetProjectionBlend(character);
  } else {
    for (const auto& character : characters) ApplyProjection(character);
    for (const auto& character : characters) ApplyClipVolume(character);
  }
  SetExtraObjectsActive(OverrideOf(LiveCharacter), !AppState::AlternateInputMode);
}

void MainController::ResetProjectionBlend(const engine::Ref<engine::GameObject>& character) {
  for (const auto& material : EnumerateMaterials(character)) {
    if (material) material->SetFloat(props::kProjectionBlend, props::kUnprojectedBlend);
  }
}

// Empty material lists return before the host is looked up, so a missing character never raises
// the missing host error. With materials present the host is required.
void MainController::ApplyProjection(const engine::Ref<engine::GameObject>& character) {
  const std::vector<engine::Ref<engine::Material>> materials = EnumerateMaterials(character);
  if (materials.empty()) return;
  ServiceHost* host = Host();
  if (host == nullptr) throw engine::NullReferenceException("ApplyProjection: the service host is missing");
  const engine::Matrix4x4 matrix = ServicePoseMath::MatrixFromPose(host->Transform());
  // The projection inputs are written before the blend is raised, so a material is not switched to
  // projection while it still holds old camera values.
  Renderer->SetProjectionMaterial(host->CameraIntrinsics(), materials, matrix);
  for (const auto& material : materials) {
    if (material) material->SetFloat(props::kProjectionBlend, props::kProjectedBlend);
  }
}

// The outline points are fetched only once there are materials to receive them, and the same
// points and extent go to each material of the character.
void MainController::ApplyClipVolume(const engine::Ref<engine::GameObject>& character) {
  const std::vector<engine::Ref<engine::Material>> materials = EnumerateMaterials(character);
  if (materials.empty()) return;
  const std::vector<engine::Vector3> points = SkeletonLines->GetPoints();
  // Without an outline there is no volume to clip to: the materials keep their previous values.
  if (points.empty()) return;
  const float width = SkeletonLines->GetHeight();
  for (const auto& material : materials) {
    if (material) SceneVisualSetup::SetClipVolume(*material, points, width);
  }
}

// ---- tint and image window ----

std::tuple<bool, std::shared_ptr<engine::GameObject>, std::shared_ptr<AvatarComponent>, bool>
MainController::GetTintState() const {
  return {AppState::Settings->PlaybackActive, WatchKey(LiveCharacter.Object), WatchKey(LiveAvatar), SolveGate};
}

// Starts from white, so leaving the warning condition also clears the tint. The warning colour
// needs three things together: no playback, SolveGate set and the area outline shown. If any one
// fails, white is written over the earlier colour.
void MainController::ApplyTint() {
  engine::Color colour = kWhite;
  // A played-back take is never out of the area: only live solving is gated.
  if (!AppState::Settings->PlaybackActive && SolveGate && CaptureAreaOutline::ShowAreaOutline) {
    colour = NamedColorTable::Colors()[kWarningColour];
  }
  const engine::Ref<AvatarModel> model = OverrideOf(LiveCharacter);
  if (LiveAvatar) {
    // Passing false limits the tint to active children, unlike EnumerateMaterials, which reaches
    // inactive ones too.
    for (const auto& renderer : LiveAvatar->gameObject()->GetComponentsInChildren<engine::Renderer>(false)) {
      TintMaterials(renderer->materials(), colour);
    }
    // The warning sits on the avatar now, so the character's initial materials go back to white.
    // Otherwise a tint set before the avatar appeared would remain on them.
    if (model) TintMaterials(MaterialsOf(model->InitialMaterials()), kWhite);
  } else if (model) {
    TintMaterials(MaterialsOf(model->InitialMaterials()), colour);
  }
}

std::tuple<std::shared_ptr<engine::GameObject>, float> MainController::GetWindowState() const {
  return {WatchKey(LiveCharacter.Object), AppState::ImageWindowFraction};
}

// Writes to the initial set even while the transparent one is assigned, so the fraction is already
// current when the initial materials return. Materials without the property are left alone.
void MainController::ApplyWindowFraction() {
  const engine::Ref<AvatarModel> model = OverrideOf(LiveCharacter);
  if (!model) return;
  for (const auto& material : MaterialsOf(model->InitialMaterials())) {
    if (material && material->HasProperty(props::kWindowFraction)) {
      material->SetFloat(props::kWindowFraction, AppState::ImageWindowFraction);
    }
  }
}

// ---- draw steps ----

std::vector<std::pair<engine::Ref<engine::Renderer>, engine::Ref<engine::Material>>> MainController::MaterialPairsOf(
    const engine::Ref<engine::Renderer>& renderer) {
  // Gives one pair per material, in the renderer's own order; a renderer with three materials
  // yields three pairs. The renderer must not be null.
  std::vector<std::pair<engine::Ref<engine::Renderer>, engine::Ref<engine::Material>>> pairs;
  for (const auto& material : renderer->materials()) pairs.emplace_back(renderer, material);
  return pairs;
}

// Both tests are needed: the first also fails when a parent object is inactive, the second when
// only the renderer itself is switched off.
bool MainController::IsRendererVisible(const engine::Ref<engine::Renderer>& renderer) {
  return renderer->gameObject()->activeInHierarchy() && renderer->enabled();
}

// The step captures the renderer and material by value, so it can run after this call has
// returned. The buffer type is checked when the step runs, not when it is made, so an unsuitable
// buffer throws during drawing.
DrawStep MainController::MakeDrawStep(const engine::Ref<engine::Renderer>& renderer,
                                      const engine::Ref<engine::Material>& material) {
  return [renderer, material](ICommandBuffer& commands) {
    auto* buffer = dynamic_cast<RendererCommandBuffer*>(&commands);
    if (buffer == nullptr) throw engine::EngineException("MakeDrawStep: the command buffer cannot draw renderers");
    buffer->DrawRenderer(renderer, material, 0, 0);
  };
}

}  // namespace appweave
