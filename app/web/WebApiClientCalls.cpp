// WebApiClient: the lists, lookups and small account calls.
#include <algorithm>

#include "app/web/ApiRequest.h"
#include "app/web/WebApiClient.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/base/WaitUntil.h"

namespace appweave {

namespace {

namespace protocol = web_protocol;

// Waits for request, then completes result with convert(request).
template <typename Reply, typename T>
engine::IEnumerator CompleteFrom(std::shared_ptr<ApiRequest<Reply>> request, std::shared_ptr<AsyncResult<T>> result,
                                 T (*convert)(const ApiRequest<Reply>& request)) {
  // The wait ends on success and on failure alike, and convert tells the two apart. Being a plain
  // function pointer, convert captures nothing that could go out of scope during the wait.
  co_yield request;
  result->SetResult(convert(*request));
}

// Starts on host the routine that completes a new result from request.
template <typename Reply, typename T>
std::shared_ptr<AsyncResult<T>> Complete(engine::MonoBehaviour& host, std::shared_ptr<ApiRequest<Reply>> request,
                                         T (*convert)(const ApiRequest<Reply>& request)) {
  // The routine keeps its own references to request and result, so a caller may ignore the
  // returned result without ending the call.
  auto result = std::make_shared<AsyncResult<T>>();
  host.StartCoroutine(CompleteFrom(std::move(request), result, convert));
  return result;
}

// The reply, or null on failure.
template <typename Reply>
std::shared_ptr<const Reply> ReplyOf(const ApiRequest<Reply>& request) {
  // Shares the request's reply without copying it. A failed request has a null result, which is
  // how the list calls report failure.
  return request.Result();
}

// Whether a reply came at all; its contents are not looked at, so the probe's answer can't turn
// the result false.
template <typename Reply>
bool Answered(const ApiRequest<Reply>& request) {
  return request.Result() != nullptr;
}

bool FlagOf(const ApiRequest<FlagRecord>& request) { return request.Result() && request.Result()->Flag; }

// Success is read from the missing error, because the reply type carries no data to judge by.
WebApiClient::StatusOutcome StatusOf(const ApiRequest<EmptyResponse>& request) {
  return {request.Error() == nullptr, ApiError::FromException(request.Error())};
}

// Takes the first entry whose key matches exactly, case included: with two entries for one key,
// the earlier text wins. A failed list and an unknown key both end as none, so callers can't tell
// them apart.
engine::IEnumerator FindText(std::shared_ptr<AsyncResult<WebApiClient::List<KeyTextRecord>>> list, std::string key,
                             std::shared_ptr<AsyncResult<std::optional<std::string>>> result) {
  co_yield list;
  std::optional<std::string> text;
  if (list->Value()) {
    const auto& entries = *list->Value();
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&key](const KeyTextRecord& entry) { return entry.Key == key; });
    if (found != entries.end()) text = found->Text;
  }
  result->SetResult(std::move(text));
}

// The announcements: the request within its deadline of real time, without null entries.
engine::IEnumerator AwaitAnnouncements(std::shared_ptr<ApiRequest<std::vector<std::shared_ptr<ListEntryRecord>>>> request,
                                       std::shared_ptr<AsyncResult<WebApiClient::List<ListEntryRecord>>> result) {
  const float start = engine::Time::realtimeSinceStartup();
  // Real time keeps running while game time is paused, so the deadline holds then too. With a
  // start at 100 s and 20 s allowed, the wait ends at the first check at or after 120 s, or sooner
  // if the request is done.
  const engine::WaitUntil doneOrLate{[request, start] {
    return request->IsDone() ||
           engine::Time::realtimeSinceStartup() - start >= protocol::kAnnouncementsDeadlineSeconds;
  }};
  co_yield doneOrLate;
  if (request->Error()) {  // already in the log with its route
    result->SetResult(nullptr);
    co_return;
  }
  const auto& reply = request->Result();
  // A request still running at the deadline has no error and passes the test above; its missing
  // reply ends here. One null entry rejects the whole list: three entries with one null give null,
  // not the other two.
  if (!reply || std::any_of(reply->begin(), reply->end(), [](const auto& entry) { return entry == nullptr; })) {
    engine::Debug::LogError(protocol::text::kListIncomplete);
    result->SetResult(nullptr);
    co_return;
  }
  // The request decodes into pointers so that null entries can be noticed. Once none is left, the
  // entries are copied into the plain values callers expect; an empty reply gives an empty list,
  // not null.
  auto entries = std::make_shared<std::vector<ListEntryRecord>>();
  entries->reserve(reply->size());
  for (const auto& entry : *reply) entries->push_back(*entry);
  result->SetResult(std::move(entries));
}

}  // namespace

WebApiClient::Result<WebApiClient::List<KeyTextRecord>> WebApiClient::FetchRecordListA() {
  return Complete(*this, AnonymousGetRequest<std::vector<KeyTextRecord>>({std::string(protocol::kTextListRoute)}, *this),
                  &ReplyOf<std::vector<KeyTextRecord>>);
}

WebApiClient::Result<std::optional<std::string>> WebApiClient::FetchText(std::string key) {
  auto result = std::make_shared<AsyncResult<std::optional<std::string>>>();
  // Each lookup fetches the whole list again, and nothing is kept between calls. Two routines run
  // in a chain: one completes the list, the other waits for it and searches.
  StartCoroutine(FindText(FetchRecordListA(), std::move(key), result));
  return result;
}

WebApiClient::Result<bool> WebApiClient::CheckFlag() {
  return Complete(
      *this,
      AnonymousGetRequest<ReachabilityRecord>({std::string(protocol::kProbeRoute), protocol::kProbeTimeoutSeconds}, *this),
      &Answered<ReachabilityRecord>);
}

WebApiClient::Result<WebApiClient::List<VersionRecord>> WebApiClient::FetchRecordListC() {
  // The platform name ends the route, so the service does the filtering and the reply is passed on
  // as it came.
  return Complete(*this,
                  AnonymousGetRequest<std::vector<VersionRecord>>(
                      {std::string(protocol::kReleaseListRoute) + GetPlatformName()}, *this),
                  &ReplyOf<std::vector<VersionRecord>>);
}

WebApiClient::Result<WebApiClient::List<ShowcaseRecord>> WebApiClient::FetchRecordListH() {
  return Complete(*this, AnonymousGetRequest<std::vector<ShowcaseRecord>>({std::string(protocol::kShowcaseRoute)}, *this),
                  &ReplyOf<std::vector<ShowcaseRecord>>);
}

WebApiClient::Result<WebApiClient::List<ListEntryRecord>> WebApiClient::FetchRecordListI() {
  // Not built with Complete, which would wait for the request without limit. The timeout given to
  // the request is separate from the deadline that AwaitAnnouncements measures.
  auto result = std::make_shared<AsyncResult<List<ListEntryRecord>>>();
  StartCoroutine(AwaitAnnouncements(
      AnonymousGetRequest<std::vector<std::shared_ptr<ListEntryRecord>>>(
          {std::string(protocol::kAnnouncementsRoute), protocol::kAnnouncementsTimeoutSeconds}, *this),
      result));
  return result;
}

WebApiClient::Result<WebApiClient::StatusOutcome> WebApiClient::FetchStatusWithRecord(std::string email) {
  return Complete(*this,
                  AnonymousPostRequest<NameRecord>({std::string(protocol::kPasswordResetRoute)},
                                                   NameRecord{std::move(email)}, *this),
                  &StatusOf);
}

WebApiClient::Result<bool> WebApiClient::FetchAccountFlag() {
  const std::string token = Session().AccessToken;
  // Without a token the result is already complete and no request is made. The token is not
  // checked for expiry here, so a refused one also gives false, the same as a flag that is off.
  if (token.empty()) return AsyncResult<bool>::Completed(false);
  return Complete(*this, GetRequest<FlagRecord>({std::string(protocol::kAccountFlagRoute)}, token, *this), &FlagOf);
}

// The name travels in the request body, not in the route, so it needs no escaping. The reply has
// the same record type as the request.
WebApiClient::Result<std::shared_ptr<const AccountNameRecord>> WebApiClient::FetchRecordG(std::string accountName) {
  return Complete(*this,
                  AnonymousPostRequest<AccountNameRecord, AccountNameRecord>(
                      {std::string(protocol::kAccountNameRoute)}, AccountNameRecord{std::move(accountName)}, *this),
                  &ReplyOf<AccountNameRecord>);
}

}  // namespace appweave
