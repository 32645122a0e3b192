// `LocalServiceClient`: the application's HTTP client of the local tracking service. Each request
// routine builds its URL from the host when it starts (so a changed host applies to the next
// request), sends with the endpoint's time-out, stores the engine's result code in the outcome,
// writes one log line per completed request and, on success, fills the endpoint from the JSON
// reply. A reply that is not one JSON object counts as a data processing error (result 4): the
// endpoint keeps its fields and every waiting caller sees a failure instead of a stale success.
// Main thread only.
#pragma once

#include <map>

#include "app/core/seams/WebClientSeam.h"

namespace appweave {

struct LocalServiceClientOptions {
  // Port to use instead of a protocol port (8000, 8001), e.g. for a service on free ports.
  std::map<int, int> PortOverrides;
};

class LocalServiceClient final : public ILocalServiceClient {
 public:
  explicit LocalServiceClient(LocalServiceClientOptions options = {}) : options_(std::move(options)) {}

  engine::IEnumerator Send(ServiceRequestSpec spec) override;
  engine::IEnumerator RoutineA(ServiceEndpointE& endpoint, std::function<void(bool)> callback,
                               float timeoutSeconds) override;
  engine::IEnumerator RoutineC(StringListEndpoint& endpoint, std::string wanted, std::string host,
                               std::function<void(bool)> callback, float timeoutSeconds) override;

  // The URL of a route on host and port. Returns empty when host is not a plain host name or
  // address (empty, or holding a character that would change the URL's path or authority).
  static std::string BuildUrl(std::string_view host, int port, std::string_view route);
  // The log detail of a protocol error: the status and the first 400 characters of the trimmed
  // reply.
  static std::string ProtocolErrorDetail(long status, std::string_view reply);

 private:
  LocalServiceClientOptions options_;
};

}  // namespace appweave
