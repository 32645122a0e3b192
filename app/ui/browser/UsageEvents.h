// The browser page's usage events: (category, kind) pairs that Telemetry::Send reports.
#pragma once

#include <cstdint>

namespace appweave::browser::UsageEvents {

// Categories.
inline constexpr std::int32_t kDescriptionCapture = 13;
inline constexpr std::int32_t kDescriptions = 14;
inline constexpr std::int32_t kAvatars = 15;
inline constexpr std::int32_t kRecording = 18;

// Kinds.
inline constexpr std::int32_t kChanged = 1;            // a value or name changed
inline constexpr std::int32_t kImportCancelled = 3;    // the import dialog was cancelled
inline constexpr std::int32_t kImported = 5;           // files chosen for import
inline constexpr std::int32_t kCaptureRequested = 5;   // a new description capture asked for
inline constexpr std::int32_t kSelected = 8;           // an entry selected or deselected
inline constexpr std::int32_t kDeleted = 9;            // entries deleted
inline constexpr std::int32_t kRecordAttempt = 5;      // a record attempt (recording)
inline constexpr std::int32_t kRecordingEnded = 6;     // a recording stopped or discarded

}  // namespace appweave::browser::UsageEvents

namespace appweave::browser::UsageEvents {
inline constexpr std::int32_t kTakePlayback = 17;
inline constexpr std::int32_t kReset = 0;            // description adjustments reset
inline constexpr std::int32_t kPaused = 13;          // take playback paused
inline constexpr std::int32_t kPlayed = 14;          // take playback started
}  // namespace appweave::browser::UsageEvents

namespace appweave::browser::UsageEvents {
inline constexpr std::int32_t kHeader = 4;
inline constexpr std::int32_t kHeaderOff = 0;        // the header's off button
}  // namespace appweave::browser::UsageEvents

namespace appweave::browser::UsageEvents {
inline constexpr std::int32_t kLiveOutput = 19;
inline constexpr std::int32_t kTargetCommand = 0;    // the live-studio target's command
inline constexpr std::int32_t kOutputOn = 5;         // live output switched on (or on at build)
inline constexpr std::int32_t kOutputOff = 6;        // live output switched off
inline constexpr std::int32_t kRunStarted = 11;      // an output run started
inline constexpr std::int32_t kRunEnded = 12;        // an output run ended, with its length
}  // namespace appweave::browser::UsageEvents

namespace appweave::browser::UsageEvents {
inline constexpr std::int32_t kOverlay = 23;
}  // namespace appweave::browser::UsageEvents
