/*
 * Fetches a list of texts, picks one notice out of it by key and shows it in a link popup beside a
 * menu row for as long as that row is on a panel. MenuOpenRoutine drives this: Start launches
 * FetchRoutine and hands back a result that ends up holding the notice or nothing, and ShowNotice
 * opens the popup. The two ends share SeenNotice: ShowNotice stores the key of what it shows, and
 * FetchRoutine drops a notice whose key equals the stored one.
 */
#include "app/ui/pages/RemoteNoticeCheck.h"

#include <algorithm>
#include <cctype>

#include "app/core/seams/StudioSeams.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/core/seams/WebClientSeam.h"
#include "app/ui/pages/PageTexts.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/WaitUntil.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/RichText.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/menukit/MenuKitNames.h"

namespace appweave::ui::RemoteNoticeCheck {

namespace {

namespace texts = PageTexts;
using NoticeResult = AsyncResult<std::optional<PopupText>>;

// Empty text counts as blank, because all_of is true for an empty range. The unsigned char
// parameter matters: isspace is undefined for negative char values.
bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// One request for the service's texts: only a failed request is an error; a list without a
// notice (or with a blank one) is the usual case and shows nothing, silently.
engine::IEnumerator FetchRoutine(std::shared_ptr<IWebApiClient> client, std::shared_ptr<NoticeResult> result) {
  const auto list = client->FetchTextList();
  co_yield list;
  // Each way out of this routine must set the result, since MenuOpenRoutine stays suspended on it.
  if (!list->Value()) {
    engine::Debug::LogError(texts::kNoticeFetchFailed);
    result->SetResult(std::nullopt);
    co_return;
  }
  const std::string titleText = GetNoticeText(texts::kNoticeTitleKey, *list->Value());
  const std::string bodyText = GetNoticeText(texts::kNoticeBodyKey, *list->Value());
  // Only the body decides blankness, so a notice without a title is still shown. A body key
  // missing from the list gives an empty string and ends here too.
  if (IsBlank(bodyText) || SeenNotice().Get() == MakeNoticeKey(titleText, bodyText)) {
    result->SetResult(std::nullopt);
    co_return;
  }
  result->SetResult(PopupText{titleText, bodyText});
}

// The first menu row below scope whose text is label.
std::shared_ptr<engine::VisualElement> FindRow(engine::VisualElement& scope, std::string_view label) {
  std::shared_ptr<engine::VisualElement> found;
  scope.Visit([&](engine::VisualElement& e) {
    if (found) return false;
    if (!e.ClassListContains(menukit::kItemClass)) return true;
    auto* text = e.Q<engine::TextElement>({}, menukit::kItemTextClass);
    if (text != nullptr && text->text() == label) found = e.shared_from_this();
    return found == nullptr;
  });
  return found;
}

}  // namespace

// The static is built on the first call and returned by reference, so reads and writes go to the
// same object.
StoredString& SeenNotice() {
  static StoredString seen{std::string(texts::kNoticeSeenKey), std::string()};
  return seen;
}

// The key holds the full texts, so an edited body under the same title counts as a new notice.
std::string MakeNoticeKey(std::string_view title, std::string_view body) {
  return std::string(title).append(texts::kNoticeKeySeparator).append(body);
}

// Turns each line break marker into a newline and copies other bytes unchanged. With a two-byte
// marker between "a" and "b", at goes 0, 1, 3, 4. The marker must not be empty, or at would never
// advance.
std::string CleanNoticeText(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    if (text.substr(at).starts_with(texts::kNoticeLineBreakText)) {
      out += '\n';
      at += texts::kNoticeLineBreakText.size();
    } else {
      out += text[at++];
    }
  }
  return out;
}

// If a key occurs twice, the first entry wins.
std::string GetNoticeText(std::string_view key, const std::vector<RemoteText>& list) {
  const auto found =
      std::find_if(list.begin(), list.end(), [key](const RemoteText& entry) { return entry.Key == key; });
  return found == list.end() ? std::string() : CleanNoticeText(found->Text);
}

std::shared_ptr<NoticeResult> Start() {
  auto result = std::make_shared<NoticeResult>();
  const std::shared_ptr<IWebApiClient> client = StudioServices::AccountClient();
  // Without a client or host the result is completed at once, so waiting callers need no special
  // case.
  if (!client || !client->Host()) {
    result->SetResult(std::nullopt);
    return result;
  }
  client->Host()->StartCoroutine(FetchRoutine(client, result));
  return result;
}

void ShowNotice(PopupLayerService& popupService, engine::VisualElement& target, PopupPlacement placement,
                std::string_view sourceKey, const std::string& title, const std::string& body) {
  // The key is made from the unescaped texts because FetchRoutine compares unescaped ones.
  SeenNotice().Set(MakeNoticeKey(title, body));
  ShowNoticePopup(popupService, target, placement, sourceKey,
                  PopupText{engine::RichText::Escape(title), engine::RichText::Escape(body)});
}

// Neither escapes the text nor marks it as seen; a caller that bypasses ShowNotice must do both
// itself.
void ShowNoticePopup(PopupLayerService& popupService, engine::VisualElement& target, PopupPlacement placement,
                     std::string_view sourceKey, const PopupText& shown) {
  popupService.ShowLinkPopup(
      target, shown, placement,
      [] {
        engine::Application::OpenURL(std::string(texts::kNoticeAddress));
        Telemetry::Send(3, 2,
                        {{std::string(texts::kEventKeyPage), std::string(texts::kNoticeName)},
                         {std::string(texts::kEventKeyItem), std::monostate{}},
                         {std::string(texts::kEventKeyDetail), std::monostate{}}});
      },
      std::string(texts::kNoticeConfirm),
      {{std::string(texts::kEventKeyPage), std::string(sourceKey)},
       {std::string(texts::kEventKeyItem), std::string(texts::kNoticeName)}});
}

engine::IEnumerator MenuOpenRoutine(std::weak_ptr<engine::VisualElement> button,
                                    engine::Ref<PopupLayerService> popupService, std::string rowLabel) {
  // Requesting before the first yield lets the fetch run while the menu opens.
  const auto pending = Start();
  co_yield nullptr;  // the menu is open now
  std::weak_ptr<engine::VisualElement> row;
  if (const auto b = button.lock(); b && b->panel() != nullptr) row = FindRow(b->panel()->visualTree(), rowLabel);
  co_yield pending;
  const auto shownRow = row.lock();
  // The menu may have closed during the wait. Leaving here stores no key, so the notice can still
  // appear next time.
  if (!pending->Value() || !shownRow || shownRow->panel() == nullptr || !popupService) co_return;
  engine::Panel& panel = *shownRow->panel();
  const float rootCentre = panel.visualTree().worldBound().center().x;
  const PopupPlacement placement = rootCentre <= shownRow->worldBound().center().x ? PopupPlacement::RightCenter
                                                                                  : PopupPlacement::LeftCenter;
  ShowNotice(*popupService, *shownRow, placement, texts::kNoticeSourceKey, pending->Value()->Title,
             pending->Value()->Body);
  // Capturing the weak pointer keeps the wait from holding the row alive; it ends when the row is
  // destroyed or leaves its panel.
  const engine::WaitUntil closed{[row] {
    const auto r = row.lock();
    return !r || r->panel() == nullptr;
  }};
  co_yield closed;
  if (popupService) popupService->Close();
}

}  // namespace appweave::ui::RemoteNoticeCheck
