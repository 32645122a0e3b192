// The take editor page's usage events: category 21 and its kinds, which Telemetry::Send reports.
#pragma once

#include <cstdint>

namespace appweave::browser::TakeEditorEvents {

inline constexpr std::int32_t kCategory = 21;

inline constexpr std::int32_t kExportMenu = 0;   // the list's export entry chosen
inline constexpr std::int32_t kChanged = 1;      // a value or name changed
inline constexpr std::int32_t kSelected = 2;     // a take selected (or refused)
inline constexpr std::int32_t kDeselected = 3;   // the selected take clicked again
inline constexpr std::int32_t kExport = 5;       // an export started
inline constexpr std::int32_t kStop = 6;         // playback stopped
inline constexpr std::int32_t kDeleted = 9;      // takes deleted
inline constexpr std::int32_t kCopied = 10;      // a copy made (or failed)
inline constexpr std::int32_t kPlay = 13;        // playback started or resumed
inline constexpr std::int32_t kPause = 14;       // playback paused

}  // namespace appweave::browser::TakeEditorEvents
