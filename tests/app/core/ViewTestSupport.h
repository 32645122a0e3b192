// Helpers of the light views' tests: a scripted local tracking service (installed as the
// local-service client) that answers every request at once and records what was asked.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/seams/WebClientSeam.h"

namespace appweave::test_support {

class FakeLocalService final : public ILocalServiceClient {
 public:
  struct Request {
    ServiceRequestMethod Method;
    std::string Route;  // "probe" for the 8001 probe
  };

  // The result code of a request (1 success); may fill the endpoint like a reply. Default: every
  // request succeeds and the probe reports the application's own version and identity.
  std::function<int(const ServiceRequestSpec&)> Respond;
  // What the confirming routines report.
  bool AcceptConnection = true;
  bool CheckPasses = true;
  std::string CheckStatus = "done";

  std::vector<Request> Requests;
  std::vector<float> ConnectionTimeouts;
  int CheckCalls = 0;

  FakeLocalService();
  engine::IEnumerator Send(ServiceRequestSpec spec) override;
  engine::IEnumerator RoutineA(ServiceEndpointE& endpoint, std::function<void(bool)> callback,
                               float timeoutSeconds) override;
  engine::IEnumerator RoutineC(StringListEndpoint& endpoint, std::string wanted, std::string host,
                               std::function<void(bool)> callback, float timeoutSeconds) override;
  engine::IEnumerator RoutineD(StringListEndpoint& endpoint, std::string wanted) override;
  std::string GetUrl(const ServiceEndpointRef& endpoint) const override { return RouteOf(endpoint); }

  // The routes requested, in order.
  std::vector<std::string> Routes() const;
  std::size_t Count(const std::string& route) const;
  // The route of an endpoint ("probe" for the 8001 probe).
  static std::string RouteOf(const ServiceEndpointRef& endpoint);
};

// Installs a new fake as the local-service client for the scope.
class ScopedFakeService {
 public:
  ScopedFakeService();
  ~ScopedFakeService();
  ScopedFakeService(const ScopedFakeService&) = delete;
  ScopedFakeService& operator=(const ScopedFakeService&) = delete;
  FakeLocalService& operator*() const { return *fake_; }
  FakeLocalService* operator->() const { return fake_.get(); }

 private:
  std::shared_ptr<FakeLocalService> fake_ = std::make_shared<FakeLocalService>();
  std::shared_ptr<ILocalServiceClient> previous_;
};

// Runs frames of dt seconds of game and real time (virtual clocks only).
void RunVirtualSeconds(double seconds, double dt = 0.1);

}  // namespace appweave::test_support
