// The web account behind the application core's seam: the scene's WebApiClient (made when the
// scene has none) serves the account refresh, the stored sign-in and the remote texts.
// Main thread only.
#pragma once

#include "app/core/seams/WebClientSeam.h"

namespace appweave {

class WebAccountService final : public IWebApiClient {
 public:
  engine::Ref<engine::MonoBehaviour> Host() const override;
  bool HasStoredSignIn() const override;
  void DeleteStoredSignIn() override;
  std::shared_ptr<AsyncResult<AccountRecordPtr>> FetchAccount() override;
  std::shared_ptr<AsyncResult<std::optional<std::string>>> FetchText(std::string key) override;
};

}  // namespace appweave
