// `AppState`: the process-wide state of the application: the local-service endpoint, two version
// numbers, the current workspace, the global settings, the signed-in account, the timed activity
// and the output stream, user-interface flags and tuning values, and the two output-format sets.
// Every field is a public static that other parts read and assign directly; ResetToDefaults
// returns most of them to their initial values (it leaves Settings, ImageWindowFraction,
// TrackingGraceSeconds and the format sets alone). The README's alias table gives the names other
// parts of the studio use for some fields. Main thread only; no locking.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "app/core/AppSettings.h"
#include "app/core/AppVersion.h"
#include "app/core/CoreTexts.h"
#include "app/core/OutputFormat.h"
#include "app/core/PrimaryServiceEndpoint.h"
#include "app/core/seams/DeviceBridgeSeam.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/core/seams/WebClientSeam.h"

namespace appweave {

class Workspace;

// The running timed activity: the counter at its start, its two values and its start time
// (seconds of real time).
struct ActivityRecord {
  std::int32_t CounterAtStart = 0;
  TelemetryValue FirstValue;
  TelemetryValue SecondValue;
  float StartTime = 0.0f;
};

struct NavigationFlagSet {
  bool A = false;
  bool B = false;
  bool C = false;
};

struct NavigationStateRecord {
  std::string Text;
  bool First = true;
  bool Second = true;
};

class AppState {
 public:
  AppState() = delete;

  static inline PrimaryServiceEndpoint ServiceEndpoint;                                      // 1
  static inline AppVersion VersionA = AppVersion::Parse(CoreTexts::kVersionA);             // 2
  static inline AppVersion VersionB = AppVersion::Parse(CoreTexts::kVersionB);             // 3
  // The lowest and highest local-service versions the running release supports (inclusive);
  // the start page sets them from the release list. Until then any service version passes.
  static inline AppVersion MinServiceVersion = AppVersion::Parse("0.0.0");
  static inline AppVersion MaxServiceVersion = AppVersion::Parse("9999.0.0");
  static inline bool PointCloudMode = false;                                                // 4
  static inline std::shared_ptr<Workspace> CurrentWorkspace;                                // 5
  static inline NavigationFlagSet NavigationFlags;                                          // 6
  static inline NavigationStateRecord NavigationState{std::string(CoreTexts::kNavigationText), true, true};  // 7
  static inline const std::shared_ptr<AppSettings> Settings = std::make_shared<AppSettings>();  // 8
  static inline AccountRecordPtr Account;                                                   // 9
  static inline std::shared_ptr<const void> AccountContextA;                                // 10
  static inline std::shared_ptr<const void> AccountContextB;                                // 11
  static inline bool ActivityRunning = false;                                               // 12
  static inline std::int32_t StreamErrorCount = 0;                                          // 13
  static inline std::int32_t ActivityCounter = 0;                                           // 14
  static inline std::int32_t SentFrameCount = 0;                                            // 15
  static inline std::shared_ptr<IStreamSnapshot> CurrentStreamObject;                      // 16
  static inline std::optional<std::string> StreamObjectLabel;                               // 17
  static inline std::string StreamingStatus;                                                // 18
  static inline std::string StreamingStatusText;                                            // 19
  static inline std::exception_ptr LastStreamError;                                         // 20
  static inline bool StreamActive = false;                                                  // 21
  static inline std::optional<ActivityRecord> CurrentActivity;                              // 22
  static inline std::optional<float> SubActivityStart;                                      // 23
  static inline bool AlternateInputMode = false;                                            // 24
  static inline bool HighlightContours = false;                                             // 25
  static inline bool LiveViewFlag = false;                                                  // 26
  static inline bool ShowRawPose = false;                                                   // 27
  static inline bool CameraOnlyMode = false;                                                // 28
  static inline bool RecordCameraImages = false;                                            // 29
  static inline bool SecondaryInputMode = false;                                            // 30
  static inline float RenderParamA = 0.0f;                                                  // 31
  static inline float RenderParamB = 0.8f;                                                  // 32
  static inline float ImageWindowFraction = 0.9f;                                           // 33
  static inline float AreaOutlinePadding = 0.3f;                                            // 34
  static inline float LeaveQualityRatio = 0.5f;                                             // 35
  static inline bool ServiceOptionAvailable = false;                                        // 36
  static inline bool OverlaysHidden = false;                                                // 37
  static inline float TrackingGraceSeconds = 1.0f;                                          // 38
  static inline const std::array<OutputFormat, 9> OutputFormatSetA = kOutputFormatSetA;    // 39
  static inline const std::array<OutputFormat, 8> OutputFormatSetB = kOutputFormatSetB;    // 40
  static inline bool ToggleE = false;                                                       // 41 fifth on/off option
  // Toggled by the diagnostics panel for support work; nothing else reads it.
  static inline bool DiagnosticFlag = false;
  // The studio and set-up views draw the tracked body's keypoint skeletons over their pictures
  // while it is set; a player script switches it (nothing in the studio's own controls does).
  static inline bool ViewOption = false;

  // The reset column of the state's table, in table order; also clears the telemetry user.
  static void ResetToDefaults();

  // Makes snapshot the current stream object: a different previous one first returns its pooled
  // arrays; a non-null one sets StreamObjectLabel from its source kind.
  static void SetStreamObject(std::shared_ptr<IStreamSnapshot> snapshot);

  // Start-up and selection (AppStartup.cpp).
  // Opens the most recent workspace, else the default one, else creates one; nothing when one is
  // current already. Errors of Workspace::Create propagate.
  static void LoadOrCreateWorkspace();
  // Applies the settings' remembered selection to the current workspace's lists.
  static void RestoreSelection();
};

}  // namespace appweave
