/*
 * Turns the activity state kept in AppState into usage events. Begin stores a record holding the
 * clock and the counter at the start, and End removes that record and reports the differences.
 * UpdateStreamFlag and UpdateSubActivity react to changing conditions, and either may call End,
 * which closes the sub-activity before it sends its own event. BuildProperties reads the OSC
 * target anew for each begin and end event, and ClassifyHost compares it with the machine's
 * current interface addresses.
 */
#include "app/core/ActivityTimer.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "app/core/AppState.h"
#include "app/core/CoreTexts.h"
#include "app/core/OutputFormat.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Time.h"

namespace appweave::ActivityTimer {
namespace {

using Address = std::vector<std::uint8_t>;

float Now() { return engine::Time::realtimeSinceStartup(); }

// A start of 10.0 read at 12.34 gives 2.3.
float RoundedSince(float start) { return Telemetry::Round(Now() - start, 1); }

// Needs AppState::Settings to be set; BuildProperties tests for that before it calls.
std::string FormatName() { return OutputFormats::EnumName(AppState::Settings->OscOutputFormat); }

// IPv4 is tried first. The length of out, 4 or 16 bytes in network order, is what later tells the
// two families apart. On failure out is left as it was.
bool Parse(std::string_view host, Address& out) {
  // inet_pton needs a terminated string, which a string_view does not promise.
  const std::string text(host);
  in_addr v4{};
  if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(&v4);
    out.assign(b, b + 4);
    return true;
  }
  in6_addr v6{};
  if (::inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
    out.assign(v6.s6_addr, v6.s6_addr + 16);
    return true;
  }
  return false;
}

bool IsLoopback(const Address& a) {
  if (a.size() == 4) return a[0] == 127;
  static constexpr std::uint8_t kV6Loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  return a.size() == 16 && std::equal(a.begin(), a.end(), kV6Loopback);
}

// Every unicast address of the machine's interfaces; empty (logged) when they cannot be listed.
std::vector<Address> LocalAddresses() {
  std::vector<Address> local;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) {
    engine::Debug::LogException(std::runtime_error(std::string("listing the network interfaces failed: ") +
                                                   std::strerror(errno)));
    return local;
  }
  // The address bytes are copied out here because the list is freed before returning.
  for (ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
    // An interface without an address still has an entry, with a null pointer.
    if (it->ifa_addr == nullptr) continue;
    if (it->ifa_addr->sa_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
      const auto* b = reinterpret_cast<const std::uint8_t*>(&in->sin_addr);
      local.emplace_back(b, b + 4);
    } else if (it->ifa_addr->sa_family == AF_INET6) {
      const auto* in6 = reinterpret_cast<const sockaddr_in6*>(it->ifa_addr);
      local.emplace_back(in6->sin6_addr.s6_addr, in6->sin6_addr.s6_addr + 16);
    }
  }
  ::freeifaddrs(list);
  return local;
}

// Compares by number, so a stored format that matches no member of the set is simply not found.
template <std::size_t N>
bool Contains(const std::array<OutputFormat, N>& set, std::int32_t format) {
  return std::any_of(set.begin(), set.end(), [format](OutputFormat f) { return static_cast<std::int32_t>(f) == format; });
}

}  // namespace

TelemetryProperties BuildProperties(const TelemetryValue& first, const TelemetryValue& second) {
  const OscTarget target = DeviceBridges::GetTarget();
  TelemetryProperties p;
  Telemetry::Set(p, CoreTexts::kEventKey, std::string(CoreTexts::kEventActivity));
  Telemetry::Set(p, CoreTexts::kKeyAddressClass, ClassifyHost(target.Host));
  Telemetry::Set(p, CoreTexts::kKeyPort, target.Port);
  if (AppState::Settings) Telemetry::Set(p, CoreTexts::kKeyFormat, FormatName());
  // Without a label the key is still set, with a default value.
  Telemetry::Set(p, CoreTexts::kKeyStreamLabel,
                 AppState::StreamObjectLabel ? TelemetryValue(*AppState::StreamObjectLabel) : TelemetryValue());
  Telemetry::Set(p, CoreTexts::kKeySecond, second);
  Telemetry::Set(p, CoreTexts::kKeyFirst, first);
  return p;
}

void Begin(const TelemetryValue& first, const TelemetryValue& second) {
  const float t = Now();
  AppState::CurrentActivity = ActivityRecord{AppState::ActivityCounter, first, second, t};
  // Cleared before the event is built, so the begin event cannot carry the previous activity's
  // label.
  AppState::StreamObjectLabel.reset();
  AppState::ActivityRunning = true;
  Telemetry::Send(20, 5, BuildProperties(first, second));
}

void End(std::string_view reason) {
  // Copied first because the record is reset before the event that needs its values is built. With
  // the record gone, a second End returns without sending anything.
  const std::optional<ActivityRecord> a = AppState::CurrentActivity;
  AppState::ActivityRunning = false;
  AppState::CurrentActivity.reset();
  if (!a) return;
  EndSubActivity();
  TelemetryProperties p = BuildProperties(a->FirstValue, a->SecondValue);
  Telemetry::Set(p, CoreTexts::kKeyReason, std::string(reason));
  Telemetry::Set(p, CoreTexts::kKeyDuration, RoundedSince(a->StartTime));
  // A counter of 7 at Begin and 12 now reports 5.
  Telemetry::Set(p, CoreTexts::kKeyCount, AppState::ActivityCounter - a->CounterAtStart);
  Telemetry::Send(20, 6, p);
}

// Shows up in the end event only, as the begin event has already been sent with the old value.
void ReplaceFirstValue(const TelemetryValue& value) {
  if (AppState::CurrentActivity) AppState::CurrentActivity->FirstValue = value;
}

void UpdateSubActivity(bool firstFlag, bool secondFlag) {
  // A record without the running flag means the flag was cleared elsewhere, so the activity is
  // closed here. End leaves the flag false, and the next test then returns.
  if (!AppState::ActivityRunning && AppState::CurrentActivity) End(CoreTexts::kReasonActivityStopped);
  if (!AppState::ActivityRunning || !firstFlag || !secondFlag) {
    EndSubActivity();
    return;
  }
  // Keeps the first start time when the call repeats with both flags still set; otherwise the
  // duration would restart.
  if (AppState::SubActivityStart) return;
  AppState::SubActivityStart = Now();
  TelemetryProperties p;
  Telemetry::Set(p, CoreTexts::kKeyFormat, FormatName());
  Telemetry::Send(20, 11, p);
}

void EndSubActivity() {
  if (AppState::SubActivityStart) {
    TelemetryProperties p;
    Telemetry::Set(p, CoreTexts::kKeyFormat, FormatName());
    Telemetry::Set(p, CoreTexts::kKeyDuration, RoundedSince(*AppState::SubActivityStart));
    Telemetry::Send(20, 12, p);
  }
  AppState::SubActivityStart.reset();
}

void UpdateStreamFlag(bool first, bool second) {
  const std::int32_t f = AppState::Settings->OscOutputFormat;
  const bool inA = Contains(AppState::OutputFormatSetA, f);
  const bool inB = Contains(AppState::OutputFormatSetB, f);
  // A format in set A alone streams on first without second, one in set B alone needs second, and
  // one in both accepts either. With first and second both true, A alone is therefore off while
  // the other two are on.
  if (inA && !inB) {
    AppState::StreamActive = first && !second;
  } else if (!inA && inB) {
    AppState::StreamActive = second;
  } else if (inA && inB) {
    AppState::StreamActive = first || second;
  } else {
    AppState::StreamActive = false;
  }
  // Reached on every call while streaming is off, but only a call that finds a record sends an
  // event.
  if (!AppState::StreamActive) End(CoreTexts::kReasonStreamStopped);
}

std::string ClassifyHost(std::string_view host) {
  const std::vector<Address> local = LocalAddresses();
  Address address;
  if (!Parse(host, address)) return std::string(CoreTexts::kHostInvalid);
  if (IsLoopback(address) || std::find(local.begin(), local.end(), address) != local.end()) {
    return std::string(CoreTexts::kHostLocal);
  }
  return std::string(IsPrivateAddress(address) ? CoreTexts::kHostPrivate : CoreTexts::kHostPublic);
}

bool IsPrivateAddress(std::span<const std::uint8_t> b) {
  if (b.size() < 2) return false;
  switch (b[0]) {
    case 10: return true;
    // The mask keeps the top two bits, which accepts second bytes 64 to 127: 100 is 0x64 and masks
    // to 0x40.
    case 100: return (b[1] & 0xC0) == 0x40;
    case 169: return b[1] == 254;
    // Accepts second bytes 16 to 31: 20 is 0x14 and masks to 0x10, while 32 is 0x20 and fails.
    case 172: return (b[1] & 0xF0) == 0x10;
    case 192: return b[1] == 168;
    default: return false;
  }
}

}  // namespace appweave::ActivityTimer
