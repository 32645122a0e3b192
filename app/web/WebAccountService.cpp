/*
 * Forwards the application core's account and text calls to a WebApiClient and keeps no session of
 * its own. Each call resolves the client anew, then returns that client's pending result
 * unchanged. The text list is the exception: a coroutine on the client waits for its records and
 * copies them into the core's own type.
 */
#include "app/web/WebAccountService.h"

#include <utility>
#include <vector>

#include "app/web/WebApiClient.h"

namespace appweave {

namespace {

// Completes result with the texts of list once it has arrived (null when it failed).
engine::IEnumerator CopyTexts(WebApiClient::Result<WebApiClient::List<KeyTextRecord>> list,
                              std::shared_ptr<AsyncResult<RemoteTextList>> result) {
  co_yield list;
  if (!list->Value()) {
    result->SetResult(nullptr);
    co_return;
  }
  auto texts = std::make_shared<std::vector<RemoteText>>();
  texts->reserve(list->Value()->size());
  // The fetched list is shared and const, so its texts are copied. An empty list gives an empty
  // vector, while null is kept for failure.
  for (const KeyTextRecord& entry : *list->Value()) texts->push_back({entry.Key, entry.Text});
  result->SetResult(std::move(texts));
}

}  // namespace

WebAccountService::WebAccountService(engine::Ref<WebApiClient> client) : client_(std::move(client)) {}

// Nothing is cached here: without a given client, even a const query such as HasStoredSignIn may
// create the scene object.
engine::Ref<WebApiClient> WebAccountService::Client() const { return client_ ? client_ : WebApiClient::FindOrCreate(); }

engine::Ref<engine::MonoBehaviour> WebAccountService::Host() const { return Client(); }

bool WebAccountService::HasStoredSignIn() const { return !Client()->Session().AccessToken.empty(); }

void WebAccountService::DeleteStoredSignIn() { Client()->SetSession(SessionTokens()); }

std::shared_ptr<AsyncResult<AccountRecordPtr>> WebAccountService::FetchAccount() { return Client()->FetchAccount(); }

std::shared_ptr<AsyncResult<std::optional<std::string>>> WebAccountService::FetchText(std::string key) {
  return Client()->FetchText(std::move(key));
}

std::shared_ptr<AsyncResult<RemoteTextList>> WebAccountService::FetchTextList() {
  const engine::Ref<WebApiClient> client = Client();
  auto result = std::make_shared<AsyncResult<RemoteTextList>>();
  client->StartCoroutine(CopyTexts(client->FetchRecordListA(), result));
  return result;
}

}  // namespace appweave
