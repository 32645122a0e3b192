// `AvatarModel`: the component on a prepared avatar that ties its parts together (pose component,
// rig component, source info, display skeleton) and manages its display materials: per renderer
// its initial materials and transparent copies of them, whose opacity follows the global
// setting, and overlay copies of the display skeleton's renderers that all use one template
// material. It also makes the rig source a solver host binds the avatar from.
//
// The material maps are prepared once, the first time anything reads them (PrepareMaterials may
// also be called directly; later calls do nothing). Main thread only.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "app/avatar/AvatarSourceInfo.h"
#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/RigSource.h"
#include "app/avatar/SkeletonPose.h"
#include "app/avatar/SkeletonRig.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Renderer.h"

namespace appweave {

class AvatarModel : public engine::Component {
 public:
  using MaterialMap = std::map<const engine::Renderer*, std::pair<engine::Ref<engine::Renderer>, std::vector<engine::Ref<engine::Material>>>>;

  AvatarModel() = default;
  ~AvatarModel() override = default;

  engine::Ref<SkeletonPose> pose;
  engine::Ref<RestPoseSolver> rig;
  engine::Ref<AvatarSourceInfo> sourceInfo;
  engine::Ref<SkeletonRig> overlaySource;  // may be missing: no overlays then
  engine::Ref<engine::Material> overlayMaterial;

  // Once: overlay copies of every active mesh renderer under overlaySource (each laid exactly
  // over its source, named kOverlayObjectName, one copy of overlayMaterial per slot), then for
  // every active renderer under this object its current materials (made its own) and a
  // transparent copy of each, slot by slot.
  void PrepareMaterials();
  const MaterialMap& InitialMaterials();
  const MaterialMap& TransparentMaterials();
  const std::vector<engine::Ref<engine::Renderer>>& OverlayRenderers();

  // A copy of source set up for alpha blending (blend factors source alpha and one minus source
  // alpha, the transparency floats, pass, tag and keywords), named with the transparent prefix,
  // render queue 3001.
  static engine::Ref<engine::Material> MakeTransparentCopy(const engine::Material& source);
  // Alpha of every colour-carrying material the prepared renderers now have: the global avatar
  // opacity clamped to [0, 1] times 150/255.
  void ApplyOpacity();
  // A new source over (pose, rig, a new bone-name alias table over rig) for SolverHost::BindRig.
  std::shared_ptr<RigSource> CreateRigSource() const;

 private:
  bool prepared_ = false;
  MaterialMap initialMaterials_;
  MaterialMap transparentMaterials_;
  std::vector<engine::Ref<engine::Renderer>> overlayRenderers_;
};

}  // namespace appweave
