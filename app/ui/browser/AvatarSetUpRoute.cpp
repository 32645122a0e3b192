// How the browser page opens an avatar's set-up in the studio: the studio panel on the page's
// object hands out the item handler set, and the set's item handler's routine (the studio's
// opening, for editing) runs on that panel with the avatar.
#include <memory>

#include "app/core/AvatarServices.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/ui/browser/BrowserPages.h"
#include "app/ui/browser/BrowserTexts.h"
#include "app/ui/studio/MainStudioPanel.h"
#include "platform/engine/base/Debug.h"

namespace appweave::browser {

engine::Ref<MainStudioPanel> BrowserPages::GetMainStudioPanel() const {
  return gameObject()->GetComponent<MainStudioPanel>();
}

void BrowserPages::OpenAvatarSetUp(const std::shared_ptr<AvatarDescriptorRecord>& avatar) {
  if (avatar == nullptr) return;
  const engine::Ref<MainStudioPanel> studio = GetMainStudioPanel();
  if (!studio || !studio->Routines()) {
    engine::Debug::LogWarning("BrowserPages: no studio panel to open the set-up of \"" + avatar->Name + "\" in");
    MessageQueue::Post(BrowserTexts::kNoStudioForSetUp, MessageKind::Warning);
    return;
  }
  setUpHandlers_ = MainStudioPanel::MakeItemHandlers(*studio);
  studio->StartCoroutine(setUpHandlers_->itemHandler(AvatarServices::ToAvatarDescriptor(*avatar)));
}

}  // namespace appweave::browser
