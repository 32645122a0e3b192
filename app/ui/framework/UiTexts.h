// The fixed texts of the UI framework: element names, style classes, preference keys, message and
// log texts, telemetry keys and the colour-placeholder tokens. The documents and sheets in
// documents/ use the same names (a test finds every queried name in them). Grouped by topic.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace appweave::ui::UiTexts {

// ---- Panels and binding: panel base and element utilities ----

// The once-flags every panel shares (preference keys).
inline constexpr std::string_view kOnceFlagKeyA = "appweave.ui.once.a";
inline constexpr std::string_view kOnceFlagKeyB = "appweave.ui.once.b";
inline constexpr std::string_view kOnceFlagKeyC = "appweave.ui.once.c";
inline constexpr std::string_view kOnceFlagKeyD = "appweave.ui.once.d";

// Colour placeholders: a text names a palette colour as kPlaceholderOpen + key + kPlaceholderClose
// ("<palette=accent>"); at run time it becomes kColorTagOpen + RRGGBBAA + kPlaceholderClose
// ("<color=#FF8000FF>"), the colour read from the custom property of the document's root.
inline constexpr std::string_view kPlaceholderOpen = "<palette=";
inline constexpr std::string_view kPlaceholderClose = ">";
inline constexpr std::string_view kColorTagOpen = "<color=#";
struct PlaceholderEntry {
  std::string_view Key;
  std::string_view Property;
};
inline constexpr std::array<PlaceholderEntry, 4> kPlaceholders{{
    {"accent", "--text-accent"},
    {"positive", "--text-positive"},
    {"warning", "--text-warning"},
    {"negative", "--text-negative"},
}};

// CycleNumberedClasses: "pulse-0", "pulse-1", "pulse-2".
inline constexpr std::string_view kNumberedClassPrefix = "pulse-";
// The class whose elements keep the keyboard focus to themselves (FocusInClass).
inline constexpr std::string_view kFocusScopeClass = "focus-scope";
// Where OnClick keeps an element's one click action (an element property).
inline constexpr std::string_view kClickActionProperty = "appweave.ui.click-action";

// RemoveItems' messages.
inline constexpr std::string_view kNothingSelected = "Nothing selected";
// "<count> <type name>s removed" (count first, type name second).
inline constexpr std::string_view kRemovedCountSuffix = "s removed";
inline constexpr std::string_view kRemovedOneSuffix = " removed";

// ---- Panels and binding: slider rows ----

inline constexpr std::string_view kSliderRowDocument = "UI/Framework/SliderRow.xml";
inline constexpr std::string_view kPaletteSheet = "UI/Framework/Palette.sheet";
inline constexpr std::string_view kSliderRowSlider = "slider-row-slider";
inline constexpr std::string_view kSliderRowField = "slider-row-field";
// The fill mark lies on the slider's track (the slider's drag container).
inline constexpr std::string_view kSliderFill = "slider-row-fill";
inline constexpr std::string_view kSliderFillHostClass = "slider-fill-host";
// Where a slider row keeps its one pair of focus handlers (an element property).
inline constexpr std::string_view kSliderFocusProperty = "appweave.ui.slider-focus";

// ---- Popups and pointer geometry ----

// A wheel movement counts when its squared length reaches this (the single-precision 1e-10).
inline constexpr float kWheelEpsilonSquared = 1e-10f;

// ---- Links and fades ----

inline constexpr std::string_view kLinkHoverClass = "link--hover";
inline constexpr std::string_view kLinkNoHostError = "Link: no web client to resolve link ";
inline constexpr std::string_view kLinkUnresolvedError = "Link: the web service did not resolve link ";
inline constexpr std::string_view kLinkRefusedError = "Link: refused to open an address that is not http or https, for link ";
inline constexpr float kFadeSeconds = 0.25f;

// ---- Messages ----

inline constexpr std::string_view kMessageAreaDocument = "UI/Framework/MessageArea.xml";

inline constexpr std::string_view kMessageArea = "message-area";
inline constexpr std::string_view kMessageListPanel = "message-list";
inline constexpr std::string_view kMessageListScroll = "message-list-scroll";
inline constexpr std::string_view kMessagePopup = "message-popup";
inline constexpr std::string_view kMessagePopupButton = "message-popup-button";
inline constexpr std::string_view kMessageHistoryButton = "message-history-button";
inline constexpr std::string_view kMessageLabel = "message-label";
inline constexpr std::string_view kMessageListClose = "message-list-close";
inline constexpr std::string_view kMessageIcon = "message-icon";
inline constexpr std::string_view kMessageRowClass = "message-row";
inline constexpr std::string_view kMessageIconClass = "message-row__icon";
inline constexpr std::string_view kMessageLabelClass = "message-row__label";
inline constexpr std::string_view kMessageActiveClass = "message-popup--active";
// One class per kind, in kind order (Plain, Success, Warning, Error).
inline constexpr std::array<std::string_view, 4> kMessageKindClasses{
    "message--plain", "message--success", "message--warning", "message--error"};
inline constexpr int kMessageRowsShown = 4;
inline constexpr long long kMessageActiveMilliseconds = 2500;
// Entries kept waiting for a view (the oldest is dropped and counted beyond this).
inline constexpr std::size_t kMessagePendingLimit = 512;
// Distinct messages kept in the shared history (its oldest go beyond this).
inline constexpr std::size_t kMessageHistoryLimit = 256;

// ---- Pages ----

inline constexpr std::string_view kPageSectionsDocument = "UI/Framework/PageSections.xml";
// The page frame element and the parts of it a page reaches, by type and element name.
inline constexpr std::string_view kPageFrameType = "CustomFieldElement";
inline constexpr std::string_view kPartFrameBody = "FrameBody";
inline constexpr std::string_view kPartFrameExtra = "FrameExtra";
inline constexpr std::string_view kPartBodySlot = "BodySlot";
inline constexpr std::string_view kPartBodyGroup = "BodyGroup";
inline constexpr std::string_view kPartBodyGroupSlot = "BodyGroupSlot";
// The element of the panel's tree whose user data is the page message presenter.
inline constexpr std::string_view kPresenterHost = "page-message-presenter";
// The footer's busy indicator; its turning part carries the same text as a class.
inline constexpr std::string_view kBusyIndicator = "busy-indicator";
inline constexpr std::string_view kProgressContainer = "page-progress";
inline constexpr std::string_view kPageLayoutClass = "page-layout-overlay";
inline constexpr std::string_view kContentMessageClass = "page-content--message";
inline constexpr std::string_view kPageFlowLogText = "Page flow watches the footer items";
inline constexpr long long kIndicatorSpinMilliseconds = 33;
inline constexpr float kProgressHoldSeconds = 0.5f;

// ---- User menu ----

inline constexpr std::string_view kUserMenuDocument = "UI/Framework/UserMenu.xml";
inline constexpr std::string_view kUserMenu = "user-menu";
inline constexpr std::string_view kUserMenuClass = "user-menu";
inline constexpr std::string_view kUserMenuMainPage = "user-menu-account";
inline constexpr std::string_view kUserMenuSettingsPage = "user-menu-settings";
// The page header's two buttons under which the pages open.
inline constexpr std::string_view kUserMenuMainAnchor = "header-account-button";
inline constexpr std::string_view kUserMenuSettingsAnchor = "header-settings-button";
inline constexpr std::string_view kAccountBox = "account-box";
inline constexpr std::string_view kAccountSignedInClass = "account-box--signed-in";
inline constexpr std::string_view kAccountBadge = "account-badge";
inline constexpr std::string_view kAccountSignedOut = "account-signed-out";
inline constexpr std::string_view kAccountName = "account-name";
inline constexpr std::string_view kAccountButton = "account-button";
inline constexpr std::string_view kServicePageButton = "service-page-button";
inline constexpr std::string_view kVersionLabel = "version-label";
inline constexpr std::string_view kServiceLine = "service-line";
inline constexpr std::string_view kServiceLabel = "service-label";
inline constexpr std::string_view kScaleRow = "scale-row";
inline constexpr std::string_view kScalePlus = "scale-plus";
inline constexpr std::string_view kScaleMinus = "scale-minus";
inline constexpr std::string_view kScalePercent = "scale-percent";
inline constexpr std::string_view kScaleFlashClass = "scale-percent--flash";
inline constexpr long long kScaleFlashMilliseconds = 350;
inline constexpr float kScaleStep = 0.1f;
// The six UI-scale presets of the percentage drop-down, for PanelSettings::SetScale.
inline constexpr std::array<float, 6> kScalePresets{0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f};
// Which control changed the scale (kept by the scale setting).
inline constexpr std::string_view kScaleSourceStep = "user_menu_step";
inline constexpr std::string_view kScaleSourcePreset = "user_menu_preset";
inline constexpr std::string_view kSignInText = "Sign in";
inline constexpr std::string_view kSignOutText = "Sign out";
inline constexpr std::string_view kCancelText = "Cancel";
inline constexpr std::string_view kSignedOutText = "Not signed in";
inline constexpr std::string_view kSignOutTitle = "Sign out of your account?";
inline constexpr std::string_view kSignInTitle = "Sign in to your account?";
// Usage events: (7, 17) after the account dialog, (2, 0) the service page opened.
inline constexpr std::string_view kEventKeyPage = "page";
inline constexpr std::string_view kEventKeyAction = "action";
inline constexpr std::string_view kEventKeyConfirmed = "confirmed";
inline constexpr std::string_view kUserMenuEventPage = "user_menu";
inline constexpr std::string_view kActionSignOut = "sign_out";
inline constexpr std::string_view kActionSignIn = "sign_in";
inline constexpr std::string_view kServicePageSetting = "service_page";
// The local service's page: http://<host>:8000/ (the host's own port when it names one).
inline constexpr std::string_view kServicePagePrefix = "http://";
inline constexpr std::string_view kServicePagePort = ":8000";
inline constexpr std::string_view kServicePageSuffix = "/";
inline constexpr std::string_view kServiceHostRefused = "User menu: the stored service host is not a host name or address: ";
inline constexpr std::string_view kNoMenuOpener = "User menu: no drop-down opener is set for the scale presets";
inline constexpr std::string_view kNoAccountClient = "User menu: no web client to sign in or out with";

// ---- Inline edit overlay ----

inline constexpr std::string_view kEditOverlayDocument = "UI/Framework/EditOverlay.xml";
inline constexpr std::string_view kEditOverlay = "edit-overlay";
inline constexpr std::string_view kEditOverlaySlideClass = "edit-overlay__slide";

// ---- On/off button bar ----

inline constexpr std::string_view kOnOffBarDocument = "UI/Framework/OnOffBar.xml";
inline constexpr std::string_view kOnOffBar = "on-off-bar";
// Each pair: the on face (shown while the option is on), the off face, the event text.
struct OnOffPairNames {
  std::string_view OnFace;
  std::string_view OffFace;
  std::string_view EventText;
};
inline constexpr std::array<OnOffPairNames, 5> kOnOffPairs{{
    {"contact-markers-on", "contact-markers-off", "contact_markers"},
    {"overlay-targets-on", "overlay-targets-off", "overlay_targets"},
    {"mirror-pose-on", "mirror-pose-off", "mirror_pose"},
    {"lock-root-on", "lock-root-off", "lock_root"},
    {"option-e-on", "option-e-off", "option_e"},
}};
inline constexpr std::string_view kHiddenPairOn = "spare-on";
inline constexpr std::string_view kHiddenPairOff = "spare-off";
inline constexpr std::string_view kTwoStateStop = "playback-stop";
inline constexpr std::string_view kTwoStateStart = "playback-start";
inline constexpr std::string_view kBarExtraButton = "bar-extra";
inline constexpr std::string_view kStartHintTitle = "Playing the take";
inline constexpr std::string_view kStartHintBody = "Press stop to go back to the live view.";
inline constexpr int kStartHintKind = 10;
inline constexpr float kStartHintDelaySeconds = 0.1f;
inline constexpr int kOptionEventCategory = 4;
inline constexpr int kOptionEventKind = 1;

// ---- Usage-event keys shared by every screen ----

inline constexpr std::string_view kEventKeySetting = "setting";
inline constexpr std::string_view kEventKeyPrevious = "previous";
inline constexpr std::string_view kEventKeyValue = "value";
inline constexpr std::string_view kEventKeyTrigger = "trigger";

}  // namespace appweave::ui::UiTexts
