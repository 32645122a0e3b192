/*
 * Connects the application core to the OSC output through one object installed in the streaming
 * seam. That object creates streamers and turns a solved avatar, a posed character or an avatar
 * slot into a frame snapshot. Callers see only the interfaces, so the concrete streamer and
 * snapshot types stay behind this seam.
 */
#include "app/bridges/OscStreamingInstall.h"

#include <memory>

#include "app/avatar/AvatarComponent.h"
#include "app/avatar/AvatarModel.h"
#include "app/avatar/AvatarSlot.h"
#include "app/bridges/OscErrors.h"
#include "app/bridges/OscFrameScratch.h"
#include "app/bridges/OscPosedSnapshotCache.h"
#include "app/bridges/OscRigViews.h"
#include "app/bridges/OscStreamer.h"
#include "app/core/CompanionLauncher.h"
#include "app/core/seams/OscStreamSeam.h"

namespace appweave {
namespace {

class OscStreaming final : public IOscStreaming {
 public:
  std::unique_ptr<IOscStreamer> CreateStreamer() override { return std::make_unique<OscStreamer>(); }

  std::shared_ptr<IStreamSnapshot> FromSolvedAvatar(const engine::Ref<AvatarComponent>& avatar) override {
    return OscFrameScratch::FromSolvedAvatar(OscRigViews::SolvedAvatar(avatar));
  }

  std::shared_ptr<IStreamSnapshot> FromPosedCharacter(const engine::Ref<engine::GameObject>& character) override {
    return posedSnapshots_.Take(character);
  }

  // Tag tells which half of the source is filled: 1 goes with First, 2 with Second. A slot in
  // another mode, or in model mode without a model, still gives a snapshot, built from the
  // untouched default source.
  std::shared_ptr<IStreamSnapshot> FromSlot(const AvatarSlot& slot) override {
    OscSnapshotSource source;
    if (slot.mode() == AvatarSlot::kModeModel && slot.model()) {
      source.Tag = 1;
      std::vector<std::string> names;
      // Without source info the name list stays empty and the pose is still used.
      if (slot.model()->sourceInfo) slot.model()->sourceInfo->CollectNames(names);
      source.First = OscRigViews::PosedCharacter(slot.model()->pose, names);
    } else if (slot.mode() == AvatarSlot::kModeExternal) {
      source.Tag = 2;
      source.Second = OscRigViews::SolvedAvatar(slot.external());
    }
    return std::make_shared<OscFrameScratch>(source);
  }

 private:
  // Belongs to the installed object, so posed characters from different callers go through the
  // same cache.
  OscPosedSnapshotCache posedSnapshots_;
};

}  // namespace

void InstallOscStreaming() {
  OscStreamSeam::Install(std::make_shared<OscStreaming>());
  // The companion program of the tracker output starts from a load-time hook of the player.
  CompanionLauncher::RegisterBootstrap();
}

}  // namespace appweave
