// `RemoteNoticeSupport`: the pages library's remote notice check and notice popup behind the UI
// framework's two seams, for pages of libraries that build before this one (the browser page
// asks for the notice, then shows it on its notice button). The check is the format menu's
// (`RemoteNoticeCheck::Start`: a notice already shown is not offered again); showing one
// remembers it as seen. Holds its host and popup service weakly: the page that holds this object
// is usually the host. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/ui/framework/seams/RemoteNoticeCheck.h"
#include "app/ui/framework/seams/SupportSections.h"
#include "app/ui/pages/PopupLayerService.h"
#include "app/ui/pages/PopupTypes.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"

namespace appweave::ui {

class RemoteNoticeSupport final : public IRemoteNoticeCheck, public ISupportSections {
 public:
  // host runs the check's routine; popups shows the notice (either gone: nothing happens).
  RemoteNoticeSupport(const engine::Ref<engine::MonoBehaviour>& host, const engine::Ref<PopupLayerService>& popups);

  // Completes with the notice's title and body, or none (no notice, a failed fetch, no host).
  std::shared_ptr<AsyncResult<std::optional<RemoteNotice>>> Start() override;
  // A link popup below the button: the heading as its title, the two texts (already plain, as
  // the seam hands them) as its body, one per line. The last notice the check answered is
  // remembered as seen. The popup kind is the support page's own and has no counterpart here.
  void ShowLinkPopup(engine::VisualElement& button, int kind, const std::string& heading, const std::string& first,
                     const std::string& second) override;

 private:
  std::weak_ptr<engine::MonoBehaviour> host_;
  std::weak_ptr<PopupLayerService> popups_;
  std::shared_ptr<std::optional<PopupText>> answered_ = std::make_shared<std::optional<PopupText>>();
};

}  // namespace appweave::ui
