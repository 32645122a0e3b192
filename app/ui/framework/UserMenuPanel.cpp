/*
 * Drives a popup menu with two pages and keeps it placed under header buttons. OnDocumentReady
 * must run first: it fills elements_, which the other methods share, and wires the clicks, the
 * scale watch and the geometry callbacks. RefreshSignInState and ShowAboutInfo fill a page and
 * hand over to ShowPage, which shows the menu, calls Layout and starts ShowRoutine. That routine
 * waits for the menu to close and then writes lastClosed_. Callbacks that can outlive the panel
 * test alive_ before they touch it.
 */
#include "app/ui/framework/UserMenuPanel.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "app/avatar/InvariantCase.h"
#include "app/core/AppStartup.h"
#include "app/core/AppState.h"
#include "app/core/seams/StudioSeams.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/Errors.h"
#include "app/foundation/ValueWatch.h"
#include "app/tracking/LocalServiceConfig.h"
#include "app/ui/framework/ContextMenuPanel.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/framework/WebAddressRules.h"
#include "app/ui/framework/seams/DialogPanel.h"
#include "app/ui/framework/seams/FloatingPanel.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/RichText.h"
#include "platform/engine/ui/TextElement.h"

namespace appweave::ui {

namespace {

using engine::VisualElement;

// Finds a required element and returns it as a shared pointer, so it stays valid even if it is
// taken out of the tree. The downcast is exact because Require<T> has already returned a T.
template <class T = VisualElement>
std::shared_ptr<T> Hold(VisualElement& scope, std::string_view name) {
  return std::static_pointer_cast<T>(ElementQuery::Require<T>(scope, name).shared_from_this());
}

// Turns a missing component into an error that names the scene object and the part, instead of an
// empty Ref that would fail later at its first use.
template <class T>
engine::Ref<T> RequireComponent(const engine::Component& on, std::string_view what) {
  engine::Ref<T> found = on.GetComponent<T>();
  if (!found) {
    throw InvalidOperationError("UserMenuPanel: the scene object \"" + on.gameObject()->name() + "\" has no " +
                                std::string(what));
  }
  return found;
}

// "125%" for 1.25 (the percentage rounded half to even).
std::string PercentText(float scale) {
  // Rounding comes before the cast because the cast truncates: a product a hair under 110 would
  // otherwise read "109%".
  return std::to_string(static_cast<int>(std::nearbyint(scale * 100.0f))) + "%";
}

// The first character of a name, upper-cased ("" for an empty name).
std::string Badge(std::string_view name) {
  if (name.empty()) return std::string();
  // The decoded length tells how many bytes the first character takes, so a multi-byte character
  // is cut out whole.
  const InvariantCase::Decoded first = InvariantCase::DecodeAt(name, 0);
  return InvariantCase::ToUpper(name.substr(0, first.length));
}

// Tells whether a host already carries a port. A bracketed IPv6 address has colons of its own, so
// there only "]:" counts: "[::1]" gives false, "[::1]:8080" and "localhost:8080" give true.
bool HostNamesPort(std::string_view host) {
  if (!host.empty() && host.front() == '[') return host.find("]:") != std::string_view::npos;
  return host.find(':') != std::string_view::npos;
}

}  // namespace

// Everything looked up in the document, kept together so that a null elements_ means the document
// is not ready yet. The shared pointers keep the elements alive for the raw pointers and
// references handed out elsewhere.
struct UserMenuPanel::Elements {
  std::shared_ptr<VisualElement> root;
  std::shared_ptr<VisualElement> menu;
  std::shared_ptr<VisualElement> mainPage;
  std::shared_ptr<VisualElement> settingsPage;
  std::shared_ptr<VisualElement> mainAnchor;
  std::shared_ptr<VisualElement> settingsAnchor;
  std::shared_ptr<VisualElement> accountBox;
  std::shared_ptr<engine::Label> badge;
  std::shared_ptr<VisualElement> signedOut;
  std::shared_ptr<engine::Label> nameLabel;
  std::shared_ptr<engine::Button> accountButton;
  std::shared_ptr<engine::Button> servicePageButton;
  std::shared_ptr<engine::Label> versionLabel;
  std::shared_ptr<VisualElement> serviceLine;
  std::shared_ptr<engine::Label> serviceLabel;
  std::shared_ptr<engine::Button> plus;
  std::shared_ptr<engine::Button> minus;
  std::shared_ptr<engine::Button> percent;
  engine::Ref<UiScaleSetting> scale;
};

// Constructor and destructor are defined here because unique_ptr needs the complete Elements type
// to delete it, and the header only declares it.
UserMenuPanel::UserMenuPanel() = default;
UserMenuPanel::~UserMenuPanel() = default;

// The lambda holds only a weak reference to alive_, which dies with the panel. The raw pointer is
// used after lock succeeds, so a click or event that arrives later does nothing.
std::function<void()> UserMenuPanel::Guarded(std::function<void(UserMenuPanel&)> action) {
  return [self = this, alive = std::weak_ptr<int>(alive_), run = std::move(action)] {
    if (alive.lock()) run(*self);
  };
}

// Collects everything in a local Elements first and installs it after the last lookup: if one
// throws, elements_ keeps its former value rather than a half-filled one.
void UserMenuPanel::OnDocumentReady() {
  auto e = std::make_unique<Elements>();
  const engine::Ref<UiPagePanel> page = RequireComponent<UiPagePanel>(*this, "page panel (UiPagePanel)");
  VisualElement& root = GetRootElement(*this);
  e->root = root.shared_from_this();
  e->menu = Hold(page->GetPageHeader(), UiTexts::kUserMenu);
  // ShowPage stops whatever these handles hold, so handles from an earlier document are dropped
  // here.
  outsidePressRoutine_ = {};
  showRoutine_ = {};
  e->menu->AddToClassList(UiTexts::kUserMenuClass);
  e->mainPage = Hold(*e->menu, UiTexts::kUserMenuMainPage);
  e->settingsPage = Hold(*e->menu, UiTexts::kUserMenuSettingsPage);
  // The anchor names are read here once; a page that uses its own buttons must set them before the
  // document is ready. Anchors are searched from the root, since they lie outside the menu.
  e->mainAnchor = Hold(root, mainAnchorName);
  e->settingsAnchor = Hold(root, settingsAnchorName);
  e->accountBox = Hold(*e->menu, UiTexts::kAccountBox);
  e->badge = Hold<engine::Label>(*e->accountBox, UiTexts::kAccountBadge);
  e->signedOut = Hold(*e->accountBox, UiTexts::kAccountSignedOut);
  e->nameLabel = Hold<engine::Label>(*e->menu, UiTexts::kAccountName);
  e->accountButton = Hold<engine::Button>(*e->menu, UiTexts::kAccountButton);
  e->servicePageButton = Hold<engine::Button>(*e->menu, UiTexts::kServicePageButton);
  e->versionLabel = Hold<engine::Label>(*e->menu, UiTexts::kVersionLabel);
  e->serviceLine = Hold(*e->menu, UiTexts::kServiceLine);
  e->serviceLabel = Hold<engine::Label>(*e->menu, UiTexts::kServiceLabel);
  VisualElement& scaleRow = ElementQuery::Require(*e->menu, UiTexts::kScaleRow);
  e->plus = Hold<engine::Button>(scaleRow, UiTexts::kScalePlus);
  e->minus = Hold<engine::Button>(scaleRow, UiTexts::kScaleMinus);
  e->percent = Hold<engine::Button>(scaleRow, UiTexts::kScalePercent);
  e->scale = RequireComponent<UiScaleSetting>(*this, "UI scale setting");
  elements_ = std::move(e);
  Elements& el = *elements_;

  // Steps start from the value at the time of the click, not from one captured here. The label and
  // button states are not touched: they follow through the watch that calls OnScaleChanged.
  OnClick(*el.plus, Guarded([](UserMenuPanel& p) {
    p.elements_->scale->SetAndKeep(UiTexts::kScaleSourceStep, p.elements_->scale->Get() + UiTexts::kScaleStep);
  }));
  OnClick(*el.minus, Guarded([](UserMenuPanel& p) {
    p.elements_->scale->SetAndKeep(UiTexts::kScaleSourceStep, p.elements_->scale->Get() - UiTexts::kScaleStep);
  }));
  OnClick(*el.percent, Guarded([](UserMenuPanel& p) { p.OpenScalePresets(); }));
  // A weak reference, because the element keeps its scheduled items: a strong one captured in the
  // item would keep the button alive in a cycle.
  const std::weak_ptr<VisualElement> percentRef = el.percent;
  flashAction_ = &el.percent->Execute([percentRef] {
    if (const auto percent = percentRef.lock()) percent->RemoveFromClassList(UiTexts::kScaleFlashClass);
  });
  // Scheduling would run the item by itself, so it is paused until OnScaleChanged arms it. The raw
  // pointer stays usable because elements_ holds the button that owns the item.
  flashAction_->Pause();
  // Set before the watch starts, so that its first report only fills in the label and does not
  // flash as if the scale had changed.
  firstScaleCall_ = true;
  // The watch takes a float callback, so it repeats the alive_ test by hand instead of using
  // Guarded. If the scale component is gone, the watched value falls back to 1.
  StartCoroutine(ValueWatch::Observe([scale = el.scale] { return scale ? scale->Get() : 1.0f; },
                                     [self = this, alive = std::weak_ptr<int>(alive_)](float value) {
                                       if (alive.lock()) self->OnScaleChanged(value);
                                     }));
  OnClick(*el.accountButton, Guarded([](UserMenuPanel& p) { p.StartCoroutine(p.AccountDialogRoutine()); }));
  OnClick(*el.servicePageButton, Guarded([](UserMenuPanel& p) { p.OpenServicePage(); }));
  // The floating panel is looked up at each click; without one the click does nothing.
  OnClick(*el.versionLabel, Guarded([](UserMenuPanel& p) {
    if (const auto floating = p.GetComponent<FloatingPanel>()) floating->ShowAtMouse();
  }));
  const std::function<void()> layout = Guarded([](UserMenuPanel& p) { p.Layout(); });
  // A change in either anchor or the root moves the point the menu hangs from. The menu itself is
  // not watched, since Layout writes its size and could trigger itself.
  for (VisualElement* watched : {el.mainAnchor.get(), el.settingsAnchor.get(), el.root.get()}) {
    watched->RegisterCallback<engine::GeometryChangedEvent>([layout](engine::GeometryChangedEvent&) { layout(); });
  }
  Hide(*el.menu);
}

void UserMenuPanel::OnScaleChanged(float scale) {
  Elements& el = *elements_;
  el.percent->SetText(PercentText(scale));
  // Each button is disabled at its own limit, so a step cannot start from the minimum downwards or
  // from the maximum upwards.
  el.minus->SetEnabled(scale > UiScaleSetting::kMinScale);
  el.plus->SetEnabled(scale < UiScaleSetting::kMaxScale);
  if (!firstScaleCall_) {
    el.percent->AddToClassList(UiTexts::kScaleFlashClass);
    // Re-arms the one item made in OnDocumentReady, so repeated changes do not pile up new
    // scheduled items on the button.
    flashAction_->ExecuteLater(UiTexts::kScaleFlashMilliseconds);
  }
  firstScaleCall_ = false;
}

// The entries capture the scale component and not the panel, so the returned menu may outlive the
// panel; both callbacks test the component before using it.
engine::DropdownMenu UserMenuPanel::BuildScalePresets() {
  if (!elements_) throw InvalidOperationError("UserMenuPanel: the document is not ready");
  engine::DropdownMenu menu;
  const engine::Ref<UiScaleSetting> scale = elements_->scale;
  for (const float preset : UiTexts::kScalePresets) {
    menu.AppendAction(
        PercentText(preset),
        [scale, preset] {
          if (scale) scale->SetAndKeep(UiTexts::kScaleSourcePreset, preset);
        },
        [scale, preset] {
          // The comparison is exact: a scale stepped to a value between two presets leaves no
          // entry checked.
          return scale && scale->Get() == preset ? engine::DropdownMenu::Status::Checked : engine::DropdownMenu::Status::Normal;
        });
  }
  return menu;
}

void UserMenuPanel::OpenScalePresets() {
  // This call throws while the document is not ready, which is why elements_ can be used below
  // without a test.
  engine::DropdownMenu menu = BuildScalePresets();
  // A hook set by the page wins over the context-menu panel, even when both are there.
  if (OpenMenuBelow) {
    OpenMenuBelow(menu, *elements_->percent);
    return;
  }
  // Unset: the context-menu panel beside this one opens it, looked up at each opening so that
  // the order the components were added in does not matter.
  if (const engine::Ref<ContextMenuPanel> contextMenu = GetComponent<ContextMenuPanel>()) {
    contextMenu->OpenMenuBelow(std::move(menu), *elements_->percent);
    return;
  }
  engine::Debug::LogError(UiTexts::kNoMenuOpener);
}

// Measures how many panel units the screen's width covers and divides: 1920 pixels over 1536 units
// give 1.25. Without a panel the ratio is 1.
float UserMenuPanel::GetScreenRatio() {
  engine::Panel* panel = elements_ ? elements_->menu->panel() : nullptr;
  if (panel == nullptr) return 1.0f;
  const float width = static_cast<float>(engine::Screen::width());
  const float height = static_cast<float>(engine::Screen::height());
  // The panel points of the flipped-screen points (width, 0) and (0, 0).
  const float span = panel->ScreenToPanel(engine::Vector2(width, height)).x - panel->ScreenToPanel(engine::Vector2(0.0f, height)).x;
  // A zero or negative span would give an infinite or negative ratio, and Layout divides by this
  // value.
  return span > 0.0f ? width / span : 1.0f;
}

void UserMenuPanel::ShowPage(std::string_view pageName) {
  if (!elements_) throw InvalidOperationError("UserMenuPanel: the document is not ready");
  Elements& el = *elements_;
  // Both routines of the previous opening are stopped first. Otherwise the old ShowRoutine would
  // go on waiting and record a close for a page that was merely replaced.
  showRoutine_.Stop();
  outsidePressRoutine_.Stop();
  SetShown(pageName == UiTexts::kUserMenuMainPage, *el.mainPage);
  SetShown(pageName == UiTexts::kUserMenuSettingsPage, *el.settingsPage);
  // The settings page remembers its opening point in screen pixels together with the ratio,
  // because Layout must find the same spot again after the scale has changed. The main page needs
  // no such memory: it follows its anchor.
  if (pageName == UiTexts::kUserMenuSettingsPage && el.menu->parent() != nullptr) {
    const float s = GetScreenRatio();
    savedRatio_ = s;
    const engine::Rect b = el.settingsAnchor->worldBound();
    const engine::Rect a = el.mainAnchor->worldBound();
    // Left edge of the settings button, bottom edge of the account button: both pages thus drop
    // from the same height.
    const engine::Vector2 p = el.menu->parent()->WorldToLocal(engine::Vector2(b.x, a.y + a.height));
    savedPosition_ = engine::Vector2(p.x * s, p.y * s);
  }
  // The menu must be shown before Layout, which returns at once for a hidden menu.
  Show(*el.menu);
  Layout();
  // The name is copied into a string because the routine runs on after the caller's view may have
  // ended.
  showRoutine_ = StartCoroutine(ShowRoutine(this, std::string(pageName)));
}

engine::IEnumerator UserMenuPanel::ShowRoutine(UserMenuPanel* panel, std::string pageName) {
  // One frame passes before presses are watched, so the click that opened the menu is not taken
  // for one outside it.
  co_yield nullptr;
  // Kept in a field rather than a local so that ShowPage can stop the inner routine too.
  panel->outsidePressRoutine_ = RunDeferred(*panel, *panel->elements_->menu);
  co_yield panel->outsidePressRoutine_;
  // Reached only when the wait ends by itself; a routine stopped by ShowPage leaves the earlier
  // record in place.
  panel->lastClosed_ = LastClosedPage{std::move(pageName), engine::Time::frameCount()};
}

void UserMenuPanel::Layout() {
  if (!elements_ || !IsShown(*elements_->menu)) return;
  Elements& el = *elements_;
  VisualElement* parent = el.menu->parent();
  if (parent == nullptr) return;
  const engine::Rect c = parent->contentRect();
  const float s = GetScreenRatio();
  const bool mainShowing = IsShown(*el.mainPage);
  engine::Vector2 p;
  float k = 1.0f;
  if (mainShowing) {
    const engine::Rect anchor = el.mainAnchor->worldBound();
    p = parent->WorldToLocal(engine::Vector2(anchor.x + anchor.width, anchor.y + anchor.height));
  } else {
    // The saved point in today's panel units: the page keeps its place and size on the screen
    // when the UI scale changes while it is open (k cancels the change).
    p = engine::Vector2(savedPosition_.x / s, savedPosition_.y / s);
    // Opened at ratio 1 and now at 2, a saved x of 300 pixels becomes 150 units and k is 0.5; k
    // times the ratio is still 1, so the size in pixels is unchanged.
    k = savedRatio_ / s;
  }
  engine::InlineStyle& style = el.menu->style();
  const auto px = [](float v) { return engine::Length::Pixels(v); };
  // The limit applies before scaling, hence the division by k. With the bottom at 500, p.y at 40
  // and k at 0.5 it is 920 - 10 = 910, drawn as 455. The 10 covers a gap of 5 above and 5 below.
  const float maxHeight = std::max(0.0f, (c.y + c.height - p.y) / k - 10.0f);
  float maxWidth = 0.0f;
  if (mainShowing) {
    // Removes the scale a settings page may have left on the shared menu element.
    style.Clear(engine::StyleProperty::Scale);
    style.SetKeyword(engine::StyleProperty::Left, engine::StyleKeyword::Auto);
    // The right edge lines up with the anchor's and the menu grows leftwards: with content from 0
    // to 1000 and p.x at 980, Right is 20 and the width limit 975. At least 5 units stay free at
    // the edge.
    style.SetLength(engine::StyleProperty::Right, px(std::max(5.0f, c.x + c.width - p.x)));
    maxWidth = std::max(0.0f, (p.x - c.x) - 5.0f);
  } else {
    style.SetNumber(engine::StyleProperty::Scale, k);
    // Mirror case: the left edge is fixed and the menu grows rightwards. The margin is multiplied
    // by k because Left is measured in the parent's unscaled units.
    style.SetLength(engine::StyleProperty::Left, px(std::max(5.0f * k, p.x)));
    style.SetKeyword(engine::StyleProperty::Right, engine::StyleKeyword::Auto);
    maxWidth = std::max(0.0f, (c.x + c.width - p.x) / k - 5.0f);
  }
  style.SetLength(engine::StyleProperty::Top, px(p.y + 5.0f * k));
  style.SetKeyword(engine::StyleProperty::Bottom, engine::StyleKeyword::Auto);
  style.SetLength(engine::StyleProperty::MaxWidth, px(maxWidth));
  style.SetLength(engine::StyleProperty::MaxHeight, px(maxHeight));
  VisualElement& page = mainShowing ? *el.mainPage : *el.settingsPage;
  // The visible page gets the menu's limits as well, so that its content is held to the same box.
  page.style().SetLength(engine::StyleProperty::MaxWidth, px(maxWidth));
  page.style().SetLength(engine::StyleProperty::MaxHeight, px(maxHeight));
}

std::string UserMenuPanel::GetVisiblePageName() {
  if (!elements_ || !IsShown(*elements_->menu)) return std::string();
  return std::string(IsShown(*elements_->mainPage) ? UiTexts::kUserMenuMainPage : UiTexts::kUserMenuSettingsPage);
}

// The reference is good while elements_ holds this button; a later OnDocumentReady replaces it.
engine::Button& UserMenuPanel::AccountButton() {
  if (!elements_) throw InvalidOperationError("UserMenuPanel: the document is not ready");
  return *elements_->accountButton;
}

engine::Button& UserMenuPanel::ServicePageButton() {
  if (!elements_) throw InvalidOperationError("UserMenuPanel: the document is not ready");
  return *elements_->servicePageButton;
}

void UserMenuPanel::RefreshSignInState() {
  if (!elements_) throw InvalidOperationError("UserMenuPanel: the document is not ready");
  Elements& el = *elements_;
  // Read once, so that the badge, name and button text all describe the same state.
  const AccountRecordPtr account = AppState::Account;
  const bool signedIn = account != nullptr;
  el.accountBox->EnableInClassList(UiTexts::kAccountSignedInClass, signedIn);
  SetShown(signedIn, *el.badge);
  SetShown(!signedIn, *el.signedOut);
  // The account's name comes from the web service: shown literally, never as markup.
  const std::string name = signedIn ? account->Name() : std::string();
  el.nameLabel->SetText(signedIn ? engine::RichText::Escape(name) : std::string(UiTexts::kSignedOutText));
  // The badge is cut from the raw name and escaped afterwards; cutting the escaped text could pick
  // a character that belongs to the escaping.
  if (signedIn) el.badge->SetText(engine::RichText::Escape(Badge(name)));
  Show(*el.accountButton);
  el.accountButton->SetText(std::string(signedIn ? UiTexts::kSignOutText : UiTexts::kSignInText));
  ShowPage(UiTexts::kUserMenuMainPage);
}

void UserMenuPanel::ShowAboutInfo() {
  if (!elements_) throw InvalidOperationError("UserMenuPanel: the document is not ready");
  Elements& el = *elements_;
  el.versionLabel->SetText(engine::RichText::Escape(RuntimeInfo::GetVersionLabel()));
  const bool serviceKnown = AppState::NavigationFlags.A;
  SetShown(serviceKnown, *el.serviceLine);
  if (serviceKnown) el.serviceLabel->SetText(engine::RichText::Escape(AppState::ServiceEndpoint.AddressA));
  ShowPage(UiTexts::kUserMenuSettingsPage);
}

engine::IEnumerator UserMenuPanel::AccountDialogRoutine() { return DialogSteps(this); }

engine::IEnumerator UserMenuPanel::DialogSteps(UserMenuPanel* panel) {
  const bool signedIn = AppState::Account != nullptr;
  // The records are shared with the dialog: it sets Pressed on its copy of the pointer, and this
  // routine reads the result after the dialog has ended.
  auto confirm = std::make_shared<DialogButton>(
      DialogButton{std::string(signedIn ? UiTexts::kSignOutText : UiTexts::kSignInText), 2, false});
  auto cancel = std::make_shared<DialogButton>(DialogButton{std::string(UiTexts::kCancelText), 1, false});
  const engine::Ref<DialogPanel> dialog = RequireComponent<DialogPanel>(*panel, "dialog panel");
  const engine::Ref<UiPagePanel> page = RequireComponent<UiPagePanel>(*panel, "page panel (UiPagePanel)");
  co_yield dialog->MessageRoutine(*page, std::nullopt,
                                  std::string(signedIn ? UiTexts::kSignOutTitle : UiTexts::kSignInTitle), confirm, cancel);
  TelemetryProperties properties;
  properties.emplace_back(std::string(UiTexts::kEventKeyPage), std::string(UiTexts::kUserMenuEventPage));
  properties.emplace_back(std::string(UiTexts::kEventKeyAction),
                          std::string(signedIn ? UiTexts::kActionSignOut : UiTexts::kActionSignIn));
  properties.emplace_back(std::string(UiTexts::kEventKeyConfirmed), confirm->Pressed);
  // Sent before the test below, so cancelled dialogs are reported too.
  Telemetry::Send(7, 17, properties);
  if (!confirm->Pressed) co_return;
  const std::shared_ptr<IWebApiClient> client = panel->accountClient ? panel->accountClient : StudioServices::AccountClient();
  if (!client) {
    engine::Debug::LogError(UiTexts::kNoAccountClient);
    co_return;
  }
  // Signed in, this signs out; signed out, it leads to the sign-in page.
  WebAccount::SignOut(*client);
}

void UserMenuPanel::OpenServicePage() {
  TelemetryProperties properties;
  properties.emplace_back(std::string(UiTexts::kEventKeySetting), std::string(UiTexts::kServicePageSetting));
  Telemetry::Send(2, 0, properties);
  // The host is a stored preference anyone can edit: only a plain host becomes an address.
  const std::string host = LocalServiceConfig::Host();
  if (!WebAddressRules::IsValidHost(host)) {
    engine::Debug::LogError(std::string(UiTexts::kServiceHostRefused) + host);
    return;
  }
  std::string address = std::string(UiTexts::kServicePagePrefix) + host;
  // A port in the stored host wins; the default one is added only to a host without any.
  if (!HostNamesPort(host)) address += UiTexts::kServicePagePort;
  address += UiTexts::kServicePageSuffix;
  engine::Application::OpenURL(address);
}

}  // namespace appweave::ui
