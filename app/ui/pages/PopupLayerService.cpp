/*
 * Shows popups and hover tooltips by refilling one prebuilt template per placement, so showing one
 * first closes whatever was open. Setup must run first: it collects the templates and their
 * metrics, attaches popups to info anchors and starts the hover loop. Opening resets and fills a
 * template while it is invisible; a per-frame routine then places it beside its target and reveals
 * it. Close is the common way back, clearing the owner, the routines, the popup pointers and the
 * pending report. For that reason the opening methods set this state only after their call to
 * Close.
 */
#include "app/ui/pages/PopupLayerService.h"

#include <algorithm>
#include <cctype>

#include "app/foundation/TextUtil.h"
#include "app/ui/framework/UiTexts.h"
#include "app/ui/pages/PageTexts.h"
#include "platform/engine/ui/ControlSheets.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/UiEvents.h"

namespace appweave::ui {

using engine::Length;
using engine::StyleProperty;
using engine::Vector2;
using engine::VisualElement;

namespace {

constexpr std::int32_t kCategoryTooltip = 5;
constexpr std::int32_t kCategoryMessage = 6;
constexpr std::int32_t kKindShown = 4;
constexpr std::int32_t kKindClosed = 3;
// How long an armed popup must stay up before its shown event is sent; one closed sooner leaves no
// events.
constexpr double kReportAfterSeconds = 0.5;
// How long the pointer may be outside both owner and popup before an attached popup closes, which
// gives it time to cross a gap between them.
constexpr double kDismissAfterSeconds = 0.25;

// An empty text counts as blank. Taking each character as unsigned char matters, because isspace
// is undefined for negative values other than EOF.
bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

double Now() { return engine::Time::realtimeSinceStartupAsDouble(); }

// A property that is missing or not a float reads as 0. For the maximum width this gives a popup
// of width 0 in PlacePopup.
float CustomFloat(VisualElement& element, std::string_view property) {
  const engine::CustomStyleValue* value = element.resolvedStyle().FindCustom(property);
  return value != nullptr && value->kind == engine::CustomStyleValue::Kind::Float ? value->number : 0.0f;
}

void SetPixels(VisualElement& element, StyleProperty property, float value) {
  element.style().SetLength(property, Length::Pixels(value));
}

// An element of the wrong type becomes a null pointer and goes through the same Require check as a
// missing element.
engine::TextElement& AsText(VisualElement& element, std::string_view name) {
  auto* text = dynamic_cast<engine::TextElement*>(&element);
  return static_cast<engine::TextElement&>(UiPanelBase::Require(text, name));
}

// Every text a popup shows is set a little larger than the popup's own font.
std::string Sized(std::string_view text) { return TextUtil::FormatIntText(PageTexts::kPopupFormatNumber, text); }

// Blankness is judged on the raw text, before size formatting and placeholder replacement, so what
// the formatting adds cannot make an empty label appear.
void SetLabel(VisualElement& root, engine::TextElement& label, std::string_view text) {
  label.SetText(UiPanelBase::ReplacePlaceholders(root, Sized(text)));
  UiPanelBase::SetShown(!IsBlank(text), label);
}

std::shared_ptr<VisualElement> IgnoredElement(std::string_view className) {
  auto element = std::make_shared<VisualElement>();
  element->AddToClassList(className);
  element->pickingMode = engine::PickingMode::Ignore;
  return element;
}

}  // namespace

void PopupLayerService::Start() {
  UiPanelBase::Start();
  Setup();
}

// ---- set-up and close ----

void PopupLayerService::Setup() {
  // Puts away anything still open from an earlier setup before the templates and metrics are
  // replaced.
  Close();
  VisualElement& root = GetRootElement(*this);
  VisualElement& layer = Require(root.Q(PageTexts::kPopupLayer), PageTexts::kPopupLayer);
  layer_ = layer.shared_from_this();
  // The popups' look comes with the layer, whatever document holds it.
  engine::ControlSheets::Attach(layer, UiTexts::kPopupControl);
  layer.Visit([](VisualElement& e) {
    // Only buttons keep their picking mode, so the layer's other elements do not take the pointer
    // from the page below. PreparePopup turns picking on again for the parts of an interactive
    // popup.
    if (dynamic_cast<engine::Button*>(&e) == nullptr) e.pickingMode = engine::PickingMode::Ignore;
    return true;
  });
  Hide(Require(layer.Q(PageTexts::kPopupLayerShade), PageTexts::kPopupLayerShade));

  templates_.clear();
  // metrics_ and templates_ run in parallel, both indexed by the numeric value of the placement,
  // so the order of kPopupPlacementNames must match the enum.
  metrics_.assign(kPopupPlacementNames.size(), {});
  for (std::size_t i = 0; i < kPopupPlacementNames.size(); ++i) {
    VisualElement& popupTemplate = Require(layer.Q(kPopupPlacementNames[i]), kPopupPlacementNames[i]);
    templates_.push_back(popupTemplate.shared_from_this());
    Hide(popupTemplate);
    // Margin and maximum width come from custom style properties, so they are read again whenever
    // those are resolved. The direct call below covers styles that are resolved already.
    popupTemplate.RegisterCallback<engine::CustomStyleResolvedEvent>(
        [this, i](engine::CustomStyleResolvedEvent&) { ReadMetrics(i); });
    ReadMetrics(i);
    // A scroll view's content lies outside the flow: the view is given its content's height, so
    // that a popup is as tall as its texts up to the body's maximum height, and scrolls beyond.
    if (auto* scroll = dynamic_cast<engine::ScrollView*>(popupTemplate.Q(PageTexts::kPopupScroll))) {
      VisualElement& content = *scroll->contentContainer();
      // The callback is stored on the content, which sits inside the view; a weak reference keeps
      // it from holding its own scroll view alive.
      const std::weak_ptr<VisualElement> view = scroll->weak_from_this();
      content.RegisterCallback<engine::GeometryChangedEvent>([view, &content](engine::GeometryChangedEvent&) {
        if (const auto shown = view.lock()) {
          shown->style().SetLength(StyleProperty::Height, engine::Length::Pixels(content.layout().height));
        }
      });
    }
  }

  tracker_ = GetComponent<UiPointerTracker>();
  // Both the hover loop and DismissRoutine use the tracker without a null test, so its absence has
  // to stop the setup here.
  if (!tracker_) throw engine::NullReferenceException("Popups: no UiPointerTracker beside the popup service");

  const engine::Rect layerRect = layer.worldBound();
  // An anchor whose centre is at or right of the layer's centre uses BelowEnd. With a layer from 0
  // to 1000, an anchor at x 700 and 20 wide has its centre at 710 and gets BelowEnd. The choice is
  // made once, from the bounds at setup.
  const float layerCentre = layerRect.x + layerRect.width / 2;
  for (VisualElement* anchor : root.Query(std::string_view{}, PageTexts::kInfoAnchorClass)) {
    if (anchor->tooltip.empty()) continue;
    const engine::Rect r = anchor->worldBound();
    const PopupPlacement placement =
        layerCentre <= r.x + r.width / 2 ? PopupPlacement::BelowEnd : PopupPlacement::BelowStart;
    std::weak_ptr<VisualElement> weak = anchor->weak_from_this();
    // The body text is read when the popup opens, so later changes to the anchor's tooltip show
    // up. Whether there is a popup at all is settled here by the empty test.
    AttachPopupLazy(
        *anchor,
        [weak] {
          PopupContent content;
          if (const auto element = weak.lock()) content.Text.Body = element->tooltip;
          return content;
        },
        placement, std::nullopt);
  }
  // This loop is deliberately not kept in routine_, since Close stops that one and hovering must
  // go on after a popup closes.
  StartCoroutine(HoverRoutine(this));
}

void PopupLayerService::ReadMetrics(std::size_t index) {
  VisualElement& popupTemplate = *templates_[index];
  metrics_[index] = {CustomFloat(popupTemplate, PageTexts::kPopupMarginProperty),
                     CustomFloat(popupTemplate, PageTexts::kPopupMaxWidthProperty)};
}

// Can be called with nothing open. It leaves hoverOwner_ and hoverText_ alone, so a tooltip that
// was put away does not reappear while the pointer rests on the same element.
void PopupLayerService::Close() {
  FlushReport();
  owner_.reset();
  if (routine_) StopCoroutine(routine_);
  routine_ = {};
  if (outsideClick_) StopCoroutine(outsideClick_);
  outsideClick_ = {};
  if (hoverPopup_ != nullptr) Hide(*hoverPopup_);
  hoverPopup_ = nullptr;
  if (openPopup_ != nullptr) Hide(*openPopup_);
  openPopup_ = nullptr;
}

// ---- templates ----

VisualElement& PopupLayerService::Template(PopupPlacement placement) {
  // A negative placement turns into a very large index and fails the range test too. Before Setup
  // the list is empty, so each placement ends in the exception.
  const auto index = static_cast<std::size_t>(placement);
  if (index >= templates_.size()) {
    throw engine::NullReferenceException("Popups: no template \"" +
                                         std::string(index < kPopupPlacementNames.size() ? PlacementName(placement)
                                                                                          : std::string_view("?")) +
                                         "\" (the popup layer is not set up)");
  }
  return *templates_[index];
}

VisualElement& PopupLayerService::Part(VisualElement& popup, std::string_view name) {
  return Require(popup.Q(name), name);
}

// Returns a template free of its previous use but still invisible. The confirm button is the
// exception: it is not reset here, so each caller shows or hides it. Callers run Close first,
// since the same template may be on screen.
VisualElement& PopupLayerService::PreparePopup(PopupPlacement placement, const PopupText& text, bool interactive) {
  VisualElement& popup = Template(placement);
  const engine::PickingMode picking = interactive ? engine::PickingMode::Position : engine::PickingMode::Ignore;
  // PlacePopup leaves inline sizes and arrow offsets behind. Clearing them lets the style sheet's
  // values apply again before the popup is measured for its new content.
  popup.style().Clear(StyleProperty::Width);
  VisualElement& body = Part(popup, PageTexts::kPopupBody);
  body.pickingMode = picking;
  for (auto p : {StyleProperty::Width, StyleProperty::MaxWidth, StyleProperty::MaxHeight}) body.style().Clear(p);
  VisualElement& arrow = Part(popup, PageTexts::kPopupArrow);
  for (auto p : {StyleProperty::Left, StyleProperty::Right, StyleProperty::Top, StyleProperty::Bottom}) {
    arrow.style().Clear(p);
  }

  // Templates are shared by all kinds of popup, so a class left from the last use would style this
  // one wrongly.
  for (auto c : {PageTexts::kPopupKind1Class, PageTexts::kPopupKind2Class, PageTexts::kPopupFlagClass,
                 PageTexts::kPopupMessageClass, PageTexts::kPopupLinkClass}) {
    popup.RemoveFromClassList(c);
  }
  Hide(Part(popup, PageTexts::kPopupMessage));
  popup.EnableInClassList(PageTexts::kPopupHasTitleClass, !IsBlank(text.Title));
  Hide(Part(popup, PageTexts::kPopupAction));
  VisualElement& custom = Part(popup, PageTexts::kPopupCustomHost);
  // Takes out the custom element of the previous popup, which would otherwise appear together with
  // the new content.
  custom.Clear();
  Hide(custom);
  Part(popup, PageTexts::kPopupItems).Clear();
  Hide(Part(popup, PageTexts::kPopupItemsSection));

  VisualElement& root = GetRootElement(*this);
  SetLabel(root, AsText(Part(popup, PageTexts::kPopupTitle), PageTexts::kPopupTitle), text.Title);
  SetLabel(root, AsText(Part(popup, PageTexts::kPopupBodyLabel), PageTexts::kPopupBodyLabel), text.Body);

  auto* scroll = dynamic_cast<engine::ScrollView*>(&Part(popup, PageTexts::kPopupScroll));
  Require(scroll, PageTexts::kPopupScroll);
  scroll->SetScrollOffset(Vector2(0, 0));
  scroll->Visit([picking](VisualElement& e) {
    // Buttons are tested separately because they can be text elements as well. Plain text keeps
    // its current picking mode, so it does not get in the way of the part behind it.
    const bool plainText = dynamic_cast<engine::TextElement*>(&e) != nullptr && dynamic_cast<engine::Button*>(&e) == nullptr;
    if (!plainText && e.typeName() != "GradientMeshElement") e.pickingMode = picking;
    return true;
  });

  // Hidden visibility, unlike display none, keeps the popup in the layout, so its body can be
  // measured. PlacePopup clears it once the position is set, which avoids a flash at the corner.
  popup.style().Set(StyleProperty::Visibility, engine::StyleData::FromEnum(engine::Visibility::Hidden));
  SetPixels(popup, StyleProperty::Left, 0);
  SetPixels(popup, StyleProperty::Top, 0);
  return popup;
}

VisualElement& PopupLayerService::BuildPopup(const PopupText& text, PopupPlacement placement,
                                             std::function<void()> action, const std::vector<std::string>& items,
                                             std::shared_ptr<VisualElement> custom, PopupKind kind, bool flag) {
  // Must come before the template is prepared, since it hides the open popup and that may be this
  // very template.
  Close();
  VisualElement& popup = PreparePopup(placement, text, true);
  popup.EnableInClassList(PageTexts::kPopupKind1Class, kind == PopupKind::Kind1);
  popup.EnableInClassList(PageTexts::kPopupKind2Class, kind == PopupKind::Kind2);
  popup.EnableInClassList(PageTexts::kPopupFlagClass, flag);
  if (custom) {
    VisualElement& host = Part(popup, PageTexts::kPopupCustomHost);
    host.Add(std::move(custom));
    Show(host);
  }
  Hide(Part(popup, PageTexts::kPopupConfirm));

  VisualElement& list = Part(popup, PageTexts::kPopupItems);
  for (const std::string& item : items) {
    auto row = IgnoredElement(PageTexts::kPopupRowClass);
    auto label = std::make_shared<engine::Label>();
    label->AddToClassList(PageTexts::kPopupItemClass);
    label->pickingMode = engine::PickingMode::Ignore;
    // Items get the size formatting but no placeholder replacement, unlike the title and body.
    label->SetText(Sized(item));
    row->Add(IgnoredElement(PageTexts::kPopupMarkerClass));
    row->Add(std::move(label));
    list.Add(std::move(row));
  }
  VisualElement& section = Part(popup, PageTexts::kPopupItemsSection);
  // A Kind2 popup keeps its action button inside this section, so the section must be visible for
  // the button even with no items.
  SetShown(!items.empty() || (kind == PopupKind::Kind2 && action), section);

  VisualElement& button = Part(popup, PageTexts::kPopupAction);
  VisualElement& destination = kind == PopupKind::Kind2 ? section : Part(popup, PageTexts::kPopupBody);
  // The single action button moves between the body and the items section, depending on the kind
  // the template last served.
  if (button.parent() != &destination) {
    // This reference keeps the button alive between leaving its old parent and joining the new
    // one.
    std::shared_ptr<VisualElement> held = button.shared_from_this();
    button.RemoveFromHierarchy();
    destination.Add(held);
  }
  SetShown(static_cast<bool>(action), button);
  OnClick(button, [this, action] {
    // Closing first lets the action open another popup; the other order would close that one
    // again.
    Close();
    if (action) action();
  });
  Show(popup);
  openPopup_ = &popup;
  return popup;
}

// ---- placement ----

Vector2 PopupLayerService::GetAnchorPoint(VisualElement& target, PopupPlacement placement) {
  // The ranges below rely on the enum's numbering. For a target at (100, 50) sized 80 x 20, values
  // 0 to 2 give (100, 60), 3 to 5 give (180, 60), 6 to 8 give (140, 70) and 9 to 11 give (140,
  // 50).
  const engine::Rect r = target.worldBound();
  const auto value = static_cast<std::int32_t>(placement);
  Vector2 point(r.x + r.width / 2, r.y + r.height);  // middle of the bottom edge
  if (value <= 2) point = Vector2(r.x, r.y + r.height / 2);
  if (value >= 3 && value <= 5) point = Vector2(r.x + r.width, r.y + r.height / 2);
  if (value >= 9 && value <= 11) point = Vector2(r.x + r.width / 2, r.y);
  if (IsVerticalPlacement(placement)) {
    // For vertical placements the target's style can move the point along its content box: a
    // fraction of 0.25 on a box 80 wide lands 20 from its left edge. Only x changes, and fractions
    // outside 0 to 1 are clamped.
    const engine::CustomStyleValue* fraction = target.resolvedStyle().FindCustom(PageTexts::kPopupAnchorFractionProperty);
    if (fraction != nullptr && fraction->kind == engine::CustomStyleValue::Kind::Float) {
      const engine::Rect content = target.contentRect();
      const float t = std::clamp(fraction->number, 0.0f, 1.0f);
      point.x = target.LocalToWorld(Vector2(content.x + content.width * t, content.y)).x;
    }
  }
  return point;
}

void PopupLayerService::PlacePopup(VisualElement& popup, VisualElement& target, PopupPlacement placement) {
  TemplateMetrics metrics;
  for (std::size_t i = 0; i < templates_.size(); ++i) {
    if (templates_[i].get() == &popup) metrics = metrics_[i];
  }
  const float m = metrics.Margin;
  VisualElement& parent = Require(popup.parent(), "popup template's parent");
  const engine::Rect p = parent.contentRect();
  VisualElement& body = Part(popup, PageTexts::kPopupBody);
  // With a parent 400 wide, a margin of 10 and a maximum of 600, the width is 380. The inner max
  // keeps a parent narrower than both margins from giving a negative width.
  const float width = std::min(metrics.MaxWidth, std::max(0.0f, p.width - 2 * m));
  SetPixels(popup, StyleProperty::Width, width);
  SetPixels(body, StyleProperty::MaxWidth, width);
  SetPixels(body, StyleProperty::MaxHeight, std::max(0.0f, p.height - 2 * m));

  const Vector2 a = parent.WorldToLocal(GetAnchorPoint(target, placement));
  const engine::Rect bodyRect = body.ChangeCoordinatesTo(parent, body.localBound());
  const Vector2 layoutPosition = popup.layout().position();
  // The body's offset from the popup's own origin. The limits below keep the body, not the popup
  // element, inside the margins, so this offset is taken out of each.
  const Vector2 o = bodyRect.position() - layoutPosition;
  // With a parent 400 wide, margin 10, a body 100 wide and an offset of -50, left may run from 60
  // to 340. An anchor at 390 gives 340, which puts the body from 290 to 390, exactly at the
  // margin.
  const float lowX = p.x + m - o.x;
  const float highX = p.x + p.width - m - bodyRect.width - o.x;
  const float lowY = p.y + m - o.y;
  const float highY = p.y + p.height - m - bodyRect.height - o.y;
  // When the body is too large for the space, the high limit falls below the low one; the outer
  // max then lets the low one win, so the top left stays visible.
  const float left = std::min(std::max(a.x, lowX), std::max(lowX, highX));
  const float top = std::min(std::max(a.y, lowY), std::max(lowY, highY));
  SetPixels(popup, StyleProperty::Left, left);
  SetPixels(popup, StyleProperty::Top, top);

  VisualElement& arrow = Part(popup, PageTexts::kPopupArrow);
  VisualElement& arrowParent = Require(arrow.parent(), "popup arrow's parent");
  // Bounds still describe the popup at its old layout position, so the anchor point is shifted by
  // the coming move. In the example above, with the old position at 0 and the arrow's parent
  // starting at -50, the anchor is at 440 there and becomes 100.
  const Vector2 c = arrowParent.WorldToLocal(parent.LocalToWorld(a)) + layoutPosition - Vector2(left, top);
  const engine::Rect r = arrowParent.contentRect();
  const Vector2 s = arrow.layout().size();
  if (IsVerticalPlacement(placement)) {
    arrow.style().SetKeyword(StyleProperty::Right, engine::StyleKeyword::Auto);
    // The arrow's centre aims at the anchor but stays a margin away from both ends. With the
    // anchor at 100, a parent 100 wide, an arrow 12 wide and margin 10, the wanted 94 is cut to
    // 78.
    SetPixels(arrow, StyleProperty::Left, std::min(std::max(c.x - s.x / 2, m), std::max(m, r.width - m - s.x)));
  } else {
    arrow.style().SetKeyword(StyleProperty::Bottom, engine::StyleKeyword::Auto);
    SetPixels(arrow, StyleProperty::Top, std::min(std::max(c.y - s.y / 2, m), std::max(m, r.height - m - s.y)));
  }
  // Comes last, so the popup becomes visible only with its position and arrow already written.
  popup.style().Clear(StyleProperty::Visibility);
}

// ---- code-opened popups ----

void PopupLayerService::StartFollowing(VisualElement& popup, VisualElement& target, PopupPlacement placement) {
  // Only weak references go to the routine, so following does not keep a removed popup or target
  // alive.
  routine_ = StartCoroutine(FollowPopup(this, popup.weak_from_this(), target.weak_from_this(), placement));
}

void PopupLayerService::ShowMessage(VisualElement& target, const std::vector<std::pair<std::string, std::string>>& items,
                                    const std::string& message, PopupPlacement placement,
                                    std::function<void()> action, TelemetryProperties payload) {
  std::vector<std::string> lines;
  lines.reserve(items.size());
  for (const auto& [first, second] : items) {
    lines.push_back(std::string(PageTexts::kPopupItemPrefix) + first + std::string(PageTexts::kPopupItemSeparator) + second);
  }
  VisualElement& popup = BuildPopup({std::string(PageTexts::kPopupMessageTitle), {}}, placement, std::move(action),
                                    lines, nullptr, PopupKind::Kind1, false);
  popup.AddToClassList(PageTexts::kPopupMessageClass);
  auto& label = AsText(Part(popup, PageTexts::kPopupMessage), PageTexts::kPopupMessage);
  label.SetText(Sized(message));
  Show(label);
  // Set after BuildPopup, whose Close would discard it. It is marked as reported because the shown
  // event is sent right here, so the closed event follows however briefly the message was up.
  pending_ = PopupReport{kCategoryMessage, payload, Now(), true};
  Telemetry::Send(kCategoryMessage, kKindShown, payload);
  // Keeping the handle lets Close stop this routine together with the popup.
  outsideClick_ = RunDeferred(*this, popup);
  routine_ = StartCoroutine(MessagePopupRoutine(this, popup.weak_from_this(), target.weak_from_this(), placement));
}

void PopupLayerService::ShowPopup(VisualElement& target, const PopupText& text, PopupPlacement placement,
                                  std::function<void()> action, const std::string& confirmLabel) {
  Close();
  VisualElement& popup = PreparePopup(placement, text, true);
  VisualElement& confirm = Part(popup, PageTexts::kPopupConfirm);
  if (action) {
    AsText(confirm, PageTexts::kPopupConfirm).SetText(confirmLabel);
    std::weak_ptr<VisualElement> weak = popup.weak_from_this();
    // The click only hides the popup. FollowPopup notices this on its next turn, clears openPopup_
    // and flushes the report.
    OnClick(confirm, [weak, action] {
      if (const auto shown = weak.lock()) Hide(*shown);
      action();
    });
    Show(confirm);
  } else {
    Hide(confirm);
  }
  Show(popup);
  outsideClick_ = RunDeferred(*this, popup);
  openPopup_ = &popup;
  StartFollowing(popup, target, placement);
}

void PopupLayerService::ShowLinkPopup(VisualElement& target, const PopupText& text, PopupPlacement placement,
                                      std::function<void()> action, const std::string& confirmLabel,
                                      TelemetryProperties payload) {
  // Flushing before the action ends the measured duration at the click and sends the closed event
  // ahead of whatever the action does. The later flush in FollowPopup then finds nothing pending.
  // As this wrapper is never empty, the confirm button is shown even without an action.
  auto wrapped = [this, action] {
    FlushReport();
    if (action) action();
  };
  ShowPopup(target, text, placement, wrapped, confirmLabel);
  // ShowPopup has just set openPopup_, so it can be used here. The class and the report must
  // follow that call, which resets both.
  openPopup_->AddToClassList(PageTexts::kPopupLinkClass);
  pending_ = PopupReport{kCategoryTooltip, payload, Now(), true};
  Telemetry::Send(kCategoryTooltip, kKindShown, payload);
}

std::function<void()> PopupLayerService::ShowText(VisualElement& target, const std::string& text,
                                                  PopupPlacement placement) {
  Close();
  VisualElement& popup = PreparePopup(placement, {std::string(), text}, true);
  Hide(Part(popup, PageTexts::kPopupConfirm));
  Show(popup);
  openPopup_ = &popup;
  StartFollowing(popup, target, placement);
  // The returned function closes whichever popup is open when it is called, and it needs the
  // service to be alive still.
  return [this] { Close(); };
}

void PopupLayerService::ShowPopupDefault(VisualElement& anchor, const std::string& title, const std::string& body,
                                         int kind) {
  // Numbers outside the list of placements fall back to BelowCenter instead of reaching the
  // exception in Template.
  const bool known = kind >= 0 && kind < static_cast<int>(kPopupPlacementNames.size());
  ShowPopupDefault(anchor, PopupText{title, body}, known ? static_cast<PopupPlacement>(kind) : PopupPlacement::BelowCenter);
}

void PopupLayerService::ShowPopupWithButton(VisualElement& anchor, const std::string& title, const std::string& body,
                                            int kind, const std::string& buttonText, std::function<void()> action) {
  const bool known = kind >= 0 && kind < static_cast<int>(kPopupPlacementNames.size());
  ShowPopup(anchor, PopupText{title, body}, known ? static_cast<PopupPlacement>(kind) : PopupPlacement::BelowCenter,
            std::move(action), buttonText);
}

engine::IEnumerator PopupLayerService::FollowPopup(PopupLayerService* service, std::weak_ptr<VisualElement> popup,
                                                   std::weak_ptr<VisualElement> target, PopupPlacement placement) {
  // Waits one turn before the first measurement, so that the new content can be laid out; the
  // popup is still invisible until then.
  co_yield nullptr;
  for (;;) {
    const auto shown = popup.lock();
    if (!shown || !IsShown(*shown)) break;
    const auto at = target.lock();
    if (!at) {  // its target is gone: nothing to point at
      Hide(*shown);
      break;
    }
    // Placing it again on each turn makes the popup follow a target that scrolls or resizes.
    service->PlacePopup(*shown, *at, placement);
    co_yield nullptr;
  }
  // Until this is cleared, HoverStep holds back all hover tooltips.
  service->openPopup_ = nullptr;
  service->FlushReport();
}

engine::IEnumerator PopupLayerService::MessagePopupRoutine(PopupLayerService* service,
                                                           std::weak_ptr<VisualElement> popup,
                                                           std::weak_ptr<VisualElement> target,
                                                           PopupPlacement placement) {
  co_yield FollowPopup(service, std::move(popup), std::move(target), placement);
  service->FlushReport();
}

// ---- attached popups ----

void PopupLayerService::AttachPopup(VisualElement& element, const PopupText& text, PopupPlacement placement,
                                    std::function<void()> action, PopupKind kind,
                                    std::optional<TelemetryProperties> payload) {
  // Fixed content goes through the lazy path as well: the supplier keeps its own copies and
  // returns the same content at each opening.
  AttachPopupLazy(
      element,
      [text, action, kind] {
        PopupContent content;
        content.Text = text;
        content.Action = action;
        content.Kind = kind;
        return content;
      },
      placement, std::move(payload));
}

void PopupLayerService::AttachPopupLazy(VisualElement& element, ContentSupplier supplier, PopupPlacement placement,
                                        std::optional<TelemetryProperties> payload) {
  // The handlers are stored on the element itself, so a strong reference here would form a cycle
  // and keep it alive.
  std::weak_ptr<VisualElement> weak = element.weak_from_this();
  auto open = [this, weak, supplier = std::move(supplier), placement, payload = std::move(payload)] {
    const auto owner = weak.lock();
    // Entering and then pressing the same element would open twice; while it owns the open popup
    // the second call is ignored.
    if (!owner || owner_.lock() == owner) return;
    PopupContent content = supplier();
    BuildPopup(content.Text, placement, content.Action, content.Items, content.Custom, content.Kind, content.Flag);
    // Armed only when there is something to click, and after BuildPopup because its Close drops a
    // pending report. The owner and the routine are set afterwards for the same reason.
    if (payload && content.Action) ArmReport(kCategoryMessage, *payload);
    owner_ = owner;
    routine_ = StartCoroutine(DismissRoutine(this, placement));
  };
  element.RegisterCallback<engine::PointerEnterEvent>([open](engine::PointerEnterEvent&) { open(); });
  // A press also opens, which brings the popup back after it was dismissed with the pointer still
  // on the element.
  element.RegisterCallback<engine::PointerDownEvent>([open](engine::PointerDownEvent&) { open(); });
}

engine::IEnumerator PopupLayerService::DismissRoutine(PopupLayerService* service, PopupPlacement placement) {
  double lastInside = Now();
  bool keepOpen = true;
  co_yield nullptr;
  for (;;) {
    const auto owner = service->owner_.lock();
    VisualElement* popup = service->openPopup_;
    if (!keepOpen || popup == nullptr || !owner || !IsShown(*popup)) {
      // Clearing the handle first keeps Close from stopping the very coroutine that is calling it.
      service->routine_ = {};
      service->Close();
      co_return;
    }
    // The popup counts as inside too, so the pointer can move onto it to use its button or scroll
    // it.
    const bool inside = service->tracker_->IsOver(*owner) || service->tracker_->IsOver(*popup);
    const bool pressed = engine::Input::GetMouseButtonDown(0) || engine::Input::GetMouseButtonDown(1) ||
                         engine::Input::GetMouseButtonDown(2);
    if (inside) lastInside = Now();
    if (owner->panel() == nullptr || owner->resolvedStyle().visibility() == engine::Visibility::Hidden ||
        !owner->enabledInHierarchy()) {
      keepOpen = false;
    }
    // Leaving at 10.00 s closes the popup from 10.25 s on unless the pointer returns, while a
    // press outside or Escape skips that delay. The flag is acted on at the top of the next turn.
    if (Now() - lastInside >= kDismissAfterSeconds || (pressed && !inside) ||
        engine::Input::GetKeyDown(engine::KeyCode::Escape)) {
      keepOpen = false;
    }
    // Display none on an ancestor does not appear in the owner's own style, so the whole parent
    // chain is checked.
    for (VisualElement* e = owner.get(); keepOpen && e != nullptr; e = e->parent()) {
      if (e->resolvedStyle().display() == engine::DisplayStyle::None) keepOpen = false;
    }
    service->PlacePopup(*popup, *owner, placement);
    co_yield nullptr;
  }
}

// ---- hover tooltips ----

bool PopupLayerService::PointerPressing() {
  for (int button = 0; button < 3; ++button) {
    if (engine::Input::GetMouseButton(button)) return true;
  }
  return false;
}

// Climbs from the picked element to the nearest one that may show a tooltip. Info anchors end the
// search with null because they have attached popups of their own.
VisualElement* PopupLayerService::FindTooltipOwner(VisualElement* element) {
  for (VisualElement* e = element; e != nullptr;) {
    if (e->ClassListContains(PageTexts::kInfoAnchorClass)) return nullptr;
    if (e->enabledInHierarchy()) {
      if (!e->tooltip.empty()) return e;
    } else if (!e->enabledSelf() && (e->parent() == nullptr || e->parent()->enabledInHierarchy())) {
      // This is the top of a disabled subtree, and the search ends here either way. A label inside
      // a disabled button therefore shows the button's tooltip if the button has the class, and
      // otherwise none, not even that of an enabled panel around it.
      return e->ClassListContains(PageTexts::kDisabledTooltipClass) && !e->tooltip.empty() ? e : nullptr;
    }
    e = e->parent();
  }
  return nullptr;
}

// Uses the nearest name that is not excluded, from the element upwards, with dashes turned into
// underscores: "save-button" gives "save_button". The key is empty when no ancestor qualifies.
std::string PopupLayerService::GetElementKey(const VisualElement& element) {
  for (const VisualElement* e = &element; e != nullptr; e = e->parent()) {
    const std::string& name = e->name();
    if (name.empty() || name.starts_with(PageTexts::kElementKeyExcludedPrefix)) continue;
    if (std::find(PageTexts::kElementKeyExcludedNames.begin(), PageTexts::kElementKeyExcludedNames.end(), name) !=
        PageTexts::kElementKeyExcludedNames.end()) {
      continue;
    }
    std::string key = name;
    std::replace(key.begin(), key.end(), '-', '_');
    return key;
  }
  return {};
}

void PopupLayerService::DetectHoverOwner() {
  VisualElement* owner = FindTooltipOwner(tracker_->Picked());
  // Owner and text are recorded even when there is no owner, so that HoverStep has something to
  // compare with and does not detect again on each frame.
  hoverOwner_ = owner != nullptr ? owner->weak_from_this() : std::weak_ptr<VisualElement>();
  hoverText_ = owner != nullptr ? owner->tooltip : std::string();
  Close();
  if (owner == nullptr) return;
  const engine::Rect o = owner->worldBound();
  const engine::Rect l = layer_->worldBound();
  // The tooltip opens towards the roomier half: in a layer from 0 to 800, an owner centred at 650
  // gets its tooltip above.
  hoverPlacement_ =
      o.y + o.height / 2 >= l.y + l.height / 2 ? PopupPlacement::AboveCenter : PopupPlacement::BelowCenter;
  PopupText text{std::string(), hoverText_};
  if (owner->ClassListContains(PageTexts::kTitledTooltipClass)) {
    std::size_t at = std::string::npos;
    // A separator that is not found gives npos, the largest value, so min picks the earliest one
    // present. Found at index 4, it leaves characters 0 to 3 as the title and the body from 5 on.
    for (std::string_view separator : PageTexts::kTooltipSeparators) at = std::min(at, hoverText_.find(separator));
    if (at != std::string::npos) {
      // Split at the first separator of either kind; both are one character long.
      text.Title = hoverText_.substr(0, at);
      text.Body = hoverText_.substr(at + 1);
    }
  }
  // Not interactive, so the tooltip does not become the picked element itself and end its own
  // hover.
  VisualElement& popup = PreparePopup(hoverPlacement_, text, false);
  hoverPopup_ = &popup;
  Hide(Part(popup, PageTexts::kPopupConfirm));
  Show(popup);
  if (owner->ClassListContains(PageTexts::kReportedTooltipClass)) {
    ArmReport(kCategoryTooltip, {{std::string(PageTexts::kEventKeyElement), GetElementKey(*owner)}});
  }
}

void PopupLayerService::HoverStep() {
  const auto owner = hoverOwner_.lock();
  if (hoverPopup_ != nullptr && owner) PlacePopup(*hoverPopup_, *owner, hoverPlacement_);
  // This serves attached popups as well as tooltips, so it has to stay ahead of the return for an
  // open popup.
  if (pending_ && !pending_->Reported && Now() - pending_->ShownAt >= kReportAfterSeconds) {
    Telemetry::Send(pending_->Category, kKindShown, pending_->Payload);
    pending_->Reported = true;
  }
  if (openPopup_ != nullptr) return;
  VisualElement* picked = FindTooltipOwner(tracker_->Picked());
  // A press puts the tooltip away, and it stays away over what was pressed until the pointer
  // leaves it: what the click opens (a menu below its button) is not covered by the tooltip.
  if (PointerPressing()) {
    if (hoverPopup_ != nullptr) {
      Hide(*hoverPopup_);
      hoverPopup_ = nullptr;
      FlushReport();
    }
    // Recording the pressed element with no popup shown makes the comparison below succeed after
    // release, which is what keeps the tooltip away.
    hoverOwner_ = picked != nullptr ? picked->weak_from_this() : std::weak_ptr<VisualElement>();
    hoverText_ = picked != nullptr ? picked->tooltip : std::string();
    return;
  }
  // A destroyed owner locks to null and would equal a null pick, leaving its tooltip on screen;
  // this flag forces a new detection. A changed tooltip text on the same element also leads to
  // one.
  const bool ownerLost = hoverPopup_ != nullptr && !owner;
  if (!ownerLost && picked == owner.get() && (picked == nullptr || picked->tooltip == hoverText_)) return;
  DetectHoverOwner();
}

engine::IEnumerator PopupLayerService::HoverRoutine(PopupLayerService* service) {
  // The first detection sets the owner and text that later steps compare against.
  service->DetectHoverOwner();
  co_yield nullptr;
  for (;;) {
    service->HoverStep();
    co_yield nullptr;
  }
}

// ---- reports ----

void PopupLayerService::ArmReport(std::int32_t category, TelemetryProperties payload) {
  // Starts the clock but sends nothing; HoverStep sends the shown event once the popup has stayed
  // long enough.
  pending_ = PopupReport{category, std::move(payload), Now(), false};
}

void PopupLayerService::FlushReport() {
  // A closed event is sent only if a shown event went out before it, so the two come in pairs. The
  // reset below makes a second flush do nothing.
  if (pending_ && pending_->Reported) {
    TelemetryProperties copy = pending_->Payload;
    copy.emplace_back(std::string(PageTexts::kEventKeyDuration),
                      Telemetry::Round(static_cast<float>(Now() - pending_->ShownAt), 1));
    Telemetry::Send(pending_->Category, kKindClosed, copy);
  }
  pending_.reset();
}

}  // namespace appweave::ui
