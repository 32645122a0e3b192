// `StudioPageRoutines`: the studio panel's opening routines in the player. An avatar chosen on the
// browser page (the panel's item handler) opens on the avatar set-up studio page that the host
// object carries (added on first use), from the workspace's record of that avatar (found by its
// id, else its name), so the studio starts from the set-up stored with the record and an apply
// stores the new one there. The routine ends once the studio has closed. The import routines of
// the panel's handler sets end at once: the browser's import goes through the pages' own requests.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/studio/seams/StudioRoutines.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"

namespace appweave::player {

class StudioPageRoutines final : public StudioRoutines {
 public:
  // host: the object of the running scene that carries the studio page; null: none.
  explicit StudioPageRoutines(std::function<engine::Ref<engine::GameObject>()> host) : host_(std::move(host)) {}

  engine::IEnumerator CreatePathRoutine(const std::string& text) override;
  engine::IEnumerator CreateOverlayHideRoutine() override;
  engine::IEnumerator CreatePairsRoutine(std::vector<NamePair> pairs, std::int32_t count,
                                         std::function<void()> onDone) override;
  engine::IEnumerator CreateItemAfterImportRoutine(const std::shared_ptr<AvatarDescriptor>& item,
                                                   const std::shared_ptr<ItemHandlerSet>& set) override;
  // mode 0 opens guided, any other for editing.
  engine::IEnumerator CreateMainInitRoutine(const std::shared_ptr<AvatarDescriptor>& item,
                                            const std::shared_ptr<ItemHandlerSet>& set, std::int32_t mode,
                                            const std::string& data) override;

 private:
  std::function<engine::Ref<engine::GameObject>()> host_;
};

}  // namespace appweave::player
