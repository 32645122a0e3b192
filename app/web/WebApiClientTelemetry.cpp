// WebApiClient: the usage-event side of the component: the start and quit events, log capture
// and the two upload routines.
#include "app/core/seams/StudioSeams.h"
#include "app/web/ApiRequest.h"
#include "app/web/TelemetryEvents.h"
#include "app/web/WebApiClient.h"
#include "app/web/WebServiceAddress.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/WaitForSeconds.h"
#include "platform/engine/core/SceneManager.h"

namespace appweave {

namespace {

namespace protocol = web_protocol;
using Json = WebTelemetry::Json;

// Moves usage documents from two stored queues to the web service. Start and OnQuit hand
// application events to WebTelemetry::Send, while OnLogMessage appends captured errors to
// LogBuffer itself. Start also launches two endless coroutines, each sending the oldest document
// of its queue through UploadEntry and removing it after a success. Documents can arrive while an
// upload is awaited, so both routines read the queue again before they change it.
constexpr float kUploadPauseSeconds = 1.0f;

// Events of the application itself (category 0) and the captured log message (1, 20).
constexpr std::int32_t kAppCategory = 0;
// Kinds are positions in kKindNames: 1 is Changed, 2 Started, 3 Ended, and 20 below is Logged.
constexpr std::int32_t kSceneChangeKind = 1;
constexpr std::int32_t kSessionStartKind = 2;
constexpr std::int32_t kQuitKind = 3;
constexpr std::int32_t kLogCategory = 1;
constexpr std::int32_t kLogKind = 20;

engine::IEnumerator Completion(std::shared_ptr<ApiRequest<EmptyResponse>> request,
                               std::shared_ptr<AsyncResult<bool>> result) {
  co_yield request;
  result->SetResult(request->Error() == nullptr);
}

}  // namespace

void WebApiClient::Start() {
  StartCoroutine(AccountRefreshRoutine());
  StartCoroutine(UploadLogsRoutine());
  StartCoroutine(UploadEventsRoutine());
  WebTelemetry::State& state = WebTelemetry::Current();
  const std::string name = engine::SceneManager::GetActiveScene().name();
  // An empty LastSceneName differs from any name, so a first Start in scene A sends Started and
  // then Changed with no previous scene. A later Start in B sends just Changed from A to B, and
  // one in an unchanged scene sends neither.
  if (!state.LastSceneName) WebTelemetry::Send(kAppCategory, kSessionStartKind, Json::object());
  if (state.LastSceneName != name) {
    Json payload = Json::object();
    payload[protocol::event::kChangedField] = protocol::event::kScene;
    payload[protocol::event::kPreviousScene] = state.LastSceneName ? Json(*state.LastSceneName) : Json();
    payload[protocol::event::kNewScene] = name;
    WebTelemetry::Send(kAppCategory, kSceneChangeKind, payload);
  }
  state.LastSceneName = name;
}

void WebApiClient::OnQuit() {
  TelemetryClosing::Raise();
  WebTelemetry::Send(kAppCategory, kQuitKind, Json::object());
}

// A zero logHandler_ means nothing is registered, so repeated calls keep one handler. The lambda
// holds a bare this: UnhookLogCapture has to run before the component is destroyed.
void WebApiClient::HookLogCapture() {
  if (logHandler_ != 0) return;
  logHandler_ = engine::Application::AddLogMessageReceived(
      [this](const std::string& condition, const std::string& stackTrace, engine::LogType type) {
        OnLogMessage(condition, stackTrace, type);
      });
}

void WebApiClient::UnhookLogCapture() {
  if (logHandler_ == 0) return;
  engine::Application::RemoveLogMessageReceived(logHandler_);
  logHandler_ = 0;
}

void WebApiClient::OnLogMessage(const std::string& condition, const std::string& stackTrace, engine::LogType type) {
  if (type != engine::LogType::Error && type != engine::LogType::Exception && type != engine::LogType::Assert) return;
  if (!LogCaptureEnabled) return;
  std::vector<std::string> documents = WebTelemetry::ReadQueue(LogBuffer);
  // With five documents queued the next message is still stored as the sixth; one that arrives
  // with six queued is dropped and switches capture off.
  if (documents.size() > protocol::kMaxQueuedLogsBeforeStop) {
    LogCaptureEnabled = false;  // for the rest of the run: a burst cannot flood the store
    return;
  }
  const LogEntryRecord entry{condition, stackTrace, static_cast<std::int32_t>(type)};
  documents.push_back(WebTelemetry::BuildEvent(kLogCategory, kLogKind, engine::internal::ObjectToJson(entry)));
  LogBuffer.Set(documents);
}

WebApiClient::Result<bool> WebApiClient::UploadEntry(int channel, std::string document) {
  TelemetryUploadRecord record{std::string(protocol::kSourcePrefix) + engine::Application::version(),
                               std::string(channel == 0 ? protocol::kLogChannel : protocol::kEventChannel),
                               std::move(document)};
  auto result = std::make_shared<AsyncResult<bool>>();
  StartCoroutine(Completion(PostRequest<TelemetryUploadRecord>({std::string(protocol::kTelemetryRoute)}, record,
                                                               Session().AccessToken, *this),
                            result));
  return result;
}

engine::IEnumerator WebApiClient::UploadEventsRoutine() {
  for (;;) {
    // An unset address is treated like an empty queue, so documents stay stored until there is
    // somewhere to send them. The address is asked for again on each pass.
    const std::vector<std::string> documents =
        WebServiceAddress::ApiBaseUrl().empty() ? std::vector<std::string>() : WebTelemetry::ReadQueue(EventBuffer);
    if (!documents.empty()) {
      const std::string head = documents.front();
      const auto sent = UploadEntry(1, head);
      co_yield sent;
      // A failed upload leaves the head in place, and the next pass sends the same document again.
      if (sent->Value()) {
        // Only when the head is still the one sent: the 1000 limit may have dropped it meanwhile.
        std::vector<std::string> now = WebTelemetry::ReadQueue(EventBuffer);
        if (!now.empty() && now.front() == head) {
          now.erase(now.begin());
          EventBuffer.Set(now);
        }
      }
    }
    // Stands outside the if so that an empty queue suspends here too; otherwise the loop would
    // spin without giving control back. One document goes per pass, so 60 queued events need at
    // least 59 pauses.
    co_yield engine::WaitForSeconds{kUploadPauseSeconds};
  }
}

engine::IEnumerator WebApiClient::UploadLogsRoutine() {
  for (;;) {
    const std::vector<std::string> documents =
        WebServiceAddress::ApiBaseUrl().empty() ? std::vector<std::string>() : WebTelemetry::ReadQueue(LogBuffer);
    if (!documents.empty()) {
      const auto sent = UploadEntry(0, documents.front());
      co_yield sent;
      if (sent->Value()) {
        std::vector<std::string> now = WebTelemetry::ReadQueue(LogBuffer);
        if (!now.empty()) {
          // Unlike the event queue, this one is not trimmed from the front by its writer:
          // OnLogMessage adds at the back and refuses entries beyond its limit, so the front is
          // still the document sent.
          now.erase(now.begin());
          LogBuffer.Set(now);
        }
      }
    }
    co_yield engine::WaitForSeconds{kUploadPauseSeconds};
  }
}

}  // namespace appweave
