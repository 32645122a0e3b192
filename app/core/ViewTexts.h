// The fixed texts of the point-cloud, take review and area set-up views: log lines, on-screen
// notices, the service requests' fixed values and object names. Gathered so that tests and the
// README name them from one place.
#pragma once

#include <string_view>

namespace appweave::ViewTexts {

// ---- service connection (both live views) ----
inline constexpr std::string_view kProbing = "Looking for the local tracking service";
inline constexpr std::string_view kServiceFound = "Local tracking service found, requesting the view connection";
inline constexpr std::string_view kConnectionAccepted = "View connection accepted, reading the service set-up";
// The connection text the views ask the text-list endpoint to report.
inline constexpr std::string_view kViewConnection = "view";
// The value the point-cloud view puts into the status endpoint's text.
inline constexpr std::string_view kPointCloudStatus = "pointcloud";
inline constexpr std::string_view kConnectFailedNotice =
    "Could not connect to the local tracking service. Make sure it is running and try again.";
inline constexpr std::string_view kConnectFailedLog = "Connecting to the local tracking service timed out";
inline constexpr std::string_view kFailurePage = "ServiceUnavailable";
inline constexpr std::string_view kStatsName = "view";
inline constexpr std::string_view kFrameCounter = "areaview.frames";

// ---- area set-up: optional service check ----
inline constexpr std::string_view kCheckRunning = "Checking the tracking service set-up...";
inline constexpr std::string_view kCheckFailedNotice = "The tracking service check did not pass.";
inline constexpr std::string_view kCheckFailedLog = "Tracking service check failed: ";
inline constexpr std::string_view kCheckPassedNotice = "The tracking service check passed.";
inline constexpr std::string_view kCheckNoAnswer = "the service did not answer the check";
inline constexpr std::string_view kCheckStatusUnknown = "unknown";
inline constexpr std::string_view kCheckUnknownReason = "the service reported an unknown check state";
inline constexpr std::string_view kCentreMissing =
    "The capture area has no centre; the ground marker stays where it is";

// ---- area set-up: view mode and alignment ----
inline constexpr std::string_view kAlignFailedNotice = "The alignment could not be sent to the tracking service.";
inline constexpr std::string_view kAlignFailedLog = "Capture-area alignment failed";

// ---- take review ----
inline constexpr std::string_view kLoadFailedPrefix = "The take ";
inline constexpr std::string_view kLoadFailedSuffix = " could not be loaded.";
inline constexpr std::string_view kLoadedPrefix = "Take ";
inline constexpr std::string_view kLoadedSuffix = " loaded.";
inline constexpr std::string_view kGhostAvatarFailed = "The comparison avatar could not be built for take ";
inline constexpr std::string_view kGhostObjectName = "ComparisonSlot";
inline constexpr std::string_view kStreamStoppedPrefix = "Streaming stopped: the take ";
inline constexpr std::string_view kStreamStoppedMiddle = " cannot be streamed as ";
inline constexpr std::string_view kStreamStoppedSuffix = ".";
inline constexpr std::string_view kStreamStoppedNoTake =
    "Streaming stopped: the selected output format does not suit this take.";
inline constexpr std::string_view kReplayRefused = "The take's recorded data cannot be replayed: ";
// The colour property of the comparison copy's materials.
inline constexpr std::string_view kColourProperty = "_Color";

}  // namespace appweave::ViewTexts
