#include "app/web/WebAccountService.h"

#include <utility>

#include "app/web/WebApiClient.h"

namespace appweave {

WebAccountService::WebAccountService(engine::Ref<WebApiClient> client) : client_(std::move(client)) {}

engine::Ref<WebApiClient> WebAccountService::Client() const { return client_ ? client_ : WebApiClient::FindOrCreate(); }

engine::Ref<engine::MonoBehaviour> WebAccountService::Host() const { return Client(); }

bool WebAccountService::HasStoredSignIn() const { return !Client()->Session().AccessToken.empty(); }

void WebAccountService::DeleteStoredSignIn() { Client()->SetSession(SessionTokens()); }

std::shared_ptr<AsyncResult<AccountRecordPtr>> WebAccountService::FetchAccount() { return Client()->FetchAccount(); }

std::shared_ptr<AsyncResult<std::optional<std::string>>> WebAccountService::FetchText(std::string key) {
  return Client()->FetchText(std::move(key));
}

}  // namespace appweave
