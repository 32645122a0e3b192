// `ActivityTimer`: times how long the user keeps an activity up and how long output streaming
// runs, and reports both as usage events (category 20: 5 begin, 6 end, 11 and 12 the output
// sub-activity), each with the context of where the OSC output goes. The state lives in AppState
// (ActivityRunning, ActivityCounter, CurrentActivity, SubActivityStart, StreamActive, ...).
// Durations are seconds of real time rounded to one decimal. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "app/core/seams/TelemetrySeam.h"

namespace appweave::ActivityTimer {

// The context properties of every event: the fixed event value, the OSC destination's address
// class and port, the output format's name, the stream object label, then second and first.
TelemetryProperties BuildProperties(const TelemetryValue& first, const TelemetryValue& second);

// Starts an activity (replacing a running one without ending it) and sends 20/5.
void Begin(const TelemetryValue& first, const TelemetryValue& second);
// Ends the running activity, if any: the sub-activity first, then 20/6 with the reason, the
// duration and how much ActivityCounter grew.
void End(std::string_view reason);
void ReplaceFirstValue(const TelemetryValue& value);
// Starts the timed sub-activity while an activity runs and both flags hold; ends it otherwise.
void UpdateSubActivity(bool firstFlag, bool secondFlag);
void EndSubActivity();
// StreamActive from the output format's two sets and the two readiness flags (source ready,
// character ready); ends the running activity when it turns out false.
void UpdateStreamFlag(bool first, bool second);

// "invalid", "local", "private" or "public" (CoreTexts) for a host text: not an IP address;
// loopback or an address of this machine; a private range by its first two bytes; anything else.
std::string ClassifyHost(std::string_view host);
// The private ranges by the first two bytes (10/8, 100.64/10, 169.254/16, 172.16/12, 192.168/16),
// whatever the address family.
bool IsPrivateAddress(std::span<const std::uint8_t> bytes);

}  // namespace appweave::ActivityTimer
