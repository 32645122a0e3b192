// WebApiClient: the component, its session and the account calls.
#include "app/web/WebApiClient.h"

#include <sodium.h>

#include <array>
#include <chrono>

#include "app/core/seams/StudioSeams.h"
#include "app/foundation/PlatformUtil.h"
#include "app/tracking/HandoffFileWatcher.h"
#include "app/tracking/LinkConstants.h"
#include "app/web/ApiRequest.h"
#include "app/web/CallbackQuery.h"
#include "app/web/TelemetryEvents.h"
#include "app/web/WebServiceAddress.h"
#include "platform/credentials/CredentialStore.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/PlayerPrefs.h"
#include "platform/engine/base/WaitForSeconds.h"
#include "platform/engine/base/WaitUntil.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Object.h"

namespace appweave {

namespace {

namespace protocol = web_protocol;

static_assert(protocol::kMaxCallbackBytes == link_constants::kHandoffMaxBytes,
              "the account page's callback limit is the hand-off file's");

constexpr float kAccountRefreshSeconds = 600.0f;
constexpr float kRefreshBelowSeconds = 30.0f;

// A session text read from storage; none when it is not a session (never logged: it may hold
// tokens).
std::optional<SessionTokens> ParseSession(const std::string& text) {
  // Both callers read text that may be damaged, so a parse exception becomes an empty optional
  // here and neither of them needs its own handler.
  try {
    return engine::JsonUtility::FromJson<SessionTokens>(text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// A fresh random state for the account page, as hex.
std::string NewPageState() {
  std::array<unsigned char, protocol::kStateBytes> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  // Each byte becomes two hex digits, and sodium_bin2hex also writes a terminating null, hence the
  // extra element. The returned string is built with an explicit length that leaves the null out.
  std::array<char, protocol::kStateBytes * 2 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
  return std::string(hex.data(), protocol::kStateBytes * 2);
}

}  // namespace

// The account page's running wait: its result, its state and its routine.
struct WebApiClient::PageWait {
  // Shared with the caller of OpenAccountPage, so it outlives this wait. The file routine
  // completes it, or CancelAccountPage does with null.
  Result<AccountRecordPtr> Done;
  std::string State;
  engine::Coroutine Routine;
};

WebApiClient::WebApiClient()
    : EventBuffer(WebTelemetry::EventQueue()), LogBuffer(WebTelemetry::LogQueue()) {}

engine::Ref<WebApiClient> WebApiClient::Find() { return engine::Object::FindObjectOfType<WebApiClient>(true); }

engine::Ref<WebApiClient> WebApiClient::FindOrCreate() {
  // Find also sees inactive objects, so a disabled client is reused and no second one is made
  // beside it.
  if (engine::Ref<WebApiClient> existing = Find()) return existing;
  const auto object = engine::GameObject::Create("WebApiClient");
  engine::Object::DontDestroyOnLoad(object);
  return object->AddComponent<WebApiClient>();
}

// ---- Session ----

SessionTokens WebApiClient::Session() const {
  // Read from the credential store on every call, with no copy in the component, so a change made
  // through SetSession is seen by the next call.
  const std::optional<std::string> text = engine::CredentialStore::Get(protocol::kSessionCredentialKey);
  if (!text) return SessionTokens();
  if (std::optional<SessionTokens> session = ParseSession(*text)) return *session;
  engine::Debug::LogWarning(protocol::text::kStoredSessionUnreadable);
  return SessionTokens();
}

void WebApiClient::SetSession(const SessionTokens& session) const {
  // Both tokens must be empty for a delete. A session with just one of them is stored as it is,
  // and callers that test AccessToken alone then treat a missing access token as signed out.
  if (session.AccessToken.empty() && session.RefreshToken.empty()) {
    engine::CredentialStore::Delete(protocol::kSessionCredentialKey);
    return;
  }
  engine::CredentialStore::Set(protocol::kSessionCredentialKey, engine::JsonUtility::ToJson(session));
}

void WebApiClient::MoveLegacySession() const {
  if (!engine::PlayerPrefs::HasKey(protocol::kLegacySessionPreference)) return;
  const std::optional<SessionTokens> legacy =
      ParseSession(engine::PlayerPrefs::GetString(protocol::kLegacySessionPreference));
  // A usable old session replaces whatever the credential store holds. It is written there before
  // the preference is deleted, so the tokens are in at least one place throughout. An unreadable
  // or empty one is dropped, and since the key goes in either case, the move happens once.
  if (legacy && !legacy->AccessToken.empty()) SetSession(*legacy);
  engine::PlayerPrefs::DeleteKey(protocol::kLegacySessionPreference);
  // At once, so that the preference file on disk no longer holds the tokens.
  engine::PlayerPrefs::Save();
}

// ---- Lifecycle ----

void WebApiClient::Awake() {
  MoveLegacySession();
  // The callback captures this, so OnDestroy has to remove it before the component is gone. The
  // handle is kept for that, with 0 meaning that none is registered.
  quitHandler_ = engine::Application::AddQuittingCallback([this] { OnQuit(); });
}

void WebApiClient::OnEnable() { HookLogCapture(); }
void WebApiClient::OnDisable() { UnhookLogCapture(); }

void WebApiClient::OnDestroy() {
  if (quitHandler_ != 0) engine::Application::RemoveQuittingCallback(quitHandler_);
  quitHandler_ = 0;
  UnhookLogCapture();
}

// ---- Account ----

engine::IEnumerator WebApiClient::EnsureSession(std::function<void(AccountRecordPtr)> callback) {
  // Works on a local copy of the tokens through up to three requests: check, refresh if the check
  // failed, then the account. The callback runs once on every path that reaches the end, with null
  // for each kind of failure, so null alone doesn't mean that the user was signed out.
  SessionTokens session = Session();
  if (session.AccessToken.empty()) {
    if (callback) callback(nullptr);
    co_return;
  }
  const auto check = AnonymousPostRequest<AccessTokenRecord, TokenCheckReply>(
      {std::string(protocol::kTokenCheckRoute)}, AccessTokenRecord{session.AccessToken}, *this);
  co_yield check;
  // An error of any kind counts as a failed check, an outage included. The refresh below then
  // decides whether the tokens are kept, replaced or cleared.
  bool valid = check->Error() == nullptr;
  if (!valid) {
    const auto refresh = AnonymousPostRequest<RefreshTokenRecord, SessionTokens>(
        {std::string(protocol::kTokenRefreshRoute)}, RefreshTokenRecord{session.RefreshToken}, *this);
    co_yield refresh;
    if (const std::optional<ApiError> error = ApiError::FromException(refresh->Error())) {
      // Only the service saying no signs the user out; an outage keeps the tokens.
      if (error->IsExpiredLogin()) session = SessionTokens();
    } else if (refresh->Result()->AccessToken.empty() || refresh->Result()->RefreshToken.empty()) {
      // A reply that lacks either token is not adopted. The old pair stays in session, but valid
      // remains false, so no account is fetched and the callback gets null.
      engine::Debug::LogError(protocol::text::kRefreshEmpty);
    } else {
      session = *refresh->Result();
      valid = true;
    }
  }
  // One write serves all outcomes: a refreshed pair replaces the old one, an unchanged pair is
  // written again, and the cleared pair of an expired login makes SetSession delete the entry. It
  // comes before the account fetch, so a failure there doesn't lose new tokens.
  SetSession(session);
  AccountRecordPtr account;
  if (valid) {
    const auto fetch = GetRequest<AccountRecord>({std::string(protocol::kAccountRoute)}, session.AccessToken, *this);
    co_yield fetch;
    if (fetch->Result()) {
      // An account without a name is treated as no account, though the session just stored is left
      // alone.
      if (fetch->Result()->UserName.empty()) {
        engine::Debug::LogError(protocol::text::kAccountNameEmpty);
      } else {
        account = fetch->Result();
      }
    }
  }
  if (callback) callback(account);
}

WebApiClient::Result<AccountRecordPtr> WebApiClient::FetchAccount() {
  auto result = std::make_shared<AsyncResult<AccountRecordPtr>>();
  // The lambda holds its own reference to the result, so the routine can complete it even after
  // the caller has dropped it.
  StartCoroutine(EnsureSession([result](AccountRecordPtr account) { result->SetResult(std::move(account)); }));
  return result;
}

bool WebApiClient::IsExpiring(std::string_view accessToken, std::int64_t nowUnixSeconds) {
  return SessionTokens::GetTokenSecondsLeft(accessToken, nowUnixSeconds) < kRefreshBelowSeconds;
}

engine::IEnumerator WebApiClient::RefreshIfExpiring() {
  // Wall-clock time, because the token's expiry is compared in Unix seconds; the engine's game
  // time would not do.
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  if (!IsExpiring(Session().AccessToken, now.count())) co_return;
  co_yield FetchAccount();
}

engine::IEnumerator WebApiClient::AccountRefreshRoutine() {
  for (;;) {
    // The wait comes first, so the first fetch is 600 s after the start. The next wait begins when
    // a fetch has completed: if one takes 5 s, the following one starts 605 s after it did.
    co_yield engine::WaitForSeconds{kAccountRefreshSeconds};
    co_yield FetchAccount();
  }
}

engine::IEnumerator WebApiClient::AuthRoutine(std::shared_ptr<ApiRequest<AuthReply>> request,
                                              Result<AuthOutcome> result, bool signUp) {
  co_yield request;
  if (request->Error()) {
    result->SetResult({nullptr, ApiError::FromException(request->Error())});
    co_return;
  }
  const std::shared_ptr<AuthReply>& reply = request->Result();
  // A reply counts as a sign-in just when both tokens and a named account are there. Otherwise
  // nothing is stored, and the caller gets an error made here, since the request itself reported
  // none.
  if (reply->AccessToken.empty() || reply->RefreshToken.empty() || !reply->Account ||
      reply->Account->UserName.empty()) {
    const std::string_view message = signUp ? protocol::text::kSignUpIncomplete : protocol::text::kSignInIncomplete;
    engine::Debug::LogError(message);
    result->SetResult({nullptr, ApiError{4, 0, std::string(message), std::string()}});
    co_return;
  }
  // Stored before the result completes, so code waiting for the outcome can already use the new
  // session in its next call.
  SetSession(SessionTokens{reply->AccessToken, reply->RefreshToken});
  result->SetResult({reply, std::nullopt});
}

WebApiClient::Result<WebApiClient::AuthOutcome> WebApiClient::FetchAccountPairA(std::string email,
                                                                               std::string password) {
  auto result = std::make_shared<AsyncResult<AuthOutcome>>();
  auto request = AnonymousPostRequest<CredentialsRecord, AuthReply>(
      {std::string(protocol::kSignInRoute)}, CredentialsRecord{std::move(email), std::move(password)}, *this);
  // Sign-in and sign-up share this routine; the last argument merely selects the message for an
  // incomplete reply.
  StartCoroutine(AuthRoutine(std::move(request), result, false));
  return result;
}

WebApiClient::Result<WebApiClient::AuthOutcome> WebApiClient::FetchAccountPairB(std::string email, std::string password,
                                                                               std::string passwordRepeat) {
  auto result = std::make_shared<AsyncResult<AuthOutcome>>();
  auto request = AnonymousPostRequest<SignUpRecord, AuthReply>(
      {std::string(protocol::kSignUpRoute)},
      SignUpRecord{std::move(email), std::move(password), std::move(passwordRepeat)}, *this);
  StartCoroutine(AuthRoutine(std::move(request), result, true));
  return result;
}

// ---- Account page ----

bool WebApiClient::HandleAccountCallback(const std::string& text, const std::string& expectedState) {
  const auto values = ParseCallbackQuery(text);
  const auto refuse = [](std::string_view why) {
    engine::Debug::LogWarning(std::string(protocol::text::kCallbackRefused) + std::string(why));
    return false;
  };
  // The state is compared before the tokens are looked at, so a callback belonging to another page
  // opening can't replace the stored session. A missing state is refused just like a different
  // one.
  if (!expectedState.empty()) {
    const auto state = values.find(std::string(protocol::kStateParameter));
    if (state == values.end() || state->second != expectedState) return refuse(protocol::text::kCallbackWrongState);
  }
  const auto tokens = values.find(std::string(protocol::kTokensParameter));
  if (tokens == values.end()) return refuse(protocol::text::kCallbackNoTokens);
  CallbackTokens decoded;
  try {
    engine::JsonUtility::FromJsonOverwrite(tokens->second, decoded);
  } catch (const std::exception&) {
    return refuse(protocol::text::kCallbackUnreadable);
  }
  // Text that parses may still lack the access token, which leaves the field empty. The refresh
  // token is not required here and is stored as received.
  if (decoded.AccessToken.empty()) return refuse(protocol::text::kCallbackUnreadable);
  SetSession(SessionTokens{decoded.AccessToken, decoded.RefreshToken});
  return true;
}

engine::IEnumerator WebApiClient::WaitForCallbackFile(std::shared_ptr<PageWait> wait) {
  auto watcher = std::make_shared<HandoffFileWatcher>(engine::Application::persistentDataPath());
  co_yield HandoffFileWatcher::CreateWaitRoutine(watcher);
  // The slot is freed before the account is checked, so from here on IsWaitingForAccountPage is
  // false and CancelAccountPage no longer stops this routine. The comparison keeps it from
  // clearing a wait that is not its own.
  if (pageWait_ == wait) pageWait_.reset();
  const Result<AccountRecordPtr> done = wait->Done;
  if (!watcher->Result() || !HandleAccountCallback(*watcher->Result(), wait->State)) {
    done->SetResult(nullptr);
    co_return;
  }
  // A named callback: GCC 12 destroys a capturing lambda inside a co_yield expression twice.
  std::function<void(AccountRecordPtr)> complete = [done](AccountRecordPtr account) { done->SetResult(std::move(account)); };
  // The new tokens are checked with the service like any stored session, so the page's result is
  // the account fetched with them, or null if that fails.
  co_yield EnsureSession(std::move(complete));
}

WebApiClient::Result<AccountRecordPtr> WebApiClient::OpenAccountPage() {
  // Ends an earlier wait first, so its caller gets null and the state of the older page is no
  // longer accepted by a running wait.
  CancelAccountPage();
  auto wait = std::make_shared<PageWait>();
  wait->Done = std::make_shared<AsyncResult<AccountRecordPtr>>();
  wait->State = NewPageState();
  const std::string base = GetAccountPageBaseUrl();
  if (base.empty()) {
    engine::Debug::LogError(protocol::text::kNoBase);
    wait->Done->SetResult(nullptr);
    return wait->Done;
  }
  const engine::RuntimePlatform platform = engine::Application::platform();
  if (PlatformUtil::IsWindowsPlatform(platform) || PlatformUtil::IsLinuxPlatform(platform)) {
    // Set before the routine starts, so the routine finds its own wait in the slot. The routine in
    // turn starts before the browser opens, because the watcher accepts just files written after
    // its wait began.
    pageWait_ = wait;
    wait->Routine = StartCoroutine(WaitForCallbackFile(wait));
  }
  const std::string_view pagePlatform =
      PlatformUtil::IsLinuxPlatform(platform) ? protocol::kPagePlatformLinux : protocol::kPagePlatformOther;
  // The state is plain hex, so it can go into the query without escaping. The page has to send it
  // back for HandleAccountCallback to accept the tokens.
  engine::Application::OpenURL(base + std::string(protocol::kAccountPageRoute) +
                               std::string(protocol::kPlatformParameter) + std::string(pagePlatform) +
                               std::string(protocol::kStateParameterPrefix) + wait->State);
  return wait->Done;
}

void WebApiClient::CancelAccountPage() {
  if (!pageWait_) return;
  // Moved out of the member first, so code reacting to the null result sees no wait running and
  // may open a new page. The local reference keeps the wait alive until the end.
  const std::shared_ptr<PageWait> wait = std::move(pageWait_);
  pageWait_.reset();
  // Stopped before Done is completed, so the routine can't set a second result afterwards.
  StopCoroutine(wait->Routine);
  if (!wait->Done->IsDone()) wait->Done->SetResult(nullptr);
}

// ---- Addresses and platform ----

std::string WebApiClient::GetPlatformName(engine::RuntimePlatform platform) {
  return std::string(PlatformUtil::IsLinuxPlatform(platform) ? protocol::kPlatformLinux : protocol::kPlatformWindows);
}

std::string WebApiClient::GetPlatformName() { return GetPlatformName(engine::Application::platform()); }
std::string WebApiClient::GetApiBaseUrl() { return WebServiceAddress::ApiBaseUrl(); }
std::string WebApiClient::GetAccountPageBaseUrl() { return WebServiceAddress::AccountPageBaseUrl(); }

}  // namespace appweave
