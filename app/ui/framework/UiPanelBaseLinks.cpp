// Links in document texts and the four short fades of UiPanelBase. A link carries an identifier
// that the remote web service resolves to an address; only http and https addresses are opened.

#include <memory>
#include <optional>
#include <string>

#include "app/core/seams/StudioSeams.h"
#include "app/foundation/CoroutineUtil.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/framework/WebAddressRules.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/ui/TextElement.h"

namespace appweave::ui {

namespace {

using engine::VisualElement;

// Turns pointer events on text links into a hover class or an opened web page, and runs colour
// fades as coroutines. Registered callbacks pass a release on a link to OnLinkPressed, which
// starts OpenLinkRoutine on the web client's host; that routine waits for the address, checks it
// and then opens it. The four fade methods pick a property and a direction for one shared routine,
// which puts the inline colour back when it ends.
void OnPointerOverLink(engine::PointerOverLinkTagEvent& event) {
  if (event.currentTarget != nullptr) event.currentTarget->AddToClassList(UiTexts::kLinkHoverClass);
}

void OnPointerOutLink(engine::PointerOutLinkTagEvent& event) {
  if (event.currentTarget != nullptr) event.currentTarget->RemoveFromClassList(UiTexts::kLinkHoverClass);
}

void OnLinkClicked(engine::PointerUpLinkTagEvent& event) { UiPanelBase::OnLinkPressed(event); }

// Puts the element's inline value of one colour property back as it was before a fade (absent
// stays absent), also when the fade is stopped half-way.
class InlineColorRestore {
 public:
  InlineColorRestore(VisualElement& element, engine::StyleProperty property)
      : element_(element.weak_from_this()), property_(property), saved_(element.style().Get(property)) {}
  ~InlineColorRestore() {
    const auto element = element_.lock();
    if (!element) return;
    // An element without an inline value gets the property cleared, so its style sheet decides the
    // colour again instead of the last fade step.
    if (saved_.HasValue()) {
      element->style().Set(property_, saved_);
    } else {
      element->style().Clear(property_);
    }
  }
  // A copy would write the saved value back a second time, at the end of its own lifetime.
  InlineColorRestore(const InlineColorRestore&) = delete;
  InlineColorRestore& operator=(const InlineColorRestore&) = delete;

 private:
  std::weak_ptr<VisualElement> element_;
  engine::StyleProperty property_;
  engine::StyleData saved_;
};

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

engine::IEnumerator FadeRoutine(std::weak_ptr<VisualElement> elementRef, engine::StyleProperty property, bool fadeIn) {
  // This strong reference stays in the coroutine frame, so the element outlives the fade. It is
  // declared before the restore object and therefore released after it.
  const std::shared_ptr<VisualElement> element = elementRef.lock();
  if (!element) co_return;
  const InlineColorRestore restore(*element, property);
  // Read once, before the first step writes the property; otherwise each step would scale an alpha
  // that is already faded.
  const engine::Color resolved = element->resolvedStyle().ColorOf(property);
  const std::function<void(float)> apply = [elementRef, property, resolved, fadeIn](float t) {
    const auto target = elementRef.lock();
    if (!target) return;
    // In: quadratic ease-out from 0 to the resolved alpha; out: quadratic ease-in from it to 0.
    const float factor = fadeIn ? Clamp01(1.0f - (1.0f - t) * (1.0f - t)) : 1.0f - Clamp01(t * t);
    // With a resolved alpha of 0.8, halfway (t = 0.5) gives a factor of 0.75 in both directions,
    // so alpha is 0.6. Red, green and blue stay unchanged.
    target->style().SetColor(property, engine::Color(resolved.r, resolved.g, resolved.b, resolved.a * factor));
  };
  // Waiting here keeps the restore object alive until the last step. After a fade-out the former
  // colour therefore returns, and a caller that wants the element to stay invisible must hide it
  // itself.
  co_yield CoroutineUtil::ProgressRoutine(apply, UiTexts::kFadeSeconds);
}

}  // namespace

void UiPanelBase::RegisterSharedHandlers(engine::TextElement& textElement) {
  textElement.RegisterCallback<engine::PointerOverLinkTagEvent>(&OnPointerOverLink);
  textElement.RegisterCallback<engine::PointerOutLinkTagEvent>(&OnPointerOutLink);
  textElement.RegisterCallback<engine::PointerUpLinkTagEvent>(&OnLinkClicked);
}

void UiPanelBase::OnLinkPressed(engine::PointerUpLinkTagEvent& event) {
  const std::shared_ptr<IWebApiClient> client = StudioServices::AccountClient();
  // A missing client yields an empty host, so both cases end in the one error below.
  engine::Ref<engine::MonoBehaviour> host = client ? client->Host() : engine::Ref<engine::MonoBehaviour>();
  if (!host) {
    engine::Debug::LogError(std::string(UiTexts::kLinkNoHostError) + event.linkID);
    return;
  }
  host->StartCoroutine(OpenLinkRoutine(event.linkID));
}

// The identifier is taken by value because the routine can outlive the event it came from.
engine::IEnumerator UiPanelBase::OpenLinkRoutine(std::string linkId) {
  const std::shared_ptr<IWebApiClient> client = StudioServices::AccountClient();
  if (!client) {
    engine::Debug::LogError(std::string(UiTexts::kLinkNoHostError) + linkId);
    co_return;
  }
  const std::shared_ptr<AsyncResult<std::optional<std::string>>> result = client->FetchText(linkId);
  co_yield result;
  // Valid only after the yield above; the reference points into the result, which the frame keeps
  // alive. An empty optional means the link was not resolved.
  const std::optional<std::string>& address = result->Value();
  if (!address) {
    engine::Debug::LogError(std::string(UiTexts::kLinkUnresolvedError) + linkId);
  } else if (!WebAddressRules::IsHttpAddress(*address)) {
    // The address comes from the network: anything but a web page (a file, a program) stays shut.
    engine::Debug::LogError(std::string(UiTexts::kLinkRefusedError) + linkId);
  } else {
    engine::Application::OpenURL(*address);
  }
}

// Only creates the routine; the caller has to start it. The element must be owned by a shared
// pointer, or the weak reference is empty and the fade ends at once.
engine::IEnumerator UiPanelBase::FadeInBackground(VisualElement& element) {
  return FadeRoutine(element.weak_from_this(), engine::StyleProperty::BackgroundColor, true);
}

engine::IEnumerator UiPanelBase::FadeOutBackground(VisualElement& element) {
  return FadeRoutine(element.weak_from_this(), engine::StyleProperty::BackgroundColor, false);
}

engine::IEnumerator UiPanelBase::FadeInTint(VisualElement& element) {
  return FadeRoutine(element.weak_from_this(), engine::StyleProperty::BackgroundImageTintColor, true);
}

engine::IEnumerator UiPanelBase::FadeOutTint(VisualElement& element) {
  return FadeRoutine(element.weak_from_this(), engine::StyleProperty::BackgroundImageTintColor, false);
}

}  // namespace appweave::ui
