/*
 * Puts the process-wide state back to its start values and swaps the current stream snapshot. A
 * new endpoint and a reset one agree because both go through PrimaryServiceEndpoint::Reset. The
 * values in ResetToDefaults repeat the initializers in the class declaration, so a changed default
 * must be changed in both places.
 */
#include "app/core/AppState.h"

#include "app/core/Workspace.h"

namespace appweave {

PrimaryServiceEndpoint::PrimaryServiceEndpoint() { Reset(); }

void PrimaryServiceEndpoint::Reset() {
  AddressA = std::string(CoreTexts::kServiceAddressPlaceholder);
  AddressB = std::string(CoreTexts::kServiceAddressPlaceholder);
  Calibration = DefaultCalibration;
}

// Fields are reset one by one, so a newly added field keeps its value across a reset until it gets
// a line here.
void AppState::ResetToDefaults() {
  ServiceEndpoint.Reset();
  VersionA = AppVersion::Parse(CoreTexts::kVersionA);
  VersionB = AppVersion::Parse(CoreTexts::kVersionB);
  MinServiceVersion = AppVersion::Parse("0.0.0");
  MaxServiceVersion = AppVersion::Parse("9999.0.0");
  PointCloudMode = false;
  CurrentWorkspace.reset();
  NavigationFlags = NavigationFlagSet{};
  NavigationState = NavigationStateRecord{std::string(CoreTexts::kNavigationText), true, true};
  Account.reset();
  Telemetry::ClearUser();
  AccountContextA.reset();
  AccountContextB.reset();
  ActivityRunning = false;
  CurrentActivity.reset();
  SubActivityStart.reset();
  StreamErrorCount = 0;
  ActivityCounter = 0;
  SentFrameCount = 0;
  CurrentStreamObject.reset();
  StreamObjectLabel.reset();
  StreamingStatus.clear();
  StreamingStatusText.clear();
  LastStreamError = nullptr;
  StreamActive = false;
  AlternateInputMode = false;
  HighlightContours = false;
  LiveViewFlag = false;
  ShowRawPose = false;
  CameraOnlyMode = false;
  RecordCameraImages = false;
  SecondaryInputMode = false;
  RenderParamA = 0.0f;
  RenderParamB = 0.8f;
  AreaOutlinePadding = 0.3f;
  LeaveQualityRatio = 0.5f;
  ServiceOptionAvailable = false;
  OverlaysHidden = false;
  ToggleE = false;
  DiagnosticFlag = false;
  ViewOption = false;
}

void AppState::SetStreamObject(std::shared_ptr<IStreamSnapshot> snapshot) {
  // Setting the same snapshot again must not return its arrays, since it stays in use.
  if (CurrentStreamObject && CurrentStreamObject != snapshot) CurrentStreamObject->ReturnArrays();
  CurrentStreamObject = std::move(snapshot);
  // A null snapshot leaves the previous label standing. Source kind 0 gives the posed label, any
  // other kind the solved one.
  if (CurrentStreamObject) {
    StreamObjectLabel = std::string(CurrentStreamObject->SourceKind() != 0 ? CoreTexts::kStreamLabelSolved
                                                                          : CoreTexts::kStreamLabelPosed);
  }
}

}  // namespace appweave
