// The guided set-up pages' names and texts: the stream check page, the capture area page and the
// step bar both carry. Element and class names are those of their documents
// (documents/StreamCheckPage.xml, documents/CaptureAreaPage.xml); the README lists the texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/core/CoreTexts.h"

namespace appweave::browser::SetupTexts {

// ---- documents ----
inline constexpr std::string_view kStreamCheckDocument = "UI/Browser/StreamCheckPage.xml";
inline constexpr std::string_view kCaptureAreaDocument = "UI/Browser/CaptureAreaPage.xml";

// ---- step bar (both pages) ----
inline constexpr std::string_view kStepBar = "setup-steps";
inline constexpr std::string_view kStepButtons[3] = {"setup-step-1", "setup-step-2", "setup-step-3"};
// The child of every step button that shows done or not done.
inline constexpr std::string_view kStepState = "setup-step__state";
inline constexpr std::string_view kStepCurrentClass = "setup-step--current";
inline constexpr std::string_view kStepDoneClass = "setup-step__state--done";
inline constexpr std::string_view kStepNotDoneClass = "setup-step__state--open";
inline constexpr std::string_view kStepLockedClass = "setup-step--locked";
// The pages (and so the scenes) each step is: a step button shows as current on its own page.
inline constexpr std::string_view kStepScenes[3] = {CoreTexts::kPageSetup, CoreTexts::kPageStreamCheck,
                                                    CoreTexts::kPageCaptureArea};
// The capture area page's name in its help link's usage event.
inline constexpr std::string_view kCaptureAreaHelpPage = "area";
inline constexpr std::string_view kLockedTextFirst = "Finish the steps before this one first.";
inline constexpr std::string_view kLockedTextSecond = "Check the stream first.";

// ---- stream check page ----
inline constexpr std::string_view kStreamBody = "stream-body";
inline constexpr std::string_view kStreamOptions = "stream-options";
inline constexpr std::string_view kCameraOnlyToggle = "camera-only-toggle";
inline constexpr std::string_view kContinueButton = "continue-button";
inline constexpr std::string_view kStreamRate = "stream-rate";
inline constexpr std::string_view kStreamRateLabel = "stream-rate-label";
inline constexpr std::string_view kStreamPages = "stream-pages";
inline constexpr std::string_view kCameraOnlyNotice = "camera-only-notice";
inline constexpr std::string_view kStreamRateLowClass = "stream-rate-low";
inline constexpr std::string_view kStreamPageMain = "stream-page-main";
// The class of the element that shows whether objects are tracked.
inline constexpr std::string_view kDetectionSlotClass = "stream-detection";
// "{0}": the frames of the last second.
inline constexpr std::string_view kStreamRateFormat = "{0} frames per second";
inline constexpr std::string_view kObjectsDetected = "Tracked objects found.";
inline constexpr std::string_view kObjectsNotDetected = "No tracked objects yet: step into the area.";
inline constexpr std::string_view kCameraOnlySetting = "camera_only";
inline constexpr std::string_view kKeyCameraOnly = "camera_only";
inline constexpr std::string_view kKeyStreamRate = "stream_rate";
inline constexpr std::string_view kKeyDetectionSeconds = "detection_seconds";
// Below this many frames a second the rate shows as low (both pages).
inline constexpr int kLowRateBelow = 16;

// ---- capture area page ----
inline constexpr std::string_view kAreaBody = "area-body";
inline constexpr std::string_view kViewSwitch = "area-view-switch";
inline constexpr std::string_view kHoldButtons = "area-hold-buttons";
inline constexpr std::string_view kRaiseButton = "area-raise";
inline constexpr std::string_view kLowerButton = "area-lower";
inline constexpr std::string_view kTiltNegativeButton = "area-tilt-negative";
inline constexpr std::string_view kTiltPositiveButton = "area-tilt-positive";
inline constexpr std::string_view kMapFrame = "area-map-frame";
inline constexpr std::string_view kHeightSlider = "area-height";
inline constexpr std::string_view kMapElement = "area-map";
inline constexpr std::string_view kMapHint = "area-map-hint";
inline constexpr std::string_view kStartButton = "area-start";
inline constexpr std::string_view kApplyButton = "area-apply";
inline constexpr std::string_view kHelpButton = "area-help";
inline constexpr std::string_view kIntroPanel = "area-intro";
inline constexpr std::string_view kViewportArea = "area-viewports";
inline constexpr std::string_view kStatusElement = "area-status";
inline constexpr std::string_view kOptionField = "area-option";
inline constexpr std::string_view kGuideLabelHorizontal = "area-guide-horizontal";
inline constexpr std::string_view kGuideLabelVertical = "area-guide-vertical";
inline constexpr std::string_view kViewportOverview = "area-view-overview";
inline constexpr std::string_view kSelectedViewClass = "area-viewport--selected";
inline constexpr std::string_view kStatusLowClass = "area-status--low";
// The two floor views: the names of the view switch's choices and of the first two viewports.
// The first is the navigation state's default text, so the page starts on it.
inline constexpr std::string_view kViewNames[2] = {CoreTexts::kNavigationText, "area-view-side"};
inline constexpr std::string_view kViewChoices[2] = {"Front", "Side"};
inline constexpr std::string_view kViewTooltips[2] = {"Look at the area from the front",
                                                      "Look at the area from the side"};
inline constexpr std::string_view kOptionChoices[2] = {"Floor", "Markers"};
inline constexpr std::string_view kHeightLabel = "Height";
// "{0}": metres with two decimals.
inline constexpr std::string_view kLengthFormat = "{0} m";
// "{0}": the frames of the last second.
inline constexpr std::string_view kStatusFormat = "{0} fps";
inline constexpr std::string_view kHelpAddress = "https://help.appweave.example/capture-area";
inline constexpr std::string_view kHelpPageKey = "page";
inline constexpr std::string_view kHelpKeyA = "section";
inline constexpr std::string_view kHelpKeyB = "anchor";

// Apply and verify.
inline constexpr std::string_view kApplying = "Applying the capture area...";
inline constexpr std::string_view kVerified = "The capture area is set: nothing is tracked inside it yet.";
inline constexpr std::string_view kObjectsPresent = "Something is still tracked inside the area: clear it and apply again.";
inline constexpr std::string_view kVerifyTimeout = "No frames arrived to check the area.";
inline constexpr std::string_view kVerifyTimeoutLog = "capture area: too few frames to verify within 10 s";
inline constexpr std::string_view kVerifyCountsLog = "capture area: objects per frame:";
inline constexpr std::string_view kResultRejected = "rejected";
inline constexpr std::string_view kResultTimeout = "timeout";
inline constexpr std::string_view kResultObjects = "objects_present";
inline constexpr std::string_view kGuideFlagKey = "CaptureAreaGuideDone";

// Telemetry items and keys.
inline constexpr std::string_view kKeySetting = "setting";
inline constexpr std::string_view kKeyPrevious = "previous";
inline constexpr std::string_view kKeyValue = "value";
inline constexpr std::string_view kKeyView = "view";
inline constexpr std::string_view kKeyWidth = "width";
inline constexpr std::string_view kKeyDepth = "depth";
inline constexpr std::string_view kKeyHeight = "height";
inline constexpr std::string_view kKeyVerified = "verified";
inline constexpr std::string_view kKeyResult = "result";
inline constexpr std::string_view kItemOrigin = "origin";
inline constexpr std::string_view kItemArea = "area";
inline constexpr std::string_view kItemHeight = "height";
inline constexpr std::string_view kItemTilt = "tilt";
inline constexpr std::string_view kItemView = "view";

// Guided tour: the hints of steps 0 to 8 and the closing popup.
inline constexpr std::string_view kTourHints[9] = {
    "Switch to the side view.",
    "And back to the front view.",
    "Hold to raise the floor.",
    "Hold to lower the floor.",
    "Hold to tilt the floor one way.",
    "Hold to tilt it the other way.",
    "Set the capture height.",
    "Drag the corners and edges of the area.",
    "Drag the origin circle.",
};
inline constexpr std::string_view kTourClosing = "Apply the area when it fits your room.";

// Usage-event categories and kinds.
inline constexpr std::int32_t kCategoryHelp = 3;
inline constexpr std::int32_t kCategoryStreamCheck = 11;
inline constexpr std::int32_t kCategoryCaptureArea = 12;
inline constexpr std::int32_t kKindChanged = 1;
inline constexpr std::int32_t kKindHelp = 2;
inline constexpr std::int32_t kKindStart = 5;
inline constexpr std::int32_t kKindOutcome = 7;
// Popups of the guided tour.
inline constexpr int kTourPopupKind = 11;

// format with its "{0}" replaced by value.
inline std::string Fill(std::string_view format, std::string_view value) {
  std::string text(format);
  if (const std::size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, value);
  return text;
}

}  // namespace appweave::browser::SetupTexts
