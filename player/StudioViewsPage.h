// `StudioViewsPage`: the avatar set-up studio in the player: a UI panel holding the studio editor
// document (views, joint lists, pictures, side panels), on which a script's open_studio step runs
// one opening for a workspace avatar (its avatar file built into both views, the built-in clips on
// copies of the player's character).
// Cancel after a change and a guided apply with gaps ask on the page's dialog (StudioDialogPanel).
// An opening starts from the set-up stored with the avatar's record (when there is one); apply
// stores the written set-up there and saves the workspace. Once an opening has closed the page
// lets go of its panel, so nothing of the studio stays on screen or takes the pointer or the keys
// (the next opening builds it anew). The page ends the opening when destroyed.
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "app/core/seams/AvatarDescriptorRecord.h"
#include "app/foundation/AsyncResult.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/studio/MainInitRoutine.h"
#include "app/ui/studio/StudioDialogPanel.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/ui/Panel.h"

namespace appweave::player {

class StudioViewsPage final : public engine::MonoBehaviour {
 public:
  // Completes with an empty text once the studio is open, else the reason. A studio still open
  // (closing after its confirmed close) is waited for first.
  std::shared_ptr<AsyncResult<std::string>> Open(const std::string& avatar, bool guided);
  // The same for an avatar entry of the caller's (a take's working copy of its avatar).
  std::shared_ptr<AsyncResult<std::string>> OpenEntry(const std::shared_ptr<AvatarDescriptorRecord>& record,
                                                      bool guided);
  // Whether the last opening ended with apply.
  bool Applied() const { return request_ != nullptr && request_->applied; }
  const std::shared_ptr<StudioOpening>& Opening() const { return opening_; }
  // Where the open studio's joint view shows the bone of that name: the screen point (pixels, y
  // up, as the pointer reads) and the pixel of the view's own shot (from its top left). Empty on
  // success, else the reason (no open studio, no such bone, the bone behind the view's camera).
  std::string LocateBone(const std::string& bone, engine::Vector2& screen, long& pixelX, long& pixelY) const;
  // The open studio's panel; null while no studio is open.
  engine::Panel* panel() const { return panel_.get(); }

 protected:
  void OnDestroy() override;

 private:
  engine::IEnumerator OpenOnceClosed(std::string avatar, bool guided,
                                     std::shared_ptr<AsyncResult<std::string>> result);
  // Lets go of the panel once that opening (still the page's) has closed.
  engine::IEnumerator ReleaseOnClose(std::weak_ptr<StudioOpening> opening);
  void ReleasePanel();
  std::shared_ptr<engine::Panel> panel_;
  std::shared_ptr<engine::VisualElement> root_;
  std::shared_ptr<StudioOpening> opening_;
  std::shared_ptr<StudioOpenRequest> request_;
  engine::Ref<engine::GameObject> characterTemplate_;
  engine::Ref<ui::UiPanelBase> binder_;  // binds the side panels' slider rows
  engine::Ref<StudioDialogPanel> dialog_;  // asks before the studio closes
};

}  // namespace appweave::player
