/*
 * Builds and caches the display materials of an avatar and sets their opacity. PrepareMaterials
 * does the work once, and the three accessors and ApplyOpacity call it first, so callers need no
 * set-up step. The maps hold material lists for a caller to put on the renderers; nothing here
 * switches a renderer between them. ApplyOpacity changes whatever the renderers carry at that
 * moment.
 */
#include "app/avatar/AvatarModel.h"

#include <algorithm>

#include "app/avatar/AvatarLiterals.h"
#include "app/avatar/seams/AppCoreSeam.h"
#include "app/avatar/seams/BodySolverGen1Seam.h"
#include "app/foundation/Errors.h"
#include "app/foundation/TransformUtil.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/math/Mathf.h"
#include "platform/engine/render/MeshRenderer.h"

namespace appweave {

namespace lit = AvatarLiterals;
using engine::Material;
using engine::Ref;

namespace {

constexpr int kBlendSrcAlpha = 5;
constexpr int kBlendOneMinusSrcAlpha = 10;
constexpr int kTransparentQueue = 3000;
constexpr int kAvatarOverlayQueue = 3001;
// Full opacity in the setting still draws at about 0.588 alpha, so the avatar stays see-through.
constexpr float kMaxAlpha = 150.0f / 255.0f;

}  // namespace

Ref<Material> AvatarModel::MakeTransparentCopy(const Material& source) {
  Ref<Material> copy = Material::CreateCopy(source);
  copy->SetName(std::string(lit::kTransparentNamePrefix) + source.name());
  copy->SetInt(lit::kSrcBlendProperty, kBlendSrcAlpha);
  copy->SetInt(lit::kDstBlendProperty, kBlendOneMinusSrcAlpha);
  for (std::string_view property : lit::kTransparentFloatProperties) copy->SetFloat(property, 1.0f);
  copy->SetShaderPassEnabled(lit::kTransparentPass, true);
  copy->SetRenderQueue(kTransparentQueue);
  copy->SetOverrideTag(lit::kRenderTypeTag, lit::kRenderTypeTransparent);
  for (std::string_view keyword : lit::kTransparentKeywords) copy->EnableKeyword(keyword);
  // This is the queue the copy ends up with, one above kTransparentQueue, so it is drawn after
  // materials in that queue.
  copy->SetRenderQueue(kAvatarOverlayQueue);
  return copy;
}

void AvatarModel::PrepareMaterials() {
  if (prepared_) return;
  // Set before the work starts, so a nested call returns at once instead of spawning a second set
  // of overlays.
  prepared_ = true;
  std::vector<Ref<engine::Renderer>> overlays;
  if (overlaySource) {
    for (const auto& renderer : overlaySource->GetComponentsInChildren<engine::MeshRenderer>()) {
      const Ref<engine::MeshRenderer> copy = TransformUtil::SpawnCopy(renderer, renderer, false);
      copy->gameObject()->SetName(std::string(lit::kOverlayObjectName));
      std::vector<Ref<Material>> slots;
      for (size_t i = 0; i < copy->sharedMaterials().size(); ++i) {
        // Without a template the slot stays empty, but the number of slots still matches the
        // source renderer.
        slots.push_back(overlayMaterial ? Material::CreateCopy(*overlayMaterial) : Ref<Material>());
      }
      copy->SetMaterials(std::move(slots));
      overlays.push_back(copy);
    }
  }
  overlayRenderers_ = std::move(overlays);
  for (const auto& renderer : GetComponentsInChildren<engine::Renderer>()) {
    const std::vector<Ref<Material>>& current = renderer->materials();
    std::vector<Ref<Material>> transparent;
    // Empty slots are kept as empty entries so that index i means the same slot in both maps.
    for (const auto& m : current) transparent.push_back(m ? MakeTransparentCopy(*m) : Ref<Material>());
    initialMaterials_[renderer.get()] = {renderer, current};
    transparentMaterials_[renderer.get()] = {renderer, std::move(transparent)};
  }
}

const AvatarModel::MaterialMap& AvatarModel::InitialMaterials() {
  PrepareMaterials();
  return initialMaterials_;
}

const AvatarModel::MaterialMap& AvatarModel::TransparentMaterials() {
  PrepareMaterials();
  return transparentMaterials_;
}

const std::vector<Ref<engine::Renderer>>& AvatarModel::OverlayRenderers() {
  PrepareMaterials();
  return overlayRenderers_;
}

void AvatarModel::ApplyOpacity() {
  PrepareMaterials();
  // A setting of 0.5 gives an alpha of about 0.294, and a setting of 2 is clamped to 1 and gives
  // about 0.588.
  const float alpha = engine::Mathf::Clamp01(CurrentAppSettings().AvatarOpacity()) * kMaxAlpha;
  for (auto& [key, entry] : transparentMaterials_) {
    const Ref<engine::Renderer>& renderer = entry.first;
    if (!renderer) continue;
    // The materials come from the renderer, not from the stored transparent list, so the new alpha
    // reaches the set in use.
    for (const auto& material : renderer->materials()) {
      if (!material || !material->HasProperty(lit::kColorProperty)) continue;
      engine::Color c = material->GetColor(lit::kColorProperty);
      c.a = alpha;
      material->SetColor(lit::kColorProperty, c);
    }
  }
}

std::shared_ptr<RigSource> AvatarModel::CreateRigSource() const {
  // The rig is dereferenced below for the alias table, so it must be present; the pose is passed
  // on unchecked.
  if (!rig) throw ArgumentMissingError("AvatarModel::CreateRigSource: the rig component is missing");
  return std::make_shared<RigSource>(pose, rig, BodySolverGen1Seam::Get().CreateBoneNameAliasTable(*rig));
}

}  // namespace appweave
