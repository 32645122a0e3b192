/*
 * Fills, shows and hides the studio page's secondary area through coroutines that yield one
 * another. The count and issue flows write their texts first and then yield the shared show
 * routine, so they go on only when that has ended. The issue flow next waits for a button, reports
 * the choice, hides the area and may run the caller's continuation. Both flows work on the same
 * elements, so each sets the marked element's counted class to the state it needs.
 */
#include "app/ui/studio/StudioPageFlows.h"

#include "app/core/seams/MessageQueueSeam.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/AsyncResult.h"
#include "app/foundation/TextUtil.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/framework/UiPagePanel.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/studio/StudioPanelTexts.h"
#include "platform/engine/ui/TextElement.h"

namespace appweave::StudioPageFlows {
namespace {

namespace T = StudioPanelTexts;
using ui::ElementQuery::Require;

constexpr std::int32_t kStudioCategory = 16;
constexpr std::int32_t kOutcomeKind = 0;
constexpr std::int32_t kNavigationKind = 3;

// The separator goes only between parts: "a" and "b" with "; " give "a; b", and an empty list
// gives an empty text.
std::string Joined(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) text += (i == 0 ? "" : separator) + parts[i];
  return text;
}

// A count of 1 takes the fixed singular text whatever pairs is; 2 pairs of 5 give "2 of 5 items
// could not be opened". The format must hold both placeholders, since replace throws when find has
// no match.
std::string IssueHeading(std::size_t pairs, std::int32_t count) {
  if (count == 1) return T::kIssueHeadingOne;
  std::string text = T::kIssueHeadingFormat;
  text.replace(text.find("{0}"), 3, std::to_string(pairs));
  text.replace(text.find("{1}"), 3, std::to_string(count));
  return text;
}

}  // namespace

engine::IEnumerator ShowSecondaryAreaRoutine(engine::Ref<ui::UiPagePanel> page, std::shared_ptr<engine::VisualElement> area) {
  ui::UiPagePanel::ResetInlineStyles(*area);
  ui::UiPanelBase::Show(*area);
  // The area itself is already shown by now; only the page's routine over it is held back until
  // the page content shows.
  const engine::WaitUntil contentShown{[page] { return ui::UiPanelBase::IsShown(page->GetPageContent()); }};
  co_yield contentShown;
  co_yield page->CreateRoutineC(*area);
}

engine::IEnumerator HideSecondaryAreaRoutine(std::shared_ptr<engine::VisualElement> area) {
  ui::UiPanelBase::Hide(*area);
  // Nothing else here suspends, so this statement is what makes the function a coroutine.
  co_return;
}

engine::IEnumerator ShowCountRoutine(engine::Ref<ui::UiPagePanel> page, std::shared_ptr<engine::VisualElement> area,
                                     std::int32_t count) {
  Require<engine::TextElement>(*area, T::kAreaCount).SetText(T::kCountPrefix + std::to_string(count) + T::kCountSuffix);
  // The class stays on when the routine ends; IssuePageRoutine takes it off again.
  Require(*area, T::kAreaMarked).AddToClassList(T::kAreaCountedClass);
  co_yield ShowSecondaryAreaRoutine(page, area);
}

engine::IEnumerator IssuePageRoutine(engine::Ref<ui::UiPagePanel> page, std::shared_ptr<engine::VisualElement> area,
                                     std::vector<IssuePair> pairs, std::int32_t count, std::function<void()> continuation) {
  Require<engine::TextElement>(*area, T::kAreaHeading).SetText(IssueHeading(pairs.size(), count));
  std::vector<std::string> texts;
  for (const IssuePair& pair : pairs) texts.push_back(pair.text);
  // The closing sentence is added last, so the body has a text even without pairs.
  texts.push_back(T::kIssueBodyEnding);
  auto& body = Require<engine::TextElement>(*area, T::kAreaBody);
  body.SetText(ui::UiPanelBase::ReplacePlaceholders(body, Joined(texts, T::kIssueBodySeparator)));
  Require(*area, T::kAreaSized).style().Clear(engine::StyleProperty::Height);
  Require(*area, T::kAreaMarked).RemoveFromClassList(T::kAreaCountedClass);
  for (const IssuePair& pair : pairs) {
    const std::string detail = pair.detail ? T::kIssueDetailPrefix + Joined(*pair.detail, T::kIssueDetailSeparator) : "";
    MessageQueue::Post(TextUtil::Wrap(pair.text) + T::kIssueMessageSeparator + detail, MessageKind::Error);
  }
  co_yield ShowSecondaryAreaRoutine(page, area);

  engine::VisualElement& first = Require(*area, T::kAreaFirstButton);
  const std::shared_ptr<AsyncResult<engine::VisualElement*>> choice =
      ui::UiPanelBase::WaitForChoice({&first, &Require(*area, T::kAreaSecondButton)});
  co_yield choice;
  // The result holds the chosen element's address, so first must be the very element handed to the
  // wait; any other value counts as continuing.
  const bool chosenFirst = choice->Value() == &first;
  TelemetryProperties payload;
  if (chosenFirst) {
    payload.emplace_back(T::kKeyTab, std::string(T::kIssueBackValue));
    Telemetry::Send(kStudioCategory, kNavigationKind, payload);
  } else {
    payload.emplace_back(T::kKeySetting, std::string(T::kIssueContinueValue));
    Telemetry::Send(kStudioCategory, kOutcomeKind, payload);
  }
  co_yield HideSecondaryAreaRoutine(area);
  // Runs last, once the area is hidden; an empty continuation is allowed.
  if (!chosenFirst && continuation) continuation();
}

}  // namespace appweave::StudioPageFlows
