/*
 * Replaces the local-service client with a fake that answers from its own fields. Requests passed
 * to Send are logged and answered by the replaceable Respond function, while the other routines
 * finish through Confirm. ScopedFakeService installs the fake in the global seam and puts the
 * earlier client back at the end, so nested scopes must end in reverse order.
 */
#include "tests/app/core/ViewTestSupport.h"

#include <algorithm>
#include <type_traits>

#include "app/core/AppState.h"
#include "platform/engine/runtime/PlayerLoop.h"

namespace appweave::test_support {
namespace {

// spec is taken by value so that the coroutine frame owns it; service is a bare pointer and must
// outlive the coroutine. Finished is set after Result, so whoever sees it set can read the code.
engine::IEnumerator Answer(FakeLocalService* service, ServiceRequestSpec spec) {
  service->Requests.push_back({spec.Method, FakeLocalService::RouteOf(spec.Endpoint)});
  const int result = service->Respond(spec);
  if (spec.Outcome) {
    spec.Outcome->Result = result;
    spec.Outcome->Finished = true;
  }
  co_return;
}

engine::IEnumerator Confirm(std::function<void(bool)> callback, bool value) {
  if (callback) callback(value);
  co_return;
}

}  // namespace

FakeLocalService::FakeLocalService() {
  Respond = [](const ServiceRequestSpec& spec) {
    if (auto* const* probe = std::get_if<PrimaryServiceEndpoint*>(&spec.Endpoint)) {
      (*probe)->AddressA = AppState::ServiceEndpoint.AddressA;
      (*probe)->AddressB = AppState::ServiceEndpoint.AddressB;
    }
    return 1;
  };
}

engine::IEnumerator FakeLocalService::Send(ServiceRequestSpec spec) { return Answer(this, std::move(spec)); }

// Not a coroutine itself: the counter and the status text change at the call, and only the
// callback is left to Confirm's body.
engine::IEnumerator FakeLocalService::RoutineA(ServiceEndpointE& endpoint, std::function<void(bool)> callback,
                                               float /*timeoutSeconds*/) {
  ++CheckCalls;
  endpoint.Text = CheckStatus;
  return Confirm(std::move(callback), CheckPasses);
}

engine::IEnumerator FakeLocalService::RoutineC(StringListEndpoint& endpoint, std::string wanted, std::string /*host*/,
                                               std::function<void(bool)> callback, float timeoutSeconds) {
  ConnectionTimeouts.push_back(timeoutSeconds);
  if (AcceptConnection) endpoint.Reported = wanted;
  return Confirm(std::move(callback), AcceptConnection);
}

engine::IEnumerator FakeLocalService::RoutineD(StringListEndpoint& endpoint, std::string wanted) {
  endpoint.Reported = wanted;
  return Confirm({}, true);
}

std::vector<std::string> FakeLocalService::Routes() const {
  std::vector<std::string> routes;
  for (const Request& r : Requests) routes.push_back(r.Route);
  return routes;
}

std::size_t FakeLocalService::Count(const std::string& route) const {
  return static_cast<std::size_t>(
      std::count_if(Requests.begin(), Requests.end(), [&](const Request& r) { return r.Route == route; }));
}

std::string FakeLocalService::RouteOf(const ServiceEndpointRef& endpoint) {
  return std::visit(
      [](auto* e) -> std::string {
        using E = std::remove_pointer_t<decltype(e)>;
        if constexpr (std::is_base_of_v<LocalServiceEndpointData, E>) {
          return e->Route;
        } else if constexpr (std::is_same_v<E, PrimaryServiceEndpoint>) {
          return "probe";
        } else {
          return "other";
        }
      },
      endpoint);
}

ScopedFakeService::ScopedFakeService() : previous_(LocalServiceClientSeam::Current()) {
  LocalServiceClientSeam::Install(fake_);
}

ScopedFakeService::~ScopedFakeService() { LocalServiceClientSeam::Install(previous_); }

// The 1e-9 absorbs rounding: ten steps of 0.1 add up to just under 1.0, which would otherwise give
// an eleventh frame. A part step counts as a whole one, so 0.25 s at 0.1 runs three frames. dt
// must be positive or the loop does not end.
void RunVirtualSeconds(double seconds, double dt) {
  for (double t = 0.0; t < seconds - 1e-9; t += dt) engine::PlayerLoop::RunFrame(dt, dt);
}

}  // namespace appweave::test_support
