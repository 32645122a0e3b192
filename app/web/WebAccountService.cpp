#include "app/web/WebAccountService.h"

#include "app/web/WebApiClient.h"

namespace appweave {

engine::Ref<engine::MonoBehaviour> WebAccountService::Host() const { return WebApiClient::FindOrCreate(); }

bool WebAccountService::HasStoredSignIn() const { return !WebApiClient::FindOrCreate()->Session().AccessToken.empty(); }

void WebAccountService::DeleteStoredSignIn() { WebApiClient::FindOrCreate()->SetSession(SessionTokens()); }

std::shared_ptr<AsyncResult<AccountRecordPtr>> WebAccountService::FetchAccount() {
  return WebApiClient::FindOrCreate()->FetchAccount();
}

std::shared_ptr<AsyncResult<std::optional<std::string>>> WebAccountService::FetchText(std::string key) {
  return WebApiClient::FindOrCreate()->FetchText(std::move(key));
}

}  // namespace appweave
