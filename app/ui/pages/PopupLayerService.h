// `PopupLayerService`: the one component that shows every small popup of the main UI document:
// hover tooltips of elements with a tooltip text (a press puts the tooltip away until the
// pointer leaves what was pressed), info popups attached to elements (opened when the pointer
// enters or presses them) and popups opened by code (message, text, confirm and link
// popups). One popup at a time: every show first closes what is open. Each placement has a
// template element in the popup layer that is reset, filled, placed beside its target with its
// arrow at the target, kept inside the layer by the template's margin, and hidden on close. How
// long popups stay open is reported through Telemetry.
//
// The template's margin and maximum width are read when its custom style resolves; a target's
// anchor fraction when it is placed. Needs a UiPointerTracker on the same object. A missing
// layer, template or template part is an engine::NullReferenceException naming it. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/framework/seams/PopupService.h"
#include "app/ui/pages/PopupTypes.h"
#include "app/ui/pages/UiPointerTracker.h"

namespace appweave::ui {

class PopupLayerService final : public UiPanelBase, public PopupService {
 public:
  using ContentSupplier = std::function<PopupContent()>;

  // Builds the template table, prepares the layer, attaches info popups to the info anchors and
  // starts the hover routine (run when the component starts).
  void Setup();
  // Flushes the pending report, forgets the owner, stops both routines, hides the popups.
  void Close();

  // A message popup (kind 1) of "prefix first separator second" lines; reports category 6.
  void ShowMessage(engine::VisualElement& target, const std::vector<std::pair<std::string, std::string>>& items,
                   const std::string& message, PopupPlacement placement, std::function<void()> action,
                   TelemetryProperties payload);
  // A popup with the confirm button when an action is given.
  void ShowPopup(engine::VisualElement& target, const PopupText& text, PopupPlacement placement,
                 std::function<void()> action, const std::string& confirmLabel);
  void ShowPopupDefault(engine::VisualElement& target, const PopupText& text, PopupPlacement placement) {
    ShowPopup(target, text, placement, nullptr, {});
  }
  // ShowPopup marked as a link popup whose use is reported (category 5).
  void ShowLinkPopup(engine::VisualElement& target, const PopupText& text, PopupPlacement placement,
                     std::function<void()> action, const std::string& confirmLabel, TelemetryProperties payload);
  // The text as the body, no buttons; the callback returned closes whatever is open then.
  std::function<void()> ShowText(engine::VisualElement& target, const std::string& text, PopupPlacement placement);
  // From now on the element opens this popup when the pointer enters or presses it.
  void AttachPopup(engine::VisualElement& element, const PopupText& text, PopupPlacement placement,
                   std::function<void()> action, PopupKind kind, std::optional<TelemetryProperties> payload);
  void AttachPopupLazy(engine::VisualElement& element, ContentSupplier supplier, PopupPlacement placement,
                       std::optional<TelemetryProperties> payload);

  // The framework's form: title and body beside anchor, kind being the placement's value.
  void ShowPopupDefault(engine::VisualElement& anchor, const std::string& title, const std::string& body,
                        int kind) override;
  void ShowPopupWithButton(engine::VisualElement& anchor, const std::string& title, const std::string& body, int kind,
                           const std::string& buttonText, std::function<void()> action) override;

  // ---- parts the routines share (public for tests and the benchmark) ----
  engine::VisualElement& Template(PopupPlacement placement);
  engine::VisualElement& PreparePopup(PopupPlacement placement, const PopupText& text, bool interactive);
  engine::VisualElement& BuildPopup(const PopupText& text, PopupPlacement placement, std::function<void()> action,
                                    const std::vector<std::string>& items,
                                    std::shared_ptr<engine::VisualElement> custom, PopupKind kind, bool flag);
  void PlacePopup(engine::VisualElement& popup, engine::VisualElement& target, PopupPlacement placement);
  // The anchor point on target for placement, in panel (world) space.
  static engine::Vector2 GetAnchorPoint(engine::VisualElement& target, PopupPlacement placement);
  static engine::VisualElement* FindTooltipOwner(engine::VisualElement* element);
  static std::string GetElementKey(const engine::VisualElement& element);
  void ArmReport(std::int32_t category, TelemetryProperties payload);
  void FlushReport();

  engine::VisualElement* HoverPopup() const { return hoverPopup_; }
  engine::VisualElement* OpenPopup() const { return openPopup_; }
  const std::optional<PopupReport>& PendingReport() const { return pending_; }
  // One hover step (the hover routine runs it every frame); public for the benchmark.
  void HoverStep();

 protected:
  void Start() override;

 private:
  struct TemplateMetrics {
    float Margin = 0.0f;
    float MaxWidth = 0.0f;
  };
  static engine::IEnumerator HoverRoutine(PopupLayerService* service);
  static engine::IEnumerator DismissRoutine(PopupLayerService* service, PopupPlacement placement);
  static engine::IEnumerator FollowPopup(PopupLayerService* service, std::weak_ptr<engine::VisualElement> popup,
                                         std::weak_ptr<engine::VisualElement> target, PopupPlacement placement);
  static engine::IEnumerator MessagePopupRoutine(PopupLayerService* service, std::weak_ptr<engine::VisualElement> popup,
                                                 std::weak_ptr<engine::VisualElement> target, PopupPlacement placement);
  engine::VisualElement& Part(engine::VisualElement& popup, std::string_view name);
  void ReadMetrics(std::size_t index);
  void StartFollowing(engine::VisualElement& popup, engine::VisualElement& target, PopupPlacement placement);
  // Runs step 1 of the hover routine: looks the owner up again and shows its tooltip.
  void DetectHoverOwner();
  // A mouse button is held.
  static bool PointerPressing();

  std::vector<std::shared_ptr<engine::VisualElement>> templates_;
  std::vector<TemplateMetrics> metrics_;
  std::shared_ptr<engine::VisualElement> layer_;
  engine::VisualElement* hoverPopup_ = nullptr;
  engine::VisualElement* openPopup_ = nullptr;
  std::weak_ptr<engine::VisualElement> owner_;
  engine::Coroutine routine_;
  engine::Coroutine outsideClick_;
  std::optional<PopupReport> pending_;
  engine::Ref<UiPointerTracker> tracker_;
  // The hover routine's owner, its tooltip text and placement.
  std::weak_ptr<engine::VisualElement> hoverOwner_;
  std::string hoverText_;
  PopupPlacement hoverPlacement_ = PopupPlacement::BelowCenter;
};

}  // namespace appweave::ui
