// `RemoteNoticeCheck`: a short notice of the web service about the remote-control output, shown
// once beside the format menu's row of that output while the menu is open. A notice is shown at
// most once per distinct title and body (the pair is remembered when it is shown); a blank body
// or a failed fetch shows nothing. The texts come from the service, so they are shown as plain
// text, never as markup. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/seams/WebClientSeam.h"
#include "app/foundation/AsyncResult.h"
#include "app/foundation/StoredValue.h"
#include "app/ui/pages/PopupLayerService.h"
#include "app/ui/pages/PopupTypes.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/Ref.h"

namespace appweave::ui::RemoteNoticeCheck {

// The key of the last notice shown (empty at first), kept between runs.
StoredString& SeenNotice();
std::string MakeNoticeKey(std::string_view title, std::string_view body);
// A text of the service as shown: its line-break texts made line breaks.
std::string CleanNoticeText(std::string_view text);
// The text of the list's first entry of that key, as shown (CleanNoticeText); empty when none has it.
std::string GetNoticeText(std::string_view key, const std::vector<RemoteText>& list);

// Asks the scene's web client for the notice with one request of its text list; completes with
// it, or with none (no client, a failed fetch, which is logged, a missing or blank body, or the
// notice already shown).
std::shared_ptr<AsyncResult<std::optional<PopupText>>> Start();

// Remembers the notice as seen and shows it at target as a link popup that opens the notice's
// web page.
void ShowNotice(PopupLayerService& popupService, engine::VisualElement& target, PopupPlacement placement,
                std::string_view sourceKey, const std::string& title, const std::string& body);
// The notice's link popup at target with texts already made plain (nothing is remembered).
void ShowNoticePopup(PopupLayerService& popupService, engine::VisualElement& target, PopupPlacement placement,
                     std::string_view sourceKey, const PopupText& shown);

// While a format menu opens from button: fetches the notice, shows it beside the menu row labelled
// rowLabel (to its right when the row's centre is at or right of the
// screen's, else to its left) and closes it when the menu closes.
engine::IEnumerator MenuOpenRoutine(std::weak_ptr<engine::VisualElement> button,
                                    engine::Ref<PopupLayerService> popupService, std::string rowLabel);

}  // namespace appweave::ui::RemoteNoticeCheck
