// The web account behind the application core's seam: the client it is given, else the scene's
// WebApiClient (made when the scene has none), serves the account refresh, the stored sign-in and
// the remote texts. Main thread only.
#pragma once

#include "app/core/seams/WebClientSeam.h"
#include "platform/engine/core/Ref.h"

namespace appweave {

class WebApiClient;

class WebAccountService final : public IWebApiClient {
 public:
  WebAccountService() = default;
  // A page that holds its own client signs out through that one.
  explicit WebAccountService(engine::Ref<WebApiClient> client);

  engine::Ref<engine::MonoBehaviour> Host() const override;
  bool HasStoredSignIn() const override;
  void DeleteStoredSignIn() override;
  std::shared_ptr<AsyncResult<AccountRecordPtr>> FetchAccount() override;
  std::shared_ptr<AsyncResult<std::optional<std::string>>> FetchText(std::string key) override;
  std::shared_ptr<AsyncResult<RemoteTextList>> FetchTextList() override;

 private:
  engine::Ref<WebApiClient> Client() const;

  engine::Ref<WebApiClient> client_;
};

}  // namespace appweave
