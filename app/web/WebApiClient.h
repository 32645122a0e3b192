// `WebApiClient`: the application's only gate to the remote web service, one engine component in
// the scene. It keeps the signed-in session in the platform's credential store (never in a file
// or the log), keeps it valid (token check, refresh, an account fetch every 600 s of game time),
// and offers one start operation per service call: each starts a routine on the component and
// returns at once an AsyncResult that completes with the call's result (null, false or an
// ApiError on failure; failures are logged by the request family). Operations that need a
// session complete at once without sending anything when none is stored. The component also
// carries the usage-event queues and their upload routines (see the telemetry section below).
//
// The account page signs in through the browser: the page is opened with a random `state`, and
// its callback file (HandoffFileWatcher: a plain file of at most 16 KiB written after the wait
// began) must carry that state back with the tokens. One wait runs at a time: a new page or
// CancelAccountPage ends the previous wait, whose result completes with null.
//
// Destroying the component stops its routines; their results then never complete (except
// UploadFileAndWait's, which completes with null). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/foundation/AsyncResult.h"
#include "app/foundation/JsonStoredValue.h"
#include "app/tracking/ServiceHost.h"
#include "app/web/ApiError.h"
#include "app/web/WebRecords.h"
#include "platform/engine/base/Coroutine.h"
#include "platform/engine/base/LogType.h"
#include "platform/engine/base/RuntimePlatform.h"
#include "platform/engine/core/MonoBehaviour.h"

namespace appweave {

template <typename Reply>
class ApiRequest;

class WebApiClient final : public engine::MonoBehaviour {
 public:
  template <typename T>
  using Result = std::shared_ptr<AsyncResult<T>>;
  template <typename T>
  using List = std::shared_ptr<const std::vector<T>>;
  using AuthOutcome = std::pair<std::shared_ptr<const AuthReply>, std::optional<ApiError>>;
  using StatusOutcome = std::pair<bool, std::optional<ApiError>>;
  using JobPtr = std::shared_ptr<const UploadJobRecord>;

  WebApiClient();

  // The scene's client (inactive ones included); null when there is none.
  static engine::Ref<WebApiClient> Find();
  // The scene's client, or a new one on its own object kept across scene loads.
  static engine::Ref<WebApiClient> FindOrCreate();

  // ---- Session ----

  // The stored session; two empty tokens when none is stored or it is unreadable.
  SessionTokens Session() const;
  // Stores session (two empty tokens delete it).
  void SetSession(const SessionTokens& session) const;

  // ---- Calls ----

  Result<List<KeyTextRecord>> FetchRecordListA();
  // The text of the first entry of the text list whose key is key; none when the list failed or
  // has no such entry.
  Result<std::optional<std::string>> FetchText(std::string key);
  // Whether the service answered its probe.
  Result<bool> CheckFlag();
  // The releases of this platform (GetPlatformName).
  Result<List<VersionRecord>> FetchRecordListC();
  Result<List<ShowcaseRecord>> FetchRecordListH();
  // The announcements, or null when the reply fails, has a null entry, or has not arrived 20 s
  // of real time after the request was made.
  Result<List<ListEntryRecord>> FetchRecordListI();
  // The account after checking (and if need be refreshing) the session; null when signed out or
  // the session is not valid.
  Result<AccountRecordPtr> FetchAccount();
  // A routine: runs FetchAccount and waits for it when the access token expires in under 30 s.
  engine::IEnumerator RefreshIfExpiring();
  // Whether an access token needs refreshing at nowUnixSeconds: under 30 s left (exactly 30 does
  // not), or a token that cannot be read.
  static bool IsExpiring(std::string_view accessToken, std::int64_t nowUnixSeconds);
  // Password sign-in and sign-up: (reply, none) when the reply carried both tokens and a named
  // account (the session is then stored), else (null, the error).
  Result<AuthOutcome> FetchAccountPairA(std::string email, std::string password);
  Result<AuthOutcome> FetchAccountPairB(std::string email, std::string password, std::string passwordRepeat);
  // The password-reset call: (no error, the error or none).
  Result<StatusOutcome> FetchStatusWithRecord(std::string email);
  // The account's flag; false without a session, on failure or without a reply.
  Result<bool> FetchAccountFlag();
  Result<std::shared_ptr<const AccountNameRecord>> FetchRecordG(std::string accountName);
  // Opens the account page in the browser and waits for its callback; the account, or null.
  Result<AccountRecordPtr> OpenAccountPage();
  // Ends the account page's wait (its result completes with null); nothing when none runs.
  void CancelAccountPage();
  bool IsWaitingForAccountPage() const { return pageWait_ != nullptr; }
  // Uploads the file, then polls its job every 3 s of game time until it is complete (for at
  // most kJobPollDeadlineSeconds of real time); the last job, or null.
  Result<JobPtr> UploadFileAndWait(std::string path);
  // Makes the service's diagnostics archive on serviceHost (archiveRoutine completes with its
  // path), uploads it with client and posts a success or failure message.
  static Result<JobPtr> UploadDiagnostics(const engine::Ref<WebApiClient>& client, engine::MonoBehaviour& serviceHost,
                                          const ServiceHost::UploadRoutineFactory& archiveRoutine);

  // A routine: checks the stored session (token check, refresh when it fails: a 401 signs out,
  // any other failure keeps the tokens), stores it, fetches the account when valid and calls
  // callback with it (null when none).
  engine::IEnumerator EnsureSession(std::function<void(AccountRecordPtr)> callback);
  // A routine without end: every 600 s of game time, FetchAccount.
  engine::IEnumerator AccountRefreshRoutine();
  // Stores the tokens of an account-page callback text whose state is expectedState (any state
  // when expectedState is empty). False, logged without the text, when it carries no tokens,
  // another state or unreadable tokens.
  bool HandleAccountCallback(const std::string& text, const std::string& expectedState);

  // "linux" on Linux; the Windows text on every other platform.
  static std::string GetPlatformName(engine::RuntimePlatform platform);
  static std::string GetPlatformName();
  static std::string GetApiBaseUrl();
  static std::string GetAccountPageBaseUrl();

  // ---- Usage events ----

  // The queued event documents (oldest first, at most 1000) and captured log documents.
  JsonStoredValue<std::vector<std::string>> EventBuffer;
  JsonStoredValue<std::vector<std::string>> LogBuffer;
  // Captured log messages are queued while this is true (switched off for the run once more
  // than 5 are queued when a message comes).
  bool LogCaptureEnabled = true;

  // The application is quitting: the closing notification, then the closing event (0, 3).
  void OnQuit();
  void HookLogCapture();
  void UnhookLogCapture();
  // Queues an error, exception or assertion message as event (1, 20).
  void OnLogMessage(const std::string& condition, const std::string& stackTrace, engine::LogType type);
  // Routines without end: one upload a second at most per queue while a base is set.
  engine::IEnumerator UploadEventsRoutine();
  engine::IEnumerator UploadLogsRoutine();
  // Uploads one document on channel (0 captured logs, else events), authorized when signed in;
  // true when the service took it.
  Result<bool> UploadEntry(int channel, std::string document);

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct PageWait;
  // The password sign-in and sign-up routine.
  engine::IEnumerator AuthRoutine(std::shared_ptr<ApiRequest<AuthReply>> request, Result<AuthOutcome> result, bool signUp);
  engine::IEnumerator WaitForCallbackFile(std::shared_ptr<PageWait> wait);
  void MoveLegacySession() const;

  std::shared_ptr<PageWait> pageWait_;
  int logHandler_ = 0;
  int quitHandler_ = 0;
};

}  // namespace appweave
