// The fixed texts of the guided flows (footer flow panel, service set-up, video and object guides,
// set-up page): element names and classes of the footer document (documents/GuidedFooter.xml uses
// the same names), visible texts, usage-event keys and the open values chosen once for the
// application (versions A and B, the wanted setting, the fixed candidate host, the addresses).
// The README's "Guided flows" section lists the open values.
#pragma once

#include <string_view>

#include "app/core/CoreTexts.h"

namespace appweave::ui::GuidedFlowTexts {

// ---- Footer (GuidedFlowPanel) ----
inline constexpr std::string_view kFooterDocument = "UI/Pages/GuidedFooter.xml";
// The set-up page's document (the page frame; the footer goes into its footer part).
inline constexpr std::string_view kSetupPageDocument = "UI/Pages/SetupPage.xml";
// The footer root, which is also the frame: it carries a class of the same text, and the open
// section's class goes on it.
inline constexpr std::string_view kFooterRoot = "guided-footer";
inline constexpr std::string_view kFrameClass = "guided-footer";
inline constexpr std::string_view kButtonBar = "guided-bar";
inline constexpr std::string_view kBarButton1 = "guided-back";
inline constexpr std::string_view kBarButton2 = "guided-next";
inline constexpr std::string_view kBarButton3 = "guided-title";
inline constexpr std::string_view kBarButton4 = "guided-close";
inline constexpr std::string_view kSection1 = "guided-section-setup";
inline constexpr std::string_view kSection2 = "guided-section-video";
inline constexpr std::string_view kSection3 = "guided-section-three";
inline constexpr std::string_view kSection4 = "guided-section-four";
inline constexpr std::string_view kSection5 = "guided-section-object";
inline constexpr std::string_view kMarkerContainer = "guided-markers";
inline constexpr std::string_view kMarkerClass = "guided-marker";
inline constexpr std::string_view kActiveClass = "guided-marker--active";
// A step page of a section; the pages stand side by side in document order.
inline constexpr std::string_view kStepPageClass = "guided-page";
// Classes on the frame telling which section is open (sections 1, 2 and 4).
inline constexpr std::string_view kFrameSection1Class = "guided-footer--setup";
inline constexpr std::string_view kFrameSection2Class = "guided-footer--video";
inline constexpr std::string_view kFrameSection4Class = "guided-footer--four";

// ---- Usage-event payload keys (the same in every guided flow) ----
inline constexpr std::string_view kKeyElement = "element";
inline constexpr std::string_view kKeyStep = "step";
inline constexpr std::string_view kKeyConfigured = "configured";
inline constexpr std::string_view kKeyCandidates = "candidates";
inline constexpr std::string_view kKeyNamed = "named";
inline constexpr std::string_view kKeyName = "name";
inline constexpr std::string_view kKeyIsCurrent = "is_current";
inline constexpr std::string_view kKeyAutomatic = "automatic";
inline constexpr std::string_view kKeySuccess = "success";
inline constexpr std::string_view kKeyCode = "code";
inline constexpr std::string_view kKeyPage = "page";
inline constexpr std::string_view kKeyLink = "link";
inline constexpr std::string_view kKeyDetail = "detail";
inline constexpr std::string_view kKeyPrevious = "previous_step";
inline constexpr std::string_view kKeyNew = "new_step";

// ---- Service set-up: panes and elements of section 1 ----
inline constexpr std::string_view kSearchPane = "setup-search";
inline constexpr std::string_view kConfirmPane = "setup-confirm";
inline constexpr std::string_view kLinkButton = "setup-link";
inline constexpr std::string_view kServicePageButton = "setup-service-page";
inline constexpr std::string_view kHeading = "setup-heading";
inline constexpr std::string_view kErrorLabel = "setup-error-label";
inline constexpr std::string_view kErrorArea = "setup-error-area";
inline constexpr std::string_view kIntroBlock = "setup-intro";
inline constexpr std::string_view kTestSpinner = "setup-test-spinner";
inline constexpr std::string_view kEmptyView = "setup-empty";
inline constexpr std::string_view kListArea = "setup-list";
inline constexpr std::string_view kCountLabel = "setup-count";
inline constexpr std::string_view kScanButton = "setup-scan";
inline constexpr std::string_view kScanSpinner = "setup-scan-spinner";
inline constexpr std::string_view kKeepButton = "setup-keep";
inline constexpr std::string_view kAcceptButton = "setup-accept";
inline constexpr std::string_view kDeclineButton = "setup-decline";
inline constexpr std::string_view kResultLabel = "setup-result";
inline constexpr std::string_view kMismatchPanel = "setup-mismatch";
inline constexpr std::string_view kMismatchLabel = "setup-mismatch-label";
inline constexpr std::string_view kSuccessPanel = "setup-success";
inline constexpr std::string_view kEntryNameLabel = "entry-name";
inline constexpr std::string_view kEntryMarkerLabel = "entry-marker";
inline constexpr std::string_view kScanEmptyClass = "setup-scan--first";
inline constexpr std::string_view kScanFoundClass = "setup-scan--again";

// ---- Service set-up: texts ----
inline constexpr std::string_view kSetupTitle = "Connect the tracking service";
inline constexpr std::string_view kScanLabel = "Search";
inline constexpr std::string_view kKeepText = "Keep this service";
inline constexpr std::string_view kLinkText = "Help";
inline constexpr std::string_view kLinkSearchingText = "Searching…";
inline constexpr std::string_view kConfiguredSuffix = " is set up. Search again to choose another service.";
inline constexpr std::string_view kIntroPrefix = "Start the tracking service on this network, then press ";
inline constexpr std::string_view kIntroSuffix = ".";
inline constexpr std::string_view kSearchingHeading = "Searching the network for tracking services…";
inline constexpr std::string_view kResultConfigured = "Choose the service to use, or keep the one set up.";
inline constexpr std::string_view kResultNew = "Choose the service to use.";
inline constexpr std::string_view kUnnamedText = "Service without a name";
inline constexpr std::string_view kMarkerText = "in use";
// "{count} service{suffix} found".
inline constexpr std::string_view kCountFormat = "{} service{} found";
inline constexpr std::string_view kPluralSuffix = "s";
inline constexpr std::string_view kNoServiceMessage = "No tracking service was found on this network.";
inline constexpr std::string_view kStatusConfigured = "A service is set up. Search to choose another one.";
inline constexpr std::string_view kStatusNew = "Search for the tracking service on this network.";
inline constexpr std::string_view kStatusClosing = "Closing…";
inline constexpr std::string_view kTestPrefix = "Testing ";
inline constexpr std::string_view kTestSuffix = "…";
inline constexpr std::string_view kRetryText = "Retry";          // R
inline constexpr std::string_view kUpdateAppText = "Update the studio";  // N
inline constexpr std::string_view kOpenServiceText = "Open the service page";  // P
inline constexpr std::string_view kUseServiceText = "Use this service";  // Y
inline constexpr std::string_view kSuccessSuffix = " works: its streams arrive.";
inline constexpr std::string_view kTooNewResult = "The service is newer than this studio supports.";
inline constexpr std::string_view kTooOldResult = "The service is older than this studio supports.";
inline constexpr std::string_view kAppliedMessage = "The tracking service is set up.";
inline constexpr std::string_view kRecheckNameMessage = "The tracking service set up before does not answer.";
inline constexpr std::string_view kRecheckListMessage = "The tracking service set up before does not answer its requests.";
inline constexpr std::string_view kConnectionFailedLog = "Service set-up: ";
// Outcome messages T1 to T4 and codes C1 to C7.
inline constexpr std::string_view kMessageIdentity = "The service did not answer as expected.";
inline constexpr std::string_view kMessageSetting = "The service did not accept the studio's setting.";
inline constexpr std::string_view kMessageStreams = "The service's streams did not arrive in time.";
inline constexpr std::string_view kMessageFinal = "The service changed while it was tested.";
inline constexpr std::string_view kCodeIdentity = "C1";
inline constexpr std::string_view kCodeVersionText = "C2";
inline constexpr std::string_view kCodeTooNew = "C3";
inline constexpr std::string_view kCodeTooOld = "C4";
inline constexpr std::string_view kCodeSetting = "C5";
inline constexpr std::string_view kCodeStreams = "C6";
inline constexpr std::string_view kCodeFinal = "C7";
// Step event texts (GetStepEventText) M, S, W, B, E, L, X, D.
inline constexpr std::string_view kStepMismatch = "mismatch";
inline constexpr std::string_view kStepSuccess = "result";
inline constexpr std::string_view kStepSearching = "searching";
inline constexpr std::string_view kStepBusy = "testing";
inline constexpr std::string_view kStepError = "error";
inline constexpr std::string_view kStepList = "list";
inline constexpr std::string_view kStepEmpty = "empty";
inline constexpr std::string_view kStepStart = "start";
inline constexpr std::string_view kDeclineText = "decline";
inline constexpr std::string_view kKeepEventText = "keep";
inline constexpr std::string_view kScanEventName = "scan";
inline constexpr std::string_view kTestEventName = "connection_test";
inline constexpr std::string_view kLinkEventName = "setup_link";
inline constexpr std::string_view kLinkDefault = "default";
inline constexpr std::string_view kLinkServicePage = "service_page";
inline constexpr std::string_view kLinkOther = "download";
inline constexpr std::string_view kUpdateEventText = "update";
inline constexpr std::string_view kUpdatePageName = CoreTexts::kPageUpdate;

// ---- Service set-up: open values ----
// The multicast-DNS service type the tracking service announces.
inline constexpr std::string_view kDiscoveryType = "_appweave-tracking._tcp";
// The host tried after the discovered ones (the service on this machine).
inline constexpr std::string_view kFixedCandidateHost = "127.0.0.1";
inline constexpr std::string_view kDefaultLink = "https://example.org/studio/help/tracking-service";
inline constexpr std::string_view kOldServiceLinkA = "https://example.org/studio/tracking-service/legacy";
inline constexpr std::string_view kOldServiceLinkB = "https://example.org/studio/tracking-service/download";
// The service's own page: "http://" + host + ":8001/".
inline constexpr std::string_view kServicePagePrefix = "http://";
inline constexpr std::string_view kServicePageSuffix = ":8001/";
// Versions below A have no service page to update from; below B they need the legacy download.
inline constexpr std::string_view kThresholdVersionA = "1.2.0";
inline constexpr std::string_view kThresholdVersionB = "1.0.0";
// The setting every set-up confirms on the service's text list.
inline constexpr std::string_view kWantedSetting = "studio";
inline constexpr std::string_view kServiceStatusText = "Tracking service set up";
inline constexpr float kSettingTimeoutSeconds = 12.0f;
inline constexpr float kStreamTestSeconds = 5.0f;
inline constexpr int kProbeTimeoutSeconds = 2;
inline constexpr float kDiscoverySeconds = 1.0f;
inline constexpr int kEnoughAux = 40;
inline constexpr int kEnoughFrames = 120;
inline constexpr int kEnoughImages = 40;

// ---- Video guide (section 2) ----
inline constexpr std::string_view kVideoContainer = "video-guide";
inline constexpr std::string_view kVideoLink = "video-guide-link";
inline constexpr std::string_view kVideoTitle = "Getting started";
inline constexpr std::string_view kVideoPage = "video_guide";
inline constexpr std::string_view kVideoAddress = "https://example.org/studio/help/getting-started";

// ---- Object guide (section 5) ----
inline constexpr std::string_view kObjectContainer = "object-guide";
inline constexpr std::string_view kObjectLink = "object-guide-link";
inline constexpr std::string_view kObjectTitle = "About this object";
inline constexpr std::string_view kObjectPage = "guided-section-object";
inline constexpr std::string_view kObjectAddress = "https://example.org/studio/help/objects";

}  // namespace appweave::ui::GuidedFlowTexts
