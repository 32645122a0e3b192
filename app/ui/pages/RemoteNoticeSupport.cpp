/*
 * Adapts the format menu's notice check to the UI framework's two seams. Start runs the fetch as a
 * coroutine on the host and leaves the raw answer in answered_; ShowLinkPopup later reads that
 * answer to mark the notice as seen. A popup shown before a check has answered therefore remembers
 * nothing.
 */
#include "app/ui/pages/RemoteNoticeSupport.h"

#include <utility>

#include "app/ui/pages/PageTexts.h"
#include "app/ui/pages/RemoteNoticeCheck.h"

namespace appweave::ui {

RemoteNoticeSupport::RemoteNoticeSupport(const engine::Ref<engine::MonoBehaviour>& host,
                                         const engine::Ref<PopupLayerService>& popups)
    : host_(host.shared()), popups_(popups.shared()) {}

std::shared_ptr<AsyncResult<std::optional<RemoteNotice>>> RemoteNoticeSupport::Start() {
  using Answer = std::optional<RemoteNotice>;
  auto result = std::make_shared<AsyncResult<Answer>>();
  const engine::Ref<engine::MonoBehaviour> host(host_.lock());
  if (!host) {
    result->SetResult(std::nullopt);
    return result;
  }
  // The lambda shares the answer slot instead of capturing this, so a reply that comes after this
  // object is gone still has a valid place to go. An empty reply clears an earlier one.
  std::function<Answer(const std::optional<PopupText>&)> convert = [answered = answered_](const std::optional<PopupText>& notice) {
    *answered = notice;
    return notice ? Answer(RemoteNotice{notice->Title, notice->Body}) : std::nullopt;
  };
  host->StartCoroutine(AsyncResult<Answer>::CompleteFrom(result, RemoteNoticeCheck::Start(), std::move(convert)));
  return result;
}

void RemoteNoticeSupport::ShowLinkPopup(engine::VisualElement& button, int, const std::string& heading,
                                        const std::string& first, const std::string& second) {
  const engine::Ref<PopupLayerService> popups(popups_.lock());
  if (!popups) return;
  if (*answered_) {
    // The key uses the answered title and body, not the heading and texts passed in, which may
    // differ from them.
    RemoteNoticeCheck::SeenNotice().Set(RemoteNoticeCheck::MakeNoticeKey((*answered_)->Title, (*answered_)->Body));
  }
  RemoteNoticeCheck::ShowNoticePopup(*popups, button, PopupPlacement::BelowCenter, PageTexts::kNoticePageSourceKey,
                                     PopupText{heading, first + "\n" + second});
}

}  // namespace appweave::ui
