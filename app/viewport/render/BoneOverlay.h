// `BoneOverlay`: the studio's skeleton overlay of the shown character. The controllers set its six
// targets (the camera, the character's object, the first two bones of its bone list and the
// skeleton bone indices drawn at full size and small); every frame it hands a
// SilhouetteSkeletonDrawer (on the same object unless `Drawer` is set) what those targets name:
// the camera, the renderers under the character's object, the rig's bones numbered by a pre-order
// walk from the first bone (on the standard hierarchy the skeleton's own numbering), the bones of
// the two index lists and their parents. The walk must reach the second bone second, else the rig
// is not numbered as the skeleton and nothing is drawn; so are missing targets. The drawer's lists
// are rebuilt only when the targets change. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/core/StudioViewObjects.h"
#include "app/viewport/render/SilhouetteSkeletonDrawer.h"
#include "platform/engine/core/Ref.h"

namespace appweave {

class BoneOverlay : public IBoneOverlay {
 public:
  BoneOverlay() = default;
  BoneOverlay(const BoneOverlay&) = delete;
  BoneOverlay& operator=(const BoneOverlay&) = delete;

  // The drawer fed; taken from this object at start-up when not set.
  engine::Ref<SilhouetteSkeletonDrawer> Drawer;

  // Hands the drawer its inputs from the targets (none while a target is missing).
  void Refresh();

 protected:
  void Start() override;
  void LateUpdate() override { Refresh(); }

 private:
  struct Key {
    const void* target = nullptr;
    const void* first = nullptr;
    const void* second = nullptr;
    std::vector<std::int32_t> firstIds;
    std::vector<std::int32_t> secondIds;
  };
  void Rebuild();

  Key built_;
  bool haveKey_ = false;
  bool valid_ = false;
  std::shared_ptr<const std::vector<engine::Ref<engine::Renderer>>> renderers_;
  std::shared_ptr<const std::vector<engine::Ref<engine::Transform>>> bones_;
  std::shared_ptr<const std::vector<std::int32_t>> parents_;
  std::shared_ptr<const std::vector<engine::Ref<engine::Transform>>> drawn_;
  std::shared_ptr<const std::vector<std::int32_t>> small_;
};

}  // namespace appweave
