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
#include "app/web/LocalServiceJson.h"
#include "platform/engine/web/WebRequest.h"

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
  engine::IEnumerator RoutineD(StringListEndpoint& endpoint, std::string wanted) override;
  std::string GetUrl(const ServiceEndpointRef& endpoint) const override;

  // The building block of every request: resets the outcome, sends `request` with the address's
  // time-out and reply cap, stores the result, writes the one log line (URL, method, result and,
  // for an HTTP error, the status and the start of the reply) and, on success, hands the request
  // to `accept`, whose InvalidDataError turns the result into a data processing error. The
  // request is dropped (and a running transfer ended) with the routine.
  static engine::IEnumerator Exchange(engine::WebRequest request, LocalServiceJson::Address address,
                                      ServiceRequestOutcome* outcome,
                                      std::function<void(const engine::WebRequest&)> accept);
  // Ends a request whose stored host is refused: one error line, a connection error.
  static void RefuseHost(std::string_view host, ServiceRequestOutcome* outcome);
  // Marks the outcome finished with result (outcome may be null).
  static void Finish(ServiceRequestOutcome* outcome, ServiceResult result);
  // The accept step that fills `endpoint` from the JSON reply (LocalServiceJson::Populate).
  static std::function<void(const engine::WebRequest&)> Populator(ServiceEndpointRef endpoint);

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
