/*
 * Turns a usage event into a JSON document and appends it to a queue kept in the preference store.
 * Properties become a payload object, BuildEvent surrounds it with the run, user and application
 * data, and Send reads the stored queue, appends, trims and writes it back. The run id and last
 * known user live in one process-wide state, which BuildEvent fills as events arrive. There is no
 * locking, so calls must not overlap.
 */
#include "app/web/TelemetryEvents.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <type_traits>

#include "app/core/AppStartup.h"
#include "app/core/AppState.h"
#include "app/core/CoreTexts.h"
#include "app/foundation/PlatformUtil.h"
#include "app/web/WebProtocol.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/SystemInfo.h"
#include "platform/engine/core/SceneManager.h"

namespace appweave::WebTelemetry {

namespace {

namespace protocol = web_protocol;
namespace key = web_protocol::event;

std::string UtcNowText() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // Both parts come from one clock reading, so they belong together: 1700000000123 ms after the
  // epoch gives second 1700000000 and millisecond 123.
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
  return text;
}

// A local service text, or null while it is empty or still the reset placeholder.
Json ServiceText(const std::string& text) {
  if (text.empty() || text == CoreTexts::kServiceAddressPlaceholder) return nullptr;
  return text;
}

// Maps each alternative of the variant to its JSON form; an unset value becomes null.
Json ValueOf(const TelemetryValue& value) {
  return std::visit(
      [](const auto& held) -> Json {
        using T = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return nullptr;
        } else if constexpr (std::is_same_v<T, float>) {
          // JSON can write neither NaN nor infinity, so those become an empty value instead of a
          // number.
          return std::isfinite(held) ? Json(engine::internal::FloatAsShortDouble(held)) : Json();
        } else {
          return Json(held);
        }
      },
      value);
}

// With five names, 2 gives the third name, while 5 and -1 give the texts "5" and "-1", so an
// unknown number still reaches the document.
std::string NameOf(std::int32_t value, const auto& names) {
  if (value >= 0 && static_cast<std::size_t>(value) < names.size()) return std::string(names[value]);
  return std::to_string(value);
}

}  // namespace

// The state is built on first use, so it does not depend on the order in which other statics are
// initialised.
State& Current() {
  static State state;
  return state;
}

// Assigns into the same object, so references obtained from Current stay valid.
void ResetState() { Current() = State(); }

std::string CategoryName(std::int32_t category) { return NameOf(category, protocol::kCategoryNames); }
std::string KindName(std::int32_t kind) { return NameOf(kind, protocol::kKindNames); }

Json PayloadOf(const TelemetryProperties& properties) {
  // Starting from an object makes an empty property list come out as {} and not as null. A name
  // given twice keeps its later value.
  Json payload = Json::object();
  for (const auto& [name, value] : properties) payload[name] = ValueOf(value);
  return payload;
}

std::string BuildEvent(std::int32_t category, std::int32_t kind, const Json& payload) {
  State& state = Current();
  // The first event fixes the run id from the current second and the device identifier; later
  // events reuse it until ResetState.
  if (state.RunId.empty()) {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    state.RunId = std::to_string(now.count()) + std::string(protocol::kRunSeparator) +
                  engine::SystemInfo::deviceUniqueIdentifier();
  }
  // The user is copied while an account is present, so events sent after the account is gone still
  // name the last user until ClearUser. With the account still set, the next event fills the user
  // in again.
  if (AppState::Account) {
    state.UserId = AppState::Account->Id();
    state.UserName = AppState::Account->Name();
  }
  Json document = Json::object();
  document[key::kTime] = UtcNowText();
  document[key::kVersion] = RuntimeInfo::GetVersionLabel();
  document[key::kPlatform] = PlatformUtil::IsWindowsPlatform(engine::Application::platform())
                                 ? std::string(protocol::kPlatformWindows)
                                 : std::string(protocol::kEventPlatformOther);
  document[key::kRun] = state.RunId;
  // An unknown user is written as an empty value and the key is kept, so documents have the same
  // set of keys.
  document[key::kUserId] = state.UserId ? Json(*state.UserId) : Json();
  document[key::kUserName] = state.UserName ? Json(*state.UserName) : Json();
  document[key::kContext] = key::kContextText;
  document[key::kServiceB] = ServiceText(AppState::ServiceEndpoint.AddressB);
  document[key::kServiceA] = ServiceText(AppState::ServiceEndpoint.AddressA);
  document[key::kScene] = engine::SceneManager::GetActiveScene().name();
  document[key::kSchema] = key::kSchemaVersion;
  document[key::kCategory] = CategoryName(category);
  document[key::kKind] = KindName(kind);
  document[key::kPayload] = payload;
  return engine::internal::DumpJson(document, /*pretty=*/true);
}

JsonStoredValue<std::vector<std::string>> EventQueue() {
  return JsonStoredValue<std::vector<std::string>>(std::string(protocol::kEventQueuePreference), {});
}

JsonStoredValue<std::vector<std::string>> LogQueue() {
  return JsonStoredValue<std::vector<std::string>>(std::string(protocol::kLogQueuePreference), {});
}

std::vector<std::string> ParseQueue(std::string_view storedText) {
  JsonValueWrapper<std::vector<std::string>> wrapper;
  try {
    engine::JsonUtility::FromJsonOverwrite(storedText, wrapper);
  } catch (const engine::ArgumentException&) {
    // The parser's message would quote the stored text: a fixed text instead.
    throw engine::ArgumentException(std::string(protocol::text::kStoredQueueUnreadable));
  }
  // Entries that are not texts read as empty: nothing to upload.
  std::erase_if(wrapper.value, [](const std::string& document) { return document.empty(); });
  // A plain return would copy a member of a local object; the move avoids copying the whole list.
  return std::move(wrapper.value);
}

// A queue that was never stored gives an empty list without a warning. An unreadable one also
// gives an empty list, so the next Send stores a new queue over the old text.
std::vector<std::string> ReadQueue(const JsonStoredValue<std::vector<std::string>>& queue) {
  if (!queue.HasKey()) return {};
  try {
    return ParseQueue(queue.GetStoredText());
  } catch (const engine::ArgumentException& error) {
    engine::Debug::LogWarning(error.what());
    return {};
  }
}

void Send(std::int32_t category, std::int32_t kind, const Json& payload) {
  // The document is built before the queue is touched, so an exception while building leaves the
  // stored events as they were.
  std::string document = BuildEvent(category, kind, payload);
  const auto queue = EventQueue();
  std::vector<std::string> documents = ReadQueue(queue);
  documents.push_back(std::move(document));
  // The oldest documents are at the front: with a limit of 1000, a list of 1001 loses its first
  // entry, and a longer stored list is cut to the limit in one go.
  if (documents.size() > protocol::kMaxQueuedEvents) {
    documents.erase(documents.begin(), documents.end() - static_cast<std::ptrdiff_t>(protocol::kMaxQueuedEvents));
  }
  queue.Set(documents);
}

// The run id and last scene stay, so events before and after a sign-out can still be tied to the
// same run.
void ClearUser() {
  State& state = Current();
  state.UserId.reset();
  state.UserName.reset();
}

void Service::Send(std::int32_t category, std::int32_t kind, const TelemetryProperties& properties) {
  WebTelemetry::Send(category, kind, PayloadOf(properties));
}

// The qualification is needed: inside the class the plain name finds this method, which would call
// itself without end.
void Service::ClearUser() { WebTelemetry::ClearUser(); }

}  // namespace appweave::WebTelemetry
